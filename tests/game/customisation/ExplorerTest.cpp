// The material explorer on the shipped explorer template and a code-built gun: the disc arc,
// apply and revert against the builder, locked patterns per gun, hiding with unapplied
// changes, the swatch-panel pool and back while a disc is selected.
#include "CustomFixture.h"

#include "engine/ui/Button.h"
#include "game/customisation/MaterialExplorer.h"
#include "game/shell/DataManager.h"

#include <cmath>

namespace {

using MaterialExplorer::MaterialExplorerPanel;
using Progress = MaterialExplorerPanel::ProgressState;

// Drives the material explorer panel against a gun that wears its camo finish, and checks the
// panel's own state as well as what reaches the gun's camouflage builder. Open builds the gun,
// commits the camo item, creates the panel from its template and hands it the builder before
// showing it. From there the tests either click through the panel or change the builder's colour
// and pattern builds directly, then read back locks, buttons, selections and dirty flags.
// Animation needs time, so tests that depend on it run frames through Seconds.
struct ExplorerFixture : CustomFixture {
    MaterialExplorerPanel* explorer = nullptr;
    TestGun g;

    void SetUp() override {
        CustomFixture::SetUp();
        Open("7");
    }
    // Returns void because gtest's ASSERT macros need that. A test may call it again for another
    // gun, which replaces both g and explorer.
    void Open(const std::string& gunId) {
        g = MakeGun(gunId);
        ASSERT_TRUE(g.finish->SelectItem("Camo"));
        g.finish->CommitSelection();
        explorer = engine::InstantiateAs<MaterialExplorerPanel>(engine::TemplateRef{"MaterialExplorer"});
        ASSERT_TRUE(explorer);
        // The builder has to be set before Show, which throws std::logic_error without one.
        explorer->SetMaterialBuilder(g.camo);
        explorer->Show(true, nullptr);
        host->RunFrames(2);
    }
    // Counts 30 frames to the second. The cast cuts off fractions, so one extra frame makes sure
    // the full time has passed: 0.5 s gives 15 + 1 = 16 frames.
    void Seconds(float s) { host->RunFrames(static_cast<int>(s * 30.0f) + 1); }
    MaterialExplorer::ColorPatternUI* Disc(int i) { return explorer->tiles()[static_cast<std::size_t>(i)].Get(); }
    // A missing button counts as not interactable, so an EXPECT_TRUE on this also proves that the
    // template has the button wired.
    bool Interactable(engine::Handle<engine::Button> b) { return b.Get() && b->Interactable(); }
    bool ShownObject(engine::Handle<engine::Button> b) { return b.Get() && b->Owner().ActiveSelf(); }
};

TEST_F(ExplorerFixture, TheDiscsStandOnAnArcLeftOfThePreview) {
    ASSERT_EQ(explorer->tiles().size(), 4u);
    const glm::vec3 centre = explorer->textureMeshRenderer->GetTransform().Position();
    // Four discs span 3 * 30 = 90 degrees, which leaves 270, and half of that is the first angle,
    // 135. The arc is therefore centred on 180 degrees, the left side.
    const float expected[] = {135, 165, 195, 225}; // (360 - 30 * 3) / 2 + 30 i
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 d = Disc(i)->GetTransform().Position() - centre;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), explorer->radius, 1e-4f) << i;
        float angle = glm::degrees(std::atan2(d.y, d.x));
        // atan2 answers from -180 to 180, so the discs at 195 and 225 degrees come out as -165 and
        // -135 until a full turn is added.
        if (angle < 0) angle += 360.0f;
        EXPECT_NEAR(angle, expected[i], 0.01f) << i;
    }
}

