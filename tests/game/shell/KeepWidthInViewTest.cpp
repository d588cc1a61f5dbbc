// A camera that keeps the width of its view on narrower screens: the field of view for each
// aspect, and the camera following the screen's size both ways.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/shell/KeepWidthInView.h"

namespace {

// The horizontal field of view (degrees) a vertical one gives at an aspect.
float Horizontal(float vertical, float aspect) {
    return glm::degrees(2.0f * std::atan(std::tan(glm::radians(vertical) * 0.5f) * aspect));
}

TEST(KeepWidthInView, FieldOfViewForEachAspect) {
    const float wide = 16.0f / 9.0f;
    const struct {
        float fov, reference, aspect, expected;
    } cases[] = {
        {50.0f, wide, wide, 50.0f},          // the screen it was laid out for
        {50.0f, wide, 21.0f / 9.0f, 50.0f},  // wider: the designer's view, a little more to the sides
        {90.0f, 1.0f, 0.5f, 126.869896f},    // half as wide: tan(45) x 2 = tan(63.43)
        {60.0f, wide, 0.0f, 60.0f},          // no screen yet
        {150.0f, wide, 0.1f, 170.0f},        // never past 170 degrees
    };
    for (const auto& c : cases)
        EXPECT_NEAR(KeepWidthInView::FieldOfViewFor(c.fov, c.reference, c.aspect), c.expected, 1e-3f) << c.aspect;
    // A phone held upright sees the same width as the landscape screen.
    const float upright = 800.0f / 1280.0f;
    EXPECT_NEAR(Horizontal(KeepWidthInView::FieldOfViewFor(50.0f, wide, upright), upright), Horizontal(50.0f, wide), 1e-3f);
}

TEST(KeepWidthInView, TheCameraFollowsTheScreenBothWays) {
    engine::World world;
    world.MakeCurrent();
    engine::Screen::SetSize(800, 1280);
    engine::SceneObject& object = world.CreateObject("Camera");
    auto* camera = object.AddComponent<engine::Camera>();
    camera->SetFieldOfView(50.0f);
    object.AddComponent<KeepWidthInView>();
    const float upright = KeepWidthInView::FieldOfViewFor(50.0f, 16.0f / 9.0f, 800.0f / 1280.0f);
    EXPECT_NEAR(camera->FieldOfView(), upright, 1e-4f) << "fitted as it starts";
    engine::Screen::SetSize(1280, 720);
    world.Step(1.0f / 30.0f);
    world.Step(1.0f / 30.0f);
    EXPECT_NEAR(camera->FieldOfView(), 50.0f, 1e-4f) << "back to the designer's view, not fitted twice";
    engine::Screen::SetSize(800, 1280);
    world.Step(1.0f / 30.0f);
    EXPECT_NEAR(camera->FieldOfView(), upright, 1e-4f);
    engine::Screen::SetSize(1280, 720);
}

} // namespace
