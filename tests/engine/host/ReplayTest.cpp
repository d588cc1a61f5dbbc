// Replay scripts: what reading refuses, what checking against a scene refuses, and what
// playing feeds into the input frame by frame.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/host/EngineComponents.h"
#include "engine/host/Replay.h"
#include "engine/host/Trace.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/TempFolder.h"

namespace {

// A component with designer fields and a read-only property, for probes and set steps.
class ReplayGauge : public engine::Component {
public:
    // "doubled" is a property, so a probe can read it but a set step is refused as read-only. The
    // names appear word for word in the expected messages below.
    static void DeclareFields(engine::FieldSet<ReplayGauge>& f) {
        f.Add("count", &ReplayGauge::count);
        f.Add("unlimited", &ReplayGauge::unlimited);
        f.Add("_target", &ReplayGauge::_target);
        f.AddProperty("doubled", [](const ReplayGauge& g) { return engine::Json(g.count * 2); });
    }
    int count = 3;
    bool unlimited = false;
    engine::Handle<engine::SceneObject> _target;
};

// The scene the scripts below play into: "Box" five metres in front of the main camera, at
// the middle of a 1280x720 screen, with a gauge and a child "Lid"; "Behind" behind the camera.
struct Scene {
    engine::World world;
    // Registers the types before any object uses them. Passing false leaves out the camera, for
    // the case where a screen point cannot be computed.
    explicit Scene(bool camera = true) {
        engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        engine::ComponentRegistry::Global().Add<ReplayGauge>("ReplayGauge");
        engine::SceneObject& box = world.CreateObject("Box");
        box.GetTransform().SetPosition({0, 0, 5});
        box.AddComponent<ReplayGauge>();
        // Has no position of its own, so it sits exactly on Box and projects to the same screen
        // point, 640,360. Tests destroy it to lose a target while Box stays.
        world.CreateObject("Lid", &box);
        world.CreateObject("Behind").GetTransform().SetPosition({0, 0, -5});
        if (camera) world.CreateObject("Cam").AddComponent<engine::Camera>()->SetIsMain(true);
    }
};

// Loads "Range" on its third frame, as a menu's button would.
class LoadsLater : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<LoadsLater>&) {}
    int frames = 0;

protected:
    void OnFrame() override {
        // The count equals 3 once, so the load is asked for a single time. The switch itself lands
        // at the end of that frame.
        if (++frames == 3) GetWorld().LoadScene("Range");
    }
};

// Stands in for the real input and writes each call down as short text, so that a whole frame can
// be compared with a list of strings.
struct FakeInput : engine::IReplayInput {
    std::vector<std::string> calls;
    void FingerDown(int f, glm::vec2 p) override { Add("down", f, p); }
    void FingerMove(int f, glm::vec2 p) override { Add("move", f, p); }
    void FingerUp(int f) override { calls.push_back("up " + std::to_string(f)); }
    void Key(const std::string& k, bool down) override { calls.push_back((down ? "key+" : "key-") + k); }
    void Add(const char* what, int f, glm::vec2 p) {
        // The casts cut off the fraction, so expected points are whole pixels rounded toward zero.
        // A test that computes its own point has to cast in the same way.
        calls.push_back(std::string(what) + " " + std::to_string(f) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                        std::to_string(static_cast<int>(p.y)));
    }
};

// Runs the script to its end; returns the input calls, one group per frame.
std::vector<std::vector<std::string>> Play(engine::Replay& replay, engine::World& world) {
    FakeInput input;
    std::vector<std::vector<std::string>> frames;
    // BeforeFrame applies the steps due in this frame and returns false when the script has ended
    // or was stopped. No world step follows then, so the number of groups equals the number of
    // frames played.
    while (replay.BeforeFrame(world, input)) {
        frames.push_back(std::move(input.calls));
        // A vector that was moved from is valid but its content is unspecified; clear makes sure
        // the next frame starts empty.
        input.calls.clear();
        // Uses the replay's own step length, since waitSeconds is measured by the time that passes
        // in the world.
        world.Step(replay.FrameStep());
    }
    return frames;
}

TEST(ReplayTest, FingersKeysAndWaitsFrameByFrame) {
    // The script has no frameStep, so it runs at the default step.
    const auto script = nlohmann::json::parse(R"({"steps": [
        {"down": [100, 200]}, {"move": [160, 200], "frames": 3}, {"wait": 2}, {"up": true},
        {"key": "Escape"}, {"down": [5, 5], "finger": 1}, {"waitSeconds": 0.1}]})");
    engine::LoadReport report;
    auto replay = engine::Replay::Parse(script, "s.json", report);
    ASSERT_TRUE(replay);
    engine::World world;
    const auto frames = Play(*replay, world);
    // The move covers 60 pixels in 3 frames, so x goes 120, 140, 160. A key step presses in one
    // frame and releases at the start of the next, and the following step already runs in that
    // same frame, which puts "key-Escape" and "down 1 5,5" together. The wait of 0.1 s fills the
    // frame of the touch's end no further than three empty frames.
    const std::vector<std::vector<std::string>> expected = {
        {"down 0 100,200"}, {"move 0 120,200"}, {"move 0 140,200"}, {"move 0 160,200"}, {}, {}, {"up 0"},
        {"key+Escape"},     {"key-Escape", "down 1 5,5"}, {}, {}, {}};
    EXPECT_EQ(frames, expected);
}

