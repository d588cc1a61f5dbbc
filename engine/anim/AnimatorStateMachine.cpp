/*
 * Plays a controller's state graph with two slots: the current state and, during a cross-fade, its
 * destination. Parameter values sit in an array parallel to the controller's parameter list.
 * Update steps the playbacks, tests transitions against those values and passes the first match to
 * Take, which clears its triggers and starts the fade through Begin. Play and CrossFade reach the
 * same slots without testing conditions. Samples reads the slots as the last of these calls left
 * them.
 */
#include "engine/anim/AnimatorStateMachine.h"

#include <algorithm>
#include <cmath>

namespace engine {

const std::string& AnimatorStateInfo::Name() const {
    // A static empty string gives the returned reference something to bind to when the info was
    // never filled in.
    static const std::string kNone;
    return name ? *name : kNone;
}

// The controller must be non-null and its defaultState a valid index, because Reset reads both
// unchecked.
AnimatorStateMachine::AnimatorStateMachine(AnimatorControllerPtr controller) : controller_(std::move(controller)) {
    Reset();
}

void AnimatorStateMachine::Reset() {
    values_.assign(controller_->parameters.size(), Value{});
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const AnimatorParameter& p = controller_->parameters[i];
        switch (p.type) {
        case AnimatorParameterType::Float: values_[i].f = p.defaultFloat; break;
        case AnimatorParameterType::Int: values_[i].i = p.defaultInt; break;
        case AnimatorParameterType::Bool: values_[i].b = p.defaultBool; break;
        case AnimatorParameterType::Trigger: values_[i].b = false; break;
        }
    }
    // next_ keeps its old contents here; it is read only while inTransition_ is true, and Begin
    // refills it before setting that flag.
    inTransition_ = false;
    transitionTime_ = transitionDuration_ = 0.0f;
    Enter(current_, controller_->defaultState, 0.0f);
}

// Turns an identifier into an index shared by parameters and values_, or -1 when the name is
// unknown or the type differs. Asking for a Float under an Int's identifier gives -1, so its
// setter returns false and its getter 0.
int AnimatorStateMachine::Param(int id, AnimatorParameterType type) const {
    const int index = controller_->FindParameter(id);
    if (index < 0) return -1;
    const AnimatorParameterType actual = controller_->parameters[static_cast<std::size_t>(index)].type;
    if (actual == type) return index;
    // GetBool also reads whether a trigger is set.
    if (type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger) return index;
    return -1;
}

bool AnimatorStateMachine::SetFloat(int id, float value) {
    const int i = Param(id, AnimatorParameterType::Float);
    if (i < 0) return false;
    values_[static_cast<std::size_t>(i)].f = value;
    return true;
}

bool AnimatorStateMachine::SetInteger(int id, int value) {
    const int i = Param(id, AnimatorParameterType::Int);
    if (i < 0) return false;
    values_[static_cast<std::size_t>(i)].i = value;
    return true;
}

bool AnimatorStateMachine::SetBool(int id, bool value) {
    // Looks the parameter up directly because Param would also accept a trigger for Bool, and
    // SetBool must not set triggers.
    const int index = controller_->FindParameter(id);
    if (index < 0 || controller_->parameters[static_cast<std::size_t>(index)].type != AnimatorParameterType::Bool)
        return false;
    values_[static_cast<std::size_t>(index)].b = value;
    return true;
}

bool AnimatorStateMachine::SetTrigger(int id) {
    const int i = Param(id, AnimatorParameterType::Trigger);
    if (i < 0) return false;
    values_[static_cast<std::size_t>(i)].b = true;
    return true;
}

bool AnimatorStateMachine::ResetTrigger(int id) {
    const int i = Param(id, AnimatorParameterType::Trigger);
    if (i < 0) return false;
    values_[static_cast<std::size_t>(i)].b = false;
    return true;
}

float AnimatorStateMachine::GetFloat(int id) const {
    const int i = Param(id, AnimatorParameterType::Float);
    return i < 0 ? 0.0f : values_[static_cast<std::size_t>(i)].f;
}

