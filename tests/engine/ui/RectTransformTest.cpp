/*
 * Checks rectangles placed in a live scene: on an overlay canvas, under a parent, under a scaler
 * and in front of a camera. The tests build elements with the fixture's Element helper, change the
 * screen, canvas or transform, and read back world corners or rectangles. Corners run from the
 * lower-left (0) through the upper-right (2) to the lower-right (3). Frame() is called wherever
 * the canvas has to take on a new screen size, scale or camera before corners are read.
 */
#include "UiTestWorld.h"

#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"

namespace engine::testing_ui {
namespace {

using RectTransformTest = UiTestWorld;

// The default tolerance suits coordinates in the hundreds held as floats; the scaled and projected
// cases pass a wider one.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(RectTransformTest, OverlayElementsSitAtScreenPixels) {
    // A 100 x 40 box 10 px in from the upper-right corner, and a strip along the bottom.
    SceneObject& box = Element("Box", nullptr, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {1, 1});
    // The canvas is 800 x 600 here, so a size delta of -20 on the stretched axis leaves 780,
    // centred by the pivot: x from 10 to 790.
    SceneObject& strip = Element("Strip", nullptr, {0, 0}, {1, 0}, {0, 0}, {-20, 50}, {0.5f, 0});
    glm::vec3 c[4];
    RectTransform::Of(box).GetWorldCorners(c);
    ExpectNear(c[0], {690, 550, 0});
    ExpectNear(c[2], {790, 590, 0});
    RectTransform::Of(strip).GetWorldCorners(c);
    ExpectNear(c[0], {10, 0, 0});
    ExpectNear(c[2], {790, 50, 0});