// Text that is not exactly one JSON value is refused with the file named (and the line, where
// the parser knows it); nothing the parser raises escapes.
TEST(ReplayTest, TextThatIsNotOneJsonValueIsRefused) {
    using namespace std::string_literals;
    // The NUL cases need the s suffix, as a plain literal would end at the NUL. Even a single NUL
    // after a complete script and a line break is refused. The column of a number that is too
    // large is where it starts: 21 in the first two cases.
    const struct {
        std::string text, message;
    } cases[] = {
        {R"({"steps": [{"wait": 1e400}]})", "line 1, column 21: the number 1e400 is too large"},
        {R"({"steps": [{"wait": -1e400}]})", "line 1, column 21: the number -1e400 is too large"},
        {"{\"steps\": []}\0{\"steps\": 7}"s, "line 1, column 14: a NUL byte (JSON text cannot hold one)"},
        {"{\"steps\": [\n  {\"wait\": 1}\n]}\n\0"s, "line 4, column 1: a NUL byte (JSON text cannot hold one)"},
        {"{\"steps\": []}\n{}",
         "line 2, column 1: not valid JSON: syntax error while parsing value - unexpected '{'; "
         "expected end of input"},
        {"{\"steps\": [\n  {\"wait\": 1x}]}",
         "line 2, column 13: not valid JSON: syntax error while parsing object - invalid literal; last "
         "read: '1x'; expected '}'"},
    };
    testing_support::TempFolder dir;
    const std::string path = (dir / "s.json").string();
    for (const auto& c : cases) {
        testing_support::WriteText(path, c.text);
        engine::LoadReport report;
        // Load returns null on failure, and the one issue begins with the path exactly as it was
        // passed in.
        EXPECT_FALSE(engine::Replay::Load(path, report)) << c.message;
        ASSERT_EQ(report.Issues().size(), 1u) << c.message;
        EXPECT_EQ(report.Issues()[0].ToString(), path + ": " + c.message);
    }
}

// The messages a script gets from parsing, as "file: where: message".
std::vector<std::string> ParseIssues(const std::string& text) {
    engine::LoadReport report;
    auto replay = engine::Replay::ParseText(text, "s.json", report);
    // Ties the two results together for each text: no replay is returned exactly when something
    // was reported. Neither a silent failure nor a replay with issues can pass.
    EXPECT_EQ(replay == nullptr, !report.Ok()) << text;
    std::vector<std::string> out;
    for (const auto& i : report.Issues()) out.push_back(i.ToString());
    return out;
}

