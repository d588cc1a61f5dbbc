/*
 * Feeds scripted touches into an InputController and checks the drag and pinch events it raises. A
 * typical test changes the fingers, steps one frame and compares the recorded event strings, so
 * the order of events is checked along with their values. A lifted finger stays listed for one
 * more frame as ended, which is why two frames are stepped after a lift before the next gesture.
 * Class-wide listeners and the UI pointer query are not tied to one controller, so TearDown
 * withdraws them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/UiPointerQuery.h"
#include "engine/physics/Rigidbody.h"
#include "game/interaction/InputController.h"
#include "InteractionFixture.h"

namespace {

using interaction_test::InteractionFixture;

// Rounds to whole pixels instead of cutting off, so a computed velocity of 59.9999 still reads as
// 60.
std::string Vec(glm::vec2 v) { return "(" + std::to_string(static_cast<int>(std::lround(v.x))) + "," +
                                      std::to_string(static_cast<int>(std::lround(v.y))) + ")"; }

class InputControllerTest : public InteractionFixture {
protected:
    InputController* controller = nullptr;
    std::vector<std::string> events;
    // Tokens of listeners on the static event. Those listeners capture the fixture, so they must
    // be removed before it is gone.
    std::vector<engine::EventToken> classTokens;

    void SetUp() override {
        controller = world.CreateObject("Input").AddComponent<InputController>();
        controller->OnDragStart.Add([this](engine::SceneObject* o) { events.push_back("start " + Name(o)); });
        controller->OnDrag.Add([this](glm::vec2 d) { events.push_back("drag " + Vec(d)); });
        controller->OnDragEnd.Add([this](glm::vec2 v) { events.push_back("end " + Vec(v)); });
        controller->OnZoomStart.Add([this] { events.push_back("zoom start"); });
        // Keeps five characters, and a minus sign uses one of them: 0.1 is logged as "0.100" but
        // -0.1 as "-0.10".
        controller->OnZoom.Add([this](float r) { events.push_back("zoom " + std::to_string(r).substr(0, 5)); });
        controller->OnZoomEnd.Add([this] { events.push_back("zoom end"); });
    }
    void TearDown() override {
        for (auto t : classTokens) InputController::_OnDragStart.Remove(t);
        engine::SetUiPointerQuery(nullptr);
    }
    // A drag that starts over empty space carries a null object, logged as "none".
    static std::string Name(engine::SceneObject* o) { return o ? o->Name() : "none"; }
    // Steps one frame and returns the events it raised.
    std::vector<std::string> Frame() {
        // Clearing first means the result holds this frame's events alone; anything raised between
        // frames is dropped.
        events.clear();
        Frames();
        return events;
    }
    using Log = std::vector<std::string>;
};

TEST_F(InputControllerTest, OneFingerDragStartsOnTheTouchedObjectMovesAndEnds) {
    Box("Bolt", {0, 0, 0});
    script.TouchDown(0, ScreenOf({0, 0, 0}));
    EXPECT_EQ(Frame(), (Log{"start Bolt"}));
    EXPECT_EQ(controller->currentState(), InputController::State::DRAG);
    EXPECT_EQ(InputController::GetCurrentState(), InputController::State::DRAG);

    script.TouchMove(0, ScreenOf({0, 0, 0}) + glm::vec2(3, -2));
    EXPECT_EQ(Frame(), (Log{"drag (3,-2)"}));
    EXPECT_NEAR(controller->draggingVelocity().x, 90.0f, 1e-3f); // 3 pixels in 1/30 s
    EXPECT_EQ(Frame(), (Log{}));                                  // resting finger
    EXPECT_EQ(controller->draggingVelocity(), glm::vec2(0.0f));

    // From 3 to 5 is 2 pixels in 1/30 s, or 60 pixels per second. The finger lifts in the very
    // next frame, with no resting frame to set the velocity back to zero.
    script.TouchMove(0, ScreenOf({0, 0, 0}) + glm::vec2(5, -2));
    Frame();
    script.TouchUp(0);
    EXPECT_EQ(Frame(), (Log{"end (60,0)"})) << "a finger moving until it lifts keeps the last velocity";
    EXPECT_EQ(controller->currentState(), InputController::State::NONE);
    EXPECT_EQ(Frame(), (Log{}));
}

TEST_F(InputControllerTest, RestingBeforeTheLiftEndsWithZeroVelocityAndEmptySpaceTouchesNothing) {
    script.TouchDown(0, {10, 10});
    EXPECT_EQ(Frame(), (Log{"start none"}));
    script.TouchMove(0, {20, 10});
    // The first frame drags at 300 pixels per second; the second, without a move, brings the
    // velocity to zero before the lift.
    Frame();
    Frame();
    script.TouchUp(0);
    EXPECT_EQ(Frame(), (Log{"end (0,0)"}));
}

TEST_F(InputControllerTest, StateTableOfFingersAndPinches) {
    // The fingers start 200 pixels apart, and the expected ratios are taken against that distance:
    // spreading gives 20 / 200 = 0.100 and closing gives -20 / 200 = -0.10. Dividing by the
    // previous distance of 220 would log -0.09.
    const glm::vec2 a(400, 300), b(600, 300);
    struct Step {
        const char* what;
        std::function<void(engine::ScriptedInputSource&)> fingers;
        Log raised;
        InputController::State state;
    };
    using S = InputController::State;
    // The rows form one sequence: each begins with the fingers and state left by the row before,
    // so they can't be reordered or removed singly. During a pinch, a frame with exactly two
    // listed touches raises a zoom, even if one has just ended; hence "zoom 0.000" on a lift. With
    // three listed, or one left over, nothing is raised and the state stays ZOOM.
    const Step steps[] = {
        {"one finger down", [&](auto& s) { s.TouchDown(0, a); }, {"start none"}, S::DRAG},
        {"second finger: drag ends before the pinch starts", [&](auto& s) { s.TouchDown(1, b); },
         {"end (0,0)", "zoom start"}, S::ZOOM},
        {"fingers spread by 20 of 200 pixels", [&](auto& s) { s.TouchMove(1, b + glm::vec2(20, 0)); },
         {"zoom 0.100"}, S::ZOOM},
        {"fingers close again", [&](auto& s) { s.TouchMove(1, b); }, {"zoom -0.10"}, S::ZOOM},
        {"third finger changes nothing", [&](auto& s) { s.TouchDown(2, {700, 100}); }, {}, S::ZOOM},
        {"back to two", [&](auto& s) { s.TouchUp(2); }, {}, S::ZOOM},
        {"", [](auto&) {}, {"zoom 0.000"}, S::ZOOM},
        {"lifting one of two keeps the pinch", [&](auto& s) { s.TouchUp(1); }, {"zoom 0.000"}, S::ZOOM},
        {"the remaining finger starts no drag", [](auto&) {}, {}, S::ZOOM},
        {"the last finger lifts (listed once more, as ended)", [&](auto& s) { s.TouchUp(0); }, {}, S::ZOOM},
        {"a finger touching down alone: pinch ends, drag starts", [&](auto& s) { s.TouchDown(3, a); },
         {"zoom end", "start none"}, S::DRAG},
        {"lifted", [&](auto& s) { s.TouchUp(3); }, {"end (0,0)"}, S::NONE},
        {"two fingers from nothing", [&](auto& s) {
             // Both fingers land in the same frame, so the pinch starts without a drag before it.
             s.TouchDown(4, a);
             s.TouchDown(5, b);
         },
         {"zoom start"}, S::ZOOM},
        {"both lift (listed once more)", [&](auto& s) {
             s.TouchUp(4);
             s.TouchUp(5);
         },
         {"zoom 0.000"}, S::ZOOM},
        {"no touch: pinch ends", [](auto&) {}, {"zoom end"}, S::NONE},
    };
    for (const Step& step : steps) {
        step.fingers(script);
        EXPECT_EQ(Frame(), step.raised) << step.what;
        EXPECT_EQ(controller->currentState(), step.state) << step.what;
    }
}

// Reports a single chosen finger as being over the UI. The default matches no finger id used here,
// so nothing is covered until a test sets one.
struct UiOverFinger : engine::IUiPointerQuery {
    int finger = -100;
    bool IsPointerOverUi(int pointerId) const override { return pointerId == finger; }
};

TEST_F(InputControllerTest, TouchOverUiStartsNothingAndEndsAGestureUnderWay) {
    UiOverFinger ui;
    engine::SetUiPointerQuery(&ui);
    Box("Bolt", {0, 0, 0});
    ui.finger = 0;
    script.TouchDown(0, ScreenOf({0, 0, 0}));
    EXPECT_EQ(Frame(), (Log{}));
    script.TouchUp(0);
    Frame();
    Frame();

    ui.finger = -100;
    script.TouchDown(1, ScreenOf({0, 0, 0}));
    EXPECT_EQ(Frame(), (Log{"start Bolt"}));
    ui.finger = 1; // the finger slides onto a button
    // The move is not reported as a drag and adds no velocity: 4 pixels in 1/30 s would have given
    // 120, but the drag ends with (0,0).
    script.TouchMove(1, ScreenOf({0, 0, 0}) + glm::vec2(4, 0));
    EXPECT_EQ(Frame(), (Log{"end (0,0)"}));
    EXPECT_EQ(controller->currentState(), InputController::State::NONE);
}

TEST_F(InputControllerTest, RayHonoursTheBlockMaskAndReportsTheRigidBodysObject) {
    engine::SceneObject& body = world.CreateObject("Cartridge");
    body.GetTransform().SetPosition({0, 0, 0});
    engine::Rigidbody* rb = body.AddComponent<engine::Rigidbody>();
    // Kinematic, so the body keeps its place while frames are stepped.
    rb->SetIsKinematic(true);
    Box("Case", {0, 0, 0}, 8, &body);
    // Behind the case as seen from the camera at z = -10, so the ray reaches it only when the mask
    // leaves out layer 8.
    Box("Wall", {0, 0, 3}, 9);

    const struct {
        std::uint32_t mask;
        // With both layers the nearer case is hit but its parent Cartridge, which holds the rigid
        // body, is reported. With layer 9 alone the ray passes through the case to the wall, and
        // with layer 3 it finds nothing.
        const char* touched;
    } cases[] = {
        {engine::Physics::LayerMask(8) | engine::Physics::LayerMask(9), "start Cartridge"},
        {engine::Physics::LayerMask(9), "start Wall"},
        {engine::Physics::LayerMask(3), "start none"},
    };
    for (const auto& c : cases) {
        controller->SetBlockMask(c.mask);
        script.TouchDown(0, ScreenOf({0, 0, 0}));
        EXPECT_EQ(Frame(), (Log{c.touched}));
        script.TouchUp(0);
        Frame();
        Frame();
    }
}

TEST_F(InputControllerTest, InstanceEventsComeBeforeClassWideOnesAndSettingTheSameStateRaisesNothing) {
    classTokens.push_back(InputController::_OnDragStart.Add(
        [this](engine::SceneObject* o) { events.push_back("class start " + Name(o)); }));
    script.TouchDown(0, {5, 5});
    EXPECT_EQ(Frame(), (Log{"start none", "class start none"}));

    // From here on the state is set directly and events are raised within the call, so no frame is
    // stepped. Setting DRAG again is silent, while going to NONE ends the drag.
    events.clear();
    controller->SetCurrentState(InputController::State::DRAG);
    EXPECT_TRUE(events.empty());
    controller->SetCurrentState(InputController::State::NONE);
    EXPECT_EQ(events, (Log{"end (0,0)"}));
}

TEST_F(InputControllerTest, InstanceIsTheLastCreatedAndReadsEmptyOnceDestroyed) {
    EXPECT_EQ(InputController::instance(), controller);
    auto* second = world.CreateObject("Input2").AddComponent<InputController>();
    EXPECT_EQ(InputController::instance(), second);
    world.DestroyNow(second->Owner());
    // The first controller still exists but does not take over again, and without an instance the
    // static state reads NONE.
    EXPECT_EQ(InputController::instance(), nullptr);
    EXPECT_EQ(InputController::GetCurrentState(), InputController::State::NONE);
}

} // namespace