int AnimatorStateMachine::GetInteger(int id) const {
    const int i = Param(id, AnimatorParameterType::Int);
    return i < 0 ? 0 : values_[static_cast<std::size_t>(i)].i;
}

bool AnimatorStateMachine::GetBool(int id) const {
    const int i = Param(id, AnimatorParameterType::Bool);
    return i < 0 ? false : values_[static_cast<std::size_t>(i)].b;
}

// Never returns zero or less, so Normalized can divide by it.
float AnimatorStateMachine::StateLength(int state) const {
    const AnimatorState& s = controller_->states[static_cast<std::size_t>(state)];
    return s.clip && s.clip->length > 0.0f ? s.clip->length : 1.0f;
}

// Rebuilds the slot's playback from scratch, so nothing carries over from the state it held
// before. The index must be valid. A start of 0.25 in a 2-second clip becomes 0.5 seconds; with no
// clip it becomes 0.25 seconds.
void AnimatorStateMachine::Enter(Slot& slot, int state, float normalizedTime) const {
    const AnimatorState& s = controller_->states[static_cast<std::size_t>(state)];
    slot.state = state;
    const bool loop = s.clip && s.clip->wrapMode == WrapMode::Loop;
    // Any wrap mode other than Loop is played as ClampForever, and so is a state without a clip.
    slot.playback = ClipPlayback(s.clip, loop ? WrapMode::Loop : WrapMode::ClampForever);
    slot.playback.SetSpeed(s.speed);
    slot.playback.SetTime(static_cast<double>(normalizedTime) * StateLength(state));
}

double AnimatorStateMachine::Normalized(const Slot& slot) const {
    return slot.playback.Time() / StateLength(slot.state);
}

AnimatorStateInfo AnimatorStateMachine::Info(const Slot& slot) const {
    const AnimatorState& s = controller_->states[static_cast<std::size_t>(slot.state)];
    AnimatorStateInfo info;
    info.nameHash = s.id;
    // Points into the controller's own state, so the info must not outlive the controller.
    info.name = &s.name;
    info.normalizedTime = Normalized(slot);
    info.length = StateLength(slot.state);
    info.speed = s.speed;
    info.loop = slot.playback.GetWrapMode() == WrapMode::Loop;
    return info;
}

bool AnimatorStateMachine::Play(int stateId, float normalizedTime) {
    const int state = controller_->FindState(stateId);
    if (state < 0) return false;
    inTransition_ = false;
    Enter(current_, state, normalizedTime);
    return true;
}

bool AnimatorStateMachine::CrossFade(int stateId, float duration, float normalizedTime) {
    const int state = controller_->FindState(stateId);
    if (state < 0) return false;
    // A fade already running is cut short: its destination becomes the source of the new fade, and
    // the old source drops out of the blend at once.
    if (inTransition_) {
        current_ = next_;
        inTransition_ = false;
    }
    Begin(state, duration, normalizedTime);
    return true;
}

void AnimatorStateMachine::Begin(int state, float duration, float normalizedTime) {
    // With no time to fade, the state replaces the current one directly, so transitionDuration_ is
    // above zero whenever a transition runs.
    if (duration <= 0.0f) {
        inTransition_ = false;
        Enter(current_, state, normalizedTime);
        return;
    }
    Enter(next_, state, normalizedTime);
    inTransition_ = true;
    transitionTime_ = 0.0f;
    transitionDuration_ = duration;
}

float AnimatorStateMachine::TransitionProgress() const {
    if (!inTransition_ || transitionDuration_ <= 0.0f) return 0.0f;
    return std::clamp(transitionTime_ / transitionDuration_, 0.0f, 1.0f);
}