// Every mistake is listed with where it is, and a script with any mistake is not played.
TEST(ReplayTest, MistakesAreListedAndTheScriptIsNotPlayed) {
    // These three texts are the shared tails of many messages below. A new kind of step or point
    // has to be added here as well as in the code that writes the message.
    const std::string none =
        "(expected one of wait, waitSeconds, down, move, up, key, keyDown, keyUp, text, probe, timeScale, set, scene or "
        "waitScene)";
    const std::string point =
        "expected [x, y] in pixels from -100000 to 100000, an object path, {\"object\": path, \"offset\": [x, y]} or "
        "{\"ui\": path, \"offset\": [x, y]}";
    const std::string set = "expected {\"object\": path, \"component\": type, \"field\": name, \"value\": value}";
    // Large values test that the range is checked before narrowing: 4294967297 is 2^32 + 1 and
    // would pass as a wait of 1 frame if cut to 32 bits, and 1e-50 would become 0 as a float. An
    // unknown key and the lack of an action are two separate issues, so "jump" gives both. Found
    // actions are listed in a fixed order and not as written: up, waitSeconds, wait is reported as
    // "wait, waitSeconds and up".
    const struct {
        std::string script;
        // Complete and in order. The last case has good steps between bad ones and still expects
        // both bad ones, so parsing has to go on after a mistake.
        std::vector<std::string> issues;
    } cases[] = {
        {R"({"frameStpe": 0.01, "steps": []})",
         {"s.json: frameStpe: unknown key (a script has screen, frameStep, screenshotFrame and steps)"}},
        {R"({"frameStep": 1e-50, "steps": []})", {"s.json: frameStep: expected seconds from 0.001 to 0.1, got 1e-50"}},
        {R"({"frameStep": 1e39, "steps": []})", {"s.json: frameStep: expected seconds from 0.001 to 0.1, got 1e+39"}},
        {R"({"frameStep": "fast", "steps": []})", {"s.json: frameStep: expected seconds from 0.001 to 0.1, got \"fast\""}},
        {R"({"screen": [1280, 4294967296], "steps": []})",
         {"s.json: screen: expected [width, height] in whole pixels from 1 to 16384, got [1280,4294967296]"}},
        {R"({"screen": [0, 720], "steps": []})",
         {"s.json: screen: expected [width, height] in whole pixels from 1 to 16384, got [0,720]"}},
        {R"({"screenshotFrame": 0, "steps": []})",
         {"s.json: screenshotFrame: expected a whole number of frames from 1 to 1000000, got 0"}},
        {R"({"steps": {}})", {"s.json: steps: a replay script is {\"steps\": [...]}"}},
        {R"([1])", {"s.json: steps: a replay script is {\"steps\": [...]}"}},

        {R"({"steps": [{"wait": 4294967297}]})",
         {"s.json: steps[0].wait: expected a whole number of frames from 0 to 1000000, got 4294967297"}},
        {R"({"steps": [{"wait": -1}]})", {"s.json: steps[0].wait: expected a whole number of frames from 0 to 1000000, got -1"}},
        {R"({"steps": [{"wait": 2.5}]})", {"s.json: steps[0].wait: expected a whole number of frames from 0 to 1000000, got 2.5"}},
        {R"({"steps": [{"move": [1, 2], "frames": 4294967296}]})",
         {"s.json: steps[0].frames: expected a whole number of frames from 1 to 1000000, got 4294967296"}},
        {R"({"steps": [{"move": [1, 2], "frames": 0}]})",
         {"s.json: steps[0].frames: expected a whole number of frames from 1 to 1000000, got 0"}},
        {R"({"steps": [{"waitSeconds": 1e300}]})", {"s.json: steps[0].waitSeconds: expected seconds from 0 to 3600, got 1e+300"}},
        {R"({"steps": [{"wait": 2, "frameStep": 0.1}]})", {"s.json: steps[0].frameStep: unknown key"}},
        {R"({"steps": [{"scene": 3}]})", {"s.json: steps[0].scene: expected a scene name, got 3"}},
        {R"({"steps": [{"scene": "Main", "frames": 2}]})", {"s.json: steps[0].frames: a scene step takes no frames"}},
        {R"({"steps": [{"wait": 2, "frames": 3}]})", {"s.json: steps[0].frames: a wait step takes no frames"}},
        {R"({"steps": [{"key": "A", "finger": 1}]})", {"s.json: steps[0].finger: a key step takes no finger"}},
        {R"({"steps": [{"down": [1, 2], "move": [3, 4]}]})", {"s.json: steps[0]: one action per step, found down and move"}},
        {R"({"steps": [{"up": true, "waitSeconds": 1, "wait": 1}]})",
         {"s.json: steps[0]: one action per step, found wait, waitSeconds and up"}},
        {R"({"steps": [{"finger": 1}]})", {"s.json: steps[0]: no action " + none}},
        {R"({"steps": [{"jump": 1}]})", {"s.json: steps[0].jump: unknown key", "s.json: steps[0]: no action " + none}},
        {R"({"steps": [7]})", {"s.json: steps[0]: expected an object, got a whole number"}},
        {R"({"steps": [{"down": [1e39, 0]}]})", {"s.json: steps[0].down: " + point + ", got [1e+39,0]"}},
        {R"({"steps": [{"move": ""}]})", {"s.json: steps[0].move: " + point + ", got \"\""}},
        {R"({"steps": [{"down": [1]}]})", {"s.json: steps[0].down: " + point + ", got [1]"}},
        {R"({"steps": [{"down": {"object": "A", "offset": [1, 2e5]}}]})",
         {"s.json: steps[0].down: " + point + ", got {\"object\":\"A\",\"offset\":[1,200000.0]}"}},
        {R"({"steps": [{"move": {"offset": [1, 2]}}]})", {"s.json: steps[0].move: " + point + ", got {\"offset\":[1,2]}"}},
        {R"({"steps": [{"move": {"object": "A", "offest": [1, 2]}}]})", {"s.json: steps[0].move.offest: unknown key"}},
        {R"({"steps": [{"down": {"ui": "A", "object": "B"}}]})",
         {"s.json: steps[0].down: " + point + ", got {\"object\":\"B\",\"ui\":\"A\"}"}},
        {R"({"steps": [{"down": {"ui": 3}}]})", {"s.json: steps[0].down: " + point + ", got {\"ui\":3}"}},
        {R"({"steps": [{"timeScale": -1}]})", {"s.json: steps[0].timeScale: expected a number from 0 to 100, got -1"}},
        {R"({"steps": [{"timeScale": 1e39}]})", {"s.json: steps[0].timeScale: expected a number from 0 to 100, got 1e+39"}},
        {R"({"steps": [{"timeScale": "slow"}]})",
         {"s.json: steps[0].timeScale: expected a number from 0 to 100, got \"slow\""}},
        {R"({"steps": [{"set": {"object": "A", "component": "C", "field": "f"}}]})", {"s.json: steps[0].set: " + set}},
        {R"({"steps": [{"set": {"object": "A", "component": "C", "field": "", "value": 1}}]})",
         {"s.json: steps[0].set: " + set}},
        {R"({"steps": [{"set": {"object": "A", "component": "C", "field": "f", "value": 1, "frames": 2}}]})",
         {"s.json: steps[0].set.frames: unknown key"}},
        {R"({"steps": [{"up": 1}]})", {"s.json: steps[0].up: expected true, got 1"}},
        {R"({"steps": [{"key": "Esc"}]})", {"s.json: steps[0].key: unknown key name \"Esc\""}},
        {R"({"steps": [{"keyDown": 5}]})", {"s.json: steps[0].keyDown: expected a key name, got 5"}},
        {R"({"steps": [{"wait": 1, "later": true}]})", {"s.json: steps[0].later: a wait step takes no later"}},
        {R"({"steps": [{"down": [1, 1], "later": 1}]})", {"s.json: steps[0].later: expected true or false, got 1"}},
        {R"({"steps": [{"text": ""}]})", {"s.json: steps[0].text: expected text of 1 to 1000 bytes without NUL, got \"\""}},
        {R"({"steps": [{"text": "a\u0000b"}]})",
         {"s.json: steps[0].text: expected text of 1 to 1000 bytes without NUL, got \"a\\u0000b\""}},
        {R"({"steps": [{"finger": 10, "up": true}]})", {"s.json: steps[0].finger: expected a finger from 0 to 9, got 10"}},
        {R"({"steps": [{"probe": {"object": "Gun"}}]})",
         {"s.json: steps[0].probe: expected {\"object\": path, \"component\": type, \"property\": name}"}},
        {R"({"steps": [{"probe": {"object": "Gun", "property": "active", "compnent": "Gun"}}]})",
         {"s.json: steps[0].probe.compnent: unknown key"}},
        {R"({"steps": [{"wait": 1}, {"wait": -2}, {"up": true}, {"keyUp": ""}]})",
         {"s.json: steps[1].wait: expected a whole number of frames from 0 to 1000000, got -2",
          "s.json: steps[3].keyUp: expected a key name, got \"\""}},
    };
    // Compares whole lists, so an extra message or a changed order fails the case too.
    for (const auto& c : cases) EXPECT_EQ(ParseIssues(c.script), c.issues) << c.script;
}

