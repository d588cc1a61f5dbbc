/*
 * Checks which clip events a playback reports as its time moves, in what order, and that none is
 * lost or doubled at a loop or at the end. A ClipPlayback is given a start time and speed and then
 * stepped; each step fills a list of crossed events, which is joined into one string for
 * comparison. Steps build on each other, because the playback keeps its time between them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/ClipPlayback.h"

namespace engine {
namespace {

// A one-second clip with events A at 0, B at 0.5 and C at the end.
ClipPtr ClipWithEvents() {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "events";
    clip->length = 1.0f;
    // Added out of time order on purpose: the expected strings hold only if the clip sorts its
    // events.
    clip->AddEvent(AnimationEvent::At(1.0f, "C"));
    clip->AddEvent(AnimationEvent::At(0.0f, "A"));
    clip->AddEvent(AnimationEvent::At(0.5f, "B"));
    return clip;
}

struct Step {
    float dt;
    const char* expected; // names fired by this step, in order
};

// All steps of a case run on one playback, so each starts where the one before it ended.
struct CrossingCase {
    const char* what;
    WrapMode mode;
    double start;
    float speed;
    std::vector<Step> steps;
};

// Gives an empty string when nothing fired. Repeated events stay repeated, so the comparison
// covers order and count as well as names.
std::string Fired(const std::vector<const AnimationEvent*>& events) {
    std::string out;
    for (const AnimationEvent* e : events) out += (out.empty() ? "" : ",") + e->function;
    return out;
}

TEST(EventCrossing, Table) {
    // Playing forward, a step covers its start but not its landing point: 0 to 0.5 fires A and
    // leaves B for the next step. The clip's end is the exception when playback stops there, as no
    // later step would pick it up. In the long loop step, 0.4 + 2.2 = 2.6 passes B at 0.5, C and A
    // at 1, B at 1.5, C and A at 2, and B at 2.5. Backwards from 0.2 by 0.4, it meets A at 0 and
    // then C as it wraps to the end.
    const CrossingCase cases[] = {
        {"an event at 0 fires on the first step", WrapMode::Once, 0.0, 1.0f, {{0.1f, "A"}, {0.1f, ""}}},
        {"a normal step crosses one event", WrapMode::Once, 0.4, 1.0f, {{0.2f, "B"}}},
        {"a step that lands on an event leaves it to the next step", WrapMode::Once, 0.0, 1.0f,
         {{0.5f, "A"}, {0.1f, "B"}}},
        {"a jump over an event still fires it", WrapMode::Once, 0.1, 1.0f, {{0.8f, "B"}}},
        {"reaching the end fires the end event once", WrapMode::ClampForever, 0.8, 1.0f,
         {{0.5f, "C"}, {0.5f, ""}, {1.0f, ""}}},
        {"landing exactly on the end fires it once", WrapMode::ClampForever, 0.5, 1.0f,
         {{0.5f, "B,C"}, {0.0f, ""}, {0.3f, ""}}},
        {"a loop wrap fires the end and the start", WrapMode::Loop, 0.9, 1.0f, {{0.2f, "C,A"}, {0.45f, "B"}}},
        {"a long step over a loop fires every crossing in order", WrapMode::Loop, 0.4, 1.0f,
         {{2.2f, "B,C,A,B,C,A,B"}}},
        {"speed 0 fires nothing", WrapMode::Loop, 0.0, 0.0f, {{0.5f, ""}, {0.5f, ""}}},
        {"playing backwards fires in reverse", WrapMode::ClampForever, 0.7, -1.0f, {{0.4f, "B"}, {0.4f, "A"}, {0.4f, ""}}},
        {"a loop played backwards wraps", WrapMode::Loop, 0.2, -1.0f, {{0.4f, "A,C"}}},
    };
    for (const CrossingCase& c : cases) {
        ClipPlayback playback(ClipWithEvents(), c.mode);
        playback.SetTime(c.start);
        playback.SetSpeed(c.speed);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            std::vector<const AnimationEvent*> fired;
            playback.Step(c.steps[i].dt, &fired);
            EXPECT_EQ(Fired(fired), c.steps[i].expected) << c.what << ", step " << i;
        }
    }
}

TEST(EventCrossing, SettingTimeBackwardsFiresNothingButReplayingForwardDoes) {
    ClipPlayback playback(ClipWithEvents(), WrapMode::Once);
    std::vector<const AnimationEvent*> fired;
    playback.Step(0.6f, &fired);
    EXPECT_EQ(Fired(fired), "A,B");

    fired.clear();
    // Going from 0.6 to 0.2 passes B at 0.5, but SetTime is a jump and not playback. The steps
    // after it run to 0.3 and then to 0.6, and only the second reaches B.
    playback.SetTime(0.2);
    playback.Step(0.1f, &fired);
    EXPECT_EQ(Fired(fired), "") << "the jump back itself crosses nothing";
    playback.Step(0.3f, &fired);
    EXPECT_EQ(Fired(fired), "B") << "playing forward over B again is a new crossing";
}

TEST(EventCrossing, OnceReportsTheEndAndAZeroLengthClipFiresItsEvents) {
    ClipPlayback playback(ClipWithEvents(), WrapMode::Once);
    // Step returns true once the time has reached the end: 0.9 is short of the length 1, and 1.1
    // is past it. A null list is accepted when the caller does not want the events.
    EXPECT_FALSE(playback.Step(0.9f, nullptr));
    EXPECT_TRUE(playback.Step(0.2f, nullptr));

    auto pose = std::make_shared<AnimationClip>();
    pose->length = 0.0f;
    pose->AddEvent(AnimationEvent::At(0.0f, "Done"));
    ClipPlayback instant(pose, WrapMode::Once);
    std::vector<const AnimationEvent*> fired;
    // Length and step are both 0, so time cannot move at all; the event must still fire and the
    // end be reported in this one call.
    EXPECT_TRUE(instant.Step(0.0f, &fired));
    EXPECT_EQ(Fired(fired), "Done");
}

} // namespace
} // namespace engine
