// PoseBlender: applies weighted clip samples to an object's hierarchy.
//
// Curves are bound once per clip to their targets below the animated object (by path) and
// the bindings are cached; Rebind marks the cache stale, for hierarchy changes, and each clip
// is bound again in its own storage when next applied (so binding again allocates nothing). Each Apply blends
// every sample's values per target channel: where the weights add up to 1 or more the
// result is their weighted mean; below 1 the remainder keeps the channel's present value,
// so a clip fading in starts from the pose the object has. Rotations blend as normalized
// quaternion sums (Euler curves are turned into rotations first).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec4.hpp>

#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/AnimatorStateMachine.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;

class PoseBlender {
public:
    void Rebind() {
        ++generation_;
        targets_.clear();
    }
    // `owner` and `kind` name the animating component in warnings ("Gun: Animation").
    void Apply(SceneObject& root, std::span<const AnimatorSample> samples, const Component& owner, const char* ownerKind);

private:
    enum class Kind { Position, Scale, Rotation, Float };
    struct Target {
        Kind kind = Kind::Position;
        Handle<SceneObject> object;
        Handle<Component> component; // Float only
        const AnimatedProperty* property = nullptr;
        glm::vec4 sum{0.0f};
        float weight[4] = {0, 0, 0, 0};
    };
    struct Bound {
        const ClipCurve* curve;
        int target; // index into targets_, -1 when unbound
    };
    struct Binding {
        std::uint64_t generation = 0; // bound when Rebind had been called this many times
        std::vector<Bound> bound;
    };

    const std::vector<Bound>& BindingsFor(SceneObject& root, const AnimationClip& clip, const Component& owner,
                                          const char* ownerKind);
    int TargetFor(SceneObject& root, const AnimationClip& clip, std::size_t curveIndex, const Component& owner,
                  const char* ownerKind);
    void Warn(const std::string& message);

    std::map<const AnimationClip*, Binding> bindings_;
    std::vector<Target> targets_;
    std::uint64_t generation_ = 1;
    std::set<std::string> warned_;
};

} // namespace engine
