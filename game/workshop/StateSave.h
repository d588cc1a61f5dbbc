// The workshop's scene-state protocol: components that keep their state across a reload of
// the workshop scene hand out a record and take it back in the new scene. Records live only
// in memory.
#pragma once

#include <memory>

// A saved state; objectId names the IStateSettable that made it.
class IStateSave {
public:
    virtual ~IStateSave() = default;
    virtual int objectId() const = 0;
};

class IStateSettable {
public:
    virtual ~IStateSettable() = default;
    // A fixed number unique within the scene.
    virtual int objectId() const = 0;
    virtual std::shared_ptr<IStateSave> GetCurrentStateSave() = 0;
    virtual void SetCurrentStateSave(const std::shared_ptr<IStateSave>& save) = 0;
};
