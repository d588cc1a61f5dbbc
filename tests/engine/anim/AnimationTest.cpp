/*
 * Drives Animation players by stepping a World and reads the results back from transforms, clip
 * states, recorded events and captured warnings. Tests built on Rig add clips to the player on
 * "Gun", call Play or CrossFade, then step; the last test builds its own world because its object
 * must be inactive before the player is added. Clip time moves only with World::Step, so each
 * expected pose is the sum of the steps put through a linear curve.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/Animation.h"
#include "engine/core/World.h"

namespace engine {
namespace {

using anim_test::AddVectorCurve;
using anim_test::EventRecorder;
using anim_test::LogCapture;
using anim_test::MakeClip;

// A quarter second is exact in binary, so repeated steps add up without rounding: four make
// exactly one second.
constexpr float kStep = 0.25f;

// A gun-like rig: the player on "Gun", a moving child "Gun/Mag".
struct Rig {
    // Members initialise in declaration order, so the world must come first: the references and
    // the player pointer below all come out of it.
    World world;
    SceneObject& gun = world.CreateObject("Gun");
    SceneObject& mag = world.CreateObject("Mag", &gun);
    Animation* anim = gun.AddComponent<Animation>();
};

// Mag rises from y 0 to 1 over one second.
ClipPtr Rise(WrapMode mode = WrapMode::Once) {
    // Length and height are both 1, so Mag's y equals the clip time in seconds, which the tests
    // below rely on.
    auto clip = MakeClip("Rise", 1.0f, mode);
    AddVectorCurve(*clip, "Mag", ClipProperty::LocalPosition, 0.0f, {0, 0, 0}, 1.0f, {0, 1, 0});
    return clip;
}

// Covers three curve targets: a child by path, the player's own object by an empty path, and a
// single Euler axis. A quarter of the way through, y is 0.25, scale is 1 + 2 * 0.25 = 1.5 and
// pitch is 40 * 0.25 = 10.
TEST(Animation, PlayMovesDescendantsByPathOnScaledTime) {
    Rig rig;
    auto clip = MakeClip("Turn", 1.0f, WrapMode::Once);
    AddVectorCurve(*clip, "Mag", ClipProperty::LocalPosition, 0.0f, {0, 0, 0}, 1.0f, {0, 1, 0});
    AddVectorCurve(*clip, "", ClipProperty::LocalScale, 0.0f, {1, 1, 1}, 1.0f, {3, 3, 3});
    ClipCurve pitch;
    pitch.property = ClipProperty::LocalEulerAngles;
    // Axis 0 is x, so this curve carries one channel where the vector curves carry three.
    pitch.axis = 0;
    pitch.channels.push_back(Curve({Keyframe::Linear(0, 0), Keyframe::Linear(1, 40)}));
    clip->curves.push_back(pitch);
    rig.anim->AddClip(clip);
    ASSERT_TRUE(rig.anim->Play("Turn"));

    rig.world.Step(kStep);
    EXPECT_NEAR(rig.mag.GetTransform().LocalPosition().y, 0.25f, 1e-5f);
    EXPECT_NEAR(rig.gun.GetTransform().LocalScale().x, 1.5f, 1e-5f);
    EXPECT_NEAR(rig.gun.GetTransform().LocalEulerAngles().x, 10.0f, 1e-3f);

    // Half speed turns the next 0.25 s step into 0.125 s of clip time, giving 0.25 + 0.125 =
    // 0.375.
    rig.world.SetTimeScale(0.5f);
    rig.world.Step(kStep);
    EXPECT_NEAR(rig.anim->GetState("Turn")->Time(), 0.375f, 1e-6f) << "a slowed clock slows the clip";
    EXPECT_NEAR(rig.mag.GetTransform().LocalPosition().y, 0.375f, 1e-5f);
}

TEST(Animation, OnceClipShowsItsLastFrameThenStopsAndRewinds) {
    Rig rig;
    rig.anim->AddClip(Rise());
    rig.anim->Play("Rise");
    for (int i = 0; i < 3; ++i) rig.world.Step(kStep);
    EXPECT_TRUE(rig.anim->IsPlaying());
    EXPECT_TRUE(rig.anim->IsPlaying("Rise"));
    // Goes from 0.75 to 1.15, past the end. The pose is sampled at the last key before the state
    // rewinds, so y stays 1 while Time() reads 0.
    rig.world.Step(0.4f);
    EXPECT_FALSE(rig.anim->IsPlaying());
    EXPECT_FLOAT_EQ(rig.anim->GetState("Rise")->Time(), 0.0f);
    EXPECT_NEAR(rig.mag.GetTransform().LocalPosition().y, 1.0f, 1e-5f);
}

TEST(Animation, StopRewindsSetTimeThenPlayContinuesAndPlayingAgainDoesNotRewind) {
    Rig rig;
    rig.anim->AddClip(Rise());
    rig.anim->Play("Rise");
    rig.world.Step(kStep);
    // The clip is already playing at 0.25, so this call must leave its time alone; a rewind would
    // give 0.25 rather than 0.5 after the next step.
    rig.anim->Play("Rise");
    rig.world.Step(kStep);
    EXPECT_NEAR(rig.anim->GetState("Rise")->Time(), 0.5f, 1e-6f) << "Play on a playing clip goes on";

    rig.anim->Stop();
    EXPECT_FALSE(rig.anim->IsPlaying());
    EXPECT_FLOAT_EQ(rig.anim->GetState("Rise")->Time(), 0.0f);

    // A time set on a stopped state survives Play, so one step lands on 0.6 + 0.25 = 0.85.
    rig.anim->GetState("Rise")->SetTime(0.6f);
    rig.anim->Play("Rise");
    rig.world.Step(kStep);
    EXPECT_NEAR(rig.mag.GetTransform().LocalPosition().y, 0.85f, 1e-5f);
}

TEST(Animation, PlayStopsTheOthersAndLoopsKeepCounting) {
    Rig rig;
    // The second argument is the name the player knows the clip by; the clip itself is still
    // called "Rise".
    rig.anim->AddClip(Rise(WrapMode::Loop), "Loop");
    auto hold = MakeClip("Hold", 1.0f, WrapMode::ClampForever);
    AddVectorCurve(*hold, "Mag", ClipProperty::LocalPosition, 0.0f, {5, 0, 0}, 1.0f, {5, 0, 0});
    rig.anim->AddClip(hold);
    rig.anim->Play("Loop");
    // Five steps make 1.25 s. Normalized time keeps the whole loops, while the pose is sampled at
    // the remainder, 0.25.
    for (int i = 0; i < 5; ++i) rig.world.Step(kStep);
    EXPECT_NEAR(rig.anim->GetState("Loop")->NormalizedTime(), 1.25f, 1e-6f);
    EXPECT_NEAR(rig.mag.GetTransform().LocalPosition().y, 0.25f, 1e-5f);

    rig.anim->Play("Hold");
    EXPECT_FALSE(rig.anim->IsPlaying("Loop"));
    // Two seconds is twice the length of "Hold", well past the point where a Once clip would have
    // stopped.
    for (int i = 0; i < 8; ++i) rig.world.Step(kStep);
    EXPECT_TRUE(rig.anim->IsPlaying("Hold")) << "a clamped clip keeps playing at its end";
    EXPECT_NEAR(rig.mag.GetTransform().LocalPosition().x, 5.0f, 1e-5f);

    EXPECT_FALSE(rig.anim->Play("Missing"));
    // Removing the clip that is playing also stops the player, and leaves only "Loop" registered.
    rig.anim->RemoveClip("Hold");
    EXPECT_EQ(rig.anim->GetClipCount(), 1);
    EXPECT_FALSE(rig.anim->IsPlaying());
}

// Each clip holds Mag still, at x 0 or x 2, so x shows the blend directly: halfway through the 1 s
// fade it is 0 * 0.5 + 2 * 0.5 = 1.
TEST(Animation, CrossFadeMidpointBlendsTheTwoPoses) {
    Rig rig;
    auto left = MakeClip("Left", 1.0f, WrapMode::Loop);
    AddVectorCurve(*left, "Mag", ClipProperty::LocalPosition, 0.0f, {0, 0, 0}, 1.0f, {0, 0, 0});
    auto right = MakeClip("Right", 1.0f, WrapMode::Loop);
    AddVectorCurve(*right, "Mag", ClipProperty::LocalPosition, 0.0f, {2, 0, 0}, 1.0f, {2, 0, 0});
    rig.anim->AddClip(left);
    rig.anim->AddClip(right);
    rig.anim->Play("Left");
    rig.world.Step(kStep);
    rig.anim->CrossFade("Right", 1.0f);
    rig.world.Step(0.5f);
    EXPECT_NEAR(rig.mag.GetTransform().LocalPosition().x, 1.0f, 1e-5f);
    rig.world.Step(0.5f);
    // Steps 0.25 s past the end of the fade, so the checks don't hang on its very last instant.
    rig.world.Step(kStep);
    EXPECT_NEAR(rig.mag.GetTransform().LocalPosition().x, 2.0f, 1e-5f);
    EXPECT_FALSE(rig.anim->IsPlaying("Left")) << "the faded-out clip stops";
}

TEST(Animation, EventsCallNamedHandlersOnceAndHandlersMayStopThePlayer) {
    Rig rig;
    auto* recorder = rig.gun.AddComponent<EventRecorder>(std::vector<std::string>{"ReadyToReload", "Half"});
    auto clip = Rise();
    // Rise returns a pointer to const. Casting that away is well defined here because the clip was
    // created as a non-const object.
    auto events = std::const_pointer_cast<AnimationClip>(clip);
    events->AddEvent(AnimationEvent::At(0.0f, "ReadyToReload"));
    events->AddEvent(AnimationEvent::At(0.5f, "Half"));
    events->AddEvent(AnimationEvent::At(0.5f, "Stop"));
    events->AddEvent(AnimationEvent::At(0.9f, "Never"));
    // Runs in the middle of event dispatch and takes the clip away from its own player. The test's
    // shared pointers keep the clip object alive. On() only runs the function, so "Stop" does not
    // appear in received.
    recorder->On("Stop", [&] {
        rig.anim->Stop();
        rig.anim->RemoveClip("Rise");
    });
    rig.anim->AddClip(clip);
    rig.anim->Play("Rise");
    rig.world.Step(kStep);
    EXPECT_EQ(recorder->received, (std::vector<std::string>{"ReadyToReload"})) << "the event at 0 fires on start";
    rig.world.Step(0.5f); // jumps over 0.5
    EXPECT_EQ(recorder->received, (std::vector<std::string>{"ReadyToReload", "Half"}));
    EXPECT_EQ(rig.anim->GetClipCount(), 0) << "the handler removed the clip while its events were firing";
    // Would carry the clip from 0.75 to 1.0, over "Never" at 0.9, had it not been stopped and
    // removed.
    rig.world.Step(kStep);
    EXPECT_EQ(recorder->received.size(), 2u);
}

TEST(Animation, AnEventWithoutReceiverWarnsOnceAndAThrowingHandlerIsContained) {
    Rig rig;
    auto* recorder = rig.gun.AddComponent<EventRecorder>();
    recorder->On("Boom", [] { throw std::runtime_error("handler failed"); });
    auto clip = MakeClip("Tick", 0.5f, WrapMode::Loop);
    clip->AddEvent(AnimationEvent::At(0.0f, "Nobody"));
    clip->AddEvent(AnimationEvent::At(0.1f, "Boom"));
    rig.anim->AddClip(clip);
    rig.anim->Play("Tick");
    LogCapture log;
    // Six steps are 1.5 s, or three loops of the 0.5 s clip, so "Boom" at 0.1 is crossed three
    // times. "Nobody" also comes round again with each loop but may warn only once.
    for (int i = 0; i < 6; ++i) rig.world.Step(kStep);
    int noReceiver = 0, failed = 0;
    for (const std::string& w : log.warnings) {
        // Adding the bool counts the warnings that contain the text.
        noReceiver += w.find("\"Nobody\" has no receiver") != std::string::npos;
        failed += w.find("Gun: Boom: handler failed") != std::string::npos;
    }
    EXPECT_EQ(noReceiver, 1);
    EXPECT_EQ(failed, 3) << "each crossing runs the handler; each exception is logged";
    EXPECT_TRUE(rig.anim->IsPlaying());
}

// A component with an animatable float, registered as other modules register theirs.
struct Fader : Component {
    float alpha = 1.0f;
};

TEST(Animation, ComponentFloatPropertiesGoThroughTheRegistry) {
    // Curves find the property by these two strings, and the typed getter and setter do the
    // reading and writing. The registry is global, so the entry outlives this test.
    AnimatedPropertyRegistry::Global().Add<Fader>("Fader", "alpha", [](Fader& f) { return f.alpha; },
                                                   [](Fader& f, float a) { f.alpha = a; });
    Rig rig;
    auto* fader = rig.mag.AddComponent<Fader>();
    auto clip = MakeClip("FadeOut", 1.0f, WrapMode::Once);
    ClipCurve curve;
    curve.path = "Mag";
    curve.property = ClipProperty::Float;
    curve.componentType = "Fader";
    curve.propertyName = "alpha";
    curve.channels.push_back(Curve({Keyframe::Linear(0, 1), Keyframe::Linear(1, 0)}));
    clip->curves.push_back(curve);
    // A copy that differs only in its component type. It is the second curve, hence "curves[1]" in
    // the warning, and the first curve must go on working beside it.
    ClipCurve missing = curve;
    missing.componentType = "NoSuchThing";
    clip->curves.push_back(missing);
    rig.anim->AddClip(clip);
    rig.anim->Play("FadeOut");
    LogCapture log;
    rig.world.Step(kStep);
    rig.world.Step(kStep);
    EXPECT_NEAR(fader->alpha, 0.5f, 1e-5f);
    ASSERT_EQ(log.warnings.size(), 1u) << "the unbound curve warns once";
    EXPECT_NE(log.warnings[0].find("FadeOut\" curves[1]: no animatable property \"alpha\" of \"NoSuchThing\""),
              std::string::npos)
        << log.warnings[0];
}

TEST(Animation, PlaysItsDefaultClipWhenEnabledAndNotWhileInactive) {
    World world;
    SceneObject& gun = world.CreateObject("Gun");
    world.CreateObject("Mag", &gun);
    // Deactivated before the player is added, so that setting the clip does not start it.
    gun.SetActive(false);
    auto* anim = gun.AddComponent<Animation>();
    anim->SetClip(Rise(WrapMode::Loop));
    world.Step(kStep);
    EXPECT_FALSE(anim->IsPlaying());
    gun.SetActive(true);
    // Activation alone starts the default clip, before any step.
    EXPECT_TRUE(anim->IsPlaying("Rise"));
    world.Step(kStep);
    EXPECT_NEAR(anim->GetState("Rise")->Time(), kStep, 1e-6f);
    gun.SetActive(false);
    world.Step(kStep);
    EXPECT_NEAR(anim->GetState("Rise")->Time(), kStep, 1e-6f) << "an inactive player does not advance";
}

} // namespace
} // namespace engine