TEST_F(ExplorerFixture, RevertRestoresTheGunApplyKeepsItAndTheBuildStaysDirty) {
    EXPECT_EQ(explorer->CurrentProgressState(), Progress::Saved);
    EXPECT_FALSE(Interactable(explorer->applyBtn));
    const int before = g.camo->colorBuilds()[1]->selected();
    // The swatch is changed on the builder, not through the panel, so the panel's state has to
    // follow the builder. The index must differ from the starting one, or nothing would be
    // modified.
    g.camo->colorBuilds()[1]->SetSelected(6);
    EXPECT_EQ(explorer->CurrentProgressState(), Progress::Modified);
    EXPECT_TRUE(Interactable(explorer->applyBtn));
    EXPECT_TRUE(Interactable(explorer->revertBtn));
    explorer->Revert();
    EXPECT_EQ(g.camo->colorBuilds()[1]->selected(), before);
    EXPECT_EQ(explorer->CurrentProgressState(), Progress::Saved);

    g.camo->colorBuilds()[1]->SetSelected(6);
    // Without this step Hide would put the old swatch back, as HidingDropsWhatWasNotApplied shows.
    explorer->Save();
    explorer->Hide(true, nullptr);
    EXPECT_EQ(g.camo->colorBuilds()[1]->selected(), 6) << "applied changes stay when the explorer goes";
    EXPECT_TRUE(g.camo->dirty()) << "until the gun build is saved";
    EXPECT_TRUE(g.builder->dirty());
}

TEST_F(ExplorerFixture, HidingDropsWhatWasNotApplied) {
    // Moves the pattern from index 0 to 1, so that a pattern and a colour both have something to
    // lose when the panel hides.
    explorer->OnClickNext();
    g.camo->colorBuilds()[0]->SetSelected(4);
    explorer->Hide(true, nullptr);
    EXPECT_EQ(g.camo->textureBuild()->Selected(), 0);
    EXPECT_EQ(g.camo->colorBuilds()[0]->selected(), 0);
    EXPECT_FALSE(g.camo->dirty());
}

TEST_F(ExplorerFixture, ALockedPatternCannotBeAppliedUntilUnlockedAndOnlyForThisGun) {
    // The default patterns: Woodland, Plain, Desert, Digital (locked), Tiger (locked), Snow (locked).
    for (int i = 0; i < 3; ++i) explorer->OnClickNext();
    // Three steps from index 0 land on index 3. A locked pattern can be reached and previewed; it
    // is applying it that the lock bars.
    ASSERT_TRUE(explorer->Locked()) << "Digital is sold locked";
    EXPECT_FALSE(Interactable(explorer->applyBtn));
    EXPECT_TRUE(ShownObject(explorer->unlockBtn));
    EXPECT_TRUE(explorer->lockEffectGO->ActiveSelf());

    // The purse has to cover the price twice, since the second gun buys the pattern from the same
    // coins.
    ResourceManager::SetCoins(1000);
    const int price = g.camo->textureBuild()->Textures()[3]->LockDetails().Coins;
    // The click only raises the question. Coins are taken and the lock opens once the pop-up is
    // answered with yes.
    explorer->OnClickUnlock();
    ASSERT_TRUE(SharedPopUp()->active());
    SharedPopUp()->OnClickPositive();
    EXPECT_FALSE(explorer->Locked());
    EXPECT_EQ(ResourceManager::Coins(), 1000 - price);
    EXPECT_TRUE(Interactable(explorer->applyBtn));
    EXPECT_FALSE(ShownObject(explorer->unlockBtn));
    EXPECT_FALSE(explorer->lockEffectGO->ActiveSelf());

    // Another gun: still locked there, and it can be bought there too.
    World().DestroyNow(explorer->Owner());
    Open("8");
    for (int i = 0; i < 3; ++i) explorer->OnClickNext();
    EXPECT_TRUE(explorer->Locked()) << "unlocked for gun 7 only";
    explorer->OnClickUnlock();
    ASSERT_TRUE(SharedPopUp()->active()) << "the price question again, not an error";
    SharedPopUp()->OnClickPositive();
    EXPECT_FALSE(explorer->Locked());
    EXPECT_EQ(ResourceManager::Coins(), 1000 - 2 * price);
}

