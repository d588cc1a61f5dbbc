/*
 * Checks the arithmetic that turns anchors, pivot, anchored position and size delta into a
 * rectangle, using plain values without a scene or canvas. Each test builds a RectData, changes it
 * through a setter where there is one to check, then resolves it against a parent rectangle or
 * size and compares edges. The y axis points up, so a rectangle's x and y are its lower-left
 * corner and Max() its upper-right.
 */
#include "engine/ui/RectData.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

TEST(RectData, RectInParentFromAnchorsPivotAndSize) {
    // Parent: 400 x 200 with its pivot in the middle, so its rectangle starts at (-200, -100).
    const Rect parent{-200.0f, -100.0f, 400.0f, 200.0f};
    // Initialisers run anchor min, anchor max, pivot, anchored position, size delta. The
    // upper-right case puts the pivot at (200 - 5, 100 - 5) = (195, 95); a 30 x 40 box hanging
    // from its own upper-right corner then starts at (165, 55).
    struct Case {
        const char* name;
        RectData data;
        Rect expected;
    } cases[] = {
        {"centred point anchors", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, {-50, -25, 100, 50}},
        {"lower-left corner, pivot at its corner",
         {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}},
         {-190, -80, 30, 40}},
        {"upper-right corner, pivot at its corner",
         {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {30, 40}},
         {165, 55, 30, 40}},
        {"fills the parent", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {-200, -100, 400, 200}},
        {"fills it with a 10 inset", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}}, {-190, -90, 380, 180}},
        {"horizontal strip at the bottom", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 60}}, {-200, -95, 400, 60}},
        {"stretch with an off-centre pivot", {{0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}}, {-200, -100, 400, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r = c.data.RectInParent(parent);
        ExpectRect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

TEST(RectData, LocalRectIsAroundThePivot) {
    RectData d;
    // The pivot is the origin, so the box starts at -0.25 * 80 = -20 and -1 * 40 = -40. The large
    // parent size must add nothing, because the default anchors coincide.
    d.pivot = {0.25f, 1.0f};
    d.sizeDelta = {80, 40};
    ExpectRect(d.LocalRect({1000, 1000}), -20, -40, 80, 40);
}

TEST(RectData, OffsetsMoveOneCornerAndKeepTheOther) {
    const Rect parent{0, 0, 300, 100};
    // Uneven anchors and an off-centre pivot make an offset change touch both position and size:
    // raising the left offset by 5 cuts the width by 5 and has to shift the pivot by 0.7 * 5 = 3.5
    // for the right edge to stay.
    RectData d{{0.2f, 0.1f}, {0.8f, 0.9f}, {0.3f, 0.6f}, {7, -3}, {12, 8}};
    const Rect before = d.RectInParent(parent);

    d.SetOffsetMin(d.OffsetMin() + glm::vec2(5, 6));
    Rect after = d.RectInParent(parent);
    EXPECT_FLOAT_EQ(after.x, before.x + 5);
    EXPECT_FLOAT_EQ(after.y, before.y + 6);
    EXPECT_FLOAT_EQ(after.Max().x, before.Max().x);
    EXPECT_FLOAT_EQ(after.Max().y, before.Max().y);

    d.SetOffsetMax(d.OffsetMax() + glm::vec2(-4, 9));
    const Rect last = d.RectInParent(parent);
    EXPECT_FLOAT_EQ(last.x, after.x);
    EXPECT_FLOAT_EQ(last.y, after.y);
    EXPECT_FLOAT_EQ(last.Max().x, after.Max().x - 4);
    EXPECT_FLOAT_EQ(last.Max().y, after.Max().y + 9);

    // Both offsets zero on stretched anchors: the element fills the anchored area exactly.
    RectData fill{{0, 0}, {1, 1}, {0.5f, 0.5f}, {33, 44}, {55, 66}};
    fill.SetOffsetMin({0, 0});
    fill.SetOffsetMax({0, 0});
    ExpectRect(fill.RectInParent(parent), 0, 0, 300, 100);
    EXPECT_FLOAT_EQ(fill.OffsetMin().x, 0.0f);
    EXPECT_FLOAT_EQ(fill.OffsetMax().y, 0.0f);
}

TEST(RectData, InsetFromEachParentEdge) {
    const Rect parent{0, 0, 200, 100};
    struct Case {
        RectEdge edge;
        Rect expected;
    } cases[] = {
        {RectEdge::Left, {10, 0, 30, 0}},
        {RectEdge::Right, {160, 0, 30, 0}},
        {RectEdge::Bottom, {0, 10, 0, 30}},
        {RectEdge::Top, {0, 60, 0, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edge));
        RectData d{{0, 0}, {0, 0}, {0.3f, 0.7f}, {0, 0}, {0, 0}};
        d.SetInsetAndSizeFromParentEdge(c.edge, 10, 30);
        const Rect r = d.RectInParent(parent);
        // An inset sets one axis only, so the zeros on the other axis in the table are not
        // compared. For Right, x is 200 - 10 - 30 = 160.
        const bool horizontal = c.edge == RectEdge::Left || c.edge == RectEdge::Right;
        if (horizontal) {
            EXPECT_FLOAT_EQ(r.x, c.expected.x);
            EXPECT_FLOAT_EQ(r.width, c.expected.width);
        } else {
            EXPECT_FLOAT_EQ(r.y, c.expected.y);
            EXPECT_FLOAT_EQ(r.height, c.expected.height);
        }
    }
}

TEST(RectData, SizeWithCurrentAnchorsOnStretchedAxis) {
    RectData d{{0.25f, 0}, {0.75f, 0}, {0.5f, 0.5f}, {0, 0}, {0, 20}};
    // The anchors span half of 200, so a width of 150 leaves a size delta of 50; on a 400 parent
    // that gives 200 + 50 = 250.
    d.SetSizeWithCurrentAnchors(0, 150, {200, 100});
    EXPECT_FLOAT_EQ(d.Size({200, 100}).x, 150.0f);
    EXPECT_FLOAT_EQ(d.Size({400, 100}).x, 250.0f); // the anchored span still follows the parent
}

} // namespace
} // namespace engine
