// Scenario: the shipped "move_handle" scene, booted by the headless host. A scripted finger
// lands on the knob's collider through the main camera's ray (past a collider on a layer the
// controller ignores), drags it along its rail, past each stop and back.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/Register.h"
#include "game/interaction/InputController.h"
#include "game/interaction/MoveHandle.h"
#include "support/SourceDir.h"

namespace {

class MoveHandleScenario : public ::testing::Test {
protected:
    engine::HeadlessHost host{(testing_support::SourceDir() / "data").string()};
    engine::ScriptedInputSource finger;
    MoveHandle* handle = nullptr;
    engine::Transform* knob = nullptr;
    glm::vec2 at{0.0f};

    void SetUp() override {
        engine::Screen::SetSize(1280, 720);
        game::RegisterGameComponents();
        ASSERT_TRUE(host.Boot());
        ASSERT_TRUE(host.LoadScene("move_handle"));
        engine::InputSystem::Of(host.GetWorld()).SetSource(&finger);
        host.RunFrames(1);

        engine::SceneObject* rail = host.GetWorld().FindObject("Rail");
        ASSERT_NE(rail, nullptr);
        handle = rail->GetComponent<MoveHandle>();
        ASSERT_NE(handle, nullptr);
        knob = handle->handleGo();
        ASSERT_NE(knob, nullptr);
        // Whoever owns the handle (the gun) hands it the scene's touch input and enables it.
        ASSERT_NE(InputController::instance(), nullptr);
        handle->SetInteractionProvider(InputController::instance());
        handle->SetEnableInteraction(true);
    }

    engine::Camera& Eye() const { return *engine::Camera::Main(); }
    float KnobScreenX() const { return Eye().WorldToScreenPoint(knob->Position()).x; }
    void MoveFinger(float dx) {
        at.x += dx;
        finger.TouchMove(0, at);
        host.RunFrames(1);
    }
};

TEST_F(MoveHandleScenario, FingerDragsTheKnobBetweenItsStops) {
    const glm::vec3 minEnd = handle->minPoint()->Position();
    const glm::vec3 maxEnd = handle->maxPoint()->Position();
    ASSERT_NEAR(glm::distance(knob->Position(), minEnd), 0.0f, 1e-6f);

    at = glm::vec2(Eye().WorldToScreenPoint(handle->touchableGO()->GetTransform().Position()));
    finger.TouchDown(0, at);
    host.RunFrames(1);
    ASSERT_TRUE(handle->isInInteraction()) << "the ray reached the knob's collider";
    EXPECT_EQ(InputController::GetCurrentState(), InputController::State::DRAG);

    // Right, in steps of 15 pixels: the knob stays under the finger until the far stop.
    float lastX = knob->Position().x;
    int steps = 0;
    while (knob->Position().x < maxEnd.x - 1e-4f && steps < 100) {
        MoveFinger(15.0f);
        ++steps;
        if (knob->Position().x >= maxEnd.x - 1e-4f) break;
        EXPECT_GT(knob->Position().x, lastX) << "step " << steps;
        EXPECT_NEAR(KnobScreenX(), at.x, 4.0f) << "step " << steps;
        lastX = knob->Position().x;
    }
    ASSERT_LT(steps, 100);
    EXPECT_GT(steps, 10) << "a rail of 2 units at 5 units' distance is some 250 pixels long";
    for (int i = 0; i < 5; ++i) MoveFinger(15.0f);
    EXPECT_NEAR(glm::distance(knob->Position(), maxEnd), 0.0f, 1e-5f) << "stops at the far end";

    // Back left, well past the near end.
    for (int i = 0; i < 3; ++i) MoveFinger(-15.0f);
    EXPECT_LT(knob->Position().x, maxEnd.x - 0.1f) << "leaves the far stop as soon as the finger turns back";
    for (int i = 0; i < 40; ++i) MoveFinger(-15.0f);
    EXPECT_NEAR(glm::distance(knob->Position(), minEnd), 0.0f, 1e-5f) << "stops at the near end";
    EXPECT_NEAR(knob->Position().y, minEnd.y, 1e-6f);
    EXPECT_NEAR(knob->Position().z, minEnd.z, 1e-6f);

    finger.TouchUp(0);
    host.RunFrames(1);
    EXPECT_FALSE(handle->isInInteraction());
    EXPECT_EQ(InputController::GetCurrentState(), InputController::State::NONE);
}

TEST_F(MoveHandleScenario, FingerOffTheKnobMovesNothing) {
    const glm::vec3 start = knob->Position();
    at = glm::vec2(Eye().WorldToScreenPoint(start)) + glm::vec2(0.0f, 150.0f); // above the rail, on the guard
    finger.TouchDown(0, at);
    host.RunFrames(1);
    EXPECT_FALSE(handle->isInInteraction());
    for (int i = 0; i < 5; ++i) MoveFinger(20.0f);
    EXPECT_EQ(knob->Position(), start);
    finger.TouchUp(0);
    host.RunFrames(1);
}

} // namespace
