/*
 * Tests the Animator component in a stepped World, then the route by which players get clips and
 * controllers from a data folder. HandRig puts an Animator and an EventRecorder on one object and
 * steps the world, so state changes show up as the x of the "Holder" child and as recorded events.
 * The resource tests register the component types, open a DataLibrary and make it current before
 * any lookup by name. ScratchData writes a small folder for the template test, and the last test
 * reads player state through named properties.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AnimTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Properties.h"
#include "support/SourceDir.h"

namespace engine {
namespace {

using anim_test::AddVectorCurve;
using anim_test::EventRecorder;
using anim_test::LogCapture;
using anim_test::MakeClip;

// Hand-rig-like graph: Idle holds the holder at x 0, Reload at x 2 (its clip calls
// "PlayMagOut" at 0.5), a "Reload" trigger starts a 0.4 s cross-fade, and Reload returns
// to Idle at its end.
AnimatorControllerPtr HandController() {
    // Both clips hold the holder still, so its x is twice the weight of Reload and shows the
    // progress of a cross-fade directly.
    auto idle = MakeClip("HandIdle", 1.0f, WrapMode::Loop);
    AddVectorCurve(*idle, "Holder", ClipProperty::LocalPosition, 0.0f, {0, 0, 0}, 1.0f, {0, 0, 0});
    auto reload = MakeClip("HandReload", 1.0f, WrapMode::Once);
    AddVectorCurve(*reload, "Holder", ClipProperty::LocalPosition, 0.0f, {2, 0, 0}, 1.0f, {2, 0, 0});
    reload->AddEvent(AnimationEvent::At(0.5f, "PlayMagOut"));
    std::string error;
    // The Int "mode" takes no part in any transition; it is there for the test that writes it with
    // the wrong type. The resolver answers every name other than "HandIdle" with the reload clip.
    auto controller = ParseAnimatorController(
        R"({"parameters": [{"name": "Reload", "type": "Trigger"}, {"name": "mode", "type": "Int", "default": 1}],
            "states": [{"name": "Idle", "clip": "HandIdle"}, {"name": "Reload", "clip": "HandReload"}],
            "transitions": [
              {"from": "Idle", "to": "Reload", "duration": 0.4, "conditions": [{"parameter": "Reload", "mode": "If"}]},
              {"from": "Reload", "to": "Idle", "hasExitTime": true, "exitTime": 1}]})",
        "hand.json",
        [&](const std::string& name) -> ClipPtr { return name == "HandIdle" ? ClipPtr(idle) : ClipPtr(reload); },
        error);
    EXPECT_TRUE(controller) << error;
    return controller;
}

struct HandRig {
    // Must stay the first member: the objects and components below are created from it, in this
    // order.
    World world;
    SceneObject& hand = world.CreateObject("Hand");
    SceneObject& holder = world.CreateObject("Holder", &hand);
    Animator* animator = hand.AddComponent<Animator>();
    // Sits on the same object as the Animator, where the clip's events are delivered.
    EventRecorder* sounds = hand.AddComponent<EventRecorder>(std::vector<std::string>{"PlayMagOut"});
    HandRig() { animator->SetController(HandController()); }
    float X() const { return holder.GetTransform().LocalPosition().x; }
};

TEST(Animator, TriggerCrossFadesTransformsAndStateEventsReachReceivers) {
    HandRig rig;
    rig.world.Step(0.1f);
    EXPECT_TRUE(rig.animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // The next step starts the 0.4 s fade and the 0.2 s after it reaches the middle: x = 2 * 0.5 =
    // 1. Another 0.2 s ends it with Reload at 0.4, still short of the event at 0.5.
    rig.animator->SetTrigger("Reload");
    rig.world.Step(0.1f);
    EXPECT_TRUE(rig.animator->IsInTransition(0));
    rig.world.Step(0.2f);
    EXPECT_NEAR(rig.X(), 1.0f, 1e-5f) << "halfway through the cross-fade";
    EXPECT_TRUE(rig.animator->GetNextAnimatorStateInfo(0).IsName("Reload"));
    rig.world.Step(0.2f);
    EXPECT_FALSE(rig.animator->IsInTransition(0));
    EXPECT_NEAR(rig.X(), 2.0f, 1e-5f);
    EXPECT_EQ(rig.animator->GetCurrentAnimatorStateInfo(0).Name(), "Reload");
    EXPECT_NEAR(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4, 1e-5);
    EXPECT_TRUE(rig.sounds->received.empty());
    // Takes Reload from 0.4 to 0.6, across the event.
    rig.world.Step(0.2f);
    EXPECT_EQ(rig.sounds->received, (std::vector<std::string>{"PlayMagOut"}));
    // Brings Reload to its exit time of 1. The way back has no duration, so x goes from 2 to 0
    // without a blend.
    for (int i = 0; i < 4; ++i) rig.world.Step(0.1f);
    EXPECT_TRUE(rig.animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_NEAR(rig.X(), 0.0f, 1e-5f);
    EXPECT_EQ(rig.sounds->received.size(), 1u);
}

TEST(Animator, PlayJumpsToAStateFromItsStart) {
    HandRig rig;
    rig.world.Step(0.1f);
    // Takes effect at once; the new state can be read before the next step.
    rig.animator->Play("Reload", 0, 0.0f);
    EXPECT_EQ(rig.animator->GetCurrentAnimatorStateInfo(0).Name(), "Reload");
    rig.world.Step(0.6f);
    EXPECT_EQ(rig.sounds->received.size(), 1u);
    // Unlike Animation::Play on a clip that is playing, this restarts the current state, here from
    // 0.6. It also shows that a hash works in place of the name.
    rig.animator->Play(Animator::StringToHash("Reload"));
    EXPECT_NEAR(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0, 1e-6) << "played again from 0";
}

TEST(Animator, UnscaledModeMovesWhileTheGameIsPaused) {
    HandRig rig;
    // With a scale of 0 the step adds nothing to scaled time, so the state stays at 0 until the
    // mode changes; then the same 0.1 s step counts in full.
    rig.world.SetTimeScale(0.0f);
    rig.world.Step(0.1f);
    EXPECT_NEAR(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0, 1e-6);
    rig.animator->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    rig.world.Step(0.1f);
    EXPECT_NEAR(rig.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1, 1e-6);
}

TEST(Animator, UnknownParametersAndStatesWarnOnceAndChangeNothing) {
    HandRig rig;
    // Four calls give three warnings, because the repeated SetBool warns only once. "mode" exists
    // but is an Int, so the float setter reports no such float parameter.
    LogCapture log;
    rig.animator->SetBool("Show", true);
    rig.animator->SetBool("Show", true);
    rig.animator->SetFloat("mode", 2.0f);
    rig.animator->Play("Fire");
    EXPECT_EQ(rig.animator->GetInteger("mode"), 1);
    ASSERT_EQ(log.warnings.size(), 3u);
    EXPECT_EQ(log.warnings[0], "Hand: Animator: no bool parameter \"Show\"");
    EXPECT_EQ(log.warnings[1], "Hand: Animator: no float parameter \"mode\"");
    EXPECT_EQ(log.warnings[2], "Hand: Animator: no state \"Fire\"");
}

TEST(AnimResources, ClipsAndControllersResolveByNameFromTheDataFolder) {
    ComponentRegistry registry;
    RegisterAnimComponents(registry);
    ASSERT_TRUE(registry.Find("Animation"));
    ASSERT_TRUE(registry.Find("Animator"));
    ASSERT_TRUE(registry.Find("Animator")->fields.Find("_controller"));

    DataLibrary library((testing_support::SourceDir() / "data").string(), registry);
    // The lookups below are not handed a library; they go to the current one.
    library.MakeCurrent();
    std::string error;
    AnimatorControllerPtr panel = Resources<const AnimatorController>::Find("ShowHidePanel", &error);
    ASSERT_TRUE(panel) << error;
    // Compares pointers: the state must hold the very clip object that a lookup by name returns,
    // not a second copy of it.
    EXPECT_EQ(panel->states[static_cast<std::size_t>(panel->defaultState)].clip,
              Resources<const AnimationClip>::Find("PanelHidden"))
        << "states share the clip resources";
    // The message names both the clip and the file it was expected in.
    EXPECT_FALSE(Resources<const AnimationClip>::Find("NoSuchClip", &error));
    EXPECT_NE(error.find("unknown clip \"NoSuchClip\""), std::string::npos) << error;
    EXPECT_NE(error.find("clips/NoSuchClip.json"), std::string::npos) << error;
}

} // namespace
} // namespace engine

namespace engine {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // anything reads it.
    std::ofstream(file) << text;
}

// A scratch data folder with one template whose players name their clip and controller.
struct ScratchData {
    // The process id keeps test runs that share the temp directory out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("bw-anim-" + std::to_string(::getpid()));
    ComponentRegistry registry;
    ScratchData() {
        RegisterAnimComponents(registry);
        WriteFile(dir / "scenes.json", R"({"scenes": []})");
        WriteFile(dir / "clips" / "Lift.json",
                  R"({"length": 1, "wrapMode": "Loop",
                      "curves": [{"path": "Part", "property": "localPosition.y", "keys": [[0, 0], [1, 1]]}]})");
        WriteFile(dir / "animators" / "Lifter.json", R"({"states": [{"name": "Up", "clip": "Lift"}]})");
        WriteFile(dir / "templates" / "Rig.json", R"({"object": {"name": "Rig",
            "components": [{"type": "Animation", "fields": {"_clip": "Lift"}},
                           {"type": "Animator", "fields": {"_controller": "Lifter", "_updateMode": "UnscaledTime"}}],
            "children": [{"name": "Part"}]}})");
        // Two bad fields in one template, a clip that does not exist and an unknown enum member,
        // to show that the first does not hide the second.
        WriteFile(dir / "templates" / "Broken.json", R"({"object": {"name": "Broken",
            "components": [{"type": "Animation", "fields": {"_clip": "Missing"}},
                           {"type": "Animator", "fields": {"_updateMode": "Sometimes"}}]}})");
    }
    ~ScratchData() { fs::remove_all(dir); }
};

TEST(AnimResources, TemplatesSetPlayersByDesignerFields) {
    ScratchData data;
    // Declared after data, so it is destroyed before the scratch folder is removed.
    DataLibrary library(data.dir.string(), data.registry);
    library.MakeCurrent();
    LoadReport report;
    ASSERT_TRUE(library.LoadIndex(report));
    World world;
    SceneObject* rig = library.Instantiate(world, "Rig", nullptr, report);
    ASSERT_TRUE(rig);
    // Also shows that "Broken", in the same folder, causes no issue until it is instantiated.
    for (const auto& issue : report.Issues()) ADD_FAILURE() << issue.ToString();
    auto* anim = rig->GetComponent<Animation>();
    auto* animator = rig->GetComponent<Animator>();
    ASSERT_TRUE(anim && animator);
    // No step has run yet, so the clip started as the component was enabled.
    EXPECT_TRUE(anim->IsPlaying("Lift")) << "played automatically when enabled";
    EXPECT_EQ(animator->UpdateMode(), AnimatorUpdateMode::UnscaledTime);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Up"));

    LoadReport broken;
    library.Instantiate(world, "Broken", nullptr, broken);
    // The issues are joined into one text so that the checks do not depend on their order.
    std::string all;
    for (const auto& issue : broken.Issues()) all += issue.ToString() + "\n";
    EXPECT_NE(all.find("Broken: Animation._clip: unknown clip \"Missing\""), std::string::npos) << all;
    EXPECT_NE(all.find("Broken: Animator._updateMode: unknown member \"Sometimes\""), std::string::npos) << all;
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(AnimResources, PlayersAnswerProbesByName) {
    ComponentRegistry& registry = ComponentRegistry::Global();
    // The global registry is shared by the whole test program, so the types are added only if they
    // are not there yet.
    if (!registry.Find("Animator")) RegisterAnimComponents(registry);
    HandRig rig;
    auto* anim = rig.hand.AddComponent<Animation>();
    // states[1] is Reload, so the Animation plays the reload clip while the Animator stays in
    // Idle; the two sets of properties cannot be mistaken for each other.
    anim->AddClip(rig.animator->Controller()->states[1].clip);
    anim->Play("HandReload");
    rig.world.Step(0.25f);
    Json value;
    std::string error;
    ASSERT_TRUE(ReadProperty(*rig.animator, "state", value, error)) << error;
    EXPECT_EQ(value, "Idle");
    ASSERT_TRUE(ReadProperty(*rig.animator, "normalizedTime", value, error)) << error;
    EXPECT_NEAR(value.get<double>(), 0.25, 1e-6);
    ASSERT_TRUE(ReadProperty(*anim, "playing", value, error)) << error;
    // Maps the name of the playing clip to its progress. Comparing exact text works because 0.25
    // has an exact binary form.
    EXPECT_EQ(value.dump(), R"({"HandReload":0.25})");
}

} // namespace
} // namespace engine
