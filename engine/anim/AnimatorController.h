// AnimatorController: the state graph an Animator runs (designer data, data/animators/*.json,
// read by LoadAnimatorController; the format is in docs/data-format.md, "Animator controllers").
//
// Parameters are ints, floats, bools and triggers. States play a clip at a speed. A
// transition leaves its state (or any state) when all its conditions hold and, with an
// exit time, once the state's normalized time has reached it; it cross-fades into the
// destination over `duration` seconds. Names and parameters are also known by their
// identifier, AnimatorStringToHash(name), one function for states and parameters alike.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/data/LoadReport.h"

namespace engine {

// FNV-1a of the name: the identifier of a state or a parameter.
int AnimatorStringToHash(std::string_view name);

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int id = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1; // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int from = -1; // state index; -1 for an any-state transition
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalized time of the source state
    float duration = 0.0f;  // seconds of cross-fade
    float offset = 0.0f;    // normalized time at which the destination starts
    bool canTransitionToSelf = false; // any-state transitions only
};

struct AnimatorState {
    std::string name;
    int id = 0;
    ClipPtr clip; // may be empty: the state then lasts one second and moves nothing
    float speed = 1.0f;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions; // in evaluation order
    int defaultState = 0;

    int FindState(int id) const;
    int FindState(std::string_view name) const { return FindState(AnimatorStringToHash(name)); }
    int FindParameter(int id) const;
    int FindParameter(std::string_view name) const { return FindParameter(AnimatorStringToHash(name)); }
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

// Finds a clip by name for a controller's states; returns nullptr when there is none.
using ClipResolver = std::function<ClipPtr(const std::string& name)>;

// `source` names the text in error messages. Returns nullptr and sets `error` when the
// text is not a valid controller; every error names the file and the field.
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, const std::string& source,
                                                            const ClipResolver& clips, std::string& error);
// The same with the problem added to `report` (file `source`, the field, the message).
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, const std::string& source,
                                                            const ClipResolver& clips, LoadReport& report);
std::shared_ptr<AnimatorController> LoadAnimatorControllerFile(const std::filesystem::path& file,
                                                               const ClipResolver& clips, std::string& error);

} // namespace engine
