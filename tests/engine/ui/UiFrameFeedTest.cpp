// What the renderer receives of the UI: every canvas of the frame, in the passes that draw it.
#include "UiTestWorld.h"

#include "engine/data/Fields.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFrameFeed.h"
#include "support/AllocationCounter.h"

namespace engine::testing_ui {
namespace {

class UiFrameFeedTest : public UiTestWorld {
protected:
    Camera* MakeCamera(const char* name, float depth, std::uint32_t mask) {
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition({0, 0, -10});
        Camera* c = o.AddComponent<Camera>();
        c->SetDepth(depth);
        c->SetCullingMask(mask);
        return c;
    }
    // A root canvas of its own with one plain image.
    Canvas* MakeCanvas(const char* name, RenderMode mode, Camera* camera, int layer = 0) {
        SceneObject& o = world.CreateObject(name);
        o.SetLayer(layer);
        Canvas* c = o.AddComponent<Canvas>();
        c->SetRenderMode(mode);
        c->SetWorldCamera(camera);
        if (mode == RenderMode::WorldSpace) RectTransform::Of(o).SetSizeDelta({4, 2});
        Element("Image", &o, {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<UiImage>();
        return c;
    }
    static glm::vec2 Pixel(const CanvasDraw& d, std::size_t v) {
        return glm::vec2(d.toWorld * glm::vec4(d.vertices[v].position, 1.0f));
    }
    static const CanvasDraw* Find(const RenderFrame& frame, CanvasSpace space) {
        for (const CanvasDraw& d : frame.canvases)
            if (d.space == space) return &d;
        return nullptr;
    }

    FrameBuilder builder;
    RenderFrame frame;
};

TEST_F(UiFrameFeedTest, OverlaysScaleToTheFrameWithTheirTexturesAndClips) {
    auto texture = std::make_shared<Texture>("feed-atlas", engine::Image(8, 8));
    Resources<Texture>::SetLoader("texture", [texture](const std::string& name, std::string& error) {
        if (name == "feed-atlas") return texture;
        error = "no texture " + name;
        return std::shared_ptr<Texture>();
    });
    UiSprites::Register("feed/named", {"feed-atlas", nullptr, {8, 8}, {0, 0, 8, 8}, {}, 100});

    SceneObject& viewport = Element("Viewport", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    viewport.AddComponent<RectMask>();
    Panel("Box", &viewport, {-50, 0}, {40, 20}).GetComponent<UiImage>()->SetSprite("feed/named");
    Text* text = Element("Label", &viewport, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 40}).AddComponent<Text>();
    text->SetText("Go");
    text->SetFontSize(20);
    Frame();

    // Twice the screen, as a screenshot at scale 2 is built.
    builder.Build(world, 1600, 1200, frame);
    ASSERT_EQ(frame.canvases.size(), 1u);
    const CanvasDraw& d = frame.canvases[0];
    EXPECT_EQ(d.space, CanvasSpace::Overlay);
    ASSERT_EQ(d.batches.size(), 2u);
    // The box (40 x 20 at 50 left of the centre of an 800 x 600 screen) lands at twice its pixels.
    EXPECT_EQ(Pixel(d, 0), glm::vec2(2 * 330, 2 * 290));
    EXPECT_EQ(Pixel(d, 2), glm::vec2(2 * 370, 2 * 310));
    EXPECT_EQ(d.batches[0].texture, texture.get()) << "a sprite known by its texture's name only";
    EXPECT_EQ(d.batches[0].coverage.pixels, nullptr);
    EXPECT_TRUE(d.batches[0].clipped);
    EXPECT_EQ(d.batches[0].clip, glm::vec4(-100, -50, 200, 100)) << "in canvas space";

    const CanvasBatch& glyphs = d.batches[1];
    EXPECT_EQ(glyphs.texture, nullptr);
    ASSERT_NE(glyphs.coverage.pixels, nullptr);
    const GlyphAtlasPage* page = ui->DrawLists()[0].batches[1].texture.glyphs;
    EXPECT_EQ(glyphs.coverage.key, std::uint64_t(page->id));
    EXPECT_EQ(glyphs.coverage.version, page->version);
    EXPECT_EQ(glyphs.coverage.width * glyphs.coverage.height, int(page->pixels.size()));
    EXPECT_EQ(glyphs.vertexCount, 8u);
    EXPECT_EQ(glyphs.firstVertex, 4u);
    EXPECT_EQ(d.vertices.size(), 12u);
    for (const CameraPass& pass : frame.passes) EXPECT_TRUE(pass.canvases.empty());

    // A frame without the canvas's graphics has an empty canvas; another world's frame has none.
    viewport.SetActive(false);
    Frame();
    builder.Build(world, 800, 600, frame);
    ASSERT_EQ(frame.canvases.size(), 1u);
    EXPECT_TRUE(frame.canvases[0].vertices.empty());
    World other;
    builder.Build(other, 800, 600, frame);
    EXPECT_TRUE(frame.canvases.empty());
    Resources<Texture>::SetLoader("texture", nullptr);
}

TEST_F(UiFrameFeedTest, CameraAndWorldCanvasesGoToThePassesThatDrawThem) {
    canvasObject->SetActive(false);
    Camera* main = MakeCamera("Main", 0, ~(1u << 3));
    Camera* props = MakeCamera("Props", 1, 1u << 3);
    Canvas* hud = MakeCanvas("Hud", RenderMode::ScreenSpaceCamera, props);
    hud->SetPlaneDistance(5);
    Canvas* sign = MakeCanvas("Sign", RenderMode::WorldSpace, nullptr, 3);
    sign->Owner().GetTransform().SetPosition({1, 2, 5});
    Frame();
    builder.Build(world, 800, 600, frame);

    ASSERT_EQ(frame.passes.size(), 2u);
    ASSERT_EQ(frame.passes[0].camera, main);
    ASSERT_EQ(frame.canvases.size(), 2u);
    const CanvasDraw* camera = Find(frame, CanvasSpace::Camera);
    const CanvasDraw* inWorld = Find(frame, CanvasSpace::World);
    ASSERT_TRUE(camera && inWorld);
    const auto index = [&](const CanvasDraw* d) { return std::uint32_t(d - frame.canvases.data()); };
    EXPECT_TRUE(frame.passes[0].canvases.empty()) << "the main camera neither owns the HUD nor sees layer 3";
    // The HUD's plane (5 ahead) is nearer than the sign (15 ahead): the sign goes first.
    EXPECT_EQ(frame.passes[1].canvases, (std::vector<std::uint32_t>{index(inWorld), index(camera)}));
    // World and camera canvases stay in world space: the sign's centre is where its object is.
    const glm::vec3 centre = glm::vec3(inWorld->toWorld * glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(centre, glm::vec3(1, 2, 5));
    EXPECT_EQ(camera->toWorld, hud->CanvasToWorld());
    // A higher sorting order draws later whatever the distance.
    hud->SetSortingOrder(-1);
    Frame();
    builder.Build(world, 800, 600, frame);
    EXPECT_EQ(frame.canvases[frame.passes[1].canvases[0]].space, CanvasSpace::Camera);

    // Every camera that draws the layer draws the sign; a disabled camera's canvas is drawn by nobody.
    main->SetCullingMask(~0u);
    props->SetEnabled(false);
    Frame();
    builder.Build(world, 800, 600, frame);
    ASSERT_EQ(frame.passes.size(), 1u);
    ASSERT_EQ(frame.passes[0].canvases.size(), 1u);
    EXPECT_EQ(frame.canvases[frame.passes[0].canvases[0]].space, CanvasSpace::World);
}

TEST_F(UiFrameFeedTest, ASteadyFrameHandsItsCanvasesOverWithoutAllocating) {
    MakeCamera("Main", 0, ~0u);
    MakeCanvas("Sign", RenderMode::WorldSpace, nullptr);
    SceneObject& viewport = Element("Viewport", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    viewport.AddComponent<RectMask>();
    Text* text = Element("Label", &viewport, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 40}).AddComponent<Text>();
    text->SetText("Rounds <color=#ffcc00ff>30</color>");
    SceneObject& box = Panel("Box", &viewport, {0, 0}, {40, 20});
    for (int i = 0; i < 3; ++i) {
        Frame();
        builder.Build(world, 800, 600, frame);
    }
    // The frame's passes come from the builder; what is counted is the UI's frame and its hand-off.
    testing_support::ResetAllocationCount();
    for (int i = 0; i < 30; ++i) {
        box.GetTransform().SetLocalPosition({float(i), 0, 0});
        testing_support::ArmAllocationCounter(true);
        Frame();
        frame.Clear();
        UiFrameFeed::AddCanvases(ui->DrawLists(), {800, 600}, frame);
        testing_support::ArmAllocationCounter(false);
    }
    EXPECT_EQ(testing_support::AllocationCount(), 0u);
    ASSERT_EQ(frame.canvases.size(), 2u);
    EXPECT_EQ(frame.passes[0].canvases.size(), 1u);
}

} // namespace
} // namespace engine::testing_ui
