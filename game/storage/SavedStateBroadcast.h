// SavedStateBroadcast: "these scene objects' saved state has changed". Every enabled
// SaveAndRestore listens. The workshop's StateSaveManager raises it from its
// NotifyStateChanged (its class-wide StateChanged is this event).
//
//   gameObjects    the changed objects; none (empty) means the whole gun: a full snapshot
//   saveFactories  the factories to record them with; nullptr (no list) means all of
//                  SavePartFactories' list, an empty list means none
#pragma once

#include "engine/core/Event.h"
#include "game/storage/SavePartFactory.h"

#include <span>

namespace engine {
class SceneObject;
}

namespace Database {

class SavedStateBroadcast {
public:
    using GameObjects = std::span<engine::SceneObject* const>;

    inline static engine::Event<GameObjects, const SavePartFactoryList*> StateChanged;

    static void NotifyStateChanged(GameObjects gameObjects, const SavePartFactoryList* saveFactories) {
        StateChanged.Raise(gameObjects, saveFactories);
    }
};

} // namespace Database
