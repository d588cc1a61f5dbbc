/*
 * Runs a range target from its rise to its removal. A hit enters at Part::Damage, travels through
 * the part's Damaged event to Target::OnPartDamaged, and Target::Damage then decides whether the
 * target dies. Each state change fires an animator trigger and sets animating_; the clip's end
 * event, registered in the constructor, clears the flag, tells the listeners and, after a fall,
 * destroys the object. TimeoutTarget and MoveTarget only add their own per-frame reason to call
 * WakeDown.
 */
#include "game/range/Target.h"

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/physics/Collider.h"
#include "game/range/RangeUI.h"

// ---------------------------------------------------------------- Part

void Part::DeclareFields(engine::FieldSet<Part>& f) {
    f.Add("_points", &Part::_points);
    f.Add("_partType", &Part::_partType);
    f.AddProperty("Active", [](const Part& p) { return engine::Json(p.Active()); });
}

bool Part::Active() const { return active_; }

// Only the colliders are switched, not the object, so a piece stays visible while the target
// falls.
void Part::SetActive(bool active) {
    active_ = active;
    std::vector<engine::Collider*> colliders;
    Owner().GetComponents(colliders);
    for (engine::Collider* c : colliders) c->SetEnabled(active);
}

void Part::Damage(engine::Transform&, const DamageData&) { Damaged.Raise(this, _points); }

// ---------------------------------------------------------------- Target

void Target::DeclareFields(engine::FieldSet<Target>& f) {
    f.Add("_anim", &Target::_anim);
    f.Add("_health", &Target::_health);
    f.Add("_haveHealth", &Target::_haveHealth);
    f.AddProperty("CurrentState", [](const Target& t) { return engine::Json(engine::EnumToString(t.CurrentState())); });
    f.AddProperty("Health", [](const Target& t) {
        // JSON has no infinity, and a target without health holds exactly that, so it is written
        // as text.
        return std::isfinite(t.Health()) ? engine::Json(t.Health()) : engine::Json("Infinity");
    });
    f.AddProperty("Animating", [](const Target& t) { return engine::Json(t.Animating()); });
}

Target::Target() {
    RegisterAnimationEvent("OnCompleteWakeUpAnim", [this] { OnCompleteWakeUpAnim(); });
    RegisterAnimationEvent("OnCompleteWakeDownAnim", [this] { OnCompleteWakeDownAnim(); });
    RegisterAnimationEvent("OnCompleteShootAnim", [this] { OnCompleteShootAnim(); });
}

engine::Animator* Target::Anim() const { return _anim.Get(); }

void Target::Trigger(const char* name) {
    if (engine::Animator* anim = Anim()) anim->SetTrigger(name);
}

// The health settings are read here and not earlier, so whoever creates the target must set them
// before its first frame. Later changes to _haveHealth or _health do not refill health_.
void Target::OnFirstFrame() {
    std::vector<Part*> parts;
    Owner().GetComponentsInChildren(parts, true);
    for (Part* p : parts) {
        parts_.emplace_back(p);
        p->Damaged.Add(this, &Target::OnPartDamaged);
    }
    if (_haveHealth) {
        health_ = _health;
        IHealthBarManager* manager = healthBarManagerOverride ? healthBarManagerOverride : CurrentHealthBarManager();
        if (manager) healthBar_ = manager->GetNewHealthBar();
        if (healthBar_) {
            // The bar is a plain interface pointer, which cannot tell when its object is
            // destroyed. If it is also a component, the handle kept here goes empty at that point
            // and HasHealthBar turns false.
            auto* component = dynamic_cast<engine::Component*>(healthBar_);
            healthBarOwner_ = component;
            barIsComponent_ = component != nullptr;
            healthBar_->Init(GetTransform().Position(), 1.0f);
        }
    } else {
        health_ = std::numeric_limits<float>::infinity();
    }
    WakeUp();
}

void Target::OnDestroyed() {
    for (auto& p : parts_)
        if (Part* part = p.Get()) part->Damaged.Remove(this, &Target::OnPartDamaged);
}

