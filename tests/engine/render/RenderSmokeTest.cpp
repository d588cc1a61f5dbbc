// Draws a small lit scene on the GPU and checks the picture. Needs a display: run under
// xvfb-run -a -s "-screen 0 1280x720x24" (Mesa's software renderer is enough); without one
// the tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <set>

#include "engine/core/World.h"
#include "engine/host/desktop/DesktopWindow.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderResources.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "support/SourceDir.h"

using engine::Color;
using engine::Image;
using engine::SceneObject;
using engine::World;

namespace {

// Brightness with the Rec. 709 weights. They add up to 1, so white gives 1.0 and the thresholds
// below can be read as fractions of full white.
float Luma(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
// Sum of the three channel differences, from 0 for equal colours to 3 between black and white.
// Alpha does not count.
float Distance(const Color& a, const Color& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Opens a hidden window, creates the GL backend on it and builds a world with two cameras, a sun
// and a few objects. Each test then renders that world in its own way.
class RenderSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the display check because GoogleTest runs TearDown even when SetUp skips.
        // Saved later, a skipped test would set the screen size to 0 x 0 for the tests that
        // follow.
        screenSize_ = {engine::Screen::Width(), engine::Screen::Height()};
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no display; run under xvfb-run -a -s \"-screen 0 1280x720x24\"";
        engine::DesktopWindowOptions options;
        options.width = 320;
        options.height = 180;
        options.hidden = true;
        std::string error;
        window_ = engine::DesktopWindow::Open(options, error);
        ASSERT_NE(window_, nullptr) << error;
        backend_ = engine::CreateGlRenderBackend(error);
        ASSERT_NE(backend_, nullptr) << error;
        std::cout << "[ renderer ] " << backend_->Describe() << "\n";
        engine::RenderResources::Install(testing_support::SourceDir() / "data");
        BuildScene();
    }
    void TearDown() override {
        // Taken down in the reverse order of creation. A render system added to the world holds a
        // reference to the backend, so the world goes first, and the backend goes while its window
        // still exists.
        world_.reset();
        backend_.reset();
        window_.reset();
        engine::Screen::SetSize(screenSize_.x, screenSize_.y);
    }

    // Places a mesh with a named material at a position. A missing material is reported with
    // EXPECT because ASSERT returns without a value and cannot be used in a function that returns
    // a reference.
    SceneObject& Object(const char* name, glm::vec3 position, const char* mesh, const char* material) {
        SceneObject& o = world_->CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.AddComponent<engine::MeshFilter>()->SetMesh(engine::RenderResources::GetMesh(mesh));
        std::string error;
        auto m = engine::RenderResources::GetMaterial(material, &error);
        EXPECT_NE(m, nullptr) << error;
        o.AddComponent<engine::MeshRenderer>()->SetMaterial(m);
        return o;
    }

    void BuildScene() {
        world_ = std::make_unique<World>();
        world_->MakeCurrent();
        SceneObject& cam = world_->CreateObject("Main Camera");
        cam.GetTransform().SetPosition({0, 1.2f, -3.2f});
        cam.GetTransform().LookAt({0, 0.1f, 0});
        camera_ = cam.AddComponent<engine::Camera>();
        camera_->SetIsMain(true);
        camera_->SetFieldOfView(50);
        // The two masks split the layers: this camera draws everything except layer 5, the preview
        // camera below only layer 5. The marker thus appears in the picture only if the second
        // camera draws.
        camera_->SetCullingMask(~(1u << 5));

        SceneObject& overlay = world_->CreateObject("Preview Camera");
        overlay.GetTransform().SetPosition({0, 0, -3});
        auto* previewCam = overlay.AddComponent<engine::Camera>();
        previewCam->SetDepth(1);
        previewCam->SetCullingMask(1u << 5);
        // Clears depth but keeps the colours, so the first camera's picture stays and the marker
        // cannot be hidden by the depth it left.
        previewCam->SetClearFlags(engine::CameraClearFlags::Depth);

        SceneObject& sun = world_->CreateObject("Sun");
        // The sun has been given no position, so the point it looks at also serves as its
        // direction: mostly down, a little towards +X and +Z.
        sun.GetTransform().LookAt({0.2f, -1.0f, 0.35f});
        sun.AddComponent<engine::Light>()->SetIntensity(1.1f);

        SceneObject& box = Object("Box", {-0.7f, 0.0f, 0.0f}, "Box", "Wood");
        box.GetTransform().SetEulerAngles({0, 30, 0});
        Object("Ball", {0.75f, 0.0f, 0.0f}, "Sphere", "Camo").GetTransform().SetLocalScale(glm::vec3(1.1f));
        Object("Floor", {0, -0.5f, 0}, "Plane", "Steel").GetTransform().SetLocalScale({6, 1, 6});
        // Drawn only by the preview camera, over the first picture.
        auto& marker = Object("Marker", {1.2f, 0.75f, 0.0f}, "Box", "ColorDisc");
        marker.SetLayer(5);
        marker.GetTransform().SetLocalScale(glm::vec3(0.2f));
        auto* smoke = world_->CreateObject("Smoke").AddComponent<engine::BillboardRenderer>();
        smoke->Billboards().push_back({{-0.7f, 0.9f, -0.2f}, 0.6f, 0.0f, Color(0.9f, 0.9f, 0.9f, 0.8f)});
    }

    // Finds the image pixel that shows a world point through the main camera. Screen y counts from
    // the bottom and image rows from the top: with h = 270, a screen y of 100.6 becomes row 270 -
    // 1 - 100 = 169. The size must be that of the captured image, or the pixel is the wrong one.
    glm::ivec2 PixelOf(const glm::vec3& world, int w, int h) const {
        const glm::vec3 s = camera_->View(w, h).WorldToScreenPoint(world);
        return {static_cast<int>(s.x), h - 1 - static_cast<int>(s.y)}; // image rows run top-down
    }

    std::unique_ptr<engine::DesktopWindow> window_;
    std::unique_ptr<engine::RenderBackend> backend_;
    std::unique_ptr<World> world_;
    // Owned by the world; it is valid only while world_ lives.
    engine::Camera* camera_ = nullptr;
    glm::ivec2 screenSize_{0};
};

TEST_F(RenderSmoke, LitSceneIsShadedAndEveryCameraDraws) {
    engine::RenderSystem system(*backend_);
    const int w = 480, h = 270;
    Image image;
    std::string error;
    ASSERT_TRUE(system.CaptureNow(*world_, w, h, image, error)) << error;
    // A second frame comes out the same: no state leaks from one frame into the next.
    Image again;
    ASSERT_TRUE(system.CaptureNow(*world_, w, h, again, error)) << error;
    // Compares every byte with no tolerance, so even one changed pixel fails.
    EXPECT_TRUE(again.rgba == image.rgba) << "the second frame differs from the first";
    const auto file = std::filesystem::current_path() / "render_smoke.png";
    ASSERT_TRUE(image.SavePng(file, error)) << error;
    std::cout << "[ picture  ] " << file.string() << "\n";

    std::set<std::uint32_t> colours;
    // Packs red, green and blue of each pixel into one number and lets the set drop duplicates.
    // Alpha is left out so that it cannot make equal colours look different.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        colours.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 200u) << "the picture is (nearly) uniform";

    // The box's lit top is brighter than its side turned from the light.
    const glm::quat r = world_->FindObject("Box")->GetTransform().Rotation();
    const glm::vec3 centre(-0.7f, 0, 0);
    // Both sample points are offset in the box's own axes and turned by its rotation, so they stay
    // on the intended faces if the yaw in BuildScene changes.
    const glm::ivec2 top = PixelOf(centre + glm::vec3(0, 0.5f, 0) + r * glm::vec3(0, 0, -0.1f), w, h);
    const glm::ivec2 side = PixelOf(centre + r * glm::vec3(0.5f, -0.1f, 0), w, h);
    const float topLuma = Luma(image.GetPixel(top.x, top.y)), sideLuma = Luma(image.GetPixel(side.x, side.y));
    EXPECT_GT(topLuma, sideLuma + 0.05f) << "top " << topLuma << " side " << sideLuma;

    // The sky is a gradient: light at the horizon, darker towards the ground below it.
    const glm::vec3 eye = camera_->GetTransform().Position();
    // Flattening the view direction gives a point at eye height. At 500 units away it projects
    // practically onto the horizon, however far the camera is tilted down.
    glm::vec3 level = camera_->GetTransform().Forward();
    level.y = 0;
    const int horizon = PixelOf(eye + glm::normalize(level) * 500.0f, w, h).y;
    // Guards the sample two rows above the horizon, which must still lie inside the picture.
    ASSERT_GT(horizon, 4);
    EXPECT_GT(Luma(image.GetPixel(2, horizon - 2)), Luma(image.GetPixel(2, horizon + 20)) + 0.1f) << "horizon row " << horizon;

    // The camouflage ball shows more than one tint.
    const glm::ivec2 ball = PixelOf({0.75f, 0.0f, -0.3f}, w, h);
    float spread = 0.0f;
    // Samples a 7 x 7 grid, 4 pixels apart, around the ball's centre and keeps the largest
    // difference from the centre colour.
    for (int dy = -12; dy <= 12; dy += 4)
        for (int dx = -12; dx <= 12; dx += 4)
            spread = std::max(spread, Distance(image.GetPixel(ball.x, ball.y), image.GetPixel(ball.x + dx, ball.y + dy)));
    EXPECT_GT(spread, 0.15f) << "the pattern map does not reach the picture";

    // The layer-5 marker is drawn by the second camera (plain white, unlit).
    const engine::CameraView preview = world_->FindObject("Preview Camera")->GetComponent<engine::Camera>()->View(w, h);
    const glm::vec3 m = preview.WorldToScreenPoint({1.2f, 0.75f, 0.0f});
    const Color marker = image.GetPixel(static_cast<int>(m.x), h - 1 - static_cast<int>(m.y));
    EXPECT_GT(Luma(marker), 0.95f) << marker.r << "," << marker.g << "," << marker.b;
}

// Here the system belongs to the world, so the request is served by a normal Step instead of a
// direct capture. The callback writes to local variables, which is why it has to have run before
// the checks on done and ok.
TEST_F(RenderSmoke, ScreenshotRequestWritesTwiceTheScreen) {
    auto& system = world_->AddSystem<engine::RenderSystem>(*backend_);
    // Brings the screen size up to date with the window; the picture is measured against it below.
    // A 320 x 180 screen gives a 640 x 360 picture.
    window_->UpdateScreen();
    const auto file = std::filesystem::current_path() / "render_smoke_x2.png";
    // A picture left by an earlier run would otherwise be loaded and pass in place of a new one.
    std::filesystem::remove(file);
    bool done = false, ok = false;
    system.RequestScreenshot(file, 2, [&](bool success, const std::string& error) {
        done = true;
        ok = success;
        EXPECT_TRUE(success) << error;
    });
    world_->Step(1.0f / 30.0f);
    window_->SwapBuffers();
    ASSERT_TRUE(done);
    ASSERT_TRUE(ok);
    Image shot;
    std::string error;
    ASSERT_TRUE(Image::LoadPng(file, shot, error)) << error;
    EXPECT_EQ(shot.width, engine::Screen::Width() * 2);
    EXPECT_EQ(shot.height, engine::Screen::Height() * 2);
    // Row 2 lies near the top of the image, where the sky is. The next check compares it with the
    // bottom row to show that the picture is neither blank nor upside down in one colour.
    EXPECT_GT(Luma(shot.GetPixel(shot.width / 2, 2)), 0.3f) << "the sky is missing";
    EXPECT_GT(Distance(shot.GetPixel(shot.width / 2, 2), shot.GetPixel(shot.width / 2, shot.height - 1)), 0.1f);
}

} // namespace
