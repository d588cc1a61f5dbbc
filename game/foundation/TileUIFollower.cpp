/*
 * Copies the target's world position, shifted along z, onto this object after a scroll event, on
 * SetActive and once layout has settled. The target and scroll view are held by handles and looked
 * up at each use, so a missing one turns the step into a no-op. heard_ records the view actually
 * subscribed to, which can differ from _scrollRect.
 */
#include "game/foundation/TileUIFollower.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/ui/ScrollRect.h"

#include <glm/geometric.hpp>

void TileUIFollower::DeclareFields(engine::FieldSet<TileUIFollower>& f) {
    f.Add("target", &TileUIFollower::_target);
    f.Add("refreshable", &TileUIFollower::_refreshable);
    f.Add("scrollRect", &TileUIFollower::_scrollRect);
    f.AddProperty("placedOnTarget", [](const TileUIFollower& self) { return engine::Json(self.PlacedOnTarget()); });
}

// Loading the field fills _scrollRect without subscribing. The comparison also avoids subscribing
// again when SetScrollRect has already run.
void TileUIFollower::OnCreated() {
    // A scroll view set in the data is followed like one set in code.
    if (_scrollRect.Get() != heard_.Get()) SetScrollRect(_scrollRect.Get());
}

void TileUIFollower::SetScrollRect(engine::ScrollRect* scrollRect) {
    // Unsubscribes through heard_, since _scrollRect may already name a view that was never
    // subscribed to.
    if (engine::ScrollRect* old = heard_.Get()) old->OnValueChanged.Remove(this, &TileUIFollower::OnScrolled);
    _scrollRect = scrollRect;
    heard_ = scrollRect;
    if (scrollRect) scrollRect->OnValueChanged.Add(this, &TileUIFollower::OnScrolled);
}

void TileUIFollower::OnScrolled(glm::vec2) { Place(); }

bool TileUIFollower::active() const { return Owner().ActiveSelf(); }

void TileUIFollower::SetActive(bool value) {
    // Placing comes first so that a preview being shown does not appear at its old position.
    Place();
    Owner().SetActive(value);
}

void TileUIFollower::Refresh() {
    if (IRefreshable* r = _refreshable.Get()) r->Refresh();
}

void TileUIFollower::Place() {
    const engine::Transform* target = _target.Get();
    if (!target) return;
    glm::vec3 p = target->Position();
    p.z -= Z_OFFSET;
    GetTransform().SetPosition(p);
}

bool TileUIFollower::PlacedOnTarget() const {
    const engine::Transform* target = _target.Get();
    if (!target) return false;
    const glm::vec3 want = target->Position() - glm::vec3(0.0f, 0.0f, Z_OFFSET);
    // The small tolerance absorbs float rounding in the stored position.
    return glm::length(Owner().GetTransform().Position() - want) < 1e-3f;
}

void TileUIFollower::OnEnabled() { StartRoutine(PlaceAfterLayout()); }

engine::Task TileUIFollower::PlaceAfterLayout() {
    co_await engine::EndOfFrame();
    co_await engine::EndOfFrame();
    Place();
}

void TileUIFollower::OnDestroyed() {
    if (engine::ScrollRect* old = heard_.Get()) old->OnValueChanged.Remove(this, &TileUIFollower::OnScrolled);
    heard_.Reset();
}
