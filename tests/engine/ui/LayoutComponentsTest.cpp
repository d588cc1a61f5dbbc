/*
 * Puts layout groups, size fitters, layout elements and texts on real objects and checks the
 * rectangles after a frame. Sizes are asked for from the children up and then handed down from the
 * parent, so a test sets up the whole tree first and calls Frame() before it reads. Rectangles are
 * compared in the parent's space, whose origin is the parent's pivot, which is why many expected
 * values are negative.
 */
#include "UiTestWorld.h"

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace engine::testing_ui {
namespace {

using LayoutComponentsTest = UiTestWorld;

// The element's rectangle in its parent's space.
engine::Rect InParent(SceneObject& o) {
    // Worked out from the transform's data and the parent's current rectangle, so it is meaningful
    // only after the layout pass has set both.
    RectTransform& rt = RectTransform::Of(o);
    return rt.Data().RectInParent(rt.ParentRect());
}

// Gives an object a preferred size that does not depend on its content, and returns the element so
// a caller can chain further settings.
LayoutElement& Sized(SceneObject& o, float preferredWidth, float preferredHeight) {
    auto* e = o.AddComponent<LayoutElement>();
    e->SetPreferredWidth(preferredWidth);
    e->SetPreferredHeight(preferredHeight);
    return *e;
}

TEST_F(LayoutComponentsTest, StripOfTilesFitsItsContentAndPlacesTilesLeftToRight) {
    // A strip whose width fits its tiles: padding 10 / 20, spacing 5, tiles 80 and 120 wide.
    SceneObject& strip = Element("Strip", nullptr, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0.5f});
    auto* group = strip.AddComponent<HorizontalLayoutGroup>();
    // Left, right, top, bottom.
    group->SetPadding({10, 20, 4, 4});
    group->SetSpacing(5);
    group->SetChildControlWidth(true);
    group->SetChildControlHeight(true);
    // With expansion off the tiles keep their preferred widths, which makes the fitted width an
    // exact sum.
    group->SetChildForceExpandWidth(false);
    // The fitter drives the width alone; the height comes from the anchors, which stretch the
    // strip over the canvas's 600.
    auto* fitter = strip.AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(FitMode::PreferredSize);
    SceneObject& a = Element("A", &strip, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1});
    SceneObject& b = Element("B", &strip, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1});
    SceneObject& hidden = Element("Hidden", &strip, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1, 1});
    SceneObject& free = Element("Free", &strip, {0.5f, 0.5f}, {0.5f, 0.5f}, {33, 44}, {7, 7});
    Sized(a, 80, 30);
    Sized(b, 120, 30);
    Sized(hidden, 500, 30);
    Sized(free, 500, 30).SetIgnoreLayout(true);
    // Switched off before the first layout pass, so its 500 must not count towards the strip's
    // width.
    hidden.SetActive(false);

    // Positions are valid once the frame's layout pass has run.
    Frame();
    EXPECT_EQ(RectTransform::Of(strip).Size(), glm::vec2(10 + 80 + 5 + 120 + 20, 600));
    EXPECT_EQ(InParent(a), (engine::Rect{10, -296, 80, 600 - 8})); // the strip's rectangle starts at its left edge
    // 95 is the left padding 10, plus tile A's 80, plus one spacing of 5. The y of -296 is the
    // strip's lower edge at -300 plus the bottom padding 4.
    EXPECT_EQ(InParent(b), (engine::Rect{95, -296, 120, 600 - 8}));
    EXPECT_EQ(RectTransform::Of(free).AnchoredPosition(), glm::vec2(33, 44)); // left alone

    // A tile shown later joins the strip in the next layout pass.
    hidden.SetActive(true);
    Frame();
    EXPECT_EQ(RectTransform::Of(strip).Size().x, 10 + 80 + 5 + 120 + 5 + 500 + 20);
    // One tile further on: 95 + 120 + 5 = 220.
    EXPECT_EQ(InParent(hidden).x, 220);
}

TEST_F(LayoutComponentsTest, VerticalListOfTextsTakesTheTextsHeightsAtTheListWidth) {
    // Anchor and pivot are at the top, so the list grows downwards as its texts get taller.
    SceneObject& list = Element("List", nullptr, {0.5f, 1}, {0.5f, 1}, {0, 0}, {200, 0}, {0.5f, 1});
    auto* group = list.AddComponent<VerticalLayoutGroup>();
    group->SetChildControlWidth(true);
    group->SetChildControlHeight(true);
    group->SetChildForceExpandHeight(false);
    group->SetSpacing(2);
    list.AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
    const char* lines[] = {"short", "a much longer line of text that has to wrap inside two hundred units"};
    Text* texts[2];
    for (int i = 0; i < 2; ++i) {
        // The 10 x 10 is a placeholder that the group overwrites. Wrapping at 10 units instead of
        // 200 would give far taller texts, so widths have to be settled before heights are
        // measured.
        SceneObject& o = Element(i ? "Long" : "Short", &list, {0, 1}, {0, 1}, {0, 0}, {10, 10});
        texts[i] = o.AddComponent<Text>();
        texts[i]->SetText(lines[i]);
        texts[i]->SetFontSize(20);
    }
    Frame();
    const TextSettings s = texts[0]->Settings();
    // The expected heights come from the same measuring function at the list's width, so the test
    // does not depend on the metrics of a font.
    const float h0 = PreferredTextHeight(lines[0], s, 200), h1 = PreferredTextHeight(lines[1], s, 200);
    EXPECT_GT(h1, 2 * h0); // it wrapped at the list's width
    EXPECT_FLOAT_EQ(texts[1]->Rect().Size().x, 200);
    EXPECT_FLOAT_EQ(texts[1]->Rect().Size().y, h1);
    EXPECT_FLOAT_EQ(RectTransform::Of(list).Size().y, h0 + 2 + h1);
    EXPECT_FLOAT_EQ(InParent(texts[1]->Owner()).Max().y, -(h0 + 2)); // just below the first, from the top
}

TEST_F(LayoutComponentsTest, LayoutElementOutranksTextAndFlexibleChildrenShareTheRest) {
    SceneObject& row = Element("Row", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 50});
    auto* group = row.AddComponent<HorizontalLayoutGroup>();
    group->SetChildControlWidth(true);
    group->SetChildForceExpandWidth(false);
    SceneObject& label = Element("Label", &row, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    label.AddComponent<Text>()->SetText("a label wider than forty units");
    // The text asks for more than 40, and the element's 40 has to win; otherwise the flexible
    // children would get less than is expected below.
    Sized(label, 40, -1);
    SceneObject& one = Element("One", &row, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    SceneObject& three = Element("Three", &row, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    // Both flexible children prefer 0, so the room left is 400 - 40 = 360, shared 1 : 3 as 90 and
    // 270.
    Sized(one, 0, -1).SetFlexibleWidth(1);
    Sized(three, 0, -1).SetFlexibleWidth(3);
    Frame();
    EXPECT_FLOAT_EQ(InParent(label).width, 40);
    EXPECT_FLOAT_EQ(InParent(one).width, 90);
    EXPECT_FLOAT_EQ(InParent(three).width, 270);
    // The row's pivot is in its middle, so its left edge is at -200.
    EXPECT_FLOAT_EQ(InParent(three).x, -200 + 40 + 90);
}

} // namespace
} // namespace engine::testing_ui
