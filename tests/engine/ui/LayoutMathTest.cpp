/*
 * Checks the arithmetic of linear layout on plain numbers, with no scene or components.
 * LinearLayoutSizes adds up what a group asks for along one axis, and LinearLayoutPlace divides a
 * given length among the items and returns an offset and size for them. The tests treat axis 0 as
 * width and axis 1 as height, with offsets measured from the left or the top. Along the group's
 * direction items follow one another; across it they share the same room.
 */
#include "engine/ui/LayoutMath.h"

#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Builds an item from minimum, preferred and flexible values per axis. The size is what the item
// keeps when the group does not control that axis, so tests of controlled axes leave it at zero.
LayoutItem Item(float minW, float prefW, float flexW, glm::vec2 size = {0, 0}, float minH = 0, float prefH = 0,
                float flexH = 0) {
    LayoutItem it;
    it.axis[0] = {minW, prefW, flexW};
    it.axis[1] = {minH, prefH, flexH};
    it.size = size;
    return it;
}

std::vector<LayoutPlacement> Place(const LinearLayoutSettings& s, const std::vector<LayoutItem>& items, int axis,
                                   float container) {
    // The output is sized beforehand, one slot per item, because LinearLayoutPlace writes into it.
    std::vector<LayoutPlacement> out(items.size());
    LinearLayoutPlace(s, items, axis, container, out);
    return out;
}

TEST(LayoutMath, AlongTheDirectionChildrenGrowFromMinimumToPreferredThenShareFlexibleRoom) {
    LinearLayoutSettings s;
    s.padding = {10, 20, 0, 0};
    s.spacing = 5;
    // The other axis is left at its defaults, as this test asks about axis 0 alone.
    s.controlChildSize[0] = true;
    s.childForceExpand[0] = false;
    const std::vector<LayoutItem> items{Item(20, 60, 0), Item(40, 80, 1), Item(0, 30, 3)};

    const LayoutSizes total = LinearLayoutSizes(s, items, 0);
    EXPECT_FLOAT_EQ(total.min, 30 + 60 + 10);        // padding + minima + 2 spacings
    EXPECT_FLOAT_EQ(total.preferred, 30 + 170 + 10); // padding + preferred + 2 spacings
    EXPECT_FLOAT_EQ(total.flexible, 4);

    // At 155 the room is (155 - 100) / (210 - 100) = 0.5 of the way, so the widths are 20 + 20, 40
    // + 20 and 0 + 15.
    struct Case {
        float container;
        float widths[3];
    } cases[] = {
        {80, {20, 40, 0}},                     // below the minimum: minima, overflowing
        {100, {20, 40, 0}},                    // exactly the minimum
        {155, {40, 60, 15}},                   // half way from minimum to preferred
        {210, {60, 80, 30}},                   // exactly preferred
        {250, {60, 80 + 10, 30 + 30}},         // 40 spare shared 1 : 3 by flexibility
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container);
        const auto p = Place(s, items, 0, c.container);
        // Starts at the left padding and adds width and spacing, so a wrong size also shows up in
        // the positions that follow it.
        float x = 10;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(p[i].setsSize);
            EXPECT_NEAR(p[i].size, c.widths[i], 1e-4f) << i;
            EXPECT_NEAR(p[i].position, x, 1e-4f) << i;
            x += c.widths[i] + 5;
        }
    }
}

TEST(LayoutMath, ForceExpandSharesRoomEvenlyAndAlignmentPlacesFixedChildren) {
    LinearLayoutSettings s;
    s.controlChildSize[0] = true;
    s.childForceExpand[0] = true;
    const std::vector<LayoutItem> items{Item(0, 10, 0), Item(0, 30, 0)};
    // Neither item is flexible by itself; force expansion makes them share the 100 - 40 = 60
    // equally, whatever their preferred sizes.
    auto p = Place(s, items, 0, 100); // 60 spare, 30 each
    EXPECT_FLOAT_EQ(p[0].size, 40);
    EXPECT_FLOAT_EQ(p[1].size, 60);
    EXPECT_FLOAT_EQ(p[1].position, 40);

    // Not controlled, not expanded: children keep their sizes and the row is aligned as a block.
    s.controlChildSize[0] = false;
    s.childForceExpand[0] = false;
    // Minimum and preferred are zero, so the result can come only from the fixed sizes 20 and 30.
    // They leave 50 of the 100 free, hence the offsets 0, 25 and 50.
    const std::vector<LayoutItem> fixed{Item(0, 0, 0, {20, 10}), Item(0, 0, 0, {30, 10})};
    struct Case {
        TextAnchor align;
        float first;
    } cases[] = {{TextAnchor::UpperLeft, 0}, {TextAnchor::MiddleCenter, 25}, {TextAnchor::LowerRight, 50}};
    for (const Case& c : cases) {
        s.childAlignment = c.align;
        p = Place(s, fixed, 0, 100);
        // The group does not own the size here: the placement reports the child's 20 but says not
        // to write it.
        EXPECT_FALSE(p[0].setsSize);
        EXPECT_FLOAT_EQ(p[0].size, 20);
        EXPECT_FLOAT_EQ(p[0].position, c.first);
        EXPECT_FLOAT_EQ(p[1].position, c.first + 20);
    }

    // Expanded but not controlled: each child sits aligned inside its expanded cell.
    s.childForceExpand[0] = true;
    s.childAlignment = TextAnchor::UpperCenter;
    p = Place(s, fixed, 0, 100); // cells 45 and 55 wide
    // The spare 50 is split evenly, 20 + 25 = 45 and 30 + 25 = 55, and the children sit 12.5 into
    // their cells.
    EXPECT_FLOAT_EQ(p[0].position, (45 - 20) * 0.5f);
    EXPECT_FLOAT_EQ(p[1].position, 45 + (55 - 30) * 0.5f);
}

