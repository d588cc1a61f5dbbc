/*
 * Blends weighted clip samples into the transforms and component properties of scene objects.
 * Apply clears the accumulators in targets_, adds each sample's curve values, and writes results
 * only after all samples are in. BindingsFor resolves a clip's curves once per generation and
 * TargetFor maps them to shared targets, so clips that drive the same thing meet in one sum.
 * Weight missing from a total of 1 is filled with the value present on the object.
 */
#include "engine/anim/PoseBlender.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Euler.h"

namespace engine {

namespace {

// While the total weight is 0 there is no sum to compare with, so the first contribution is never
// flipped. Without the flip, one rotation given as q and -q at 0.5 each would add up to zero.
void AddRotation(glm::vec4& sum, float& weight, const glm::quat& q, float w) {
    glm::vec4 v(q.x, q.y, q.z, q.w);
    // Keep every contribution in the hemisphere of the first, so that q and -q do not cancel.
    if (weight > 0.0f && glm::dot(v, sum) < 0.0f) v = -v;
    sum += v * w;
    weight += w;
}

// Divides the length out because a weighted sum of unit quaternions is generally not a unit one. A
// sum near zero has no direction and becomes the identity. glm::quat takes w first, while the
// vector holds it last.
glm::quat ToQuat(const glm::vec4& v) {
    const float len = glm::length(v);
    if (len < 1e-8f) return glm::quat(1, 0, 0, 0);
    return glm::quat(v.w / len, v.x / len, v.y / len, v.z / len);
}

} // namespace

// The insert tells whether the text is new, so a repeated message is logged only once.
void PoseBlender::Warn(const std::string& message) {
    if (warned_.insert(message).second) Log::Warning(message);
}

// Returns the index in targets_ of what the curve drives, or -1 after a warning if the object,
// property or component is not found. An index stays valid when push_back moves the elements; a
// pointer would not.
int PoseBlender::TargetFor(SceneObject& root, const AnimationClip& clip, std::size_t curveIndex,
                           const Component& owner, const char* ownerKind) {
    const ClipCurve& curve = clip.curves[curveIndex];
    // Built only for a warning: binding is on the path of every replay of a clip.
    const auto where = [&] {
        return owner.Path() + ": " + ownerKind + ": clip \"" + clip.name + "\" curves[" + std::to_string(curveIndex) +
               "]: ";
    };
    SceneObject* object = curve.path.empty() ? &root : root.Find(curve.path);
    if (!object) {
        Warn(where() + "no object at \"" + curve.path + "\"");
        return -1;
    }
    Kind kind = Kind::Position;
    const AnimatedProperty* property = nullptr;
    Component* component = nullptr;
    switch (curve.property) {
    case ClipProperty::LocalPosition: kind = Kind::Position; break;
    case ClipProperty::LocalScale: kind = Kind::Scale; break;
    case ClipProperty::LocalRotation:
    case ClipProperty::LocalEulerAngles: kind = Kind::Rotation; break;
    case ClipProperty::Float:
        kind = Kind::Float;
        property = AnimatedPropertyRegistry::Global().Find(curve.componentType, curve.propertyName);
        if (!property) {
            Warn(where() + "no animatable property \"" + curve.propertyName + "\" of \"" + curve.componentType + "\"");
            return -1;
        }
        component = property->find(*object);
        if (!component) {
            Warn(where() + "\"" + object->Path() + "\" has no " + curve.componentType);
            return -1;
        }
        break;
    }
    // The axis is not compared, so "localPosition.x" and "localPosition" find the same target;
    // Apply keeps position and scale weights per axis for that. For transform kinds the property
    // and component are null on both sides.
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const Target& t = targets_[i];
        if (t.kind == kind && t.object.Get() == object && t.property == property && t.component.Get() == component)
            return static_cast<int>(i);
    }
    Target t;
    t.kind = kind;
    t.object = object;
    t.component = component;
    t.property = property;
    targets_.push_back(t);
    return static_cast<int>(targets_.size() - 1);
}

const std::vector<PoseBlender::Bound>& PoseBlender::BindingsFor(SceneObject& root, const AnimationClip& clip,
                                                               const Component& owner, const char* ownerKind) {
    Binding& binding = bindings_[&clip];
    // A current binding is returned without looking at root or owner, -1 entries included, so a
    // curve that failed to bind is not tried again until the generation changes.
    if (binding.generation == generation_) return binding.bound;
    binding.bound.clear();
    // The entries point into clip.curves, so that list must not be resized while the binding is in
    // use.
    for (std::size_t i = 0; i < clip.curves.size(); ++i)
        binding.bound.push_back({&clip.curves[i], TargetFor(root, clip, i, owner, ownerKind)});
    binding.generation = generation_;
    return binding.bound;
}