// Marks the test as failed when the script does not parse, but still returns the null pointer,
// because EXPECT does not stop the function. Callers therefore assert on the result before they
// use it.
std::unique_ptr<engine::Replay> Parsed(const std::string& text) {
    engine::LoadReport report;
    auto replay = engine::Replay::ParseText(text, "s.json", report);
    // The first issue is read only when the report has one.
    EXPECT_TRUE(replay) << (report.Ok() ? "" : report.Issues()[0].ToString());
    return replay;
}

// A set step on the gauge of `object`.
std::string SetGauge(const std::string& field, const std::string& value, const std::string& object = "Box") {
    // The value is pasted in as raw JSON, so numbers and booleans go in bare and text must bring
    // its own quotes, as in R"("Box/Lid")".
    return R"({"set": {"object": ")" + object + R"(", "component": "ReplayGauge", "field": ")" + field +
           R"(", "value": )" + value + "}}";
}

// Objects, components and properties are looked up in the loaded scene before the first frame.
TEST(ReplayTest, TargetsAreCheckedAgainstTheLoadedScene) {
    // Each entry holds the inside of a "steps" array and the full list of issues it should give;
    // an empty list means the check passes. Paths start at a root object, so "Lid" alone is not
    // found while "Box/Lid" is. A probe needs no screen position, but a touch on an object needs a
    // main camera with the object in front of it. The value of a set step is read as strictly as a
    // field in a data file.
    const struct {
        std::string steps;
        std::vector<std::string> issues;
        // Defaults to true, so only the case that needs a scene without a camera has to mention
        // it.
        bool camera = true;
    } cases[] = {
        {R"({"down": "Box"}, {"move": "Box/Lid", "frames": 2}, {"probe": {"object": "Box/Lid", "property": "position"}},
            {"probe": {"object": "Box", "component": "ReplayGauge", "property": "doubled"}},
            {"probe": {"object": "Box", "component": "ReplayGauge", "property": "enabled"}})",
         {}},
        {R"({"down": "Nowhere"})", {"s.json: steps[0].down: no object \"Nowhere\""}},
        {R"({"wait": 1}, {"move": "Box/Lid/Deep"})", {"s.json: steps[1].move: no object \"Box/Lid/Deep\""}},
        {R"({"down": "Box"})", {"s.json: steps[0].down: no main camera to find \"Box\" on the screen"}, false},
        {R"({"down": "Behind"})", {"s.json: steps[0].down: \"Behind\" is behind the main camera"}},
        {R"({"probe": {"object": "Gone", "property": "active"}})", {"s.json: steps[0].probe: no object \"Gone\""}},
        {R"({"probe": {"object": "Box", "property": "nope"}})",
         {"s.json: steps[0].probe: scene objects have no property \"nope\""}},
        {R"({"probe": {"object": "Box", "component": "ReplayGauge", "property": "nope"}})",
         {"s.json: steps[0].probe: ReplayGauge has no readable property \"nope\""}},
        {R"({"probe": {"object": "Box", "component": "Camera", "property": "enabled"}})",
         {"s.json: steps[0].probe: \"Box\" has no Camera"}},
        {R"({"probe": {"object": "Box", "component": "NoSuchType", "property": "enabled"}})",
         {"s.json: steps[0].probe: unknown component type \"NoSuchType\""}},
        {R"({"down": {"object": "Box", "offset": [5, 5]}}, {"timeScale": 0}, )" + SetGauge("count", "9") + ", " +
             SetGauge("_target", R"("Box/Lid")") + ", " + SetGauge("enabled", "false"),
         {}},
        {R"({"move": {"object": "Lid", "offset": [5, 5]}})", {"s.json: steps[0].move: no object \"Lid\""}},
        {R"({"down": {"ui": "Box"}})", {"s.json: steps[0].down: \"Box\" is not a UI element on a canvas"}},
        {R"({"down": {"ui": "Gone", "offset": [1, 1]}})", {"s.json: steps[0].down: no object \"Gone\""}},
        {SetGauge("count", "1", "Gone"),
         {"s.json: steps[0].set: no object \"Gone\""}},
        {SetGauge("count", "1", "Box/Lid"),
         {"s.json: steps[0].set: \"Box/Lid\" has no ReplayGauge"}},
        {SetGauge("nope", "1"),
         {"s.json: steps[0].set: ReplayGauge has no field \"nope\""}},
        {SetGauge("doubled", "1"),
         {"s.json: steps[0].set: ReplayGauge.doubled is read-only"}},
        {SetGauge("count", R"("x")"),
         {"s.json: steps[0].set.value: expected a whole number, got a string"}},
        {SetGauge("count", "4294967296"),
         {"s.json: steps[0].set.value: value 4294967296 is out of range (-2147483648..2147483647)"}},
        {SetGauge("unlimited", "1"),
         {"s.json: steps[0].set.value: expected true or false, got a whole number"}},
        {SetGauge("_target", R"("Nowhere")"),
         {"s.json: steps[0].set.value: no object at \"Nowhere\""}},
        {SetGauge("enabled", R"("yes")"),
         {"s.json: steps[0].set.value: expected true or false, got a string"}},
        {R"({"scene": "Nowhere"})", {"s.json: steps[0].scene: \"Nowhere\" is not in the scene list"}},
        // What follows a scene step is in that scene, so it is found while playing.
        {R"({"down": "Box"}, {"scene": "Nowhere"}, {"down": "InTheNextScene"}, {"scene": "Elsewhere"})",
         {"s.json: steps[1].scene: \"Nowhere\" is not in the scene list",
          "s.json: steps[3].scene: \"Elsewhere\" is not in the scene list"}},
        {R"({"down": "A"}, {"up": true}, {"probe": {"object": "B", "property": "name"}})",
         {"s.json: steps[0].down: no object \"A\"", "s.json: steps[2].probe: no object \"B\""}},
    };
    for (const auto& c : cases) {
        // A new scene for each case, so that nothing carries over from one check to the next.
        Scene scene(c.camera);
        auto replay = Parsed(R"({"steps": [)" + c.steps + "]}");
        ASSERT_TRUE(replay);
        engine::LoadReport report;
        // The return value has to agree with the list: true exactly when no issue is expected.
        EXPECT_EQ(replay->Check(scene.world, report), c.issues.empty()) << c.steps;
        std::vector<std::string> issues;
        for (const auto& i : report.Issues()) issues.push_back(i.ToString());
        EXPECT_EQ(issues, c.issues) << c.steps;
    }
}

