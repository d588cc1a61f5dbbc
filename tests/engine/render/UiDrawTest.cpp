// Draws UI canvases on the GPU and reads the picture back: overlays over the scene, blending,
// sprite texels the right way up, glyphs, clipping of rotated quads, canvases in the scene.
// Needs a display: run under xvfb-run -a -s "-screen 0 1280x720x24"; without one the tests
// are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "engine/core/World.h"
#include "engine/host/desktop/DesktopWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "support/SourceDir.h"

using engine::Color;
using engine::Image;
using engine::SceneObject;

namespace {

constexpr int kW = 320, kH = 180;

float Distance(const Color& a, const Color& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
float Luma(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class UiDraw : public ::testing::Test {
protected:
    void SetUp() override {
        screenSize_ = {engine::Screen::Width(), engine::Screen::Height()};
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no display; run under xvfb-run -a -s \"-screen 0 1280x720x24\"";
        engine::DesktopWindowOptions options;
        options.width = kW;
        options.height = kH;
        options.hidden = true;
        std::string error;
        window_ = engine::DesktopWindow::Open(options, error);
        ASSERT_NE(window_, nullptr) << error;
        backend_ = engine::CreateGlRenderBackend(error);
        ASSERT_NE(backend_, nullptr) << error;
        engine::FontLibrary::AddSearchDirectory(testing_support::SourceDir() / "data" / "fonts");
        engine::Screen::SetSize(kW, kH);

        world_ = std::make_unique<engine::World>();
        world_->MakeCurrent();
        world_->AddSystem<engine::UiSystem>();
        SceneObject& cam = world_->CreateObject("Main Camera");
        cam.GetTransform().SetPosition({0, 0, -5});
        camera_ = cam.AddComponent<engine::Camera>();
        camera_->SetIsMain(true);
        camera_->SetClearFlags(engine::CameraClearFlags::SolidColor);
        camera_->SetBackgroundColor(kBackground);
        // A white unlit cube in the middle of the view.
        SceneObject& box = world_->CreateObject("Box");
        box.AddComponent<engine::MeshFilter>()->SetMesh(std::make_shared<engine::Mesh>(engine::primitives::Box()));
        auto white = std::make_shared<engine::Material>("White", engine::Shader::Find("Unlit"));
        white->SetMainColor(Color::White());
        box.AddComponent<engine::MeshRenderer>()->SetMaterial(white);
    }
    void TearDown() override {
        world_.reset();
        backend_.reset();
        window_.reset();
        engine::Screen::SetSize(screenSize_.x, screenSize_.y);
    }

    SceneObject& CanvasObject(const char* name, engine::RenderMode mode, int sortingOrder = 0) {
        SceneObject& o = world_->CreateObject(name);
        auto* canvas = o.AddComponent<engine::Canvas>();
        canvas->SetRenderMode(mode);
        canvas->SetSortingOrder(sortingOrder);
        return o;
    }
    // An element of `size` centred at `centre` (canvas units; overlay canvases: screen pixels).
    SceneObject& Element(const char* name, SceneObject& parent, glm::vec2 centre, glm::vec2 size) {
        SceneObject& o = world_->CreateObject(name, &parent);
        engine::RectTransform::Of(o).SetData({{0, 0}, {0, 0}, {0.5f, 0.5f}, centre, size});
        return o;
    }
    engine::UiImage& ImageAt(const char* name, SceneObject& parent, glm::vec2 centre, glm::vec2 size, const Color& color) {
        auto* image = Element(name, parent, centre, size).AddComponent<engine::UiImage>();
        image->SetColor(color);
        return *image;
    }
    // A UI element filling its parent.
    engine::UiImage& Filling(const char* name, SceneObject& parent, const Color& color) {
        SceneObject& o = world_->CreateObject(name, &parent);
        engine::RectTransform::Of(o).SetData({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        auto* image = o.AddComponent<engine::UiImage>();
        image->SetColor(color);
        return *image;
    }

    Image Capture(int w, int h, float sceneScale = 1.0f) {
        world_->Step(1.0f / 30.0f); // lays out the UI and builds its draw lists
        engine::RenderSystem system(*backend_);
        system.SetCaptureScale(sceneScale);
        Image image;
        std::string error;
        EXPECT_TRUE(system.CaptureNow(*world_, w, h, image, error)) << error;
        return image;
    }
    // The colour at a point in pixels from the bottom-left (the image rows run top-down).
    static Color At(const Image& image, glm::vec2 p) {
        return image.GetPixel(static_cast<int>(p.x), image.height - 1 - static_cast<int>(p.y));
    }
    void Save(const Image& image, const char* file) {
        std::string error;
        const auto path = std::filesystem::current_path() / file;
        if (image.SavePng(path, error)) std::cout << "[ picture  ] " << path.string() << "\n";
    }

    static constexpr Color kBackground{0.1f, 0.1f, 0.3f, 1.0f};
    std::unique_ptr<engine::DesktopWindow> window_;
    std::unique_ptr<engine::RenderBackend> backend_;
    std::unique_ptr<engine::World> world_;
    engine::Camera* camera_ = nullptr;
    glm::ivec2 screenSize_{0};
};

TEST_F(UiDraw, OverlaysGoOverTheSceneInSortingOrderBlendedTexturedAndClipped) {
    SceneObject& hud = CanvasObject("Hud", engine::RenderMode::ScreenSpaceOverlay);
    ImageAt("Red", hud, {160, 90}, {10, 10}, {1, 0, 0, 1});           // over the cube
    ImageAt("Glass", hud, {40, 150}, {20, 20}, {0, 1, 0, 0.5f});      // half see-through
    // A 2 x 2 texture: red, green on the top row; blue, yellow below.
    Image texels(2, 2);
    texels.SetPixel(0, 0, {1, 0, 0, 1});
    texels.SetPixel(1, 0, {0, 1, 0, 1});
    texels.SetPixel(0, 1, {0, 0, 1, 1});
    texels.SetPixel(1, 1, {1, 1, 0, 1});
    auto texture = std::make_shared<engine::Texture>("ui-draw-quads", texels);
    texture->SetFilter(engine::TextureFilter::Point);
    engine::UiSprites::Register("ui-draw/quads", {"ui-draw-quads", texture, {2, 2}, {0, 0, 2, 2}, {}, 100});
    ImageAt("Quads", hud, {40, 50}, {40, 40}, Color::White()).SetSprite("ui-draw/quads");
    // Text: white glyphs, their coverage the alpha.
    auto* label = Element("Label", hud, {260, 130}, {60, 50}).AddComponent<engine::Text>();
    label->SetText("W");
    label->SetFontSize(40);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    // A square turned by 45 degrees inside a 40 x 40 mask: only the scissor can cut it.
    SceneObject& window = Element("Window", hud, {260, 45}, {40, 40});
    window.AddComponent<engine::RectMask>();
    SceneObject& spinner = Element("Spinner", window, {20, 20}, {60, 60});
    spinner.AddComponent<engine::UiImage>();
    spinner.GetTransform().SetLocalEulerAngles({0, 0, 45});
    // Sorting: the later canvas has the lower order, so the earlier one's blue shows on top.
    SceneObject& top = CanvasObject("Top", engine::RenderMode::ScreenSpaceOverlay, 1);
    ImageAt("Blue", top, {160, 20}, {20, 10}, {0, 0, 1, 1});
    SceneObject& under = CanvasObject("Under", engine::RenderMode::ScreenSpaceOverlay, 0);
    ImageAt("Below", under, {160, 20}, {20, 10}, {1, 0, 0, 1});

    const Image image = Capture(kW, kH);
    Save(image, "ui_draw_overlay.png");
    EXPECT_LT(Distance(At(image, {160, 90}), {1, 0, 0}), 0.02f) << "the overlay covers the cube";
    EXPECT_GT(Luma(At(image, {160, 100})), 0.95f) << "the cube around it";
    EXPECT_LT(Distance(At(image, {40, 150}), {0.05f, 0.55f, 0.15f}), 0.03f) << "half green over the background";
    EXPECT_LT(Distance(At(image, {30, 60}), {1, 0, 0}), 0.02f) << "top-left texel at the top left";
    EXPECT_LT(Distance(At(image, {50, 60}), {0, 1, 0}), 0.02f);
    EXPECT_LT(Distance(At(image, {30, 40}), {0, 0, 1}), 0.02f);
    EXPECT_LT(Distance(At(image, {50, 40}), {1, 1, 0}), 0.02f);
    int lit = 0, dark = 0;
    for (int y = 110; y < 150; ++y)
        for (int x = 235; x < 285; ++x) {
            const float l = Luma(At(image, glm::vec2(x, y)));
            lit += l > 0.8f;
            dark += l < Luma(kBackground) + 0.02f;
        }
    EXPECT_GT(lit, 40) << "the glyph's strokes";
    EXPECT_GT(dark, 200) << "the background between them";
    EXPECT_GT(Luma(At(image, {260, 45})), 0.95f) << "inside the mask";
    for (glm::vec2 outside : {glm::vec2{286, 45}, glm::vec2{260, 71}, glm::vec2{234, 45}})
        EXPECT_LT(Distance(At(image, outside), kBackground), 0.02f) << outside.x << "," << outside.y << " lies outside the mask";
    EXPECT_LT(Distance(At(image, {160, 20}), {0, 0, 1}), 0.02f) << "the higher sorting order on top";

    // Twice the screen (a screenshot at scale 2): the same picture at twice the pixels.
    const Image big = Capture(2 * kW, 2 * kH);
    EXPECT_LT(Distance(At(big, {320, 180}), {1, 0, 0}), 0.02f);
    EXPECT_LT(Distance(At(big, {60, 120}), {1, 0, 0}), 0.02f);
    EXPECT_LT(Distance(At(big, {100, 80}), {1, 1, 0}), 0.02f);
    EXPECT_LT(Distance(At(big, {2 * 286, 2 * 45}), kBackground), 0.02f);
}

TEST_F(UiDraw, CameraAndWorldCanvasesAreDepthTestedInTheScene) {
    // A backdrop filling the camera's view 10 units ahead, behind everything else.
    SceneObject& backdrop = CanvasObject("Backdrop", engine::RenderMode::ScreenSpaceCamera);
    backdrop.GetComponent<engine::Canvas>()->SetWorldCamera(camera_);
    backdrop.GetComponent<engine::Canvas>()->SetPlaneDistance(10);
    Filling("Orange", backdrop, {1, 0.5f, 0, 1});
    // A 3 x 3 sign behind the cube, turned away from the camera: its back is drawn too.
    SceneObject& sign = CanvasObject("Sign", engine::RenderMode::WorldSpace);
    engine::RectTransform::Of(sign).SetSizeDelta({3, 3});
    sign.GetTransform().SetPosition({0, 0, 2});
    sign.GetTransform().SetEulerAngles({0, 180, 0});
    Filling("Green", sign, {0, 1, 0, 1});

    const Image image = Capture(kW, kH);
    Save(image, "ui_draw_scene.png");
    const auto pixel = [&](glm::vec3 world) { return glm::vec2(camera_->View(kW, kH).WorldToScreenPoint(world)); };
    EXPECT_GT(Luma(At(image, pixel({0, 0, -0.5f}))), 0.95f) << "the cube is in front of both canvases";
    EXPECT_LT(Distance(At(image, pixel({1.2f, 0.8f, 2})), {0, 1, 0}), 0.02f) << "the sign, in front of the backdrop";
    EXPECT_LT(Distance(At(image, {4, 4}), {1, 0.5f, 0}), 0.02f) << "the backdrop fills the rest";
}

TEST_F(UiDraw, AScaledDownSceneFillsTheFrameUnderFullSizeOverlays) {
    // A red overlay square with hard edges, half over the cube, half over the background.
    SceneObject& hud = CanvasObject("Hud", engine::RenderMode::ScreenSpaceOverlay);
    ImageAt("Red", hud, {200, 60}, {20, 20}, {1, 0, 0, 1});
    for (engine::AntiAliasing aa : {engine::AntiAliasing::EdgeFilter, engine::AntiAliasing::Off}) {
        const char* what = aa == engine::AntiAliasing::Off ? "without the edge filter" : "with the edge filter";
        engine::RenderSettings::SetAntiAliasing(aa);
        const Image full = Capture(kW, kH);
        for (float scale : {0.75f, 0.5f}) {
            const Image small = Capture(kW, kH, scale);
            Save(small, "ui_draw_scaled.png");
            ASSERT_EQ(small.width, kW);
            // The scene covers the whole frame, the cube where it was.
            for (glm::vec2 corner : {glm::vec2{2, 2}, glm::vec2{kW - 3, 2}, glm::vec2{2, kH - 3}, glm::vec2{kW - 3, kH - 3}})
                EXPECT_LT(Distance(At(small, corner), kBackground), 0.02f) << what << " " << scale << ": " << corner.x << "," << corner.y;
            EXPECT_GT(Luma(At(small, {160, 90})), 0.95f) << what << " " << scale;
            auto edge = [](const Image& image) { // the cube's left edge along the middle row
                int x = 0;
                while (x < kW && Luma(At(image, glm::vec2(x, 90))) < 0.5f) ++x;
                return x;
            };
            EXPECT_NEAR(edge(small), edge(full), 1.5) << what << " " << scale;
            EXPECT_LT(edge(full), 160);
            // The overlay is drawn at full size: its outermost pixels are wholly red, the ones
            // beside them not red at all.
            for (glm::vec2 p : {glm::vec2{190, 60}, glm::vec2{209, 60}, glm::vec2{200, 50}, glm::vec2{200, 69}})
                EXPECT_LT(Distance(At(small, p), {1, 0, 0}), 0.01f) << what << " " << scale << ": " << p.x << "," << p.y;
            for (glm::vec2 p : {glm::vec2{189, 60}, glm::vec2{210, 60}, glm::vec2{200, 49}, glm::vec2{200, 70}})
                EXPECT_GT(Distance(At(small, p), {1, 0, 0}), 0.5f) << what << " " << scale << ": " << p.x << "," << p.y;
        }
    }
    engine::RenderSettings::Reset();
}

} // namespace
