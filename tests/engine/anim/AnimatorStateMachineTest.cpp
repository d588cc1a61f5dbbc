/*
 * Tests the animator graph without a scene: JSON text is parsed into a controller, an
 * AnimatorStateMachine runs it, and the tests advance it with Update and read back states, blend
 * samples and events. Parameters are set before the Update that is meant to see them, since
 * transitions are taken inside Update. The clips have no curves because only timing, weights and
 * events matter here. The last two tests cover the parser's error texts and the loading of the
 * data folder.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/anim/AnimatorStateMachine.h"
#include "engine/anim/ClipLibrary.h"
#include "support/SourceDir.h"

namespace engine {
namespace {

// Builds a clip without curves; a non-null event name adds one event at time 0, which shows when a
// state is entered.
ClipPtr MakeClip(const std::string& name, float length, WrapMode mode, const char* event = nullptr) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->wrapMode = mode;
    if (event) clip->AddEvent(AnimationEvent::At(0.0f, event));
    return clip;
}

// The lengths decide the arithmetic below: "Idle" lasts 2 s, so its normalized time is half the
// seconds played, while for "Act" the two are equal. "Idle" loops and the others play once, which
// gives both kinds of exit time a state to work on.
std::map<std::string, ClipPtr> TestClips() {
    return {
        {"Idle", MakeClip("Idle", 2.0f, WrapMode::Loop, "IdleStart")},
        {"Act", MakeClip("Act", 1.0f, WrapMode::Once, "ActStart")},
        {"Other", MakeClip("Other", 1.0f, WrapMode::Once)},
    };
}

// Parses text against the clips above. The resolver returns null for a name it does not know. A
// failed parse is recorded with the parser's message and gives back null, and the test goes on,
// since EXPECT does not end it.
AnimatorControllerPtr Controller(const std::string& text) {
    const auto clips = TestClips();
    std::string error;
    auto controller = ParseAnimatorController(
        text, "test.json",
        [&](const std::string& name) {
            auto it = clips.find(name);
            return it == clips.end() ? nullptr : it->second;
        },
        error);
    EXPECT_TRUE(controller) << error;
    return controller;
}

// Parameters and states are addressed by the hash of their name.
const int kIdle = AnimatorStringToHash("Idle");
const int kAct = AnimatorStringToHash("Act");

// During a blend this still names the source state; the destination is in NextStateInfo.
std::string Current(const AnimatorStateMachine& m) { return m.CurrentStateInfo().Name(); }

// Each row builds a controller with one parameter and one conditional transition from Idle to Act,
// sets the parameter and updates once. The rows where the value equals the threshold show that
// Greater and Less are strict: 2 is neither greater nor less than 2. The float rows can test
// equality because 0.5 is exact in binary.
TEST(AnimatorTransitions, ConditionKinds) {
    struct Case {
        const char* type;
        const char* mode;
        const char* threshold; // JSON, or "" for none
        const char* set;       // how the parameter is set before the update
        // Read according to set: nonzero means true for a bool, an int gets it cast, and trigger
        // and none ignore it.
        float value;
        bool expected;
    } const cases[] = {
        {"Bool", "If", "", "bool", 1, true},        {"Bool", "If", "", "bool", 0, false},
        {"Bool", "IfNot", "", "bool", 0, true},     {"Bool", "IfNot", "", "bool", 1, false},
        {"Trigger", "If", "", "trigger", 1, true},  {"Trigger", "If", "", "none", 0, false},
        {"Int", "Greater", "2", "int", 3, true},    {"Int", "Greater", "2", "int", 2, false},
        {"Int", "Less", "2", "int", 1, true},       {"Int", "Less", "2", "int", 2, false},
        {"Int", "Equals", "2", "int", 2, true},     {"Int", "Equals", "2", "int", 3, false},
        {"Int", "NotEqual", "2", "int", 3, true},   {"Int", "NotEqual", "2", "int", 2, false},
        {"Float", "Greater", "0.5", "float", 0.6f, true}, {"Float", "Greater", "0.5", "float", 0.5f, false},
        {"Float", "Less", "0.5", "float", 0.4f, true},    {"Float", "Less", "0.5", "float", 0.5f, false},
    };
    const int p = AnimatorStringToHash("p");
    for (const Case& c : cases) {
        // With no threshold the key is left out of the JSON altogether, not written as an empty
        // value.
        std::string threshold = *c.threshold ? std::string(R"(, "threshold": )") + c.threshold : "";
        // The JSON is spliced from raw strings around the row's type, mode and threshold; each
        // piece has to open and close the quotes of its neighbours.
        auto controller = Controller(std::string(R"({"parameters": [{"name": "p", "type": ")") + c.type +
                                     R"("}], "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Act", "clip": "Act"}],
            "transitions": [{"from": "Idle", "to": "Act", "conditions": [{"parameter": "p", "mode": ")" + c.mode +
                                     "\"" + threshold + "}]}]}");
        ASSERT_TRUE(controller);
        AnimatorStateMachine m(controller);
        // Held as a std::string so that == below compares text and not pointers.
        const std::string set = c.set;
        if (set == "bool") {
            EXPECT_TRUE(m.SetBool(p, c.value != 0));
        }
        if (set == "trigger") {
            EXPECT_TRUE(m.SetTrigger(p));
        }
        if (set == "int") {
            EXPECT_TRUE(m.SetInteger(p, static_cast<int>(c.value)));
        }
        if (set == "float") {
            EXPECT_TRUE(m.SetFloat(p, c.value));
        }
        // The transition has neither a duration nor an exit time, so a single update both takes
        // and completes it.
        m.Update(0.1f, nullptr);
        EXPECT_EQ(Current(m), c.expected ? "Act" : "Idle") << c.type << " " << c.mode << " " << c.value;
    }
}

// Three refusals: a name that does not exist, a float written to an Int, and a trigger set on a
// Bool. Each setter reports refusal by returning false, and no value is converted to fit the
// parameter's type.
TEST(AnimatorTransitions, SettersRefuseUnknownParametersAndWrongTypes) {
    AnimatorStateMachine m(Controller(R"({"parameters": [{"name": "Show", "type": "Bool", "default": true},
        {"name": "mode", "type": "Int", "default": 1}], "states": [{"name": "Idle"}]})"));
    EXPECT_TRUE(m.GetBool(AnimatorStringToHash("Show"))) << "defaults apply";
    EXPECT_EQ(m.GetInteger(AnimatorStringToHash("mode")), 1);
    EXPECT_FALSE(m.SetBool(AnimatorStringToHash("Missing"), true));
    EXPECT_FALSE(m.SetFloat(AnimatorStringToHash("mode"), 2.0f));
    EXPECT_FALSE(m.SetTrigger(AnimatorStringToHash("Show")));
    EXPECT_EQ(m.GetInteger(AnimatorStringToHash("mode")), 1) << "a refused write changes nothing";
}

// Act lasts 1 s, so seconds are normalized time: 0.5, then 0.7, then 0.8. Only the last update
// crosses 0.75. The defaultState field makes the machine start in Act although Idle is listed
// first.
TEST(AnimatorTransitions, ExitTimeOnAClampedState) {
    AnimatorStateMachine m(Controller(R"({"defaultState": "Act", "states": [{"name": "Idle", "clip": "Idle"},
        {"name": "Act", "clip": "Act"}],
        "transitions": [{"from": "Act", "to": "Idle", "hasExitTime": true, "exitTime": 0.75}]})"));
    m.Update(0.5f, nullptr);
    EXPECT_EQ(Current(m), "Act");
    m.Update(0.2f, nullptr);
    EXPECT_EQ(Current(m), "Act") << "normalized 0.7";
    m.Update(0.1f, nullptr);
    EXPECT_EQ(Current(m), "Idle") << "normalized 0.8 is past the exit time";
}

// An exit time below 1 on a looping state is a point that has to be crossed in some loop, not a
// threshold that stays passed. The crossing at 0.5 goes unused because "Go" is false, and the next
// one comes at 1.5.
TEST(AnimatorTransitions, LoopingExitTimeComesRoundEachLoopAndWaitsForItsCondition) {
    // Idle loops over 2 s; the transition may leave at 0.5 of any loop once "Go" is set.
    AnimatorStateMachine m(Controller(R"({"parameters": [{"name": "Go", "type": "Bool"}],
        "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Act", "clip": "Act"}],
        "transitions": [{"from": "Idle", "to": "Act", "hasExitTime": true, "exitTime": 0.5,
                         "conditions": [{"parameter": "Go", "mode": "If"}]}]})"));
    m.Update(1.2f, nullptr); // normalized 0.6: past the exit point, but Go is not set
    EXPECT_EQ(Current(m), "Idle");
    m.Update(0.6f, nullptr); // 0.9
    // Set at 0.9, after this loop's exit point. If the exit time were merely a minimum, the next
    // update would leave Idle at once.
    m.SetBool(AnimatorStringToHash("Go"), true);
    m.Update(0.2f, nullptr); // 1.0: a new loop, before its exit point
    EXPECT_EQ(Current(m), "Idle");
    m.Update(0.8f, nullptr); // 1.4
    EXPECT_EQ(Current(m), "Idle");
    // Moves from 1.4 to 1.6 and so crosses 1.5 with the condition true.
    m.Update(0.4f, nullptr); // 1.6
    EXPECT_EQ(Current(m), "Act");
}

TEST(AnimatorTransitions, TriggerIsConsumedByTheTransitionItFires) {
    AnimatorStateMachine m(Controller(R"({"parameters": [{"name": "Reload", "type": "Trigger"}],
        "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Act", "clip": "Act"}],
        "transitions": [{"from": "Idle", "to": "Act", "conditions": [{"parameter": "Reload", "mode": "If"}]},
                        {"from": "Act", "to": "Idle", "hasExitTime": true, "exitTime": 1}]})"));
    const int reload = AnimatorStringToHash("Reload");
    m.SetTrigger(reload);
    m.SetTrigger(reload); // setting twice is still one pending trigger
    m.Update(0.1f, nullptr);
    EXPECT_EQ(Current(m), "Act");
    // GetBool also reads triggers: true while one is pending, false once a transition has used it.
    EXPECT_FALSE(m.GetBool(reload));
    // Act lasts 1 s, so 1.1 s is enough on its own to pass its exit time of 1.
    m.Update(1.1f, nullptr);
    EXPECT_EQ(Current(m), "Idle");
    m.Update(0.1f, nullptr);
    EXPECT_EQ(Current(m), "Idle") << "the consumed trigger does not fire again";
}

// The trigger is set in Act, whose only transition does not ask for it. It must stay pending
// through both updates there and fire from Idle.
TEST(AnimatorTransitions, TriggerWaitsInAStateThatCannotUseIt) {
    AnimatorStateMachine m(Controller(R"({"parameters": [{"name": "Reload", "type": "Trigger"}],
        "defaultState": "Act", "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Act", "clip": "Act"}],
        "transitions": [{"from": "Idle", "to": "Act", "conditions": [{"parameter": "Reload", "mode": "If"}]},
                        {"from": "Act", "to": "Idle", "hasExitTime": true, "exitTime": 1}]})"));
    m.SetTrigger(AnimatorStringToHash("Reload"));
    m.Update(0.5f, nullptr);
    EXPECT_TRUE(m.GetBool(AnimatorStringToHash("Reload")));
    // Act reaches 1.1 and leaves. The pending trigger could take Idle straight back to Act, but
    // one update does not chain the two transitions, so Idle is current until the next.
    m.Update(0.6f, nullptr);
    EXPECT_EQ(Current(m), "Idle");
    m.Update(0.1f, nullptr);
    EXPECT_EQ(Current(m), "Act") << "the pending trigger fires once its state is reached";
}

// Both transitions depend on the same bool, and the one to "Other" is listed first, so landing in
// Act shows that any-state transitions are tried before the state's own.
TEST(AnimatorTransitions, AnyStateTransitionsGoFirstAndNotToThemselves) {
    AnimatorStateMachine m(Controller(R"({"parameters": [{"name": "Shoot", "type": "Bool"}],
        "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Act", "clip": "Act"}, {"name": "Other", "clip": "Other"}],
        "transitions": [{"from": "Idle", "to": "Other", "conditions": [{"parameter": "Shoot", "mode": "If"}]},
                        {"anyState": true, "to": "Act", "conditions": [{"parameter": "Shoot", "mode": "If"}]}]})"));
    m.SetBool(AnimatorStringToHash("Shoot"), true);
    m.Update(0.1f, nullptr);
    EXPECT_EQ(Current(m), "Act");
    // "Shoot" is still true, so the any-state transition would match again; it is skipped because
    // Act is already current. A normalized time of 0.3 is this update alone, so Act was entered at
    // 0.
    m.Update(0.3f, nullptr);
    EXPECT_EQ(Current(m), "Act");
    EXPECT_NEAR(m.CurrentStateInfo().normalizedTime, 0.3, 1e-6) << "the bool that still holds did not restart Act";
}

TEST(AnimatorTransitions, DurationBlendsAndTheSourceStaysCurrentUntilItEnds) {
    AnimatorStateMachine m(Controller(R"({"parameters": [{"name": "Go", "type": "Trigger"}],
        "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Act", "clip": "Act"}],
        "transitions": [{"from": "Idle", "to": "Act", "duration": 0.4,
                         "conditions": [{"parameter": "Go", "mode": "If"}]}]})"));
    m.SetTrigger(AnimatorStringToHash("Go"));
    // This update only starts the blend. Its 0.1 s does not count towards the 0.4 s, as the even
    // weights after the next 0.2 s show.
    m.Update(0.1f, nullptr);
    ASSERT_TRUE(m.IsInTransition());
    m.Update(0.2f, nullptr);
    EXPECT_EQ(Current(m), "Idle");
    EXPECT_EQ(m.NextStateInfo().Name(), "Act");
    std::vector<AnimatorSample> samples;
    // The source comes first and the destination second. At 0.2 of 0.4 s each has weight 0.5.
    m.Samples(samples);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].clip->name, "Idle");
    EXPECT_NEAR(samples[0].weight, 0.5f, 1e-6);
    EXPECT_NEAR(samples[1].weight, 0.5f, 1e-6);
    EXPECT_NEAR(samples[1].time, 0.2f, 1e-6) << "the destination plays during the blend";
    // Completes the 0.4 s. Act keeps the time it played during the blend, 0.2 + 0.2 = 0.4, and
    // does not restart when it becomes current.
    m.Update(0.2f, nullptr);
    EXPECT_FALSE(m.IsInTransition());
    EXPECT_EQ(Current(m), "Act");
    EXPECT_NEAR(m.CurrentStateInfo().normalizedTime, 0.4, 1e-6);
}

// At speed 2 the 2 s Idle clip gains 1 normalized unit per second, so 0.1 + 1.4 gives 1.5. Passing
// null for the events advances the state without collecting them.
TEST(AnimatorTransitions, NormalizedTimePlayAndEvents) {
    AnimatorStateMachine m(Controller(R"({"states": [{"name": "Idle", "clip": "Idle", "speed": 2},
        {"name": "Act", "clip": "Act"}, {"name": "Empty"}]})"));
    // Holds plain pointers to events, so it must not be used after the clips that own them are
    // gone; here the machine's controller keeps them alive.
    std::vector<const AnimationEvent*> events;
    m.Update(0.1f, &events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->function, "IdleStart") << "the default state's event at 0 fires on its first update";
    m.Update(1.4f, nullptr);
    EXPECT_NEAR(m.CurrentStateInfo().normalizedTime, 1.5, 1e-6) << "a looping state's normalized time passes 1";
    EXPECT_TRUE(m.CurrentStateInfo().IsName("Idle"));

    ASSERT_TRUE(m.Play(kAct, 0.0f));
    // Emptied so that the count below covers the next update only.
    events.clear();
    m.Update(0.5f, &events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->function, "ActStart") << "Play starts the state from its start";
    // Act plays once and is 1 s long, so 0.5 + 1.0 gives 1.5: the count runs on past the end.
    m.Update(1.0f, nullptr);
    EXPECT_NEAR(m.CurrentStateInfo().normalizedTime, 1.5, 1e-6) << "a clamped state keeps counting";

    EXPECT_FALSE(m.Play(AnimatorStringToHash("Nowhere")));
    ASSERT_TRUE(m.Play(AnimatorStringToHash("Empty")));
    m.Update(0.25f, nullptr);
    EXPECT_NEAR(m.CurrentStateInfo().normalizedTime, 0.25, 1e-6) << "a state without a clip lasts one second";
    EXPECT_EQ(kIdle, AnimatorStringToHash("Idle"));
}

// Each case is a document with one mistake and the start of the message it must give. The numbers
// fail at three levels: -1e400 does not fit a double and is rejected by line and column, 1e39 fits
// a double but not a float, and 4294967296, which is 2^32, does not fit a 32-bit int. The last two
// are therefore reported by field.
TEST(AnimatorController, ErrorsNameTheFileAndTheField) {
    using namespace std::string_literals;
    struct Case {
        // A std::string and not a char pointer, because the last case contains a NUL byte. Its s
        // suffix keeps the bytes after the closing brace, and the NUL is the 28th character of the
        // line, with columns counted from 1.
        std::string text;
        // Only the beginning of the message, so a case can leave out a tail such as the list of
        // allowed types.
        const char* expected;
    } const cases[] = {
        {R"({"states": []})", "test.json: states: must be a non-empty array"},
        {R"({"states": [{"name": "A", "clip": "Nope"}]})", "test.json: states[0].clip: no clip is named \"Nope\""},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "test.json: states[1].name: \"A\" is declared twice"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "test.json: defaultState: no state is named \"B\""},
        {R"({"parameters": [{"name": "p", "type": "Number"}], "states": [{"name": "A"}]})",
         "test.json: parameters[0].type: \"Number\" is not one of"},
        {R"({"parameters": [{"name": "t", "type": "Trigger", "default": true}], "states": [{"name": "A"}]})",
         "test.json: parameters[0].default: a trigger has no default"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "test.json: transitions[0]: needs a condition or an exit time"},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "hasExitTime": true}]})",
         "test.json: transitions[0]: needs either \"from\" or \"anyState\": true"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exitTime": 0.5}]})",
         "test.json: transitions[0].exitTime: is set but \"hasExitTime\" is not true"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
            "conditions": [{"parameter": "q", "mode": "If"}]}]})",
         "test.json: transitions[0].conditions[0].parameter: no parameter is named \"q\""},
        {R"({"parameters": [{"name": "n", "type": "Int"}], "states": [{"name": "A"}], "transitions": [
            {"from": "A", "to": "A", "conditions": [{"parameter": "n", "mode": "If"}]}]})",
         "test.json: transitions[0].conditions[0].mode: If and IfNot test a bool or a trigger"},
        {R"({"parameters": [{"name": "f", "type": "Float"}], "states": [{"name": "A"}], "transitions": [
            {"from": "A", "to": "A", "conditions": [{"parameter": "f", "mode": "Equals", "threshold": 1}]}]})",
         "test.json: transitions[0].conditions[0].mode: Equals and NotEqual test an int"},
        {R"({"parameters": [{"name": "n", "type": "Int"}], "states": [{"name": "A"}], "transitions": [
            {"from": "A", "to": "A", "conditions": [{"parameter": "n", "mode": "Greater"}]}]})",
         "test.json: transitions[0].conditions[0].threshold: is missing"},
        {R"({"states": [{"name": "A", "speed": -1e400}]})", "test.json: line 1, column 36: the number -1e400 is too large"},
        {R"({"states": [{"name": "A", "speed": 1e39}]})", "test.json: states[0].speed: value 1e+39 is out of range for a float"},
        {R"({"parameters": [{"name": "n", "type": "Int", "default": 4294967296}], "states": [{"name": "A"}]})",
         "test.json: parameters[0].default: value 4294967296 is out of range (-2147483648..2147483647)"},
        {"{\"states\": [{\"name\": \"A\"}]}\0"s, "test.json: line 1, column 28: a NUL byte (JSON text cannot hold one)"},
    };
    const auto clips = TestClips();
    for (const Case& c : cases) {
        std::string error;
        // The resolver knows no clip at all, which is what makes "Nope" fail; the other cases name
        // no clip.
        EXPECT_FALSE(ParseAnimatorController(c.text, "test.json", [](const std::string&) { return nullptr; }, error))
            << c.text;
        // rfind with position 0 can match only at the very start, so this is a starts-with test.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    }
}

TEST(AnimatorController, ShippedClipsAndControllersLoad) {
    ClipLibrary library;
    std::vector<std::string> errors;
    const bool ok = library.LoadFolder(testing_support::SourceDir() / "data", errors);
    // Each load error becomes a failure of its own, so one run lists every bad file and not just
    // the first.
    for (const std::string& e : errors) ADD_FAILURE() << e;
    EXPECT_TRUE(ok);
    // Keeps the test from passing on a folder that loads cleanly because it holds no controllers.
    EXPECT_GT(library.ControllerCount(), 0u);
}

} // namespace
} // namespace engine