// Checking a set step's value touches nothing in the scene; the value lands at the step's frame.
TEST(ReplayTest, SetStepsChangeTheComponentAtTheirFrameOnly) {
    Scene scene;
    // Covers the three kinds of target for a set step: a plain number, a reference that has to be
    // looked up, and "enabled", which the gauge does not declare itself.
    auto replay = Parsed(R"({"steps": [)" + SetGauge("count", "7") + ", " + SetGauge("_target", R"("Box/Lid")") + ", " +
                         SetGauge("enabled", "false") + R"(, {"wait": 1}]})");
    ASSERT_TRUE(replay);
    auto& gauge = *scene.world.FindObject("Box")->GetComponent<ReplayGauge>();
    engine::LoadReport report;
    ASSERT_TRUE(replay->Check(scene.world, report));
    // Check has read and converted each value by now, so these three lines show that it worked on
    // something other than the live component.
    EXPECT_EQ(gauge.count, 3);
    EXPECT_FALSE(gauge._target);
    EXPECT_TRUE(gauge.Enabled());
    FakeInput input;
    // One call is enough for all three changes, because a set step takes no frame of its own. The
    // wait at the end gives the script a frame to play, so the call returns true.
    ASSERT_TRUE(replay->BeforeFrame(scene.world, input));
    EXPECT_EQ(gauge.count, 7);
    EXPECT_EQ(gauge._target.Get(), scene.world.FindObject("Box/Lid"));
    EXPECT_FALSE(gauge.Enabled());
}

// A time scale step changes how long a waitSeconds lasts in frames; relative points follow
// their object on the screen.
TEST(ReplayTest, TimeScaleAndPointsRelativeToAnObject) {
    Scene scene;
    auto replay = Parsed(R"({"steps": [
        {"timeScale": 0.5}, {"down": {"object": "Box", "offset": [10, -20]}}, {"waitSeconds": 0.1},
        {"timeScale": 1}, {"move": {"object": "Box/Lid", "offset": [-40, 0]}, "frames": 2}, {"waitSeconds": 0.1}]})");
    ASSERT_TRUE(replay);
    const auto frames = Play(*replay, scene.world);
    // Box is at 640,360, so the offset gives 650,340. At half speed 0.1 s takes six frames instead
    // of three. The move then ends at 600,360 and passes the middle, 625,350, in its first frame.
    // Changing the time scale uses no frame, which is why the touch is already in the first group.
    const std::vector<std::vector<std::string>> expected = {
        {"down 0 650,340"}, {}, {}, {}, {}, {}, {}, {"move 0 625,350"}, {"move 0 600,360"}, {}, {}, {}};
    EXPECT_EQ(frames, expected);
    // The step changes the world itself, and the last value stays in force after the script has
    // ended.
    EXPECT_EQ(scene.world.GetTime().timeScale, 1.0f);
    EXPECT_TRUE(replay->Failures().Ok());
}

