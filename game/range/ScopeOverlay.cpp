/*
 * Covers the screen with a scope view while the raised gun's data asks for one, and sizes the lens
 * and its four bars to the screen. The state is asked for anew each late frame instead of through
 * events, and SetShown acts only when the answer changes. Layout runs on every shown frame, so the
 * view follows a change of screen size.
 */
#include "game/range/ScopeOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "engine/ui/RectTransform.h"
#include "game/range/FPSGun.h"
#include "game/range/GunHand.h"
#include "game/range/LevelManager.h"

void ScopeOverlay::DeclareFields(engine::FieldSet<ScopeOverlay>& f) {
    f.Add("_view", &ScopeOverlay::_view);
    f.Add("_sight", &ScopeOverlay::_sight);
    f.Add("_left", &ScopeOverlay::_left);
    f.Add("_right", &ScopeOverlay::_right);
    f.Add("_top", &ScopeOverlay::_top);
    f.Add("_bottom", &ScopeOverlay::_bottom);
    f.Add("_hideWhileShown", &ScopeOverlay::_hideWhileShown);
    f.Add("_sightFill", &ScopeOverlay::_sightFill);
    f.AddProperty("Shown", [](const ScopeOverlay& o) { return engine::Json(o.Shown()); });
}

bool ScopeOverlay::ScopeInUse() {
    const GamePlay::LevelManager* range = GamePlay::LevelManager::Instance();
    const ::GunHand* hand = range ? range->GunHand() : nullptr;
    const ::FPSGun* gun = hand ? hand->FPSGun() : nullptr;
    // A gun is found only through a hand, so testing the gun covers the hand as well.
    return gun && hand->Raised() && gun->GunFpsData().scopeOverlay;
}

void ScopeOverlay::OnEnabled() {
    // The view starts put away whatever the scene file says, so the first frame is the plain one.
    shown_ = true;
    // Since shown_ was just set to true, this call counts as a change and really switches the view
    // off.
    SetShown(false);
}

void ScopeOverlay::OnLateFrame() {
    SetShown(ScopeInUse());
    if (shown_) Layout();
}

void ScopeOverlay::SetShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (engine::SceneObject* view = _view.Get()) view->SetActive(shown);
    if (shown) {
        hidden_.clear();
        for (const auto& h : _hideWhileShown)
            if (engine::SceneObject* o = h.Get(); o && o->ActiveSelf()) {
                o->SetActive(false);
                hidden_.push_back(h);
            }
        Layout();
    } else {
        // Only what the overlay put away comes back.
        for (const auto& h : hidden_)
            if (engine::SceneObject* o = h.Get()) o->SetActive(true);
        hidden_.clear();
    }
}

void ScopeOverlay::Layout() {
    auto* own = Owner().GetComponent<engine::RectTransform>();
    if (!own) return;
    const glm::vec2 screen = own->Size();
    // Written as negated comparisons so that a NaN size is rejected along with zero and negative
    // ones.
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) return;
    // A NaN would pass through clamp, so a fill that is not finite becomes 1.
    const float fill = std::isfinite(_sightFill) ? std::clamp(_sightFill, 0.0f, 1.0f) : 1.0f;
    const float side = std::min(screen.x, screen.y) * fill;
    // Bars reach a pixel under the lens's square so no seam of the scene shows between them.
    const float sideBar = (screen.x - side) * 0.5f + 1.0f;
    // On a 1920 by 1080 screen with fill 0.9 the lens side is 972, the side bars are 475 wide and
    // the end bars 55 high.
    const float endBar = (screen.y - side) * 0.5f + 1.0f;
    if (engine::RectTransform* s = _sight.Get()) s->SetSizeDelta({side, side});
    if (engine::RectTransform* r = _left.Get()) r->SetSizeDelta({sideBar, 0.0f});
    if (engine::RectTransform* r = _right.Get()) r->SetSizeDelta({sideBar, 0.0f});
    if (engine::RectTransform* r = _top.Get()) r->SetSizeDelta({0.0f, endBar});
    if (engine::RectTransform* r = _bottom.Get()) r->SetSizeDelta({0.0f, endBar});
}
