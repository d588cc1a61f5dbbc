/*
 * Drives a state machine built from the controller and turns its output into a pose and events.
 * The machine is made on demand by EnsureMachine, which the writing calls, Update and Rebind run
 * first; the const queries cannot make it and return defaults while it is absent. Each step goes
 * from the machine to the samples, from there through the blender to the object, and last to the
 * event handlers. Failed lookups by identifier are logged through WarnOnce and otherwise ignored.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"

BW_ENUM_NAMES(engine::AnimatorUpdateMode, {"Normal", engine::AnimatorUpdateMode::Normal},
              {"UnscaledTime", engine::AnimatorUpdateMode::UnscaledTime});

namespace engine {

void Animator::DeclareFields(FieldSet<Animator>& f) {
    f.Add("_controller", &Animator::_controller);
    f.Add("_updateMode", &Animator::_updateMode);
    f.Add("_speed", &Animator::_speed);
    // For replay probes: the layer-0 state, its normalized time and whether a cross-fade runs.
    f.AddProperty("state", [](const Animator& a) { return Json(a.GetCurrentAnimatorStateInfo(0).Name()); });
    f.AddProperty("normalizedTime",
                  [](const Animator& a) { return Json(a.GetCurrentAnimatorStateInfo(0).normalizedTime); });
    f.AddProperty("inTransition", [](const Animator& a) { return Json(a.IsInTransition(0)); });
}

void Animator::SetController(AnimatorControllerPtr controller) {
    _controller = std::move(controller);
    // EnsureMachine builds nothing while a machine exists, so the old one must go first or the new
    // controller would not take effect.
    machine_.reset();
    blender_.Rebind();
    EnsureMachine();
}

void Animator::EnsureMachine() {
    if (!machine_ && _controller) machine_.emplace(_controller);
}

// The key is the identifier alone, whatever the message says. The list is mutable because const
// queries warn too, through LayerOk.
void Animator::WarnOnce(int id, const std::string& message) const {
    if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
    warned_.push_back(id);
    Log::Warning(Path() + ": Animator: " + message);
}

std::string Animator::Describe(int id, std::string_view name) const {
    return name.empty() ? "identifier " + std::to_string(id) : "\"" + std::string(name) + "\"";
}

bool Animator::HasParameter(int id) const { return machine_ && machine_->HasParameter(id); }

void Animator::SetFloat(int id, float value, std::string_view name) {
    EnsureMachine();
    // A missing controller and a write the machine rejects end in the same warning; the short
    // circuit keeps the call off an empty machine_.
    if (!machine_ || !machine_->SetFloat(id, value)) WarnOnce(id, "no float parameter " + Describe(id, name));
}

void Animator::SetInteger(int id, int value, std::string_view name) {
    EnsureMachine();
    if (!machine_ || !machine_->SetInteger(id, value)) WarnOnce(id, "no int parameter " + Describe(id, name));
}

void Animator::SetBool(int id, bool value, std::string_view name) {
    EnsureMachine();
    if (!machine_ || !machine_->SetBool(id, value)) WarnOnce(id, "no bool parameter " + Describe(id, name));
}

void Animator::SetTrigger(int id, std::string_view name) {
    EnsureMachine();
    if (!machine_ || !machine_->SetTrigger(id)) WarnOnce(id, "no trigger " + Describe(id, name));
}

void Animator::ResetTrigger(int id, std::string_view name) {
    EnsureMachine();
    if (!machine_ || !machine_->ResetTrigger(id)) WarnOnce(id, "no trigger " + Describe(id, name));
}

// Without a machine the getters return zero or false and log nothing.
float Animator::GetFloat(int id) const { return machine_ ? machine_->GetFloat(id) : 0.0f; }
int Animator::GetInteger(int id) const { return machine_ ? machine_->GetInteger(id) : 0; }
bool Animator::GetBool(int id) const { return machine_ ? machine_->GetBool(id) : false; }

bool Animator::LayerOk(int layer) const {
    if (layer == 0) return true;
    WarnOnce(layer, "there is only layer 0, not layer " + std::to_string(layer));
    return false;
}

void Animator::Play(int stateId, int layer, float normalizedTime, std::string_view name) {
    EnsureMachine();
    if (!LayerOk(layer)) return;
    if (!machine_ || !machine_->Play(stateId, normalizedTime)) WarnOnce(stateId, "no state " + Describe(stateId, name));
}

void Animator::CrossFade(std::string_view state, float duration, int layer, float normalizedTime) {
    EnsureMachine();
    if (!LayerOk(layer)) return;
    const int id = StringToHash(state);
    if (!machine_ || !machine_->CrossFade(id, duration, normalizedTime)) WarnOnce(id, "no state " + Describe(id, state));
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    // The machine is tested first, so without one even a wrong layer returns an empty info and no
    // warning.
    if (!machine_ || !LayerOk(layer)) return {};
    return machine_->CurrentStateInfo();
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!machine_ || !LayerOk(layer)) return {};
    return machine_->NextStateInfo();
}

bool Animator::IsInTransition(int layer) const {
    return machine_ && LayerOk(layer) && machine_->IsInTransition();
}

void Animator::Rebind() {
    blender_.Rebind();
    EnsureMachine();
    // EnsureMachine leaves an existing machine in its present state, so the return to the start
    // has to come from Reset.
    if (machine_) machine_->Reset();
}

void Animator::AdvanceFrame(const engine::Time& time) {
    Update(_updateMode == AnimatorUpdateMode::UnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
}

void Animator::Update(float dt) {
    EnsureMachine();
    if (!machine_) return;
    // Locals: a handler may step this animator again; they allocate only when events fire.
    std::vector<const AnimationEvent*> firing;
    // With _speed at 0.5, a dt of 0.5 moves the machine by 0.25. The crossed events are only
    // gathered here; they fire after the pose is on.
    machine_->Update(dt * _speed, &firing);
    samples_.clear();
    machine_->Samples(samples_);
    // The pose goes on before any handler runs, so handlers see the object as this step leaves it.
    // With no samples the object is not touched.
    if (!samples_.empty()) blender_.Apply(Owner(), samples_, *this, "Animator");
    if (firing.empty()) return;

    // A handler may call SetController, which could free the old controller and with it the clips
    // that `firing` points into.
    const AnimatorControllerPtr keep = _controller; // the clips the events live in
    SceneObject& owner = Owner();
    for (const AnimationEvent* e : firing) {
        // Tested before each event, since the previous handler may have destroyed the animator or
        // its object; the remaining events are then dropped.
        if (!IsAlive() || !owner.IsAlive()) break;
        // The xor gives an event a different warning key from a parameter or state of the same
        // name, so one does not silence the other.
        if (DispatchAnimationEvent(owner, *e) == 0)
            WarnOnce(AnimatorStringToHash(e->function) ^ 0x5bd1e995,
                     "animation event \"" + e->function + "\" has no receiver");
    }
}

void Animator::OnCreated() {
    EnsureMachine();
    samples_.reserve(2); // a cross-fade blends two states; the first one need not allocate
}

void Animator::OnEnabled() { AnimationSystem::Of(GetWorld()).Register(*this); }

void Animator::OnDisabled() {
    // Uses GetSystem and not Of: with no system there is nothing to leave, and disabling should
    // not add one.
    if (AnimationSystem* system = GetWorld().GetSystem<AnimationSystem>()) system->Unregister(*this);
}

} // namespace engine