// A UI point is the centre of the element's rectangle: an overlay's in its pixels, a world
// canvas's seen through the camera, with the offset added; one behind the camera is refused.
TEST(ReplayTest, PointsOnUiElementsAreTheCentresOfTheirRectangles) {
    Scene scene; // the main camera at the origin looking along +z, a 1280x720 screen
    engine::SceneObject& hud = scene.world.CreateObject("Hud");
    // No UI system runs in this test, so the canvas is given its size by hand. Without it the
    // button's rectangle would not be laid out against the 1280x720 screen.
    hud.AddComponent<engine::Canvas>()->UpdateGeometry({1280, 720});
    auto& button = engine::RectTransform::Of(scene.world.CreateObject("Button", &hud));
    // Both anchors are at the same corner, so the position counts from there and the size is
    // exactly the size delta. The element's centre comes out at 100,50, the point expected for the
    // touch.
    button.SetAnchorMin({0, 0});
    button.SetAnchorMax({0, 0});
    button.SetSizeDelta({80, 40});
    button.SetAnchoredPosition({100, 50});
    // The two signs differ only in depth: one is 5 m in front of the camera, the other 5 m behind
    // it.
    for (const auto& [name, z] : {std::pair{"Sign", 5.0f}, std::pair{"Back", -5.0f}}) {
        engine::SceneObject& sign = scene.world.CreateObject(name);
        sign.AddComponent<engine::Canvas>()->SetRenderMode(engine::RenderMode::WorldSpace);
        sign.GetTransform().SetPosition({0, 0, z});
        // Makes one canvas unit 0.01 m, so the label's 20 units become the 0.2 m used for the
        // expected point further down.
        sign.GetTransform().SetLocalScale(glm::vec3(0.01f));
        auto& label = engine::RectTransform::Of(scene.world.CreateObject("Label", &sign));
        label.SetSizeDelta({40, 20});
        label.SetAnchoredPosition({20, 0}); // pivot 20 canvas units right of the centre, 0.2 m
    }
    auto replay = Parsed(R"({"steps": [
        {"down": {"ui": "Hud/Button"}}, {"move": {"ui": "Hud/Button", "offset": [10, -5]}}, {"up": true},
        {"down": {"ui": "Sign/Label"}, "finger": 1}]})");
    ASSERT_TRUE(replay);
    const auto frames = Play(*replay, scene.world);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], (std::vector<std::string>{"down 0 100,50"}));
    // The offset is added in screen pixels: 100 + 10 and 50 - 5.
    EXPECT_EQ(frames[1], (std::vector<std::string>{"move 0 110,45"}));
    ASSERT_EQ(frames[3].size(), 1u);
    engine::Camera& camera = *engine::Camera::Main();
    // The expected pixel comes from the camera, as it depends on the projection. The cast to int
    // matches the one in FakeInput::Add.
    const glm::vec3 seen = camera.WorldToScreenPoint({0.2f, 0.0f, 5.0f});
    EXPECT_EQ(frames[3][0], "down 1 " + std::to_string(static_cast<int>(seen.x)) + "," +
                                std::to_string(static_cast<int>(seen.y)));
    // The comparison above would still hold if the label had been placed on the wrong side in both
    // computations; a point right of the screen centre at 640 excludes that.
    EXPECT_GT(seen.x, 640.0f);

    auto behind = Parsed(R"({"steps": [{"down": {"ui": "Back/Label"}}]})");
    engine::LoadReport report;
    EXPECT_FALSE(behind->Check(scene.world, report));
    ASSERT_EQ(report.Issues().size(), 1u);
    EXPECT_EQ(report.Issues()[0].ToString(), "s.json: steps[0].down: \"Back/Label\" is behind the camera of its canvas");
}

// A step marked "later" names an object made while the replay plays: it is not checked before
// the first frame, and is found when the step runs (or stops the run then, like a lost target).
TEST(ReplayTest, LaterStepsFindObjectsMadeWhilePlaying) {
    Scene scene;
    auto replay = Parsed(R"({"steps": [{"wait": 1}, {"down": "Tile", "later": true}, {"up": true},
        {"probe": {"object": "Gone", "property": "active"}, "later": true}]})");
    ASSERT_TRUE(replay);
    engine::LoadReport report;
    // Neither Tile nor Gone exists at this time. The "later" mark is what keeps both from being
    // reported here.
    EXPECT_TRUE(replay->Check(scene.world, report));
    EXPECT_TRUE(report.Issues().empty());
    FakeInput input;
    std::vector<std::vector<std::string>> frames;
    // Runs its own loop in place of Play, because the object has to be created between two frames.
    while (replay->BeforeFrame(scene.world, input)) {
        // No frame is stored yet, so this is the first one, while the script waits. Tile therefore
        // exists when the second BeforeFrame looks for it.
        if (frames.empty()) scene.world.CreateObject("Tile").GetTransform().SetPosition({0, 0, 5});
        frames.push_back(std::move(input.calls));
        input.calls.clear();
        scene.world.Step(replay->FrameStep());
    }
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[1], (std::vector<std::string>{"down 0 640,360"}));
    // The second "later" target is never made. The run stops when its step comes up, and the
    // failure is kept in the replay and not in the report that Check filled.
    ASSERT_EQ(replay->Failures().Issues().size(), 1u);
    EXPECT_EQ(replay->Failures().Issues()[0].ToString(), "s.json: steps[3].probe: no object \"Gone\"");
}

// Typed text goes to the selected UI element in the frame of its step.
struct TypedText : engine::Component, engine::ITextInputHandler {
    std::vector<std::string> typed;
    // Stores a copy, because a string_view does not own its text and the bytes may be gone after
    // the call.
    void OnTextInput(std::string_view utf8) override { typed.emplace_back(utf8); }
    // The interface asks for it, but the test looks at typed text only.
    void OnKey(engine::UiKey) override {}
};

