/*
 * Drives a World by hand, one Step at a time, and compares the exact order of its lifecycle calls
 * with a written list. Recorder components append their calls to a log, and Take empties that log,
 * so an expectation covers just what happened since the previous Take. Later tests count frame and
 * physics calls, read the hook flags of types, load scenes through a small builder, and send pause
 * and focus changes. Tests that call Destroy or DestroyNow hold a Handle to ask whether the target
 * still exists.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Log.h"

using engine::SceneObject;
using engine::World;
using testing_support::CallLog;
using testing_support::Recorder;
using Calls = std::vector<std::string>;

namespace {

struct LifecycleTest : ::testing::Test {
    CallLog log; // declared first: the world's teardown still records into it
    World world;
    static constexpr float kDt = 1.0f / 30.0f;
};

TEST_F(LifecycleTest, AddComponentRunsCreatedAndEnabledInsideTheCallAndFirstFrameNextFrame) {
    SceneObject& o = world.CreateObject("A");
    o.AddComponent<Recorder>(log, "a");
    EXPECT_EQ(log.Take(), (Calls{"a:Created", "a:Enabled"}));
    world.Step(kDt);
    EXPECT_EQ(log.Take(), (Calls{"a:FirstFrame", "a:Frame"}));
    world.Step(kDt);
    EXPECT_EQ(log.Take(), (Calls{"a:Frame"}));
}

TEST_F(LifecycleTest, ConstructionScopeRunsAllCreatedCallsBeforeAnyEnabledCall) {
    world.BeginConstruction();
    SceneObject& parent = world.CreateObject("P");
    SceneObject& child = world.CreateObject("C", &parent);
    parent.AddComponent<Recorder>(log, "p");
    child.AddComponent<Recorder>(log, "c");
    // Inside the scope AddComponent makes no calls; EndConstruction makes them in two passes, so
    // an Enabled handler can count on both components having had Created.
    EXPECT_TRUE(log.calls.empty());
    world.EndConstruction();
    EXPECT_EQ(log.Take(), (Calls{"p:Created", "c:Created", "p:Enabled", "c:Enabled"}));
}

TEST_F(LifecycleTest, InactiveObjectGetsNoCallsUntilActivated) {
    SceneObject& parent = world.CreateObject("P");
    SceneObject& child = world.CreateObject("C", &parent);
    // The parent goes inactive before the component exists, so even Created is held back.
    // ActiveSelf of the child stays true while ActiveInHierarchy follows the parent.
    parent.SetActive(false);
    child.AddComponent<Recorder>(log, "c");
    world.Step(kDt);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());

    parent.SetActive(true);
    EXPECT_EQ(log.Take(), (Calls{"c:Created", "c:Enabled"}));
    parent.SetActive(false);
    EXPECT_EQ(log.Take(), (Calls{"c:Disabled"}));
    // Created is not repeated on the second activation, but FirstFrame is still owed, because no
    // Step ran during the first one.
    parent.SetActive(true);
    world.Step(kDt);
    EXPECT_EQ(log.Take(), (Calls{"c:Enabled", "c:FirstFrame", "c:Frame"}));
}

TEST_F(LifecycleTest, ComponentAddedMidFrameStartsNextFrame) {
    SceneObject& o = world.CreateObject("A");
    auto* a = o.AddComponent<Recorder>(log, "a");
    world.Step(kDt);
    log.Take();
    bool added = false;
    a->onFrame = [&] {
        if (added) return;
        added = true;
        o.AddComponent<Recorder>(log, "b");
    };
    world.Step(kDt);
    EXPECT_EQ(log.Take(), (Calls{"a:Frame", "b:Created", "b:Enabled"}));
    world.Step(kDt);
    // FirstFrame calls come before the Frame pass, which is why b's appears ahead of a:Frame
    // although b was added later.
    EXPECT_EQ(log.Take(), (Calls{"b:FirstFrame", "a:Frame", "b:Frame"}));
}

TEST_F(LifecycleTest, DeactivatingALaterObjectMidFrameSkipsItsFrameCall) {
    SceneObject& first = world.CreateObject("First");
    SceneObject& second = world.CreateObject("Second");
    auto* a = first.AddComponent<Recorder>(log, "a");
    second.AddComponent<Recorder>(log, "b");
    world.Step(kDt);
    log.Take();
    // a was added first and so runs first. Disabling b takes effect inside the call, and the
    // running pass must then leave b out.
    a->onFrame = [&] { second.SetActive(false); };
    world.Step(kDt);
    EXPECT_EQ(log.Take(), (Calls{"a:Frame", "b:Disabled"}));
}

TEST_F(LifecycleTest, DestroyingDuringIterationIsSafeAndEndOfFrameDestroyKeepsTheObjectUntilThen) {
    SceneObject& first = world.CreateObject("First");
    SceneObject& second = world.CreateObject("Second");
    auto* a = first.AddComponent<Recorder>(log, "a");
    second.AddComponent<Recorder>(log, "b");
    world.Step(kDt);
    log.Take();
    engine::Handle<SceneObject> secondHandle(&second);
    engine::Handle<SceneObject> firstHandle(&first);
    a->onFrame = [&] {
        // DestroyNow makes b's Disabled and Destroyed calls on the spot, while the pass that would
        // reach b next is still running. Destroy waits for the end of the frame, so a can finish
        // its own callback on a live object.
        world.DestroyNow(second);
        world.Destroy(first); // end of frame
        EXPECT_TRUE(firstHandle);
    };
    world.Step(kDt);
    EXPECT_EQ(log.Take(), (Calls{"a:Frame", "b:Disabled", "b:Destroyed", "a:Disabled", "a:Destroyed"}));
    EXPECT_FALSE(secondHandle);
    EXPECT_FALSE(firstHandle);
    EXPECT_TRUE(world.Roots().empty());
}

TEST_F(LifecycleTest, DestroyingAParentDisablesParentFirstAndDestroysChildrenFirst) {
    SceneObject& parent = world.CreateObject("P");
    SceneObject& child = world.CreateObject("C", &parent);
    parent.AddComponent<Recorder>(log, "p");
    child.AddComponent<Recorder>(log, "c");
    log.Take();
    engine::Handle<Recorder> childRecorder(child.GetComponent<Recorder>());
    // The two passes run in opposite directions: Disabled from the parent down, Destroyed from the
    // child up, so the child's Destroyed runs while the parent's is still to come.
    world.DestroyNow(parent);
    EXPECT_EQ(log.Take(), (Calls{"p:Disabled", "c:Disabled", "c:Destroyed", "p:Destroyed"}));
    EXPECT_FALSE(childRecorder);
}

TEST_F(LifecycleTest, DelayedDestroyUsesScaledGameTime) {
    SceneObject& o = world.CreateObject("A");
    engine::Handle<SceneObject> h(&o);
    // The delay counts scaled time: 0.05 leaves the object alive, one second at scale 0 adds
    // nothing, and 0.06 more makes 0.11, past 0.1.
    world.Destroy(o, 0.1f);
    world.Step(0.05f);
    EXPECT_TRUE(h);
    world.SetTimeScale(0.0f);
    world.Step(1.0f);
    EXPECT_TRUE(h);
    world.SetTimeScale(1.0f);
    world.Step(0.06f);
    EXPECT_FALSE(h);
}

// Overrides that also call the base hook keep every call, through a disable and enable.
TEST_F(LifecycleTest, OverridesThatCallTheBaseHookKeepTheirCalls) {
    struct Chained : engine::Component {
        int frames = 0, lateFrames = 0, steps = 0;
        void OnFrame() override {
            ++frames;
            Component::OnFrame();
        }
        void OnLateFrame() override {
            ++lateFrames;
            Component::OnLateFrame();
        }
        void OnPhysicsStep() override {
            ++steps;
            Component::OnPhysicsStep();
        }
    };
    auto* made = world.CreateObject("A").AddComponent<Chained>();
    // Made outside MakeComponent: its type is not known, so every hook is called.
    auto* unknown = static_cast<Chained*>(world.CreateObject("B").AddComponent(std::make_unique<Chained>()));
    for (int frame = 1; frame <= 10; ++frame) {
        // The toggle comes before Step, so frame 6 still delivers OnFrame and OnLateFrame and
        // loses just its physics step.
        if (frame == 6) {
            made->SetEnabled(false);
            made->SetEnabled(true);
        }
        world.Step(0.02f); // one physics step a frame
    }
    EXPECT_EQ(made->frames, 10);
    EXPECT_EQ(made->lateFrames, 10);
    // Physics steps run before a newly enabled component joins: frames 1 and 6 have none.
    EXPECT_EQ(made->steps, 8);
    EXPECT_EQ(unknown->frames, 10);
    // This one is not toggled, so it misses the step of frame 1 alone: 10 - 1 = 9.
    EXPECT_EQ(unknown->steps, 9);
}

namespace hooks {
struct None : engine::Component {
    void OnCreated() override {}
};
struct PublicFrame : engine::Component {
    void OnFrame() override {}
};
// Declares no hook itself; the override it inherits must still count.
struct InheritedFrame : PublicFrame {};
class PrivateLate final : public engine::Component {
    void OnLateFrame() override {}
};
class ProtectedStepAndFrame : public engine::Component {
protected:
    void OnFrame() override {}
    void OnPhysicsStep() override {}
};
} // namespace hooks

// The world calls the frame hooks a type overrides, whatever the override's access.
TEST(FrameHooksTest, AreReadFromTheType) {
    using H = engine::detail::FrameHooks;
    EXPECT_EQ(H::Of<hooks::None>(), 0);
    EXPECT_EQ(H::Of<hooks::PublicFrame>(), H::kFrame);
    EXPECT_EQ(H::Of<hooks::InheritedFrame>(), H::kFrame);
    EXPECT_EQ(H::Of<hooks::PrivateLate>(), H::kLate);
    // The flags are bits, so a type with two overrides reports both joined.
    EXPECT_EQ(H::Of<hooks::ProtectedStepAndFrame>(), H::kFrame | H::kPhysics);
}

TEST_F(LifecycleTest, ExceptionInACallIsLoggedWithThePathAndTheFrameGoesOn) {
    std::vector<std::string> errors;
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    SceneObject& parent = world.CreateObject("Gun");
    SceneObject& o = world.CreateObject("Bolt", &parent);
    auto* a = o.AddComponent<Recorder>(log, "a");
    SceneObject& other = world.CreateObject("Other");
    other.AddComponent<Recorder>(log, "b");
    a->onFrame = [] { throw std::runtime_error("boom"); };
    world.Step(kDt);
    engine::Log::SetSink({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Gun/Bolt: OnFrame: boom");
    // b comes after a in the pass, so its Frame shows that the exception ended a's call and not
    // the whole frame.
    EXPECT_EQ(log.calls.back(), "b:Frame");
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrameAndReenablingResumes) {
    SceneObject& o = world.CreateObject("A");
    auto* a = o.AddComponent<Recorder>(log, "a");
    world.Step(kDt);
    log.Take();
    a->SetEnabled(false);
    world.Step(kDt);
    EXPECT_EQ(log.Take(), (Calls{"a:Disabled"}));
    // Re-enabling brings Enabled again but no second FirstFrame, as that call was made in the
    // first Step.
    a->SetEnabled(true);
    world.Step(kDt);
    EXPECT_EQ(log.Take(), (Calls{"a:Enabled", "a:Frame"}));
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTimeWithTheCap) {
    struct Stepper : engine::Component {
        int steps = 0;
        float seenDt = 0;
        void OnPhysicsStep() override {
            ++steps;
            // During a physics step deltaTime reads the fixed step, 0.02, and not the 0.05 passed
            // to Step.
            seenDt = GetWorld().GetTime().deltaTime;
        }
    };
    auto* s = world.CreateObject("S").AddComponent<Stepper>();
    world.Step(0.0f); // first frame: it joins the physics list after this frame's steps
    EXPECT_EQ(s->steps, 0);
    world.Step(0.05f); // 2 steps, 0.01 left over
    EXPECT_EQ(s->steps, 2);
    EXPECT_FLOAT_EQ(s->seenDt, 0.02f);
    world.Step(0.01f); // the remainder completes a third
    EXPECT_EQ(s->steps, 3);
    world.SetTimeScale(0.0f);
    world.Step(1.0f);
    EXPECT_EQ(s->steps, 3);
    world.SetTimeScale(1.0f);
    // Ten seconds would be 500 steps of 0.02; one frame runs at most 8, so a long stall can't pile
    // up work without limit.
    world.Step(10.0f); // capped
    EXPECT_EQ(s->steps, 3 + 8);
}

TEST_F(LifecycleTest, SceneSwitchDestroysTheOldSceneKeepsSurvivorsAndNotifies) {
    world.SetSceneList({"One", "Two"});
    // Names the component after its scene so the log shows which scene a call came from. Returning
    // true reports that the build succeeded.
    world.SetSceneBuilder([&](World& w, const std::string& name, std::string&) {
        w.CreateObject(name + "Root").AddComponent<Recorder>(log, name);
        return true;
    });
    std::vector<std::string> loaded;
    // SceneLoaded belongs to the World class and not to one world, so the handler would outlive
    // this test and write to a dead vector unless its token is removed.
    auto token = World::SceneLoaded.Add([&](const engine::SceneInfo& s, engine::LoadSceneMode) {
        loaded.push_back(s.name + "#" + std::to_string(s.buildIndex));
    });
    SceneObject& keeper = world.CreateObject("Keeper");
    world.KeepAcrossLoads(keeper);
    ASSERT_TRUE(world.LoadScene("One"));
    log.Take();
    ASSERT_TRUE(world.LoadScene("Two"));
    World::SceneLoaded.Remove(token);
    // The old scene is torn down completely before the builder makes the new one. The keeper has
    // no Recorder, so its survival is checked by name below.
    EXPECT_EQ(log.Take(), (Calls{"One:Disabled", "One:Destroyed", "Two:Created", "Two:Enabled"}));
    EXPECT_EQ(loaded, (Calls{"One#0", "Two#1"}));
    EXPECT_NE(world.FindObject("Keeper"), nullptr);
    EXPECT_NE(world.FindObject("TwoRoot"), nullptr);
    // The builder accepts whatever name it gets, so this refusal comes from the scene list.
    EXPECT_FALSE(world.LoadScene("Nowhere"));
}

TEST_F(LifecycleTest, AsyncLoadHoldsActivationAndReportsProgress) {
    world.SetSceneList({"One", "Two"});
    world.SetSceneBuilder([&](World& w, const std::string& name, std::string&) {
        w.CreateObject(name);
        return true;
    });
    auto op = world.LoadSceneAsync("Two");
    // Set before the first Step, so loading gets as far as 0.9 but the builder does not run; that
    // is why Two can't be found yet.
    op->SetAllowSceneActivation(false);
    for (int i = 0; i < 5; ++i) world.Step(kDt);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(world.FindObject("Two"), nullptr);
    op->SetAllowSceneActivation(true);
    // Activation takes two steps: this one builds the scene and the next marks the operation done,
    // so the objects exist a frame before IsDone turns true.
    world.Step(kDt);
    EXPECT_NE(world.FindObject("Two"), nullptr);
    EXPECT_FALSE(op->IsDone());
    world.Step(kDt);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(world.ActiveScene().name, "Two");
}

} // namespace

namespace {

TEST(AppLifecycleTest, PauseAndFocusReachOnlyActiveComponents) {
    struct Watcher : engine::Component {
        std::vector<std::string>* seen;
        std::string name;
        void OnAppPause(bool paused) override { seen->push_back(name + (paused ? " paused" : " resumed")); }
        void OnAppFocus(bool focused) override { seen->push_back(name + (focused ? " focused" : " unfocused")); }
    };
    std::vector<std::string> seen;
    engine::World world;
    auto& parent = world.CreateObject("P");
    auto* a = parent.AddComponent<Watcher>();
    a->seen = &seen;
    a->name = "a";
    auto& off = world.CreateObject("Off", &parent);
    auto* b = off.AddComponent<Watcher>();
    b->seen = &seen;
    b->name = "b";
    // Just b's object goes inactive, so b must miss the three changes that a receives in order.
    off.SetActive(false);
    world.SetAppPaused(true);
    world.SetAppFocused(false);
    world.SetAppPaused(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"a paused", "a unfocused", "a resumed"}));
}

} // namespace