TEST(LayoutMath, AcrossTheDirection) {
    LinearLayoutSettings s; // horizontal: the cross axis is the height (1), measured from the top
    s.padding = {0, 0, 4, 6};
    s.controlChildSize[1] = true;
    s.childForceExpand[1] = false;
    s.childAlignment = TextAnchor::MiddleLeft;
    const std::vector<LayoutItem> items{Item(0, 0, 0, {}, 10, 20, 0), Item(0, 0, 0, {}, 10, 20, 1),
                                        Item(0, 0, 0, {}, 50, 60, 0)};
    const LayoutSizes total = LinearLayoutSizes(s, items, 1);
    // Across the direction the largest child counts, not the sum: 50 + 10 padding for the minimum
    // and 60 + 10 for the preferred size.
    EXPECT_FLOAT_EQ(total.min, 60);
    EXPECT_FLOAT_EQ(total.preferred, 70);
    EXPECT_FLOAT_EQ(total.flexible, 1);

    const auto p = Place(s, items, 1, 50); // inner height 40
    EXPECT_FLOAT_EQ(p[0].size, 20);                 // preferred, not flexible
    EXPECT_FLOAT_EQ(p[0].position, 4 + (40 - 20) * 0.5f);
    EXPECT_FLOAT_EQ(p[1].size, 40);                 // flexible: the whole inner height
    EXPECT_FLOAT_EQ(p[1].position, 4);
    EXPECT_FLOAT_EQ(p[2].size, 50);                 // never below its minimum
    // The child is 10 larger than the inner height, so centring gives (40 - 50) / 2 = -5 and it
    // sticks out equally on both sides.
    EXPECT_FLOAT_EQ(p[2].position, 4 - 5);
}

TEST(LayoutMath, VerticalGroupFillsTopDownAndReverseArrangementFlipsTheOrder) {
    LinearLayoutSettings s;
    s.vertical = true;
    s.padding = {0, 0, 3, 0};
    s.spacing = 2;
    s.controlChildSize[1] = true;
    s.childForceExpand[1] = false;
    const std::vector<LayoutItem> items{Item(0, 0, 0, {}, 0, 10, 0), Item(0, 0, 0, {}, 0, 20, 0)};
    EXPECT_FLOAT_EQ(LinearLayoutSizes(s, items, 1).preferred, 3 + 10 + 2 + 20);
    // 35 is exactly the preferred height, so there is nothing spare to move the children.
    auto p = Place(s, items, 1, 35);
    EXPECT_FLOAT_EQ(p[0].position, 3);
    // Top padding 3, the first child's 10 and the spacing 2.
    EXPECT_FLOAT_EQ(p[1].position, 15);
    s.reverseArrangement = true;
    p = Place(s, items, 1, 35);
    EXPECT_FLOAT_EQ(p[1].position, 3);
    // Placements keep the index of their item; only the order along the axis turns round. Item 0
    // now follows item 1: 3 + 20 + 2 = 25.
    EXPECT_FLOAT_EQ(p[0].position, 25);
}

TEST(LayoutMath, EmptyGroupAsksForItsPaddingOnly) {
    LinearLayoutSettings s;
    s.padding = {1, 2, 3, 4};
    // Spacing goes between children, so with none it must add nothing, and must not come out as
    // minus one gap either.
    s.spacing = 10;
    EXPECT_EQ(LinearLayoutSizes(s, {}, 0), (LayoutSizes{3, 3, 0}));
    EXPECT_EQ(LinearLayoutSizes(s, {}, 1), (LayoutSizes{7, 7, 0}));
}

} // namespace
} // namespace engine