TEST(ReplayTest, TextStepsTypeIntoTheSelectedElement) {
    Scene scene;
    // Delivers the text to the selected element during a world step, so the system, the event
    // system and the selection have to be in place before the first frame.
    scene.world.AddSystem<engine::UiSystem>();
    auto* events = scene.world.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    engine::SceneObject& field = scene.world.CreateObject("Field");
    auto* typed = field.AddComponent<TypedText>();
    events->SetSelected(&field);
    auto replay = Parsed(R"({"steps": [{"text": "Scope \u00e9"}, {"wait": 1}, {"text": "2"}]})");
    ASSERT_TRUE(replay);
    FakeInput input;
    std::vector<std::vector<std::string>> typedByFrame;
    while (replay->BeforeFrame(scene.world, input)) {
        scene.world.Step(replay->FrameStep());
        // Copies what arrived in this frame and then clears it, so each entry holds the text of
        // one frame and the wait shows up as an empty one.
        typedByFrame.push_back(typed->typed);
        typed->typed.clear();
    }
    EXPECT_EQ(typedByFrame, (std::vector<std::vector<std::string>>{{"Scope \xC3\xA9"}, {}, {"2"}}));
    // Text goes to the UI directly and makes no call on the replay input.
    EXPECT_TRUE(input.calls.empty());
}

// Scaled time does not pass at time scale 0, so a waitSeconds then would never end.
TEST(ReplayTest, WaitingSecondsAtTimeScaleZeroStopsTheRun) {
    Scene scene;
    auto replay = Parsed(R"({"steps": [{"timeScale": 0}, {"wait": 2}, {"waitSeconds": 0.5}, {"up": true}]})");
    ASSERT_TRUE(replay);
    const auto frames = Play(*replay, scene.world);
    // The wait counts frames and runs its two even with time standing still. The run stops at the
    // waitSeconds step, so the "up" behind it is not played.
    EXPECT_EQ(frames.size(), 2u);
    ASSERT_EQ(replay->Failures().Issues().size(), 1u);
    EXPECT_EQ(replay->Failures().Issues()[0].ToString(),
              "s.json: steps[2].waitSeconds: the time scale is 0, so scaled time does not pass (wait frames instead)");
}

// A script that was never checked is checked at its first frame, and plays nothing when it fails.
// A scene step switches scene at its own frame, as a scene's own load would; a waitScene step
// lets frames pass until the game itself has switched. Targets after either are looked for in
// the new scene while playing. A scene that fails to build stops the run there.
TEST(ReplayTest, SceneStepsSwitchSceneAndWaitSceneWaitsForTheGameToSwitch) {
    Scene scene;
    std::vector<std::string> built;
    // Scene steps are checked against this list. "Broken" is in it, so it passes the check and can
    // fail only when it is built.
    scene.world.SetSceneList({"Menu", "Range", "Broken"});
    // Builds each scene in code instead of from files. Returning false tells the world that the
    // load failed. The lambda refers to built, which records the successful builds in order.
    scene.world.SetSceneBuilder([&](engine::World& world, const std::string& name, std::string& error) {
        if (name == "Broken") {
            error = "no such file";
            return false;
        }
        built.push_back(name);
        // Menu brings the component that asks for Range by itself, so the waitScene step has a
        // switch to wait for that no step caused.
        if (name == "Menu") world.CreateObject("Menu").AddComponent<LoadsLater>();
        if (name == "Range") {
            world.CreateObject("Target").GetTransform().SetPosition({0, 0, 5});
            // Range needs a main camera of its own, because the one made by Scene goes away with
            // the old scene and the last step needs a screen point.
            world.CreateObject("Cam").AddComponent<engine::Camera>()->SetIsMain(true);
        }
        return true;
    });
    // The second wait for Range finds it already loaded and passes at once without using a frame,
    // so repeating the step does no harm. The probe takes no frame either.
    auto replay = Parsed(R"({"steps": [{"wait": 1}, {"scene": "Menu"}, {"probe": {"object": "Menu", "property": "name"}},
        {"waitScene": "Range"}, {"waitScene": "Range"}, {"down": "Target"}]})");
    ASSERT_TRUE(replay);
    engine::LoadReport report;
    EXPECT_TRUE(replay->Check(scene.world, report)) << "neither Menu nor Target is loaded yet";
    const auto frames = Play(*replay, scene.world);
    for (const auto& i : replay->Failures().Issues()) ADD_FAILURE() << i.ToString();
    // wait; scene, which is Menu's first frame; its second and third wait (the load lands at the
    // end of the third); then down.
    ASSERT_EQ(frames.size(), 5u);
    // Target stands where Box stood in the first scene, so it projects to the centre of the screen
    // as well.
    EXPECT_EQ(frames[4], std::vector<std::string>{"down 0 640,360"});
    EXPECT_EQ(built, (std::vector<std::string>{"Menu", "Range"}));
    EXPECT_EQ(scene.world.ActiveScene().name, "Range");
    // The objects of the first scene were removed by the switch.
    EXPECT_EQ(scene.world.FindObject("Box"), nullptr);

    auto broken = Parsed(R"({"steps": [{"scene": "Broken"}, {"wait": 5}]})");
    ASSERT_TRUE(broken);
    // The step fails before its first frame is played, so no group is recorded and the wait behind
    // it does not run. The failure names the step and the scene.
    EXPECT_TRUE(Play(*broken, scene.world).empty());
    ASSERT_EQ(broken->Failures().Issues().size(), 1u);
    EXPECT_EQ(broken->Failures().Issues()[0].ToString(), "s.json: steps[0].scene: \"Broken\" did not load");
}