TEST_F(ExplorerFixture, APatternUnlockedByARewardedVideo) {
    for (int i = 0; i < 4; ++i) explorer->OnClickNext(); // Tiger
    ASSERT_TRUE(explorer->Locked());
    // With an empty purse and a scripted finished video, the unlock below can come only from the
    // advertisement.
    ResourceManager::SetCoins(0);
    Ads().ScriptResult("rewardedVideo", engine::AdResult::Finished);
    explorer->OnClickUnlock();
    ASSERT_TRUE(WorkshopPopUp()->active());
    WorkshopPopUp()->OnClickPositive();
    EXPECT_FALSE(explorer->Locked());
    // The gun and panel are built anew after this, so an open lock must have been read from
    // storage.
    Restart();
    Open("7");
    for (int i = 0; i < 4; ++i) explorer->OnClickNext();
    EXPECT_FALSE(explorer->Locked()) << "after a restart";
}

// A pool of one panel: switching discs lends the panel that is still hiding to the next disc,
// which must keep it shown; each selected disc listens to exactly one panel.
TEST_F(ExplorerFixture, TheSwatchPoolLendsAHidingPanelWithoutLosingIt) {
    // With a single panel the second disc cannot get a fresh one and has to take over the panel
    // that the first disc is still hiding.
    explorer->colorSwatchPanels.resize(1);
    auto* a = Disc(0);
    auto* b = Disc(1);
    explorer->SetSelected(0);
    Seconds(0.3f);
    MaterialExplorer::ColorSwatchPanel* panel = a->colorSwatchPanel();
    ASSERT_TRUE(panel);
    explorer->SetSelected(1);
    // Checked before any frame runs: the panel changes hands within SetSelected, not when the hide
    // animation ends.
    EXPECT_EQ(a->colorSwatchPanel(), nullptr);
    EXPECT_EQ(b->colorSwatchPanel(), panel);
    // Long enough for a hide begun by the first disc to end, which is the moment a leftover hide
    // would switch the lent panel off.
    Seconds(0.5f);
    EXPECT_TRUE(panel->Owner().ActiveSelf()) << "the first disc's hide must not put away the second's panel";
    explorer->SetSelected(0);
    Seconds(0.5f);
    EXPECT_EQ(a->colorSwatchPanel(), panel);
    EXPECT_TRUE(panel->Owner().ActiveSelf());

    // A swatch click reaches only the selected disc's build.
    const int other = g.camo->colorBuilds()[1]->selected();
    // Disc 0 edits colour build 0. If disc 1 were still listening to the shared panel, build 1
    // would turn to 7 as well.
    panel->colorTileUis()[7].Get()->OnClickButton();
    EXPECT_EQ(g.camo->colorBuilds()[0]->selected(), 7);
    EXPECT_EQ(g.camo->colorBuilds()[1]->selected(), other);
}

TEST_F(ExplorerFixture, BackWhileADiscIsSelectedClearsItAndFreesTheBottom) {
    int done = 0;
    explorer->OnCompleteUseBottomSpace.Add([&done] { ++done; });
    explorer->SetSelected(2);
    // Selecting a disc puts one entry on the back stack, and that entry is what Back runs below.
    ASSERT_EQ(buildHost->backStack.size(), 1u);
    EXPECT_TRUE(Disc(2)->selected());
    ASSERT_TRUE(buildHost->Back());
    EXPECT_EQ(explorer->Selected(), std::nullopt);
    EXPECT_FALSE(Disc(2)->selected());
    EXPECT_EQ(done, 1);
}

TEST_F(ExplorerFixture, ShowingWithoutABuilderIsRefused) {
    // A second panel is needed because the fixture's own one already has its builder.
    auto* other = engine::InstantiateAs<MaterialExplorerPanel>(engine::TemplateRef{"MaterialExplorer"});
    try {
        other->Show(true, nullptr);
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "you have to set material builder before show");
    }
    // The refusal must come before the panel marks itself as showing.
    EXPECT_FALSE(other->Showing());
}

} // namespace
