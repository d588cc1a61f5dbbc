// TileUIFollower: keeps a 3D preview (its own object: a build slot's gun, a list item's model)
// one unit in front of a UI tile's target point, also while the tile's list scrolls. `active`
// places the preview and then shows or hides it; Refresh() forwards to `refreshable` (what the
// preview shows, e.g. the slot's stored build). When enabled it places the preview again after
// the end of the second frame, once the tile layout has settled.
//
// Designer fields: "target" (Transform), "refreshable", "scrollRect" (ScrollRect). A probe
// reads "placedOnTarget": whether the preview sits where it should now. Registered as
// "TileUIFollower" and, for data written before the build slots shared it, "SlotPreviewFollower".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/SharedContracts.h"

#include <glm/vec2.hpp>

namespace engine {
class ScrollRect;
class Transform;
template <typename T>
class FieldSet;
} // namespace engine

class TileUIFollower : public engine::Component, public IRefreshable, public IActivable {
public:
    static constexpr float Z_OFFSET = 1.0f;
    static void DeclareFields(engine::FieldSet<TileUIFollower>& f);

    engine::Transform* target() const { return _target.Get(); }
    void SetTarget(engine::Transform* target) { _target = target; }
    IRefreshable* refreshable() const { return _refreshable.Get(); }
    void SetRefreshable(IRefreshable* r) { _refreshable = r; }
    engine::ScrollRect* scrollRect() const { return _scrollRect.Get(); }
    // Follows the new scroll view's scrolling instead of the old one's.
    void SetScrollRect(engine::ScrollRect* scrollRect);
    bool active() const override;
    void SetActive(bool value) override;
    void Refresh() override;
    // One unit in front of the target, nearer the camera (nothing without a target).
    void Place();
    // Whether the preview is where Place() puts it.
    bool PlacedOnTarget() const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDestroyed() override;

private:
    engine::Task PlaceAfterLayout();
    void OnScrolled(glm::vec2 position);

    engine::Handle<engine::Transform> _target;
    engine::Handle<IRefreshable> _refreshable;
    engine::Handle<engine::ScrollRect> _scrollRect;
    engine::Handle<engine::ScrollRect> heard_; // the scroll view subscribed to
};