TEST(ReplayTest, AnUncheckedScriptIsCheckedBeforeItsFirstFrame) {
    Scene scene;
    auto replay = Parsed(R"({"steps": [{"down": [1, 1]}, {"down": "Missing"}]})");
    ASSERT_TRUE(replay);
    FakeInput input;
    // The first step alone would be playable. The missing target of the second is found before
    // anything is sent, so the input has no calls at all.
    EXPECT_FALSE(replay->BeforeFrame(scene.world, input));
    EXPECT_TRUE(input.calls.empty());
    ASSERT_EQ(replay->Failures().Issues().size(), 1u);
    EXPECT_EQ(replay->Failures().Issues()[0].ToString(), "s.json: steps[1].down: no object \"Missing\"");
}

// A target that goes away while the script plays stops it at that step; a probe still writes
// its error into the trace.
TEST(ReplayTest, ATargetLostWhilePlayingStopsTheRunAtThatStep) {
    // The third column is the full text of the trace file. It stays empty for the touch and the
    // move, and only the failed probe leaves a line there.
    const struct {
        std::string steps, failure, trace;
    } cases[] = {
        {R"({"down": "Box/Lid"}, {"up": true})", "s.json: steps[1].down: no object \"Box/Lid\"", ""},
        {R"({"move": "Box/Lid", "frames": 3})", "s.json: steps[1].move: no object \"Box/Lid\"", ""},
        {R"({"probe": {"object": "Box/Lid", "property": "active"}}, {"up": true})",
         "s.json: steps[1].probe: no object \"Box/Lid\"",
         "{\"frame\":1,\"event\":\"probe\",\"object\":\"Box/Lid\",\"property\":\"active\",\"error\":\"no object "
         "\\\"Box/Lid\\\"\"}\n"},
    };
    testing_support::TempFolder dir;
    for (const auto& c : cases) {
        Scene scene;
        // The wait in front takes up the first frame, so the step under test has index 1 and runs
        // in the second frame, after the object has been destroyed.
        auto replay = Parsed(R"({"steps": [{"wait": 1}, )" + c.steps + "]}");
        ASSERT_TRUE(replay);
        engine::LoadReport report;
        // Passes because Box/Lid still exists. The loss happens between the check and the step,
        // which is the case meant here.
        ASSERT_TRUE(replay->Check(scene.world, report)) << c.steps;
        ASSERT_TRUE(engine::Trace::Open((dir / "trace.jsonl").string()));
        FakeInput input;
        ASSERT_TRUE(replay->BeforeFrame(scene.world, input));
        scene.world.Step(replay->FrameStep());
        scene.world.DestroyNow(*scene.world.FindObject("Box/Lid"));
        EXPECT_FALSE(replay->BeforeFrame(scene.world, input)) << c.steps;
        // Closed before the file is read back, so that what was written is on disk. The trace is
        // opened through static functions and is not tied to one replay, so each run has to close
        // its own.
        engine::Trace::Close();
        EXPECT_TRUE(input.calls.empty()) << c.steps;
        ASSERT_EQ(replay->Failures().Issues().size(), 1u) << c.steps;
        EXPECT_EQ(replay->Failures().Issues()[0].ToString(), c.failure);
        EXPECT_EQ(testing_support::ReadText(dir / "trace.jsonl"), c.trace);
    }
}

TEST(ReplayTest, ProbesWriteTheTraceAndTheSameReplayWritesTheSameBytes) {
    const std::string script = R"({"steps": [
        {"wait": 1}, {"probe": {"object": "Box", "property": "position"}},
        {"probe": {"object": "Box", "component": "ReplayGauge", "property": "doubled"}},
        {"probe": {"object": "Box/Lid", "property": "activeInHierarchy"}}]})";
    testing_support::TempFolder dir;
    std::string runs[2];
    // Each run gets a new replay and a new scene, since playing uses up the one and changes the
    // other. Both write to the same file name, so the equal results also show that opening the
    // trace starts the file afresh.
    for (auto& out : runs) {
        auto replay = Parsed(script);
        ASSERT_TRUE(replay);
        Scene scene;
        // 1.5 and -2 have exact binary forms, so the printed numbers are short and stable. The box
        // is now behind the camera, which does not matter to a probe.
        scene.world.FindObject("Box")->GetTransform().SetPosition({1.5f, 0, -2});
        ASSERT_TRUE(engine::Trace::Open((dir / "trace.jsonl").string()));
        Play(*replay, scene.world);
        engine::Trace::Close();
        EXPECT_TRUE(replay->Failures().Ok());
        out = testing_support::ReadText(dir / "trace.jsonl");
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Frames count from 0 and the wait takes frame 0, so the probes are in frame 1, all three
    // together because a probe uses no frame. "doubled" is 3 * 2 = 6. The "component" key appears
    // only for the probe that names one.
    EXPECT_EQ(runs[0],
              "{\"frame\":1,\"event\":\"probe\",\"object\":\"Box\",\"property\":\"position\",\"value\":[1.5,0.0,-2.0]}\n"
              "{\"frame\":1,\"event\":\"probe\",\"object\":\"Box\",\"component\":\"ReplayGauge\",\"property\":"
              "\"doubled\",\"value\":6}\n"
              "{\"frame\":1,\"event\":\"probe\",\"object\":\"Box/Lid\",\"property\":\"activeInHierarchy\",\"value\":true}\n");
}

} // namespace
