// SlotPreviewFollower: keeps a 3D preview (its own object, a build slot's gun) one unit in
// front of a UI tile's target point, also while the list scrolls. `active` places the preview
// and then shows or hides it; Refresh() forwards to `refreshable` (the preview's stored build).
// When enabled it places the preview again after the end of the second frame, once the tile
// layout has settled.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/foundation/SharedContracts.h"

#include <glm/vec2.hpp>

namespace engine {
class ScrollRect;
template <typename T>
class FieldSet;
} // namespace engine

namespace Database {

class SlotPreviewFollower : public engine::Component, public IRefreshable, public IActivable {
public:
    static constexpr float Z_OFFSET = 1.0f;

    static void DeclareFields(engine::FieldSet<SlotPreviewFollower>& f);

    engine::SceneObject* target() const { return target_.Get(); }
    void SetTarget(engine::SceneObject* target) { target_ = target; }
    IRefreshable* refreshable() const { return refreshable_.Get(); }
    void SetRefreshable(IRefreshable* refreshable) { refreshable_ = refreshable; }
    engine::ScrollRect* scrollRect() const { return scrollRect_.Get(); }
    void SetScrollRect(engine::ScrollRect* scrollRect);

    bool active() const override;
    void SetActive(bool value) override;
    void Refresh() override;
    // Puts the preview at the target's position, Z_OFFSET nearer the camera; nothing without a target.
    void Place();

protected:
    void OnEnabled() override;
    void OnDestroyed() override;

private:
    engine::Task PlaceAfterLayout();
    void OnScrolled(glm::vec2);

    engine::Handle<engine::SceneObject> target_;
    engine::Handle<IRefreshable> refreshable_;
    engine::Handle<engine::ScrollRect> scrollRect_;
    engine::Routine settle_;
};

} // namespace Database
