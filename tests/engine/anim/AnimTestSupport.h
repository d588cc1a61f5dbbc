// Small builders shared by the anim component tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationEventReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace anim_test {

// A clip with one linear curve per entry: {path, property, axis, keys as (time, values...)}.
inline std::shared_ptr<engine::AnimationClip> MakeClip(const std::string& name, float length, engine::WrapMode mode) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->wrapMode = mode;
    return clip;
}

// Adds a three-channel curve that moves linearly from `from` to `to` over [t0, t1].
inline void AddVectorCurve(engine::AnimationClip& clip, const std::string& path, engine::ClipProperty property,
                           float t0, glm::vec3 from, float t1, glm::vec3 to) {
    engine::ClipCurve curve;
    curve.path = path;
    curve.property = property;
    for (int c = 0; c < 3; ++c)
        curve.channels.push_back(engine::Curve({engine::Keyframe::Linear(t0, from[c]), engine::Keyframe::Linear(t1, to[c])}));
    clip.curves.push_back(std::move(curve));
}

// Records every event it is sent, under the names it registered.
class EventRecorder : public engine::Component, public engine::AnimationEventReceiver {
public:
    explicit EventRecorder(std::vector<std::string> names = {}) {
        for (const std::string& n : names) RegisterAnimationEvent(n, [this, n] { received.push_back(n); });
    }
    void On(const std::string& name, std::function<void()> f) { RegisterAnimationEvent(name, std::move(f)); }
    std::vector<std::string> received;
};

// Captures warnings while alive.
struct LogCapture {
    std::vector<std::string> warnings;
    LogCapture() {
        engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
            if (level != engine::LogLevel::Info) warnings.emplace_back(text);
        });
    }
    ~LogCapture() { engine::Log::SetSink({}); }
};

} // namespace anim_test