// All conditions must hold, so an empty list always passes. Each condition's parameter must be a
// valid index, since it is used unchecked.
bool AnimatorStateMachine::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const std::size_t i = static_cast<std::size_t>(c.parameter);
        const AnimatorParameterType type = controller_->parameters[i].type;
        const Value& v = values_[i];
        // Greater and Less compare as floats, so an Int of 3 passes Greater with a threshold of
        // 2.5.
        const float number = type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
        bool holds = false;
        switch (c.mode) {
        case ConditionMode::If: holds = v.b; break;
        case ConditionMode::IfNot: holds = !v.b; break;
        case ConditionMode::Greater: holds = number > c.threshold; break;
        case ConditionMode::Less: holds = number < c.threshold; break;
        // Equality is tested on the integer value with the threshold's fraction cut off: 3.7
        // compares as 3.
        case ConditionMode::Equals: holds = v.i == static_cast<int>(c.threshold); break;
        case ConditionMode::NotEqual: holds = v.i != static_cast<int>(c.threshold); break;
        }
        if (!holds) return false;
    }
    return true;
}

// before and after are the current state's normalized times on either side of this update's step.
bool AnimatorStateMachine::ExitTimeReached(const AnimatorTransition& t, double before, double after) const {
    if (!t.hasExitTime) return true;
    const double exit = t.exitTime;
    if (current_.playback.GetWrapMode() == WrapMode::Loop && exit < 1.0) {
        const double loopStart = std::floor(after);
        if (after - loopStart >= exit) return true;
        // The step wrapped past this loop's exit point into the next loop.
        return loopStart - 1.0 + exit > before;
    }
    return after >= exit;
}

void AnimatorStateMachine::Take(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        const std::size_t i = static_cast<std::size_t>(c.parameter);
        // Only triggers named in this transition's conditions are cleared; others stay set for a
        // later transition to use.
        if (controller_->parameters[i].type == AnimatorParameterType::Trigger) values_[i].b = false;
    }
    Begin(t.to, t.duration, t.offset);
}

void AnimatorStateMachine::Update(float dt, std::vector<const AnimationEvent*>* events) {
    if (inTransition_) {
        current_.playback.Step(dt, events);
        next_.playback.Step(dt, events);
        // Both clips have already been stepped by the full dt, so the destination loses no time
        // when the fade ends. A 0.25-second fade updated in steps of 0.1 ends on the third, at
        // about 0.3.
        transitionTime_ += dt;
        if (transitionTime_ >= transitionDuration_) {
            current_ = next_;
            inTransition_ = false;
        }
        // Transitions are not tested in the update that finishes a fade; the new current state
        // gets its first test in the next one.
        return;
    }

    // Must be read before Step, as ExitTimeReached needs the start of the interval to notice an
    // exit point skipped by a wrap.
    const double before = Normalized(current_);
    current_.playback.Step(dt, events);
    const double after = Normalized(current_);

    for (const AnimatorTransition& t : controller_->transitions) {
        if (t.from >= 0) continue;
        // Without this, an any-state transition whose conditions stay true would restart its own
        // destination again and again.
        if (t.to == current_.state && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t)) {
            Take(t);
            return;
        }
    }
    for (const AnimatorTransition& t : controller_->transitions) {
        if (t.from != current_.state) continue;
        if (ExitTimeReached(t, before, after) && ConditionsHold(t)) {
            Take(t);
            return;
        }
    }
}

// Appends to out without clearing it. A state without a clip adds no sample, so the weights can
// then sum to less than 1. At 0.1 seconds into a 0.25-second fade the weights are 0.6 and 0.4.
void AnimatorStateMachine::Samples(std::vector<AnimatorSample>& out) const {
    if (!inTransition_) {
        if (const ClipPtr& clip = current_.playback.Clip()) out.push_back({clip.get(), current_.playback.SampleTime(), 1.0f});
        return;
    }
    const float w = TransitionProgress();
    if (const ClipPtr& clip = current_.playback.Clip()) out.push_back({clip.get(), current_.playback.SampleTime(), 1.0f - w});
    if (const ClipPtr& clip = next_.playback.Clip()) out.push_back({clip.get(), next_.playback.SampleTime(), w});
}

} // namespace engine
