/*
 * Checks that animation allocates no memory per frame once it has settled, for Animation and
 * Animator components and for a short clip that is restarted over and over. Each test builds its
 * scene, runs some steps uncounted so that first-time allocations are over, then arms the
 * allocation counter around the measured steps. It also checks that the animation really
 * progressed, since a stalled one would allocate nothing either.
 */
#include <gtest/gtest.h>

#include <string>

#include "AnimTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "support/AllocationCounter.h"

namespace engine {
namespace {

using anim_test::AddVectorCurve;
using anim_test::MakeClip;

TEST(AnimSteadyFrame, PlayingClipsAndAnimatorsAllocateNothing) {
    auto spin = MakeClip("Spin", 1.0f, WrapMode::Loop);
    AddVectorCurve(*spin, "Part", ClipProperty::LocalPosition, 0.0f, {0, 0, 0}, 1.0f, {0, 1, 0});
    AddVectorCurve(*spin, "Part", ClipProperty::LocalEulerAngles, 0.0f, {0, 0, 0}, 1.0f, {0, 360, 0});
    std::string error;
    auto controller = ParseAnimatorController(
        R"({"parameters": [{"name": "Go", "type": "Bool"}],
            "states": [{"name": "A", "clip": "Spin"}, {"name": "B", "clip": "Spin", "speed": 2}],
            "transitions": [{"from": "A", "to": "B", "duration": 0.2, "conditions": [{"parameter": "Go", "mode": "If"}]},
                            {"from": "B", "to": "A", "duration": 0.2, "conditions": [{"parameter": "Go", "mode": "IfNot"}]}]})",
        "steady.json", [&](const std::string&) -> ClipPtr { return spin; }, error);
    ASSERT_TRUE(controller) << error;

    World world;
    std::vector<Animator*> animators;
    // Each round makes one object with an Animation and one with an Animator, and gives both a
    // child named Part, the path that the clip's curves target.
    for (int i = 0; i < 50; ++i) {
        SceneObject& o = world.CreateObject("Player" + std::to_string(i));
        world.CreateObject("Part", &o);
        auto* anim = o.AddComponent<Animation>();
        anim->AddClip(spin);
        anim->Play("Spin");
        SceneObject& a = world.CreateObject("Animated" + std::to_string(i));
        world.CreateObject("Part", &a);
        animators.push_back(a.AddComponent<Animator>());
        animators.back()->SetController(controller);
    }
    // Warm-up: whatever is allocated on the first frames must be done before counting starts.
    for (int i = 0; i < 5; ++i) world.Step(1.0f / 30.0f);
    // A fixed array, so that recording the states inside the counted loop does not allocate.
    int states[60] = {};
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (int i = 0; i < 60; ++i) {
        // Go is true in frames 0 to 9, false in 10 to 19, true again in 20 to 29, and so on, so
        // cross-fades in both directions fall within the count.
        if (i % 10 == 0)
            for (Animator* a : animators) a->SetBool("Go", (i / 10) % 2 == 0);
        world.Step(1.0f / 30.0f);
        states[i] = animators[0]->GetCurrentAnimatorStateInfo(0).nameHash;
    }
    // Disarmed before the expectations, so that anything the test framework allocates is not
    // counted.
    testing_support::ArmAllocationCounter(false);
    EXPECT_EQ(testing_support::AllocationCount(), 0u);
    // Go flips every 10 frames; each 0.2 s cross-fade ends 6 frames later.
    EXPECT_EQ(states[8], AnimatorStringToHash("B"));
    // Frames 8, 18 and 28 each lie after a fade has ended and before the next flip. They prove
    // that the transitions ran while the count stayed at zero.
    EXPECT_EQ(states[18], AnimatorStringToHash("A"));
    EXPECT_EQ(states[28], AnimatorStringToHash("B"));
}

// A recoil-like clip played once and again each time it ends, with the hierarchy unchanged:
// binding its curves again and stopping it at its end allocate nothing after the first time.
TEST(AnimSteadyFrame, AOnceClipPlayedAgainAndAgainAllocatesNothing) {
    auto kick = MakeClip("Kick", 0.2f, WrapMode::Once);
    AddVectorCurve(*kick, "Part", ClipProperty::LocalPosition, 0.0f, {0, 0, 0}, 0.2f, {0, 0, -0.1f});
    AddVectorCurve(*kick, "Part", ClipProperty::LocalEulerAngles, 0.0f, {0, 0, 0}, 0.2f, {-10, 0, 0});
    World world;
    SceneObject& gun = world.CreateObject("Gun");
    SceneObject& part = world.CreateObject("Part", &gun);
    auto* anim = gun.AddComponent<Animation>();
    anim->AddClip(kick);
    int plays = 0;
    // Starts the clip again on the first step after it has stopped, so counted frames include
    // plays, running frames and stops.
    auto step = [&] {
        if (!anim->IsPlaying()) {
            anim->Play("Kick");
            ++plays;
        }
        world.Step(1.0f / 30.0f);
    };
    // A play lasts 0.2 s, about six steps of 1/30 s, so twenty steps take in a full play, its stop
    // and a restart before counting begins.
    for (int i = 0; i < 20; ++i) step();
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (int i = 0; i < 60; ++i) step();
    testing_support::ArmAllocationCounter(false);
    // The count includes the warm-up plays. Eighty steps in all leave room for ten plays even at
    // eight steps each.
    EXPECT_GE(plays, 10);
    EXPECT_EQ(testing_support::AllocationCount(), 0u);
    EXPECT_LT(part.GetTransform().LocalPosition().z, 0.0f) << "the clip still moves its part";
}

} // namespace
} // namespace engine
