#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/CameraView.h"
#include "engine/render/PixelRect.h"

using engine::PixelRect;

namespace {

TEST(PixelRectTest, ClipRectanglesBecomeWholePixelsOnTheTarget) {
    // A 200 x 100 target seen straight: canvas units are pixels.
    const glm::mat4 screen = glm::ortho(0.0f, 200.0f, 0.0f, 100.0f, -1.0f, 1.0f);
    const glm::mat4 twice = screen * glm::scale(glm::mat4(1.0f), {2.0f, 2.0f, 1.0f});
    struct Case {
        const char* what;
        glm::vec4 rect;
        glm::mat4 toClip;
        PixelRect expected;
    } cases[] = {
        {"on pixel edges", {10, 20, 30, 40}, screen, {10, 20, 30, 40}},
        {"fractions grow outwards", {10.5f, 20.25f, 30, 40}, screen, {10, 20, 31, 41}},
        {"cut to the target", {-50, 90, 100, 40}, screen, {0, 90, 50, 10}},
        {"wholly outside", {300, 10, 20, 20}, screen, {200, 10, 0, 20}},
        {"scaled canvas", {10, 20, 30, 40}, twice, {20, 40, 60, 60}},
    };
    for (const Case& c : cases) EXPECT_EQ(PixelRect::Covering(c.rect, c.toClip, 200, 100), c.expected) << c.what;
    EXPECT_TRUE(PixelRect::Covering({300, 10, 20, 20}, screen, 200, 100).Empty());
}

TEST(PixelRectTest, PerspectiveBoundsAndCornersBehindTheEye) {
    const engine::CameraView view({0, 0, 0}, glm::quat(1, 0, 0, 0), {}, {640, 360});
    const glm::mat4 viewProj = view.ProjectionMatrix() * view.ViewMatrix();
    // A 2 x 2 square facing the camera 10 units ahead: its screen rectangle around the centre.
    const glm::mat4 plane = viewProj * glm::translate(glm::mat4(1.0f), {0, 0, 10});
    const PixelRect r = PixelRect::Covering({-1, -1, 2, 2}, plane, 640, 360);
    const glm::vec3 lo = view.WorldToScreenPoint({-1, -1, 10}), hi = view.WorldToScreenPoint({1, 1, 10});
    EXPECT_NEAR(r.x, lo.x, 1.0f);
    EXPECT_NEAR(r.y, lo.y, 1.0f);
    EXPECT_NEAR(r.x + r.width, hi.x, 1.0f);
    EXPECT_NEAR(r.y + r.height, hi.y, 1.0f);
    EXPECT_GT(r.width, 10);
    // A plane through the eye has corners behind it: no bounds can be trusted, the whole target is kept.
    const glm::mat4 across = viewProj * glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {1, 0, 0});
    EXPECT_EQ(PixelRect::Covering({-5, -5, 10, 10}, across, 640, 360), (PixelRect{0, 0, 640, 360}));
}

} // namespace