    // A new screen size moves and stretches them with the canvas.
    Screen::SetSize(1000, 500);
    Frame();
    RectTransform::Of(box).GetWorldCorners(c);
    ExpectNear(c[2], {990, 490, 0});
    RectTransform::Of(strip).GetWorldCorners(c);
    EXPECT_NEAR(c[2].x - c[0].x, 980, 1e-3f);
}

TEST_F(RectTransformTest, StretchedChildrenFollowTheirParentAndKeepTheirOffsets) {
    SceneObject& parent = Element("Parent", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    SceneObject& fill = Element("Fill", &parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform& f = RectTransform::Of(fill);
    f.SetOffsetMin({5, 5});
    f.SetOffsetMax({-5, -15});
    EXPECT_EQ(f.GetRect().Size(), glm::vec2(190, 80));
    // No frame runs between this resize and the reads below, so the child's rectangle has to
    // follow its parent at once: 300 - 5 - 5 = 290 wide and 200 - 5 - 15 = 180 high.
    RectTransform::Of(parent).SetSizeDelta({300, 200});
    EXPECT_EQ(f.GetRect().Size(), glm::vec2(290, 180));
    EXPECT_EQ(f.OffsetMin(), glm::vec2(5, 5));
    EXPECT_EQ(f.OffsetMax(), glm::vec2(-5, -15));
    glm::vec3 c[4];
    f.GetWorldCorners(c);
    ExpectNear(c[0], {400 - 150 + 5, 300 - 100 + 5, 0});
}

TEST_F(RectTransformTest, TransformAndRectangleStayInAgreement) {
    SceneObject& a = Element("A", nullptr, {0, 0}, {0, 0}, {50, 60}, {10, 10});
    RectTransform& rt = RectTransform::Of(a);
    // Moving the Transform directly shows up as the anchored position.
    a.GetTransform().SetPosition({120, 70, 0});
    // The anchor is the canvas's lower-left corner, so on an overlay canvas the anchored position
    // equals the world position. The local position is measured from the canvas's central pivot
    // instead, hence the 400 and 300 subtracted below.
    EXPECT_EQ(rt.AnchoredPosition(), glm::vec2(120, 70));
    // Anchored depth is the local z.
    rt.SetAnchoredPosition3D({1, 2, 3});
    ExpectNear(a.GetTransform().LocalPosition(), {1 - 400, 2 - 300, 3});
    EXPECT_EQ(rt.AnchoredPosition3D(), glm::vec3(1, 2, 3));

    // Reparenting with the world pose kept: same place on screen, anchored position re-derived.
    SceneObject& holder = Element("Holder", nullptr, {1, 1}, {1, 1}, {-100, -100}, {50, 50});
    // The holder's centre is at (800 - 100, 600 - 100) = (700, 500) and its lower-left corner at
    // (675, 475). Keeping the world pose leaves the pivot at x = 1, so the anchored x must become
    // 1 - 675 = -674.
    a.SetParent(&holder, true);
    Frame();
    glm::vec3 c[4];
    rt.GetWorldCorners(c);
    ExpectNear(c[0], {1 - 5, 2 - 5, 3});
    EXPECT_NEAR(rt.AnchoredPosition().x, 1 - (700 - 25), 1e-3f); // from the holder's lower-left anchor
}

TEST_F(RectTransformTest, ScalerKeepsTheReferenceLayoutOnLandscapeAndPortraitScreens) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1280, 720});
    scaler->SetMatchWidthOrHeight(0.5f);
    SceneObject& corner = Element("Corner", nullptr, {1, 0}, {1, 0}, {-20, 20}, {100, 100}, {1, 0});
    struct Case {
        int w, h;
    } cases[] = {{1280, 720}, {800, 1280}, {2560, 1440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Screen::SetSize(c.w, c.h);
        Frame();
        const float scale = canvas->ScaleFactor();
        // The size checks below hold for whatever scale the canvas uses, since its rectangle is
        // the screen divided by that scale. This line is the one that ties the scale to the
        // scaler's own formula.
        EXPECT_NEAR(scale, ComputeCanvasScale(scaler->Settings(), {float(c.w), float(c.h)}), 1e-5f);
        EXPECT_NEAR(canvas->Rect().GetRect().width * scale, float(c.w), 1e-2f);
        EXPECT_NEAR(canvas->Rect().GetRect().height * scale, float(c.h), 1e-2f);
        glm::vec3 k[4];
        RectTransform::Of(corner).GetWorldCorners(k);
        // 20 canvas units in from the lower-right corner, 100 units wide, whatever the screen.
        ExpectNear(k[3], {c.w - 20 * scale, 20 * scale, 0}, 1e-2f);
        EXPECT_NEAR(k[3].x - k[0].x, 100 * scale, 1e-2f);
    }
}

TEST_F(RectTransformTest, CameraCanvasFillsTheCameraViewAtItsPlaneDistance) {
    SceneObject& camObject = world.CreateObject("UiCamera");
    camObject.GetTransform().SetPosition({3, 4, -5});
    // An offset, tilted camera means the canvas must take its place and rotation from the camera;
    // one left at the world origin would miss the projected corners below.
    camObject.GetTransform().SetEulerAngles({10, 20, 0});
    auto* camera = camObject.AddComponent<Camera>();
    camera->SetFieldOfView(50);
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(10);
    SceneObject& corner = Element("Corner", nullptr, {1, 1}, {1, 1}, {0, 0}, {100, 100}, {1, 1});
    Frame();

    glm::vec3 k[4];
    canvas->Rect().GetWorldCorners(k);
    // The z of a screen point is its depth in front of the camera, so it must equal the plane
    // distance of 10 at both corners.
    const glm::vec3 lowerLeft = camera->WorldToScreenPoint(k[0]);
    const glm::vec3 upperRight = camera->WorldToScreenPoint(k[2]);
    ExpectNear(lowerLeft, {0, 0, 10}, 1e-2f);
    ExpectNear(upperRight, {800, 600, 10}, 1e-2f);
    RectTransform::Of(corner).GetWorldCorners(k);
    ExpectNear(camera->WorldToScreenPoint(k[0]), {700, 500, 10}, 1e-2f);

    // Pointers reach it through the camera.
    UiImage* image = corner.AddComponent<UiImage>();
    // The element covers x 700 to 800 and y 500 to 600 on screen. The second point lies left of
    // it, over bare canvas, which must not count as a hit.
    EXPECT_EQ(ui->Raycast(world, {750, 550}), &corner);
    EXPECT_EQ(ui->Raycast(world, {650, 550}), nullptr);
    (void)image;
}

} // namespace
} // namespace engine::testing_ui
