// The workshop's scene-state protocol: components that keep their state across a reload of
// the workshop scene hand out a record and take it back in the new scene. Records live only
// in memory; they travel to the new scene as JSON values inside the game manager's load
// details ({"objectId": id, ...the record's fields}), which the settable of that id reads back.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

// A saved state; objectId names the IStateSettable that made it.
class IStateSave {
public:
    virtual ~IStateSave() = default;
    virtual int objectId() const = 0;
    // The record as it travels: an object with "objectId" and the record's fields.
    virtual nlohmann::json ToJson() const = 0;
};

class IStateSettable {
public:
    virtual ~IStateSettable() = default;
    // A fixed number unique within the scene.
    virtual int objectId() const = 0;
    virtual std::shared_ptr<IStateSave> GetCurrentStateSave() = 0;
    virtual void SetCurrentStateSave(const std::shared_ptr<IStateSave>& save) = 0;
    // The record written by ToJson, or nullptr with `error` saying what is wrong with it.
    virtual std::shared_ptr<IStateSave> ReadStateSave(const nlohmann::json& record, std::string& error) const = 0;
};
