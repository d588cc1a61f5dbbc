// AnimatorStateMachine: runs an AnimatorController's graph over time, without touching any
// object; the Animator component samples what it reports.
//
// One update: step the current state (and, in a transition, the destination too), firing
// their clips' events; finish a transition whose duration has passed; otherwise look for
// a transition to take: any-state transitions first, then the current state's, each in
// file order, the first whose conditions hold (and whose exit time has come) wins and
// consumes the triggers it tested. While a transition runs, no other starts.
//
// Exit time: for a looping clip an exit time below 1 comes round every loop (it holds
// from that point of each loop to the loop's end); otherwise it holds once the state's
// normalized time has reached it. Normalized time is time in the state ÷ clip length and
// keeps growing past 1; a state without a clip, or with a clip of no length, counts one
// second as its length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPlayback.h"

namespace engine {

struct AnimatorStateInfo {
    int nameHash = 0;
    const std::string* name = nullptr;
    double normalizedTime = 0.0;
    float length = 0.0f;
    float speed = 1.0f;
    bool loop = false;

    bool IsName(std::string_view stateName) const { return nameHash == AnimatorStringToHash(stateName); }
    const std::string& Name() const;
};

// A clip pose to apply, with its share of the blend.
struct AnimatorSample {
    const AnimationClip* clip = nullptr;
    float time = 0.0f;
    float weight = 1.0f;
};

class AnimatorStateMachine {
public:
    explicit AnimatorStateMachine(AnimatorControllerPtr controller);

    const AnimatorController& Controller() const { return *controller_; }
    // Parameters back to their defaults, the default state from its start, no transition.
    void Reset();

    // Parameters by identifier (AnimatorStringToHash). Setters return false, and change
    // nothing, when there is no parameter of that identifier and type; getters read 0/false.
    bool HasParameter(int id) const { return controller_->FindParameter(id) >= 0; }
    bool SetFloat(int id, float value);
    bool SetInteger(int id, int value);
    bool SetBool(int id, bool value);
    bool SetTrigger(int id);
    bool ResetTrigger(int id);
    float GetFloat(int id) const;
    int GetInteger(int id) const;
    bool GetBool(int id) const; // also reads whether a trigger is set

    // Jumps to a state at a normalized time, ending any transition. False for an unknown state.
    bool Play(int stateId, float normalizedTime = 0.0f);
    // Starts a cross-fade of `duration` seconds into a state. False for an unknown state.
    bool CrossFade(int stateId, float duration, float normalizedTime = 0.0f);

    // Advances by dt seconds and appends the events crossed by the playing states.
    void Update(float dt, std::vector<const AnimationEvent*>* events);

    AnimatorStateInfo CurrentStateInfo() const { return Info(current_); }
    // The destination of the running transition (the current state when there is none).
    AnimatorStateInfo NextStateInfo() const { return Info(inTransition_ ? next_ : current_); }
    bool IsInTransition() const { return inTransition_; }
    // 0..1 through the running transition.
    float TransitionProgress() const;

    // The poses to blend this frame: the current state, and in a transition the destination.
    void Samples(std::vector<AnimatorSample>& out) const;

private:
    struct Slot {
        int state = 0;
        ClipPlayback playback;
    };
    struct Value { // the member of the parameter's type is the one in use
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };

    void Enter(Slot& slot, int state, float normalizedTime) const;
    float StateLength(int state) const;
    double Normalized(const Slot& slot) const;
    AnimatorStateInfo Info(const Slot& slot) const;
    int Param(int id, AnimatorParameterType type) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(const AnimatorTransition& t, double before, double after) const;
    void Take(const AnimatorTransition& t);
    void Begin(int state, float duration, float normalizedTime);

    AnimatorControllerPtr controller_;
    std::vector<Value> values_;
    Slot current_;
    Slot next_;
    bool inTransition_ = false;
    float transitionTime_ = 0.0f;
    float transitionDuration_ = 0.0f;
};

} // namespace engine
