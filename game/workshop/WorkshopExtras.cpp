/*
 * Reads the state of the workshop's current gun and shows it in three ways: by swapping materials,
 * by placing markers and by writing a line of text. All three reach the gun through WorkshopGun,
 * which is null until the controller is initialised. The x-ray view acts when switched and keeps
 * the original materials for putting back, whereas the hints and the readout poll every frame. The
 * hints also listen to gun events, which record a part as worked in the preference store, and the
 * next frame's pass then moves on to the following marker.
 */
#include "game/workshop/WorkshopExtras.h"

#include <algorithm>
#include <cctype>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Fields.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/gun/Bullet.h"
#include "game/gun/GunEvents.h"
#include "game/gun/Magazine.h"
#include "game/gun/MagazineHolder.h"
#include "game/gun/ShotGun.h"
#include "game/gun/ShotGunBoltCarrier.h"
#include "game/shell/PersistentKeys.h"
#include "game/workshop/LevelManagerSim.h"
#include "game/workshop/UiWidgets.h"

namespace {
// The catalogue's kind of gun names a pump action ("Pump shotgun").
bool IsPumpGunType(const std::string& type) {
    std::string lower(type);
    // std::tolower needs a value in the unsigned char range, so a negative char must be cast
    // first.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower.find("pump") != std::string::npos || lower.find("shotgun") != std::string::npos;
}

Gun* WorkshopGun() {
    const LevelManagerSim* controller = LevelManagerSim::Instance();
    return controller && controller->Initialized() ? controller->gun() : nullptr;
}

// The middle of the first collider at or under `object`, where a finger takes the part: an
// empty child placed there once ("HintPoint"), transient so that build snapshots leave it out.
engine::Transform* GripOf(engine::SceneObject& object) {
    std::vector<engine::Collider*> colliders;
    object.GetComponentsInChildren(colliders);
    // Without a collider the part's own origin serves as the grip.
    if (colliders.empty()) return &object.GetTransform();
    engine::SceneObject& holder = colliders.front()->Owner();
    // The hints ask for the grip every frame, so the existing child must be reused or a new one
    // would be created each time.
    if (engine::SceneObject* point = holder.Find("HintPoint")) return &point->GetTransform();
    engine::SceneObject& point = holder.GetWorld().CreateObject("HintPoint", &holder);
    point.SetTransient(true);
    // The point is a child of the collider's owner, which may lie below `object`, so it travels
    // with the moving part.
    point.GetTransform().SetLocalPosition(colliders.front()->Center());
    return &point.GetTransform();
}
} // namespace

// ================================================================ XRayView

void XRayView::DeclareFields(engine::FieldSet<XRayView>& f) {
    f.Add("_toggles", &XRayView::_toggles);
    f.Add("_tint", &XRayView::_tint);
    f.Add("_keepNames", &XRayView::_keepNames);
    f.AddMethod("Toggle", &XRayView::Toggle);
    f.AddProperty("xRay", [](const XRayView& x) { return engine::Json(x.on_); });
    f.AddProperty("GhostCount", [](const XRayView& x) { return engine::Json(x.ghosts_.size()); });
}

void XRayView::OnEnabled() {
    for (auto& t : _toggles)
        if (engine::Toggle* toggle = t.Get()) toggle->OnValueChanged.Add(this, &XRayView::OnToggle);
}

void XRayView::OnDisabled() {
    for (auto& t : _toggles)
        if (engine::Toggle* toggle = t.Get()) toggle->OnValueChanged.Remove(this, &XRayView::OnToggle);
}

// Gives the renderers their own materials back when the view goes. Merely disabling it unhooks the
// toggles and leaves the ghosts in place.
void XRayView::OnDestroyed() { Restore(); }

void XRayView::OnToggle(bool on) { SetXRay(on); }

void XRayView::Toggle() { SetXRay(!on_); }

void XRayView::SetXRay(bool on) {
    // Also protects the saved materials: a second Apply without a Restore would record the ghost
    // material as the original.
    if (on == on_) return;
    on_ = on;
    // Brings the other toggles in step without notifying, so they do not call OnToggle again.
    for (auto& t : _toggles)
        if (engine::Toggle* toggle = t.Get()) toggle->SetIsOnWithoutNotify(on);
    if (on)
        Apply();
    else
        Restore();
}

bool XRayView::KeepsSolid(const engine::MeshRenderer& renderer, const engine::SceneObject& gunRoot) const {
    // Climbs from the renderer to the gun's root, the root included, so a mesh counts as solid
    // when an ancestor is a moving part or bears a kept name. A mesh below an object called
    // "Follower", for example, stays solid through its parent.
    for (const engine::SceneObject* o = &renderer.Owner(); o; o = o->Parent()) {
        if (o->GetComponent<BoltCarrier>() || o->GetComponent<TriggerHolder>() || o->GetComponent<SafetySwitch>() ||
            o->GetComponent<Bullet>())
            return true;
        if (std::find(_keepNames.begin(), _keepNames.end(), o->Name()) != _keepNames.end()) return true;
        if (o == &gunRoot) break;
    }
    return false;
}