void PoseBlender::Apply(SceneObject& root, std::span<const AnimatorSample> samples, const Component& owner,
                        const char* ownerKind) {
    for (Target& t : targets_) {
        t.sum = glm::vec4(0.0f);
        for (float& w : t.weight) w = 0.0f;
    }
    for (const AnimatorSample& sample : samples) {
        if (!sample.clip || sample.weight <= 0.0f) continue;
        // BindingsFor may add to targets_, so the reference to a target is taken only after it has
        // returned.
        for (const Bound& b : BindingsFor(root, *sample.clip, owner, ownerKind)) {
            if (b.target < 0) continue;
            Target& t = targets_[static_cast<std::size_t>(b.target)];
            SceneObject* object = t.object.Get();
            if (!object) continue;
            const ClipCurve& curve = *b.curve;
            const float w = sample.weight;
            const float time = sample.time;
            switch (curve.property) {
            case ClipProperty::LocalPosition:
            case ClipProperty::LocalScale:
                if (curve.axis < 0) {
                    for (int c = 0; c < 3; ++c) {
                        t.sum[c] += w * curve.channels[static_cast<std::size_t>(c)].Evaluate(time);
                        t.weight[c] += w;
                    }
                } else {
                    t.sum[curve.axis] += w * curve.channels[0].Evaluate(time);
                    t.weight[curve.axis] += w;
                }
                break;
            case ClipProperty::LocalEulerAngles: {
                glm::vec3 euler;
                if (curve.axis < 0) {
                    for (int c = 0; c < 3; ++c) euler[c] = curve.channels[static_cast<std::size_t>(c)].Evaluate(time);
                } else {
                    euler = object->GetTransform().LocalEulerAngles();
                    euler[curve.axis] = curve.channels[0].Evaluate(time);
                }
                AddRotation(t.sum, t.weight[0], EulerToQuat(euler), w);
                break;
            }
            case ClipProperty::LocalRotation: {
                const glm::vec4 v(curve.channels[0].Evaluate(time), curve.channels[1].Evaluate(time),
                                  curve.channels[2].Evaluate(time), curve.channels[3].Evaluate(time));
                // Interpolating channel by channel shortens a quaternion, so it is brought back to
                // unit length before weighting: halfway between (0, 0, 0, 1) and (0, 0, 1, 0) the
                // length is about 0.71.
                AddRotation(t.sum, t.weight[0], ToQuat(v), w);
                break;
            }
            case ClipProperty::Float:
                t.sum[0] += w * curve.channels[0].Evaluate(time);
                t.weight[0] += w;
                break;
            }
        }
    }

    // Totals of 1 or more are averaged, smaller ones topped up: a present value of 2 and a sample
    // of 4 at weight 0.25 give 2 * 0.75 + 1 = 2.5.
    auto blend = [](float present, float sum, float weight) {
        return weight >= 1.0f ? sum / weight : present * (1.0f - weight) + sum;
    };
    for (Target& t : targets_) {
        SceneObject* object = t.object.Get();
        if (!object) continue;
        Transform& transform = object->GetTransform();
        switch (t.kind) {
        case Kind::Position:
        case Kind::Scale: {
            if (t.weight[0] <= 0.0f && t.weight[1] <= 0.0f && t.weight[2] <= 0.0f) break;
            glm::vec3 v = t.kind == Kind::Position ? transform.LocalPosition() : transform.LocalScale();
            for (int c = 0; c < 3; ++c)
                if (t.weight[c] > 0.0f) v[c] = blend(v[c], t.sum[c], t.weight[c]);
            if (t.kind == Kind::Position)
                transform.SetLocalPosition(v);
            else
                transform.SetLocalScale(v);
            break;
        }
        case Kind::Rotation: {
            if (t.weight[0] <= 0.0f) break;
            glm::vec4 sum = t.sum;
            // The present rotation joins as one more contribution with the remaining weight, and
            // so gets the same hemisphere check as the samples.
            if (t.weight[0] < 1.0f) {
                float weight = t.weight[0];
                AddRotation(sum, weight, transform.LocalRotation(), 1.0f - t.weight[0]);
            }
            transform.SetLocalRotation(ToQuat(sum));
            break;
        }
        case Kind::Float: {
            if (t.weight[0] <= 0.0f) break;
            Component* c = t.component.Get();
            if (!c) break;
            t.property->set(*c, blend(t.property->get(*c), t.sum[0], t.weight[0]));
            break;
        }
        }
    }
}

} // namespace engine
