// IBuildSlotsHost: what the build slots panel needs of the scene that hosts it (the workshop's
// scene controller): the gun on show, its id, the scene states a reload keeps, the pop-up the
// panel asks its questions in, and how a slot's build is loaded. The host registers itself
// while it is enabled; Current() reads empty when there is none.
#pragma once

#include "engine/core/Object.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class ConfirmationPopUp;

namespace engine {
class SceneObject;
}

namespace Database {

class IBuildSlotsHost {
public:
    virtual ~IBuildSlotsHost() = default;

    virtual std::string gunId() const = 0;
    // The gun the player works on; nullptr while there is none.
    virtual engine::SceneObject* gun() const = 0;
    virtual std::vector<nlohmann::json> GetCurrentGameStateSaves() const { return {}; }
    // The host's own pop-up; nullptr: the shared one.
    virtual ConfirmationPopUp* confirmationPopUp() const { return nullptr; }
    // Reloads the workshop with the build of slot `index` (GameManager::LoadTheBuild, keeping
    // the scene states).
    virtual void LoadTheBuild(int index);

    static IBuildSlotsHost* Current() { return current_.Get(); }
    static void SetCurrent(IBuildSlotsHost* host) { current_.Reset(host); }

private:
    inline static engine::Handle<IBuildSlotsHost> current_;
};

} // namespace Database