void XRayView::Apply() {
    Gun* gun = WorkshopGun();
    if (!gun) return;
    // Created on first use and then shared by all ghosted renderers; _tint is read only at that
    // moment.
    if (!ghostMaterial_) {
        const engine::Shader* shader = engine::Shader::Find("Particles");
        ghostMaterial_ = std::make_shared<engine::Material>("XRayGhost", shader ? shader : &engine::Shader::Standard());
        ghostMaterial_->SetMainColor(_tint);
    }
    ghostGun_ = gun;
    std::vector<engine::MeshRenderer*> renderers;
    gun->Owner().GetComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* r : renderers) {
        if (KeepsSolid(*r, gun->Owner())) continue;
        // The original list must be saved before the next line replaces it with the single ghost
        // material.
        ghosts_.push_back(Ghost{r, r->SharedMaterials()});
        r->SetSharedMaterials({ghostMaterial_});
    }
}

void XRayView::Restore() {
    // Renderers destroyed in the meantime read as empty handles and are skipped. The saved lists
    // are moved out, so the entries are of no use afterwards and are cleared; a repeated call then
    // does nothing.
    for (Ghost& g : ghosts_)
        if (engine::MeshRenderer* r = g.renderer.Get()) r->SetSharedMaterials(std::move(g.materials));
    ghosts_.clear();
    ghostGun_.Reset();
}

// ================================================================ WorkshopHints

void WorkshopHints::DeclareFields(engine::FieldSet<WorkshopHints>& f) {
    f.Add("_boltMarker", &WorkshopHints::_boltMarker);
    f.Add("_triggerMarker", &WorkshopHints::_triggerMarker);
    f.Add("_magazineMarker", &WorkshopHints::_magazineMarker);
    f.AddProperty("bolt", [](const WorkshopHints& h) { return engine::Json(h.Showing(Part::Bolt)); });
    f.AddProperty("trigger", [](const WorkshopHints& h) { return engine::Json(h.Showing(Part::Trigger)); });
    f.AddProperty("magazine", [](const WorkshopHints& h) { return engine::Json(h.Showing(Part::Magazine)); });
}

std::string WorkshopHints::KeyFor(Part part) {
    // The key is built from the part's name in BW_ENUM_NAMES, so renaming an entry there makes
    // players' stored progress for it unreachable.
    return PersistentKeys::WithId(PersistentKeys::HintDone.name, engine::EnumToString(part));
}

bool WorkshopHints::Done(Part part) {
    return engine::PreferenceStore::Current().GetInt(KeyFor(part), PersistentKeys::HintDone.defaultValue) != 0;
}

FollowButton* WorkshopHints::Marker(Part part) const {
    switch (part) {
    case Part::Bolt: return _boltMarker.Get();
    case Part::Trigger: return _triggerMarker.Get();
    default: return _magazineMarker.Get();
    }
}

bool WorkshopHints::Showing(Part part) const {
    const FollowButton* marker = Marker(part);
    // Tests the whole parent chain, so a marker that is active itself but sits on a hidden panel
    // does not count as showing.
    return marker && marker->Owner().ActiveInHierarchy();
}

void WorkshopHints::OnEnabled() {
    GunEvents::ModeChanged.Add(this, &WorkshopHints::OnGunMode);
    GunEvents::MagazineOut.Add(this, &WorkshopHints::OnMagazineOut);
}

void WorkshopHints::OnDisabled() {
    GunEvents::ModeChanged.Remove(this, &WorkshopHints::OnGunMode);
    GunEvents::MagazineOut.Remove(this, &WorkshopHints::OnMagazineOut);
}

void WorkshopHints::OnGunMode(const Gun& gun, GunMode mode) {
    // gun_ is refreshed by OnFrame, so events from other guns, or before a gun has been seen,
    // teach nothing.
    if (&gun != gun_.Get()) return;
    if (mode == GunMode::LOADING) MarkDone(Part::Bolt);
    if (mode == GunMode::READING_FOR_SHOOTING || mode == GunMode::SHOOTING) MarkDone(Part::Trigger);
    if (mode == GunMode::RELOADING) MarkDone(Part::Magazine);
}

void WorkshopHints::OnMagazineOut(const MagazineHolder& holder) {
    const Gun* gun = gun_.Get();
    // A gun fed by another kind of holder casts to null, which never equals the address of
    // `holder`.
    if (gun && &holder == dynamic_cast<const MagazineHolder*>(gun->BulletProvideHolder())) MarkDone(Part::Magazine);
}

void WorkshopHints::MarkDone(Part part) {
    // The modes recur constantly while shooting, so the store is written only the first time.
    if (Done(part)) return;
    engine::PreferenceStore::Current().SetInt(KeyFor(part), 1);
}

