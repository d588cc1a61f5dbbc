// The item strip's snapping rule and the strip on a slot: which centred tile the scroller
// commits, the action text below it, and a strip set up without a builder.
#include "CustomFixture.h"

#include "game/customisation/TileScrollPanels.h"

#include <stdexcept>

namespace {

// The shipped strip's values: stopping speed 300, distance scale 20, farthest snap 150,
// immediate snap at or below 40.
TEST(StepScrollerRule, WhenAMovingStripIsSnapped) {
    const struct {
        const char* what;
        float v, a;
        bool snap;
    } cases[] = {
        {"still", 0, 40, false},
        {"a fling coasts on", 301, 40, false},
        {"slow and 40 off the middle", 30, 40, true},
        {"slow and within 5 of the middle", 30, 5, false},
        {"at the damping speed itself", 40, -40, true},
        {"moving right, the tile ahead beyond m (m = 200 * 20 / 300 = 13.3)", 200, 20, true},
        {"moving right, the tile ahead but nearer than m", 200, 10, false},
        {"moving right, the tile behind", 200, -20, false},
        {"moving right, the tile ahead too far", 200, 150, false},
        {"moving left, the tile ahead", -200, -20, true},
        {"moving left, the tile behind", -200, 20, false},
        {"at the stopping speed (m = 20)", 300, 21, true},
        {"at the stopping speed, nearer than m", 300, 19, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepScroller::ShouldSnap(c.v, c.a, 300, 20, 150, 40), c.snap) << c.what;
}

TEST_F(CustomFixture, AStripWithoutABuilderRefusesToStart) {
    auto* strip = engine::InstantiateAs<BuildPartScrollPanel>(engine::TemplateRef{"BuildPartStrip"});
    ASSERT_TRUE(strip);
    try {
        strip->Init();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "You have to setup build part before Init Called");
    }
    EXPECT_FALSE(strip->Initialized());
}

TEST_F(CustomFixture, AStripShowsTheShownItemAndItsAction) {
    TestGun g = MakeGun();
    auto* strip = engine::InstantiateAs<BuildPartScrollPanel>(engine::TemplateRef{"BuildPartStrip"});
    strip->SetBuildPart(g.muzzle);
    strip->Init();
    ASSERT_TRUE(host->RunUntil([strip] { return strip->Initialized(); }, 30));
    EXPECT_EQ(strip->uiTilesList().size(), 3u);
    EXPECT_EQ(strip->actionText(), "") << "the committed item is centred: equipped";

    // Hidden, scrolling previews nothing; shown, the centred item is previewed.
    g.muzzle->SelectItem("P7/Muzzle/Suppressor");
    strip->Show(true, nullptr);
    EXPECT_EQ(strip->currentIndex(), 2);
    EXPECT_EQ(strip->actionText(), "Tap To Unlock");
    EXPECT_TRUE(g.Shown("P7/Muzzle/Suppressor"));
    g.muzzle->SelectItem("P7/Muzzle/Brake");
    EXPECT_EQ(strip->actionText(), "Tap To Equip");

    // Hiding while a preview is shown drops it.
    bool hidden = false;
    strip->Hide(true, [&hidden] { hidden = true; });
    EXPECT_TRUE(g.Shown("P7/Muzzle/Bare"));
    EXPECT_FALSE(g.Shown("P7/Muzzle/Brake"));
    EXPECT_FALSE(hidden) << "the slide takes half a second";
    host->RunFrames(17);
    EXPECT_TRUE(hidden);
}

} // namespace
