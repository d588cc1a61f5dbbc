/*
 * Builds small UI trees, runs a frame and checks the draw lists that come out, one per canvas
 * drawn on its own. A list holds vertices, four to a quad, and batches that name the texture and
 * the vertex range they draw. A change to a component shows up in the lists after the next
 * Frame(), so the tests run one between setting and reading. Positions are compared in screen
 * pixels, with the middle of the screen at (400, 300).
 */
#include "UiTestWorld.h"

#include "engine/data/Fields.h"
#include "engine/render/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

#include <glm/geometric.hpp>

namespace engine::testing_ui {
namespace {

class DrawListTest : public UiTestWorld {
protected:
    // The base fixture sets up the world first; the sprite is then registered by name, so a test
    // can refer to it as "test/button".
    void SetUp() override {
        UiTestWorld::SetUp();
        // A 64 x 32 sprite in the top-left quarter of a 128 x 64 texture, 8-pixel borders.
        UiSprites::Register("test/button", {"ui-atlas", nullptr, {128, 64}, {0, 0, 64, 32}, {8, 8, 8, 8}, 100});
    }
    // Returns a reference into the list that ui owns, so the tests fetch it again after a Frame()
    // instead of keeping an old one.
    const UiCanvasDraw& Draw(std::size_t i = 0) {
        const auto& lists = ui->DrawLists();
        EXPECT_GT(lists.size(), i);
        return lists[i];
    }
    // A vertex's position in screen pixels.
    static glm::vec2 Screen(const UiCanvasDraw& d, std::size_t v) {
        // The w of 1 makes the matrix apply its translation as well; the depth is dropped.
        return glm::vec2(d.canvasToWorld * glm::vec4(d.vertices[v].position, 1.0f));
    }
    // Takes the index of a quad's first vertex, a multiple of four, and measures after the canvas
    // transform, so the result is in square pixels.
    static float QuadArea(const UiCanvasDraw& d, std::size_t first) {
        // Two triangles 0-1-2 and 2-3-0.
        auto tri = [&](std::size_t a, std::size_t b, std::size_t c) {
            const glm::vec2 p = Screen(d, a), q = Screen(d, b), r = Screen(d, c);
            // Half the absolute cross product of two edges, so the winding does not matter and a
            // collapsed triangle adds nothing.
            return std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
        };
        return tri(first, first + 1, first + 2) + tri(first + 2, first + 3, first);
    }
};

TEST_F(DrawListTest, ImagesBecomeQuadsInScreenPixelsWithGroupAlpha) {
    // The centre lands at (400 + 100, 300 + 50) = (500, 350), so the 40 x 20 box spans 480..520 by
    // 340..360.
    SceneObject& o = Panel("Box", nullptr, {100, 50}, {40, 20});
    o.GetComponent<UiImage>()->SetColor({1, 0, 0, 0.8f});
    canvasObject->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Frame();
    const UiCanvasDraw& d = Draw();
    ASSERT_EQ(d.vertices.size(), 4u);
    ASSERT_EQ(d.batches.size(), 1u);
    // No sprite was set, so the quad uses the plain white texture and its colour comes from the
    // vertices.
    EXPECT_EQ(d.batches[0].texture.kind, UiTextureKind::White);
    // Corners run lower left, upper left, upper right, lower right. The UV and size checks below
    // count on vertex 0 and vertex 2 being opposite corners.
    EXPECT_EQ(Screen(d, 0), glm::vec2(480, 340));
    EXPECT_EQ(Screen(d, 1), glm::vec2(480, 360));
    EXPECT_EQ(Screen(d, 2), glm::vec2(520, 360));
    EXPECT_EQ(Screen(d, 3), glm::vec2(520, 340));
    // The group's alpha multiplies the image's own, 0.8 * 0.5 = 0.4, and leaves red, green and
    // blue as they were.
    EXPECT_EQ(d.vertices[0].color, glm::vec4(1, 0, 0, 0.4f));

    // Inactive objects and disabled graphics draw nothing.
    o.GetComponent<UiImage>()->SetEnabled(false);
    Frame();
    EXPECT_TRUE(Draw().vertices.empty());
}

TEST_F(DrawListTest, SpriteUvsSlicedBordersAndFills) {
    SceneObject& o = Panel("Button", nullptr, {0, 0}, {200, 100});
    UiImage* image = o.GetComponent<UiImage>();
    image->SetSprite("test/button");
    // At 100 pixels per unit the native size equals the pixel size; the sprite at 50 pixels per
    // unit in a later test comes out doubled.
    EXPECT_EQ(image->NativeSize(), glm::vec2(64, 32));
    Frame();
    {
        const UiCanvasDraw& d = Draw();
        ASSERT_EQ(d.vertices.size(), 4u);
        EXPECT_EQ(d.batches[0].texture.kind, UiTextureKind::Sprite);
        EXPECT_EQ(d.batches[0].texture.name, "ui-atlas");
        EXPECT_EQ(d.vertices[0].uv, glm::vec2(0, 0.5f)); // lower left: the sprite's bottom row is half way down
        // The right edge is 64 / 128 = 0.5 and the top row is 0, because v runs downwards from the
        // top of the texture.
        EXPECT_EQ(d.vertices[2].uv, glm::vec2(0.5f, 0));
    }

    image->SetType(ImageType::Sliced);
    Frame();
    {
        const UiCanvasDraw& d = Draw();
        // Borders on all four sides cut the image into a 3 x 3 grid, one quad per cell.
        ASSERT_EQ(d.vertices.size(), 9u * 4u);
        // The lower-left corner slice keeps its 8 x 8 size; the middle stretches.
        EXPECT_EQ(Screen(d, 2) - Screen(d, 0), glm::vec2(8, 8));
        // The inner corner of that slice lies 8 pixels in from the left and 32 - 8 = 24 pixels
        // down the texture.
        EXPECT_EQ(d.vertices[2].uv, glm::vec2(8.0f / 128, 24.0f / 64));
        // Quad 4 of the nine is the centre cell, which takes what the 8-pixel borders leave: 184 x
        // 84.
        EXPECT_EQ(Screen(d, 4 * 4 + 2) - Screen(d, 4 * 4), glm::vec2(200 - 16, 100 - 16));
    }

    image->SetType(ImageType::Filled);
    image->SetFillMethod(FillMethod::Horizontal);
    image->SetFillAmount(0.25f);
    Frame();
    {
        const UiCanvasDraw& d = Draw();
        ASSERT_EQ(d.vertices.size(), 4u);
        // A quarter of the 200 width is 50. The UVs are cut by the same share, 0.25 * 0.5 = 0.125,
        // so the picture is cropped and not squeezed.
        EXPECT_EQ(Screen(d, 2) - Screen(d, 0), glm::vec2(50, 100));
        EXPECT_FLOAT_EQ(d.vertices[2].uv.x, 0.125f);
    }
    // Radial on a square: at each eighth of a turn the swept area is that share of the square.
    image->SetFillMethod(FillMethod::Radial360);
    // The shape has to be square: on a 200 x 100 rectangle an eighth of a turn would not cover an
    // eighth of the area.
    image->Rect().SetSizeDelta({100, 100});
    for (bool clockwise : {true, false}) {
        image->SetFillClockwise(clockwise);
        // The sweep starts at the middle of the bottom edge, so 0.125, 0.375 and 0.875 end exactly
        // on corners, 0.5 ends at the middle of the top edge and 1 closes the turn.
        for (float amount : {0.125f, 0.375f, 0.5f, 0.875f, 1.0f}) {
            image->SetFillAmount(amount);
            Frame();
            const UiCanvasDraw& d = Draw();
            float area = 0;
            // The number of quads varies with the amount, so the areas of whatever was emitted are
            // summed. For 0.125 the sum should be 1250.
            for (std::size_t q = 0; q < d.vertices.size(); q += 4) area += QuadArea(d, q);
            EXPECT_NEAR(area, 100 * 100 * amount, 1e-1f) << amount << " clockwise " << clockwise;
        }
    }
    // An eighth from the bottom, clockwise, is the triangle towards the lower-left corner.
    image->SetFillClockwise(true);
    image->SetFillAmount(0.125f);
    Frame();
    float minX = 1e9f;
    for (std::size_t v = 0; v < Draw().vertices.size(); ++v) minX = std::min(minX, Screen(Draw(), v).x);
    // The square's left edge is at 400 - 50 = 350; a sweep in the other direction would not reach
    // it.
    EXPECT_FLOAT_EQ(minX, 350.0f);
}

TEST_F(DrawListTest, SpritesOfTheRenderModuleAreFoundByName) {
    auto texture = std::make_shared<Texture>("icons", engine::Image(64, 32));
    // The lambda holds its own share of the texture, so the sprites it makes can refer to it for
    // as long as the loader is set.
    Resources<Sprite>::SetLoader("sprite", [texture](const std::string& name, std::string& error) {
        if (name != "icons/lock") {
            error = "no sprite " + name;
            return std::shared_ptr<Sprite>();
        }
        // The sprite is the right half of the 64 x 32 texture: x from 32, 32 wide and the full 32
        // high.
        return std::make_shared<Sprite>(name, texture, glm::vec4(32, 0, 32, 32), glm::vec2(0.5f), 50.0f);
    });
    UiImage* image = Panel("Lock", nullptr, {0, 0}, {10, 10}).GetComponent<UiImage>();
    image->SetSprite("icons/lock");
    EXPECT_EQ(image->NativeSize(), glm::vec2(64, 64)); // 50 pixels per unit: twice the size
    Frame();
    const UiCanvasDraw& d = Draw();
    ASSERT_EQ(d.batches.size(), 1u);
    EXPECT_EQ(d.batches[0].texture.texture, texture.get());
    EXPECT_EQ(d.batches[0].texture.name, "icons");
    // Lower left of that half: 32 / 64 = 0.5 across and 32 / 32 = 1 down.
    EXPECT_EQ(d.vertices[0].uv, glm::vec2(0.5f, 1.0f));
    image->SetSprite("icons/none");
    // A name the loader refuses leaves the image without sprite information, not with that of the
    // previous sprite.
    EXPECT_EQ(image->SpriteInfo(), nullptr);
    // The loader is set through a static function, so it is taken out again to keep it from
    // answering in other tests.
    Resources<Sprite>::SetLoader("sprite", nullptr);
}

TEST_F(DrawListTest, MasksCutQuadsAndTheirUvs) {
    // The viewport covers 350..450 by 250..350 on screen, and "Half" starts at x = 400, so the
    // overlap is 50 pixels wide.
    SceneObject& viewport = Element("Viewport", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    viewport.AddComponent<RectMask>();
    UiImage* half = Panel("Half", &viewport, {50, 0}, {100, 100}).GetComponent<UiImage>(); // right half outside
    Panel("Outside", &viewport, {300, 0}, {50, 50});
    half->SetSprite("test/button");
    Frame();
    const UiCanvasDraw& d = Draw();
    ASSERT_EQ(d.vertices.size(), 4u); // the one fully outside is dropped
    EXPECT_TRUE(d.batches[0].clipped);
    // The clip rectangle is in canvas units around the canvas centre, unlike the screen positions
    // checked next.
    EXPECT_EQ(d.batches[0].clip, (engine::Rect{-50, -50, 100, 100}));
    EXPECT_EQ(Screen(d, 0), glm::vec2(400, 250));
    EXPECT_EQ(Screen(d, 2), glm::vec2(450, 350));
    EXPECT_FLOAT_EQ(d.vertices[2].uv.x, 0.25f); // half of the sprite's 0..0.5
}

TEST_F(DrawListTest, TextGlyphsBatchTogetherBetweenImages) {
    Panel("Back", nullptr, {0, 0}, {300, 100});
    SceneObject& label = Element("Label", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100});
    Text* text = label.AddComponent<Text>();
    // The colour markup is not drawn; it splits the text into two colours that still share one
    // batch.
    text->SetText("Stage <color=#ffff00ff>3</color>");
    text->SetFontSize(24);
    text->SetColor({1, 1, 1, 1});
    Panel("Front", nullptr, {0, 0}, {10, 10});
    Frame();
    const UiCanvasDraw& d = Draw();
    // Back, glyphs, Front. The two white panels cannot merge, since the text has to be drawn
    // between them.
    ASSERT_EQ(d.batches.size(), 3u);
    EXPECT_EQ(d.batches[1].texture.kind, UiTextureKind::Glyphs);
    ASSERT_NE(d.batches[1].texture.glyphs, nullptr);
    EXPECT_EQ(d.batches[1].vertexCount, 6u * 4u); // "Stage3": the space draws nothing
    // Glyph 5 is the "3". Vertices are shared by the whole canvas, so the index starts at the
    // batch's firstVertex.
    EXPECT_EQ(d.vertices[d.batches[1].firstVertex + 4 * 5].color, glm::vec4(1, 1, 0, 1));
    EXPECT_GT(d.batches[1].texture.glyphs->version, 0u);
}

TEST_F(DrawListTest, CanvasesDrawInSortingOrderAndNestedOverridesDrawAlone) {
    SceneObject& top = world.CreateObject("Top");
    top.AddComponent<Canvas>()->SetSortingOrder(5);
    Panel("OnTop", &top, {0, 0}, {10, 10});
    SceneObject& popup = Panel("Popup", nullptr, {0, 0}, {50, 50});
    auto* nested = popup.AddComponent<Canvas>();
    // With the override the popup leaves its parent canvas's list and is sorted by its own order,
    // 9, after the 5 of "Top".
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(9);
    Panel("Inside", &popup, {0, 0}, {20, 20});
    // Created after the popup yet drawn in the first list, because sorting order decides between
    // canvases.
    Panel("Base", nullptr, {0, 0}, {30, 30});
    Frame();
    const auto& lists = ui->DrawLists();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].canvas, canvas);
    EXPECT_EQ(lists[0].vertices.size(), 4u); // only "Base": the popup draws on its own
    EXPECT_EQ(lists[1].canvas, top.GetComponent<Canvas>());
    EXPECT_EQ(lists[2].canvas, nested);
    // The popup's own panel and "Inside" make two quads of four vertices.
    EXPECT_EQ(lists[2].vertices.size(), 8u);
}

} // namespace
} // namespace engine::testing_ui