// Null means the part has nothing to point at, which hides its marker. For the magazine that
// covers both a gun without a magazine holder and a magazine that is out.
engine::Transform* WorkshopHints::TargetFor(Part part, Gun& gun) const {
    switch (part) {
    case Part::Bolt:
        return gun.BoltCarrier() ? GripOf(gun.BoltCarrier()->Owner()) : nullptr;
    case Part::Trigger:
        return gun.MTriggerHolder() ? GripOf(gun.MTriggerHolder()->Owner()) : nullptr;
    default: {
        auto* holder = dynamic_cast<MagazineHolder*>(gun.BulletProvideHolder());
        Magazine* magazine = holder ? holder->magazine() : nullptr;
        return magazine ? GripOf(magazine->Owner()) : nullptr;
    }
    }
}

void WorkshopHints::OnFrame() {
    Gun* gun = WorkshopGun();
    gun_ = gun;
    const LevelManagerSim* controller = LevelManagerSim::Instance();
    const bool simulation = controller && controller->currentMode() == Mode::SIMULATION_MODE;
    // One hint at a time, in the order a gun is first worked: rack the bolt, pull the trigger,
    // drop the magazine.
    bool shown = false;
    for (Part part : {Part::Bolt, Part::Trigger, Part::Magazine}) {
        FollowButton* marker = Marker(part);
        if (!marker) continue;
        // `shown` lets only the first eligible part through: with the bolt done and the trigger
        // not, the trigger's marker gets a target and the magazine's gets null. A part without a
        // target does not block the ones after it.
        engine::Transform* target = gun && simulation && !shown && !Done(part) ? TargetFor(part, *gun) : nullptr;
        marker->SetTargetTransform(target);
        const bool show = target != nullptr;
        shown = shown || show;
        // A shown marker implies simulation mode and a gun, so `gun` and `controller` are both
        // non-null in this block.
        if (show && part == Part::Bolt) {
            // A pump gun's action is its fore-end.
            const bool pump = dynamic_cast<ShotGun*>(gun) || dynamic_cast<ShotGunBoltCarrier*>(gun->BoltCarrier()) ||
                              IsPumpGunType(controller->gunType());
            std::vector<engine::Text*> labels;
            marker->Owner().GetComponentsInChildren(labels, true);
            for (engine::Text* label : labels)
                if (pump && label->GetText() != "Pump the fore-end back") label->SetText("Pump the fore-end back");
        }
        if (marker->Owner().ActiveSelf() != show) marker->Owner().SetActive(show);
        // Placed at once, so that a marker just switched on does not wait for its own late frame
        // to reach the part.
        if (show) marker->Follow();
    }
}

// ================================================================ AmmoReadout

void AmmoReadout::DeclareFields(engine::FieldSet<AmmoReadout>& f) {
    f.Add("_text", &AmmoReadout::_text);
    f.AddProperty("text", [](const AmmoReadout& a) { return engine::Json(a.shown_); });
}

std::string AmmoReadout::Describe(const std::string& supply, int count, int capacity, int chamber) {
    // For example, ("Magazine", 12, 30, 1) reads "Magazine  12 / 30     Chamber  round", and a
    // count of -1 with chamber 0 reads "Magazine out     Chamber  empty".
    std::string text = count < 0 ? supply + " out" : supply + "  " + std::to_string(count) + " / " + std::to_string(capacity);
    text += "     Chamber  ";
    text += chamber == 1 ? "round" : chamber == 2 ? "spent case" : "empty";
    return text;
}

void AmmoReadout::OnFrame() {
    const Gun* gun = WorkshopGun();
    if (!gun) return;
    const BulletProviderHolder* holder = gun->BulletProvideHolder();
    const auto* magazineHolder = dynamic_cast<const MagazineHolder*>(holder);
    const IBulletProvider* provider = holder ? holder->bulletProvider() : nullptr;
    const bool magazineOut = magazineHolder && !magazineHolder->magazine();
    // A missing magazine and a missing provider both become -1, the value Describe words as "out".
    const int count = magazineOut || !provider ? -1 : provider->currentBullets();
    const int capacity = provider ? provider->maxBullets() : 0;
    const Bullet* chambered = gun->BoltCarrier() ? gun->BoltCarrier()->currentBullet() : nullptr;
    const int chamber = !chambered ? 0 : chambered->shooted() ? 2 : 1;
    // Rebuilds the text only on a change. `chamber` is 0 to 2 and chamber_ starts at -2, so the
    // first pass with a gun gets through.
    if (count == count_ && capacity == capacity_ && chamber == chamber_) return;
    count_ = count;
    capacity_ = capacity;
    chamber_ = chamber;
    // "Tube" needs a provider in a holder that is not a magazine holder; with no provider at all
    // the text falls back to "Magazine".
    shown_ = Describe(magazineHolder || !provider ? "Magazine" : "Tube", count, capacity, chamber);
    if (engine::Text* text = _text.Get()) text->SetText(shown_);
}
