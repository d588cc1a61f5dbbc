// Animator: runs an animator controller (parameters, states, transitions) on its object
// and applies the states' clips to the object and its descendants, cross-fading during
// transitions. The states' clip events reach the object's AnimationEventReceivers.
//
// Parameters are written and read by name or by identifier (StringToHash, the same
// function as for state names). Writing a parameter the controller lacks, or with the
// wrong type, logs a warning once and changes nothing. There is one layer, 0. The state
// machine keeps its state while the object is inactive; Rebind starts it afresh.
// It steps on scaled time, or on real time with "_updateMode": "UnscaledTime" (for UI
// that must move while the game is slowed or paused).
//
// Designer fields: "_controller" (by name, data/animators), "_updateMode" ("Normal" or
// "UnscaledTime"), "_speed" (multiplies every state's speed; 1).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateMachine.h"
#include "engine/anim/PoseBlender.h"
#include "engine/core/Component.h"

namespace engine {

template <typename T>
class FieldSet;

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Component, public AnimationDriver {
public:
    static void DeclareFields(FieldSet<Animator>& f);
    static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    const AnimatorControllerPtr& Controller() const { return _controller; }
    // Installs a controller: default parameters, its default state from the start.
    void SetController(AnimatorControllerPtr controller);
    AnimatorUpdateMode UpdateMode() const { return _updateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { _updateMode = mode; }
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }

    bool HasParameter(std::string_view name) const { return HasParameter(StringToHash(name)); }
    bool HasParameter(int id) const;
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value, name); }
    void SetFloat(int id, float value) { SetFloat(id, value, {}); }
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value, name); }
    void SetInteger(int id, int value) { SetInteger(id, value, {}); }
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value, name); }
    void SetBool(int id, bool value) { SetBool(id, value, {}); }
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name), name); }
    void SetTrigger(int id) { SetTrigger(id, {}); }
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name), name); }
    void ResetTrigger(int id) { ResetTrigger(id, {}); }
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;

    // Jumps to a state at a normalized time (0: its start), ending any transition.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f) {
        Play(StringToHash(state), layer, normalizedTime, state);
    }
    void Play(int stateId, int layer = 0, float normalizedTime = 0.0f) { Play(stateId, layer, normalizedTime, {}); }
    // Cross-fades into a state over `duration` seconds.
    void CrossFade(std::string_view state, float duration, int layer = 0, float normalizedTime = 0.0f);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The destination of the running transition (the current state when there is none).
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Back to the default parameters and the default state from its start.
    void Rebind();
    // Steps by dt seconds now, applies the pose and fires the crossed events.
    void Update(float dt);
    void AdvanceFrame(const engine::Time& time) override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void SetFloat(int id, float value, std::string_view name);
    void SetInteger(int id, int value, std::string_view name);
    void SetBool(int id, bool value, std::string_view name);
    void SetTrigger(int id, std::string_view name);
    void ResetTrigger(int id, std::string_view name);
    void Play(int stateId, int layer, float normalizedTime, std::string_view name);
    bool LayerOk(int layer) const;
    void WarnOnce(int id, const std::string& message) const;
    std::string Describe(int id, std::string_view name) const;
    void EnsureMachine();

    AnimatorControllerPtr _controller;
    AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
    float _speed = 1.0f;

    std::optional<AnimatorStateMachine> machine_;
    PoseBlender blender_;
    std::vector<AnimatorSample> samples_;
    mutable std::vector<int> warned_;
};

} // namespace engine
