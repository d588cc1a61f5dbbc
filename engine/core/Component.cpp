/*
 * Forwards component calls to the owner object and its world. Path, SetEnabled and the routine
 * calls also work without an owner, while GetTransform and GetWorld require one.
 */
#include "engine/core/Component.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
World& Component::GetWorld() const { return owner_->GetWorld(); }
std::string Component::Path() const { return owner_ ? owner_->Path() : std::string("(detached component)"); }

void Component::SetEnabled(bool enabled) {
    if (!owner_) {
        // With no world to notify, just the flag is stored.
        enabled_ = enabled;
        return;
    }
    owner_->GetWorld().SetComponentEnabled(*this, enabled);
}

Routine Component::StartRoutine(Task task) {
    if (!owner_) return {};
    return owner_->GetWorld().StartRoutine(*this, std::move(task));
}

void Component::StopAllRoutines() {
    if (owner_) owner_->GetWorld().StopRoutinesOf(*this);
}

} // namespace engine
