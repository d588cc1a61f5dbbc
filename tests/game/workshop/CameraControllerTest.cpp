/*
 * Checks the orbit camera in a bare world that holds one object with a camera and its controller,
 * with no scene loaded. Drags and pinches reach the controller as raises of InputController's
 * static events, and the outcome is read back from its position, spin, radius and mode and from
 * the camera's field of view. A drag takes effect inside the raise, while a spin or an automatic
 * move advances only as the world is stepped. The last test adds MyCamera to the same object and
 * checks its animation guard and the restoring of a saved state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/interaction/InputController.h"
#include "game/workshop/CameraController.h"
#include "game/workshop/MyCamera.h"

namespace {

constexpr float kStep = 0.02f; // one physics step per frame

// The radius is set before the first step because that step places the camera at this distance
// from the origin. The tests' expected positions and lengths of 5 rest on it.
struct CameraFixture : ::testing::Test {
    engine::World world;
    engine::Camera* camera = nullptr;
    CameraController* controller = nullptr;

    void SetUp() override {
        auto& o = world.CreateObject("Main Camera");
        camera = o.AddComponent<engine::Camera>();
        camera->SetIsMain(true);
        controller = o.AddComponent<CameraController>();
        controller->SetRadius(5.0f);
        controller->sensitivityFactor = 1.0f;
        world.Step(kStep); // first frame: placed at the base position (0, 0, -5)
    }
    glm::vec3 Position() const { return controller->GetTransform().Position(); }
    // A whole gesture in one instant, with no world step in between. The vector is the finger's
    // movement, not a place on screen.
    void Drag(glm::vec2 d) {
        InputController::_OnDragStart.Raise(nullptr);
        InputController::_OnDrag.Raise(d);
        InputController::_OnDragEnd.Raise(glm::vec2(0.0f));
    }
};

TEST_F(CameraFixture, StartsManualAtTheBasePosition) {
    EXPECT_EQ(controller->CurrentMode(), CameraController::Mode::Manual);
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(0, 0, -5)), 0.0f, 1e-5f);
    controller->SetActive(false);
    EXPECT_EQ(controller->CurrentMode(), CameraController::Mode::None);
}

TEST_F(CameraFixture, DragDirectionTable) {
    struct Case {
        CameraController::Direction direction;
        glm::vec2 drag;
        bool orbits, tilts;
    };
    using D = CameraController::Direction;
    const Case cases[] = {
        {D::BOTH, {10, 3}, true, false},   // mostly horizontal: orbit only
        {D::BOTH, {1, 10}, false, true},   // mostly vertical, 4|dx| < |dy|: tilt only
        {D::BOTH, {3, 10}, true, true},    // 4|dx| >= |dy|: both
        {D::Y_ONLY, {10, 30}, false, true},
        {D::Y_ONLY, {10, 3}, false, false}, // |dy| < 2|dx|: nothing to tilt
        {D::X_ONLY, {10, 30}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.direction)) + " " + std::to_string(c.drag.x) + "," +
                     std::to_string(c.drag.y));
        controller->SetCamera({0, 0, -5}, 60.0f);
        controller->StopMovement();
        controller->SetMDirection(c.direction);
        Drag(c.drag);
        const glm::vec3 p = Position();
        // From (0, 0, -5) an orbit moves the camera off x = 0 and a tilt moves it off y = 0, so
        // each coordinate shows one of the two. This holds only because SetCamera puts the camera
        // back before each case.
        EXPECT_EQ(std::abs(p.x) > 1e-3f, c.orbits);
        EXPECT_EQ(std::abs(p.y) > 1e-3f, c.tilts);
        EXPECT_NEAR(glm::length(p), 5.0f, 1e-3f); // stays on the sphere
        if (c.direction == D::Y_ONLY) {
            EXPECT_EQ(controller->HorizontalRotSpeed(), 0.0f);
        }
    }
}

// The limit is 0.7 * 5 = 3.5, and the last step may overshoot it. One step of 10 degrees raises
// the camera by at most 5 * sin(10°), about 0.87, so the top lies between 3.5 and about 4.37.
TEST_F(CameraFixture, DraggingUpLowersTheCameraAndTiltStopsAtSevenTenthsOfTheRadius) {
    controller->SetMDirection(CameraController::Direction::Y_ONLY);
    Drag({0, 10});
    EXPECT_LT(Position().y, 0.0f);
    for (int i = 0; i < 40; ++i) Drag({0, -10}); // raise far past the limit
    const float top = Position().y;
    EXPECT_GE(top, 0.7f * 5.0f);
    EXPECT_LT(top, 0.7f * 5.0f + 5.0f * std::sin(glm::radians(10.0f)) + 1e-3f); // at most one step past
    Drag({0, -10});
    EXPECT_FLOAT_EQ(Position().y, top);
    Drag({0, 10}); // the opposite tilt still works
    EXPECT_LT(Position().y, top);
}

TEST_F(CameraFixture, FlickSpinsDecaysAndStops) {
    world.Step(kStep);
    Drag({20, 0});
    const float spin = controller->HorizontalRotSpeed();
    ASSERT_GT(spin, 0.0f);
    const glm::vec3 before = Position();
    for (int i = 0; i < 10; ++i) world.Step(kStep);
    EXPECT_GT(glm::distance(Position(), before), 1e-3f);
    EXPECT_LT(controller->HorizontalRotSpeed(), spin);
    InputController::_OnZoomStart.Raise(); // a positive spin stops at a pinch
    EXPECT_EQ(controller->HorizontalRotSpeed(), 0.0f);

    world.Step(kStep);
    Drag({-20, 0});
    ASSERT_LT(controller->HorizontalRotSpeed(), 0.0f);
    InputController::_OnZoomStart.Raise(); // a negative one goes on
    EXPECT_LT(controller->HorizontalRotSpeed(), 0.0f);
    controller->StopMovement();
    EXPECT_EQ(controller->HorizontalRotSpeed(), 0.0f);
}

TEST_F(CameraFixture, ZoomStaysWithinTheFieldOfViewRange) {
    controller->minAndMaxFieldView = {20, 70};
    // A positive rate narrows the view: 0.1 takes 60 down by a tenth to 54. Rates of 10 and -10
    // would go far past the range and end at its limits, 20 and 70.
    const std::pair<float, float> cases[] = {{0.1f, 54.0f}, {10.0f, 20.0f}, {-10.0f, 70.0f}};
    for (const auto& [rate, expected] : cases) {
        camera->SetFieldOfView(60.0f);
        InputController::_OnZoom.Raise(rate);
        EXPECT_NEAR(camera->FieldOfView(), expected, 1e-4f) << rate;
    }
}

// The counts hold for steps of kStep: 27 steps are 0.54 s and 55 are 1.1 s, so half the speed
// takes about twice as long. The cap of 200 ends the loop if the callback never comes.
TEST_F(CameraFixture, AutomaticMoveStepCountsTable) {
    const std::pair<float, int> cases[] = {{1.0f, 27}, {0.5f, 55}};
    for (const auto& [speed, steps] : cases) {
        controller->SetCamera({0, 0, -5}, 0.0f);
        int finished = 0, stepsTaken = 0;
        controller->MoveCameraTo({5, 0, 0}, [&] { ++finished; }, speed);
        ASSERT_EQ(controller->CurrentMode(), CameraController::Mode::Auto);
        while (finished == 0 && stepsTaken < 200) {
            world.Step(kStep);
            ++stepsTaken;
        }
        EXPECT_EQ(stepsTaken, steps) << speed;
        EXPECT_EQ(controller->CurrentMode(), CameraController::Mode::Manual);
        EXPECT_NEAR(glm::distance(Position(), glm::vec3(5, 0, 0)), 0.0f, 1e-5f);
        EXPECT_NEAR(controller->Radius(), 5.0f, 1e-4f);
    }
}

TEST_F(CameraFixture, ARequestDuringAMoveWaitsForItAndEveryCallbackRunsOnce) {
    std::vector<std::string> done;
    controller->MoveCameraTo({5, 0, 0}, [&] { done.push_back("first"); }, 1.0f);
    controller->MoveCameraTo({0, 0, -5}, [&] { done.push_back("back"); }, 1.0f);
    controller->MoveCameraTo({0, 0, -5}, [&] { done.push_back("already there"); }, 1.0f);
    // The first move is under way and not counted; the other two wait. The last one asks for the
    // place the second ends at, yet its callback still waits its turn.
    EXPECT_EQ(controller->QueuedMoveCount(), 2u);
    for (int i = 0; i < 200; ++i) world.Step(kStep);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "back", "already there"}));
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(0, 0, -5)), 0.0f, 1e-5f);
}

TEST_F(CameraFixture, NearbyTargetCallsBackAtOnceAndDisablingDefersTheCallback) {
    bool called = false;
    controller->MoveCameraTo(Position() + glm::vec3(0.005f, 0, 0), [&] { called = true; }, 1.0f);
    EXPECT_TRUE(called);
    EXPECT_EQ(controller->CurrentMode(), CameraController::Mode::Manual);

    int calls = 0;
    controller->MoveCameraTo({5, 0, 0}, [&] { ++calls; }, 1.0f);
    world.Step(kStep);
    // The 60 steps that follow are more than the 27 this move needs, so a count of zero shows that
    // it does not go on while disabled. The callback then runs inside SetActive(true), before any
    // further step.
    controller->SetActive(false); // abandons the move
    for (int i = 0; i < 60; ++i) world.Step(kStep);
    EXPECT_EQ(calls, 0);
    controller->SetActive(true); // the caller still hears the move end
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 60; ++i) world.Step(kStep);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(controller->CurrentMode(), CameraController::Mode::Manual);
}

// With the time scale at zero no time passes between the two drags, so a speed taken as movement
// over elapsed time would divide by zero.
TEST_F(CameraFixture, DragsInOneInstantLeaveTheSpinFinite) {
    world.SetTimeScale(0.0f);
    InputController::_OnDragStart.Raise(nullptr);
    InputController::_OnDrag.Raise(glm::vec2(20, 0));
    InputController::_OnDrag.Raise(glm::vec2(20, 0));
    InputController::_OnDragEnd.Raise(glm::vec2(0.0f));
    EXPECT_TRUE(std::isfinite(controller->HorizontalRotSpeed()));
    EXPECT_TRUE(std::isfinite(Position().x));
}

TEST_F(CameraFixture, MyCameraAnimationModeAndStateRestore) {
    auto* my = controller->Owner().AddComponent<MyCamera>();
    // The inner catch checks the message and throws again, because EXPECT_THROW sees only the type
    // of what leaves the block.
    EXPECT_THROW(
        {
            try {
                my->PlayAnimation(nullptr, {});
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "You have to Called StartAnimationMode before Play animation");
                throw;
            }
        },
        std::logic_error);

    auto save = std::make_shared<MyCamera::StateSave>();
    save->position = {1, 2, -3};
    save->fieldOfView = 35.0f;
    my->SetCurrentStateSave(save);
    my->Init(); // a restored camera keeps its placement
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(1, 2, -3)), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 35.0f);
    EXPECT_EQ(my->GetCurrentStateSave()->objectId(), 10);
}

} // namespace
