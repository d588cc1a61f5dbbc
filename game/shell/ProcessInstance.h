// The class-wide instance of a manager that exists once per process and survives scene
// loads (DataManager, ResourceManager, ResourceManagerBuild): the first copy becomes the
// instance, later copies destroy their own scene object, and the slot reads empty once the
// instance is destroyed (a weak handle), so nothing dangles across a world's end.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <stdexcept>
#include <string>

namespace shell_detail {

// Called from the component's OnCreated (or at creation): true when `self` is now the instance.
template <typename T>
bool ClaimInstance(engine::Handle<T>& slot, T& self) {
    if (T* current = slot.Get(); current && current != &self) {
        self.GetWorld().Destroy(self.Owner());
        return false;
    }
    slot = &self;
    self.GetWorld().KeepAcrossLoads(self.Owner().Root());
    return true;
}

// The instance, made on first use on a new root object named `objectName` in the running world.
template <typename T>
T& GetOrCreateInstance(engine::Handle<T>& slot, const char* objectName, const char* typeName) {
    if (T* current = slot.Get()) return *current;
    engine::World* world = engine::World::Current();
    if (!world) throw std::logic_error(std::string(typeName) + ": no world is running");
    engine::SceneObject& object = world->CreateObject(objectName);
    T* created = object.AddComponent<T>();
    // Inside a construction scope the created call comes later; claim now so callers get it at once.
    if (!slot.Get()) ClaimInstance(slot, *created);
    return *created;
}

} // namespace shell_detail
