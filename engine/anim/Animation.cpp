/*
 * Plays named clips on one object by keeping a state per clip, with its time, weight and enabled
 * flag, and blending the enabled ones. Play, CrossFade and Stop only change those states; the
 * object is posed when Advance or Sample calls ApplyPose, which gathers samples for the blender.
 * Advance then stops the clips that ended or faded out and only afterwards sends the events that
 * came due, so handlers see the states already settled. Enabling fills the states from the
 * declared clips and registers with the AnimationSystem.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"

namespace engine {

void Animation::DeclareFields(FieldSet<Animation>& f) {
    f.Add("_clip", &Animation::_clip);
    f.Add("_clips", &Animation::_clips);
    f.Add("_playAutomatically", &Animation::_playAutomatically);
    // For replay probes: whether any clip plays, and which ones with their times.
    f.AddProperty("isPlaying", [](const Animation& a) { return Json(a.IsPlaying()); });
    f.AddProperty("playing", [](const Animation& a) {
        Json playing = Json::object();
        for (const auto& s : a.states_)
            if (s->enabled_) playing[s->name_] = s->Time();
        return playing;
    });
}

AnimationState* Animation::Find(std::string_view name) const {
    for (const auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

AnimationState* Animation::GetState(std::string_view name) { return Find(name); }
const AnimationState* Animation::GetState(std::string_view name) const { return Find(name); }

void Animation::AddClip(ClipPtr clip, const std::string& name) {
    if (!clip) {
        Log::Warning(Path() + ": Animation: cannot add an empty clip as \"" + name + "\"");
        return;
    }
    // A known name keeps its state object, so pointers from GetState stay valid while the clip is
    // swapped and its playback stops.
    AnimationState* state = Find(name);
    if (!state) {
        states_.push_back(std::make_unique<AnimationState>());
        state = states_.back().get();
        state->name_ = name;
    }
    // Read first, because the clip is moved from in the next call and function arguments have no
    // fixed order of evaluation.
    const WrapMode mode = clip->wrapMode;
    state->playback_ = ClipPlayback(std::move(clip), mode);
    state->enabled_ = false;
    state->weight_ = 1.0f;
    state->fadeSpeed_ = 0.0f;
    blender_.Rebind();
}

void Animation::RemoveClip(std::string_view name) {
    states_.erase(std::remove_if(states_.begin(), states_.end(), [&](const auto& s) { return s->name_ == name; }),
                  states_.end());
    blender_.Rebind();
}

void Animation::RemoveClip(const ClipPtr& clip) {
    states_.erase(std::remove_if(states_.begin(), states_.end(), [&](const auto& s) { return s->Clip() == clip; }),
                  states_.end());
    blender_.Rebind();
}

// fadeTarget_ can keep its old value, since ApplyPose ignores it while fadeSpeed_ is 0. The object
// is not touched and keeps its last pose.
void Animation::StopState(AnimationState& state) {
    state.enabled_ = false;
    state.playback_.SetTime(0.0);
    state.weight_ = 1.0f;
    state.fadeSpeed_ = 0.0f;
}

bool Animation::Play() {
    if (!_clip) {
        Log::Warning(Path() + ": Animation: Play without a default clip");
        return false;
    }
    // A state already using this name is kept, so Play then starts that state's clip even if it is
    // a different one.
    if (!Find(_clip->name)) AddClip(_clip);
    return Play(_clip->name);
}

bool Animation::Play(std::string_view name) {
    AnimationState* state = Find(name);
    if (!state) {
        Log::Warning(Path() + ": Animation: no clip named \"" + std::string(name) + "\" to play");
        return false;
    }
    for (const auto& other : states_)
        if (other.get() != state && other->enabled_) StopState(*other);
    if (!state->enabled_) blender_.Rebind(); // the hierarchy may have changed since it last played
    // The time is left alone: a clip that is already playing carries on, while one ended by
    // StopState was rewound there.
    state->enabled_ = true;
    state->weight_ = 1.0f;
    state->fadeSpeed_ = 0.0f;
    return true;
}

bool Animation::CrossFade(std::string_view name, float fadeLength) {
    AnimationState* state = Find(name);
    if (!state) {
        Log::Warning(Path() + ": Animation: no clip named \"" + std::string(name) + "\" to cross-fade to");
        return false;
    }
    // Also keeps the divisions by fadeLength below away from zero.
    if (fadeLength <= 0.0f) return Play(name);
    if (!state->enabled_) {
        blender_.Rebind();
        state->enabled_ = true;
        state->weight_ = 0.0f;
    }
    // Fading starts from the current weight at a fixed rate. With fadeLength 0.5 the speed is 2,
    // so a dt of 0.1 moves the weight by 0.2; a clip starting at 0 needs 0.5 to arrive, one
    // already at 0.4 only 0.3.
    state->fadeTarget_ = 1.0f;
    state->fadeSpeed_ = 1.0f / fadeLength;
    for (const auto& other : states_)
        if (other.get() != state && other->enabled_) {
            other->fadeTarget_ = 0.0f;
            other->fadeSpeed_ = 1.0f / fadeLength;
        }
    return true;
}

void Animation::Stop() {
    for (const auto& s : states_) StopState(*s);
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = Find(name)) StopState(*s);
}

void Animation::Rewind(std::string_view name) {
    if (AnimationState* s = Find(name)) s->playback_.SetTime(0.0);
}

bool Animation::IsPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled_; });
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = Find(name);
    return s && s->enabled_;
}

// With null events this only samples: neither times nor weights move. Finished states are
// reported, not stopped, so they still contribute to this pose.
void Animation::ApplyPose(float dt, std::vector<const AnimationEvent*>* events,
                          std::vector<AnimationState*>* finished) {
    samples_.clear();
    for (const auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.enabled_) continue;
        if (events) {
            if (s.fadeSpeed_ > 0.0f) {
                const float step = s.fadeSpeed_ * dt;
                if (s.weight_ < s.fadeTarget_)
                    s.weight_ = std::min(s.fadeTarget_, s.weight_ + step);
                else
                    s.weight_ = std::max(s.fadeTarget_, s.weight_ - step);
                // Exact comparison works because min and max above clamp the weight to the target
                // itself.
                if (s.weight_ == s.fadeTarget_) {
                    s.fadeSpeed_ = 0.0f;
                    if (s.fadeTarget_ <= 0.0f && finished) finished->push_back(&s);
                }
            }
            const bool atEnd = s.playback_.Step(dt, events);
            // A clip that fades out and ends in the same step is listed twice, which is harmless
            // because StopState gives the same result when repeated.
            if (atEnd && s.playback_.GetWrapMode() == WrapMode::Once && finished) finished->push_back(&s);
        }
        samples_.push_back({s.Clip().get(), s.playback_.SampleTime(), s.weight_});
    }
    if (!samples_.empty()) blender_.Apply(Owner(), samples_, *this, "Animation");
}

void Animation::Sample() { ApplyPose(0.0f, nullptr, nullptr); }

void Animation::Advance(float dt) {
    // A handler may advance this player again: the outermost call uses the kept list of
    // finished clips (a clip played once ends every time it is replayed), inner ones their own.
    // The event list stays empty, and so allocates nothing, in a frame without events.
    std::vector<AnimationState*> inner;
    std::vector<AnimationState*>& finished = advancing_ == 0 ? finishedScratch_ : inner;
    std::vector<const AnimationEvent*> firing;
    {
        // Lowers the count on leaving the block, even by an exception. It is back down before
        // events are sent, and the shared list is empty again by then.
        struct Depth {
            int& depth;
            ~Depth() { --depth; }
        } depth{++advancing_};
        finished.clear();
        ApplyPose(dt, &firing, &finished);
        // Stopping rewinds, so it has to follow ApplyPose; done earlier, a clip played once would
        // lose its end pose.
        for (AnimationState* s : finished) StopState(*s);
        finished.clear();
    }
    if (firing.empty()) return;

    // Handlers may stop, remove or replace clips: keep the clips the events live in.
    std::vector<ClipPtr> keep;
    for (const auto& s : states_) keep.push_back(s->Clip());
    SceneObject& owner = Owner();
    for (const AnimationEvent* e : firing) {
        // A handler may destroy this component or its object; the remaining events are then
        // dropped.
        if (!IsAlive() || !owner.IsAlive()) break;
        // The event is dispatched every time; only the warning is limited to once per function
        // name on this component.
        if (DispatchAnimationEvent(owner, *e) == 0 &&
            std::find(warnedEvents_.begin(), warnedEvents_.end(), e->function) == warnedEvents_.end()) {
            warnedEvents_.push_back(e->function);
            Log::Warning(Path() + ": animation event \"" + e->function + "\" has no receiver");
        }
    }
}

void Animation::OnEnabled() {
    // States from an earlier enable are kept, and of several clips sharing a name the first one
    // wins.
    for (const ClipPtr& clip : _clips)
        if (clip && !Find(clip->name)) AddClip(clip);
    if (_clip && !Find(_clip->name)) AddClip(_clip);
    AnimationSystem::Of(GetWorld()).Register(*this);
    if (_playAutomatically && _clip) Play();
}

void Animation::OnDisabled() {
    // The states are left as they are, so clips that were playing keep their time and enabled flag
    // for the next enable.
    if (AnimationSystem* system = GetWorld().GetSystem<AnimationSystem>()) system->Unregister(*this);
}

} // namespace engine