void Target::WakeUp() {
    currentState_ = State::WakeUp;
    Trigger("WakeUp");
    animating_ = true;
}

void Target::WakeDown() {
    currentState_ = State::WakeDown;
    Trigger("WakeDown");
    // With its colliders off, a target that is going down by itself can no longer be shot.
    SetPartsActive(false);
    animating_ = true;
}

void Target::OnPartDamaged(Part* part, float) {
    if (IsShooted()) return;
    Damage(part);
}

// With 3 health and 1-point parts, hits leave 2, 1 and 0, and the third one calls Die. Damaged is
// raised after the subtraction and before Died, so listeners see the reduced health first. A null
// part costs no points but still fells a target without health.
void Target::Damage(Part* part) {
    if (_haveHealth) health_ -= part ? part->Points() : 0.0f;
    Damaged.Raise(this, part);
    if (!_haveHealth || health_ <= 0.0f) Die(part);
}

void Target::Die(Part* part) {
    if (IsShooted()) return;
    // Set before any event goes out, so a listener that calls Die again returns at the check
    // above.
    currentState_ = State::Shooted;
    Trigger("Shoot");
    OnDie();
    animating_ = true;
    SetPartsActive(false);
    if (HasHealthBar()) healthBar_->OnDead();
    healthBar_ = nullptr;
    Died.Raise(this, part);
}

// Fires the trigger alone; the state stays Shooted, unlike after WakeDown().
void Target::OnDie() { Trigger("WakeDown"); }

void Target::SetPartsActive(bool active) {
    for (auto& p : parts_)
        if (Part* part = p.Get()) part->SetActive(active);
}

void Target::OnCompleteWakeUpAnim() {
    OnWakedUp();
    animating_ = false;
    WakedUp.Raise(this);
}

void Target::OnCompleteWakeDownAnim() {
    OnWakedDown();
    animating_ = false;
    WakedDown.Raise(this);
    GetWorld().Destroy(Owner(), 0.5f);
}

void Target::OnCompleteShootAnim() {
    animating_ = false;
    ShootedDown.Raise(this);
    GetWorld().Destroy(Owner(), 0.5f);
}

void Target::OnFrame() {
    // While health is still full the bar is not touched and stays where Init put it.
    if (!_haveHealth || health_ == _health || IsShooted()) return;
    if (HasHealthBar())
        healthBar_->UpdateHealth(GetTransform().Position() + glm::vec3(0.0f, 2.0f, 0.0f),
                                 _health > 0.0f ? health_ / _health : 0.0f);
}

// ---------------------------------------------------------------- TimeoutTarget

void TimeoutTarget::DeclareFields(engine::FieldSet<TimeoutTarget>& f) {
    f.Inherit<Target>();
    f.Add("_timeOut", &TimeoutTarget::_timeOut);
}

void TimeoutTarget::OnFrame() {
    Target::OnFrame();
    // The time starts to run only when the rise clip has ended.
    if (CurrentState() != State::WakeUp || Animating()) return;
    _timeOut -= GetWorld().GetTime().deltaTime;
    if (_timeOut <= 0.0f) WakeDown();
}

// ---------------------------------------------------------------- MoveTarget

void MoveTarget::DeclareFields(engine::FieldSet<MoveTarget>& f) {
    f.Inherit<Target>();
    f.Add("_speed", &MoveTarget::_speed);
}

void MoveTarget::OnFrame() {
    if (CurrentState() != State::WakeUp || Animating()) return;
    engine::Transform& t = GetTransform();
    const glm::vec3 from = t.Position();
    const glm::vec3 to = EndPoint - from;
    const float step = _speed * GetWorld().GetTime().deltaTime;
    const float distance = glm::length(to);
    // Moves by step without overshooting: with 10 units left and a step of 0.5, a twentieth of the
    // way is added. A distance of zero takes the first branch, which avoids the division.
    t.SetPosition(distance <= step || distance <= 0.0f ? EndPoint : from + to * (step / distance));
    const glm::vec3 left = EndPoint - t.Position();
    // Compares the squared distance, so the target goes down within about 0.32 units of the end.
    if (glm::dot(left, left) < 0.1f) WakeDown();
}
