/*
 * Steps a world with scripted touches, mouse, wheel and keys, and checks what the input system
 * reports after each step. In the fixture tests, events are queued on the script, Frame() steps
 * the world so that they take effect, and the assertions read the resulting touches, pointer,
 * buttons, keys and axes. Everything queued between two Frame() calls is delivered together, so
 * the position of each Frame() is part of what is tested. The other tests cover the static facade
 * on a world without input, script parsing without a world, and the UI pointer query, which is
 * shared state that its test has to reset.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/input/UiPointerQuery.h"

using engine::Input;
using engine::InputSystem;
using engine::KeyCode;
using engine::TouchPhase;

namespace {

constexpr float kDt = 1.0f / 30.0f;

struct InputSystemTest : ::testing::Test {
    engine::World world;
    // Members are built in declaration order: the world must exist before Of() is asked for its
    // input system, and script exists by the time the constructor body hands over its address.
    InputSystem& input = InputSystem::Of(world);
    engine::ScriptedInputSource script;

    InputSystemTest() { input.SetSource(&script); }

    void Frame() { world.Step(kDt); }
    // "id:phase" for every touch of this frame, in list order.
    std::string Touches() const {
        std::string out;
        for (int i = 0; i < input.TouchCount(); ++i) {
            const auto& t = input.GetTouch(i);
            // Indexed by the numeric value of the phase, so this order must match TouchPhase; a
            // reordered enum would give wrong names here without a compile error.
            static const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
            out += (out.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" + names[static_cast<int>(t.phase)];
        }
        return out;
    }
};

TEST_F(InputSystemTest, FingerGoesThroughItsPhasesAndStaysListedForTheFrameItLifts) {
    script.TouchDown(3, {100, 200});
    Frame();
    EXPECT_EQ(Touches(), "3:Began");
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(0.0f));
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(100, 200));

    // Nothing is queued for this frame: a finger that is still down without moving is listed as
    // Stationary.
    Frame();
    EXPECT_EQ(Touches(), "3:Stationary");

    script.TouchMove(3, {104, 190});
    Frame();
    EXPECT_EQ(Touches(), "3:Moved");
    // The change since the previous frame: (104, 190) - (100, 200) = (4, -10).
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(4, -10));
    EXPECT_FLOAT_EQ(input.GetTouch(0).deltaTime, kDt);

    script.TouchUp(3);
    Frame();
    EXPECT_EQ(Touches(), "3:Ended");
    // TouchUp was given no position, so the finger ends where its last move put it.
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(104, 190));

    Frame();
    EXPECT_EQ(Touches(), "");
}

TEST_F(InputSystemTest, TapWithinOneFrameIsSeenAsBeganThenEnded) {
    script.TouchDown(0, {10, 10});
    script.TouchUp(0, {12, 10});
    Frame();
    EXPECT_EQ(Touches(), "0:Began");
    // No new event is queued. The release is held over from the previous frame, so that a quick
    // tap still shows one frame of Began and one of Ended.
    Frame();
    EXPECT_EQ(Touches(), "0:Ended");
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(12, 10));
    Frame();
    EXPECT_EQ(Touches(), "");
}

TEST_F(InputSystemTest, TouchesKeepTheOrderTheirFingersWentDown) {
    script.TouchDown(5, {0, 0});
    script.TouchDown(2, {50, 0});
    Frame();
    EXPECT_EQ(Touches(), "5:Began 2:Began");
    // A canceled finger behaves like a lifted one: it is listed for one more frame with its final
    // phase and then dropped.
    script.TouchCancel(5);
    script.TouchMove(2, {60, 0});
    Frame();
    EXPECT_EQ(Touches(), "5:Canceled 2:Moved");
    Frame();
    EXPECT_EQ(Touches(), "2:Stationary");
    ASSERT_NE(input.FindTouch(2), nullptr);
    EXPECT_EQ(input.FindTouch(5), nullptr);
    // GetTouch takes a list index, not a finger id. Only finger 2 is left, at index 0, so index 1
    // is out of range, while FindTouch looks up by id and returns null for a finger that is gone.
    EXPECT_THROW(input.GetTouch(1), std::out_of_range);
}

TEST_F(InputSystemTest, PointerFollowsThePrimaryTouchOnATouchScreen) {
    script.TouchDown(0, {300, 400});
    Frame();
    EXPECT_EQ(input.MousePosition(), glm::vec2(300, 400));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));

    // A second finger lands far away. It must neither pull the pointer to (900, 100) nor cause a
    // second button-down edge while button 0 is already held.
    script.TouchDown(1, {900, 100});
    script.TouchMove(0, {310, 400});
    Frame();
    EXPECT_EQ(input.MousePosition(), glm::vec2(310, 400)); // the earliest finger leads
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));

    script.TouchUp(0);
    script.TouchUp(1);
    Frame();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButton(0));
    Frame();
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.MousePosition(), glm::vec2(310, 400)); // stays where the finger left it
}

TEST_F(InputSystemTest, DesktopMouseActsAsTouchZeroAndTheWheelAsAPinch) {
    input.SetEmulation(engine::PointerEmulation::MouseToTouch);
    script.MouseMove({200, 200});
    Frame();
    // Moving the mouse with no button held produces no touch.
    EXPECT_EQ(Touches(), "");

    script.MouseDown(0);
    Frame();
    EXPECT_EQ(Touches(), "0:Began");
    script.MouseMove({230, 200});
    Frame();
    EXPECT_EQ(Touches(), "0:Moved");
    EXPECT_EQ(input.GetTouch(0).deltaPosition, glm::vec2(30, 0));
    script.MouseUp(0);
    Frame();
    EXPECT_EQ(Touches(), "0:Ended");
    // Lets the ended touch 0 leave the list, so that the checks below see only the two pinch
    // fingers.
    Frame();

    // One wheel notch is played out over three frames as two fingers, 100 and 101: they begin
    // kPinchStartSpan apart, move until the gap has grown by kPinchPixelsPerNotch, and then end.
    // Their ids differ from the mouse's touch 0.
    script.Scroll({0, 1});
    Frame();
    EXPECT_EQ(Touches(), "100:Began 101:Began");
    EXPECT_FLOAT_EQ(input.GetTouch(1).position.x - input.GetTouch(0).position.x, InputSystem::kPinchStartSpan);
    Frame();
    EXPECT_EQ(Touches(), "100:Moved 101:Moved");
    EXPECT_FLOAT_EQ(input.GetTouch(1).position.x - input.GetTouch(0).position.x,
                    InputSystem::kPinchStartSpan + InputSystem::kPinchPixelsPerNotch);
    Frame();
    EXPECT_EQ(Touches(), "100:Ended 101:Ended");
    Frame();
    EXPECT_EQ(Touches(), "");
}

TEST_F(InputSystemTest, KeysAndButtonsReportEdgesOnceAndHoldBetween) {
    script.KeyDown(KeyCode::Z);
    script.MouseDown(1);
    Frame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Z));
    EXPECT_TRUE(input.GetKey(KeyCode::Z));
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    Frame();
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Z));
    EXPECT_TRUE(input.GetKey(KeyCode::Z));
    EXPECT_TRUE(input.GetMouseButton(1));
    // Three events for one frame: Z ends a press from two frames ago, while Escape goes down and
    // up at once and must report both edges although it is not held afterwards.
    script.KeyUp(KeyCode::Z);
    script.KeyDown(KeyCode::Escape);
    script.KeyUp(KeyCode::Escape);
    Frame();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Z));
    EXPECT_FALSE(input.GetKey(KeyCode::Z));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape)); // pressed and released inside one frame
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(input.GetKey(KeyCode::Escape));
    // KeyCode::None and a button that was never pressed read as not held instead of throwing.
    EXPECT_FALSE(input.GetKey(KeyCode::None));
    EXPECT_FALSE(input.GetMouseButton(7));
}

TEST_F(InputSystemTest, MouseAxesAreThisFramesMovementScaled) {
    input.SetEmulation(engine::PointerEmulation::None);
    // This first move and frame set the starting point, so that the next frame measures only the
    // step from (100, 100) to (130, 90).
    script.MouseMove({100, 100});
    Frame();
    script.MouseMove({130, 90});
    script.Scroll({0, -2});
    Frame();
    // Mouse movement is scaled by 0.1: 30 pixels give 3.0 and -10 give -1.0. The wheel value comes
    // through unscaled.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), -2.0f);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_THROW(Input::GetAxis("Horizontal"), std::invalid_argument);
}

// InputSystem::Of is never called for this world. The facade then gives neutral answers, but
// GetTouch(0) still throws, because with zero touches no index is valid.
TEST(InputFacadeTest, WorldWithoutInputReportsNothingPressed) {
    engine::World world;
    world.Step(kDt);
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::MousePosition(), glm::vec2(0.0f));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputSystemTest, ScriptPlaysItsCommandsFrameByFrame) {
    std::string error;
    // Worked through: frame 1 has the touch down, "wait 1" puts the move in frame 2, "wait 2"
    // leaves frame 3 without events, and frame 4 has both the lift and the Escape press. "key"
    // releases one frame after it presses, which gives frame 5.
    ASSERT_TRUE(script.LoadScript("# drag and back key\n"
                                  "down 1 100 100\n"
                                  "wait 1\n"
                                  "move 1 150.5 100\n"
                                  "wait 2\n"
                                  "up 1\n"
                                  "key Escape\n",
                                  error))
        << error;
    std::vector<std::string> seen;
    // Finished() must stay false until the delayed Escape release has been delivered, or the fifth
    // entry would be missing. That entry starts with a space because Touches() is empty by then.
    while (!script.Finished()) {
        Frame();
        seen.push_back(Touches() + (input.GetKeyDown(KeyCode::Escape) ? " esc" : "") +
                       (input.GetKeyUp(KeyCode::Escape) ? " esc-up" : ""));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1:Began", "1:Moved", "1:Stationary", "1:Ended esc", " esc-up"}));
    EXPECT_EQ(input.MousePosition(), glm::vec2(150.5f, 100));
}

TEST(ScriptedInputSourceTest, BrokenScriptsNameTheLineAndQueueNothing) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"jump 1", "line 1: unknown command \"jump\""},
        {"down 0 1 2\nwait 0", "line 2: \"wait\" needs a whole number of frames >= 1"},
        {"\n\nmove 0 x 2", "line 3: \"move\" needs a finger id and a position x y"},
        {"press 4", "line 1: \"press\" needs a mouse button 0, 1 or 2"},
        {"keydown Banana", "line 1: \"keydown\" needs a key name such as Escape or Z"},
        {"up", "line 1: \"up\" needs a finger id and, optionally, a position x y"},
    };
    for (const auto& c : cases) {
        engine::ScriptedInputSource source;
        std::string error;
        EXPECT_FALSE(source.LoadScript(c.script, error)) << c.script;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(source.Finished()) << c.script;
    }
}

} // namespace

namespace {

struct OverUiFinger : engine::IUiPointerQuery {
    // The default matches none of the pointer ids the test asks about.
    int finger = -100;
    bool IsPointerOverUi(int pointerId) const override { return pointerId == finger; }
};

TEST(UiPointerQueryTest, NoPointerIsOverUiUntilTheUiAnswers) {
    EXPECT_FALSE(engine::IsPointerOverUi(0));
    OverUiFinger ui;
    ui.finger = 2;
    engine::SetUiPointerQuery(&ui);
    EXPECT_TRUE(engine::IsPointerOverUi(2));
    EXPECT_FALSE(engine::IsPointerOverUi(0));
    // The query is registered by address and ui is a local, so it has to be unregistered before
    // the test returns. Without a query, the answer is false again even for finger 2.
    engine::SetUiPointerQuery(nullptr);
    EXPECT_FALSE(engine::IsPointerOverUi(2));
}

} // namespace
