#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/Register.h"
#include "game/workshop/CameraController.h"
#include "support/SourceDir.h"

namespace {

// On the bench, a drag on the background orbits the camera around the gun; a drag that
// starts on a part of the gun works the part and leaves the camera where it is.
TEST(BenchCameraTest, BackgroundDragOrbitsAndPartDragDoesNot) {
    game::RegisterGameComponents();
    engine::Screen::SetSize(1280, 720);
    engine::HeadlessHost host((testing_support::SourceDir() / "data").string());
    ASSERT_TRUE(host.Boot());
    engine::ScriptedInputSource input;
    auto& in = engine::InputSystem::Of(host.GetWorld());
    in.SetSource(&input);
    in.SetEmulation(engine::PointerEmulation::TouchToMouse);
    ASSERT_TRUE(host.LoadScene("bench"));
    host.RunFrames(5);
    engine::SceneObject* cameraObject = host.GetWorld().FindObject("Main Camera");
    ASSERT_NE(cameraObject, nullptr);
    auto* controller = cameraObject->GetComponent<CameraController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->CurrentMode(), CameraController::Mode::Manual);

    auto drag = [&](glm::vec2 from, glm::vec2 to) {
        input.TouchDown(0, from);
        host.RunFrames(1);
        for (int i = 1; i <= 10; ++i) {
            input.TouchMove(0, from + (to - from) * (static_cast<float>(i) / 10.0f));
            host.RunFrames(1);
        }
        input.TouchUp(0);
        host.RunFrames(2);
    };
    const glm::vec3 start = cameraObject->GetTransform().Position();
    engine::SceneObject* handle = host.GetWorld().FindObject("Gun/Carbine/BoltCarrier/BoltHandle");
    ASSERT_NE(handle, nullptr);
    const glm::vec3 onHandle = engine::Camera::Main()->WorldToScreenPoint(handle->GetTransform().Position());
    drag({onHandle.x, onHandle.y}, {onHandle.x - 60, onHandle.y});
    controller->StopMovement();
    EXPECT_NEAR(glm::distance(cameraObject->GetTransform().Position(), start), 0.0f, 1e-4f);

    drag({640, 620}, {560, 620});
    const glm::vec3 moved = cameraObject->GetTransform().Position();
    EXPECT_GT(glm::distance(moved, start), 0.1f);
    EXPECT_NEAR(glm::distance(moved, controller->Center()), controller->Radius(), 1e-3f); // on the orbit
}

} // namespace
