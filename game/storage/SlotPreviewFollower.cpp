/*
 * Moves its own object to a point Z_OFFSET below the target in z. Scrolling, SetActive and the
 * routine started on enabling all go through Place, which computes the position afresh from the
 * target, so extra calls do no harm.
 */
#include "game/storage/SlotPreviewFollower.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "engine/ui/ScrollRect.h"

namespace Database {

void SlotPreviewFollower::DeclareFields(engine::FieldSet<SlotPreviewFollower>& f) {
    f.AddProperty("placedOnTarget", [](const SlotPreviewFollower& self) {
        const engine::SceneObject* target = self.target();
        if (!target) return engine::Json(false);
        // Compares with a tolerance of 0.001 units, because exact equality could fail on float
        // rounding.
        const glm::vec3 want = target->GetTransform().Position() - glm::vec3(0.0f, 0.0f, Z_OFFSET);
        return engine::Json(glm::length(self.Owner().GetTransform().Position() - want) < 1e-3f);
    });
}

void SlotPreviewFollower::SetScrollRect(engine::ScrollRect* scrollRect) {
    // The old list must lose this listener first, or it would go on moving the preview.
    if (engine::ScrollRect* old = scrollRect_.Get()) old->OnValueChanged.Remove(this, &SlotPreviewFollower::OnScrolled);
    scrollRect_ = scrollRect;
    if (scrollRect) scrollRect->OnValueChanged.Add(this, &SlotPreviewFollower::OnScrolled);
}

void SlotPreviewFollower::OnScrolled(glm::vec2) { Place(); }

bool SlotPreviewFollower::active() const { return Owner().ActiveSelf(); }

void SlotPreviewFollower::SetActive(bool value) {
    // Placing comes first so that the preview does not appear at its old position.
    Place();
    Owner().SetActive(value);
}

void SlotPreviewFollower::Refresh() {
    if (IRefreshable* r = refreshable_.Get()) r->Refresh();
}

void SlotPreviewFollower::Place() {
    engine::SceneObject* target = target_.Get();
    if (!target) return;
    Owner().GetTransform().SetPosition(target->GetTransform().Position() - glm::vec3(0.0f, 0.0f, Z_OFFSET));
}

void SlotPreviewFollower::OnEnabled() { settle_ = StartRoutine(PlaceAfterLayout()); }

engine::Task SlotPreviewFollower::PlaceAfterLayout() {
    co_await engine::EndOfFrame();
    co_await engine::EndOfFrame();
    Place();
}

// Without this, the list would call into a destroyed component on its next scroll.
void SlotPreviewFollower::OnDestroyed() {
    if (engine::ScrollRect* old = scrollRect_.Get()) old->OnValueChanged.Remove(this, &SlotPreviewFollower::OnScrolled);
}

} // namespace Database
