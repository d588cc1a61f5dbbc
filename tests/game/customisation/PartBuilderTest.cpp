// The builders of one slot: ids, the selection rules (preview, commit, revert, save), the
// material slot's renderer, and unlocking for coins or a rewarded video.
#include "CustomFixture.h"

#include "engine/render/Material.h"
#include "game/customisation/GlobalHandler.h"
#include "game/shell/DataManager.h"
#include "game/shell/PrefManagerSim.h"

#include <stdexcept>

namespace {

using State = ItemablePartBuilder::State;
using Index = std::optional<int>;

// Reads the three muzzle parts in item order, so position i matches the builder's index i: {false,
// true, false} means only Brake (index 1) is shown. The tests compare this with CurrentlyActive()
// separately, which catches an index that moved without its part, or a part without its index.
std::vector<bool> MuzzlesShown(const TestGun& g) {
    return {g.Shown("P7/Muzzle/Bare"), g.Shown("P7/Muzzle/Brake"), g.Shown("P7/Muzzle/Suppressor")};
}

TEST_F(CustomFixture, APartIdIsItsPathBelowTheRoot) {
    TestGun g = MakeGun();
    EXPECT_EQ(GlobalHandler::GetUniqueID(*g.Part("P7/Muzzle/Brake")), "P7/Muzzle/Brake");
    EXPECT_EQ(GlobalHandler::GetUniqueID(*g.root), "Gun_7_0") << "a root keeps its own name";
    EXPECT_EQ(g.muzzle->GetItem(1)->Id(), "P7/Muzzle/Brake");
    // Renames the first root before the second gun is built. The two Brake ids still agree because
    // an id starts below the root, so renaming a build slot does not orphan what is recorded under
    // the id.
    g.root->SetName("Gun_7_2");
    TestGun other = MakeGun("7");
    EXPECT_EQ(other.muzzle->GetItem(1)->Id(), g.muzzle->GetItem(1)->Id()) << "the same id in every build slot";
    EXPECT_EQ(g.muzzle->GetItem(1)->Name(), "Brake");
    EXPECT_EQ(g.muzzle->GetItem("P7/Muzzle/Suppressor").get(), g.muzzle->GetItem(2).get());
    EXPECT_EQ(g.muzzle->GetItem("nope"), nullptr);
}

TEST_F(CustomFixture, InitTakesTheFirstShownPartOrNothing) {
    // With false the test calls Init() itself, which leaves room to arrange the parts first.
    // Init() reads the starting selection from what is shown at that moment.
    TestGun g = MakeGun("7", false);
    g.Part("P7/Muzzle/Bare")->SetActive(false);
    // Suppressor is switched on before Brake, yet the expected index is 1: item order decides
    // which shown part wins, not the order of activation.
    g.Part("P7/Muzzle/Suppressor")->SetActive(true);
    g.Part("P7/Muzzle/Brake")->SetActive(true);
    g.builder->Init();
    EXPECT_EQ(g.muzzle->Selected(), Index(1));
    EXPECT_EQ(g.muzzle->CurrentlyActive(), Index(1));
    EXPECT_FALSE(g.muzzle->dirty());

    // With no part shown, both indices are empty rather than 0, and the slot is clean. Code that
    // uses Selected() has to allow for an empty value.
    TestGun none = MakeGun("8", false);
    none.Part("P7/Muzzle/Bare")->SetActive(false);
    none.builder->Init();
    EXPECT_EQ(none.muzzle->Selected(), std::nullopt);
    EXPECT_EQ(none.muzzle->CurrentlyActive(), std::nullopt);
    EXPECT_EQ(none.muzzle->currentState(), State::None);
    EXPECT_FALSE(none.muzzle->dirty());
}

TEST_F(CustomFixture, APreviewShowsTheItemUntilCommittedOrReverted) {
    TestGun g = MakeGun();
    GoTypePartBuilder& m = *g.muzzle;
    // A preview moves CurrentlyActive() to 1 and leaves Selected() at 0. RevertItem() goes back to
    // Selected(), while CommitSelection() copies the previewed index into it and ends the waiting
    // state.
    ASSERT_TRUE(m.SelectItem("P7/Muzzle/Brake"));
    EXPECT_EQ(MuzzlesShown(g), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(m.currentState(), State::WaitingForCommit);
    EXPECT_EQ(m.Selected(), Index(0)) << "a preview does not commit";
    m.RevertItem();
    EXPECT_EQ(MuzzlesShown(g), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(m.currentState(), State::None);
    EXPECT_EQ(m.CurrentlyActive(), Index(0));

    ASSERT_TRUE(m.SelectItem("P7/Muzzle/Brake"));
    m.CommitSelection();
    EXPECT_EQ(m.Selected(), Index(1));
    EXPECT_EQ(m.currentState(), State::None);
    EXPECT_TRUE(m.dirty());

    // Selecting the shown item again changes nothing, and an unknown id is refused.
    g.Part("P7/Muzzle/Bare")->SetActive(true); // a hook would hide it again
    // Still returns true, because the item asked for is the one shown. Bare was switched on by
    // hand just before, so its staying visible shows that the call ended before any part was
    // switched.
    EXPECT_TRUE(m.SelectItem("P7/Muzzle/Brake"));
    EXPECT_TRUE(g.Shown("P7/Muzzle/Bare")) << "no hook ran";
    // Takes back the manual change, so that the last check sees only what the builder itself left
    // behind after the refused id.
    g.Part("P7/Muzzle/Bare")->SetActive(false);
    EXPECT_FALSE(m.SelectItem("P7/Muzzle/Bayonet"));
    EXPECT_EQ(m.CurrentlyActive(), Index(1));
    EXPECT_EQ(MuzzlesShown(g), (std::vector<bool>{false, true, false}));
}

TEST_F(CustomFixture, CommittingWithoutAPreviewIsRefusedAndChangesNothing) {
    TestGun g = MakeGun();
    try {
        // The state is None here, so the commit throws instead of committing the shown item a
        // second time. The message is compared exactly, including its leading space.
        g.muzzle->CommitSelection();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), " The Current state is not in waiting for commit");
    }
    EXPECT_EQ(g.muzzle->Selected(), Index(0));
    EXPECT_FALSE(g.muzzle->dirty());
}

// Each case: what the player did after the build was saved with Bare, then Save() or Revert().
TEST_F(CustomFixture, SaveAndRevertOfOneSlot) {
    // The third case is the subtle one. Previewing Brake over a committed Bare leaves the slot
    // clean, because only a commit makes it dirty, so Save() has nothing to do and does not touch
    // the preview: selected 0, shown 1, saved 0. In the second case the slot is dirty, so Save()
    // stores index 1 and also brings the view back from Suppressor (2) to Brake (1).
    const struct {
        const char* what;
        std::vector<std::pair<const char*, bool>> steps; // item, commit it
        bool save;                                        // else revert
        // selected is the committed item, shown is the visible one, which may be a preview, and
        // saved is the index that Revert() returns to.
        Index selected, shown, saved;
        std::vector<bool> muzzles;
        bool dirty;
    } cases[] = {
        {"commit Brake, revert: Bare again and clean", {{"Brake", true}}, false, 0, 0, 0, {true, false, false}, false},
        {"commit Brake, preview Suppressor, save: the preview is dropped",
         {{"Brake", true}, {"Suppressor", false}}, true, 1, 1, 1, {false, true, false}, false},
        {"preview Brake with Bare committed, save: nothing to save, the preview stays",
         {{"Brake", false}}, true, 0, 1, 0, {false, true, false}, false},
        {"commit Brake, preview Bare, revert: Bare committed", {{"Brake", true}, {"Bare", false}}, false, 0, 0, 0,
         {true, false, false}, false},
        {"commit Brake, save", {{"Brake", true}}, true, 1, 1, 1, {false, true, false}, false},
    };
    for (const auto& c : cases) {
        // A fresh gun for each case starts with Bare committed and saved as index 0, which the
        // expected values rely on.
        TestGun g = MakeGun();
        for (auto [item, commit] : c.steps) {
            ASSERT_TRUE(g.muzzle->SelectItem(std::string("P7/Muzzle/") + item)) << c.what;
            // A step without a commit leaves its preview pending, so Save() or Revert() below
            // meets the slot while it waits for a commit.
            if (commit) g.muzzle->CommitSelection();
        }
        if (c.save) g.muzzle->Save();
        else g.muzzle->Revert();
        EXPECT_EQ(g.muzzle->Selected(), c.selected) << c.what;
        EXPECT_EQ(g.muzzle->CurrentlyActive(), c.shown) << c.what;
        EXPECT_EQ(g.muzzle->saveSelectedIndex(), c.saved) << c.what;
        EXPECT_EQ(MuzzlesShown(g), c.muzzles) << c.what;
        EXPECT_EQ(g.muzzle->dirty(), c.dirty) << c.what;
        // Removed at once, so that the next case does not build its gun beside this one.
        World().DestroyNow(*g.root);
    }
}

TEST_F(CustomFixture, RevertingToASaveWithoutAnItemHidesTheShownPart) {
    TestGun g = MakeGun("7", false);
    g.Part("P7/Muzzle/Bare")->SetActive(false);
    // Nothing is shown at this point, so the saved state is "no item". Reverting to it cannot work
    // by showing another part; it has to hide Brake and empty both indices.
    g.builder->Init();
    ASSERT_TRUE(g.muzzle->SelectItem("P7/Muzzle/Brake"));
    g.muzzle->CommitSelection();
    ASSERT_TRUE(g.muzzle->dirty());
    g.muzzle->Revert();
    EXPECT_EQ(MuzzlesShown(g), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(g.muzzle->Selected(), std::nullopt);
    EXPECT_EQ(g.muzzle->CurrentlyActive(), std::nullopt);
    EXPECT_FALSE(g.muzzle->dirty());
}

TEST_F(CustomFixture, AMaterialSlotSwitchesItsRenderersMaterial) {
    TestGun g = MakeGun();
    MaterialTypePartBuilder& f = *g.finish;
    EXPECT_EQ(f.Selected(), Index(0)) << "Steel is on the renderer";
    ASSERT_TRUE(f.SelectItem("Polymer"));
    EXPECT_EQ(g.receiver->SharedMaterial()->Name(), "Polymer");
    // Active() follows the preview, although nothing has been committed and Selected() is still 0.
    EXPECT_TRUE(f.GetItem(1)->Active());
    EXPECT_FALSE(f.GetItem(0)->Active());
    f.RevertItem();
    EXPECT_EQ(g.receiver->SharedMaterial()->Name(), "Steel");
    // The camo item hands its builder the renderer and the item's material.
    EXPECT_EQ(g.camo->meshRenderer.Get(), g.receiver);
    EXPECT_EQ(g.camo->sampleMaterial, MaterialNamed("Camo"));
    // Of the finishes, index 2 is the one that brings a builder of its own. The cast puts both
    // sides of the next comparison on the same interface pointer.
    ASSERT_EQ(f.GetItem(2)->Extras().size(), 1u);
    EXPECT_EQ(f.GetItem(2)->Extras()[0], static_cast<IExtraPart*>(g.camo));
}

TEST_F(CustomFixture, AMaterialSlotKnowsItsMaterialUnderAnInstanceName) {
    const char* names[] = {"Polymer (Instance)", "Poly mer", "Polymer (Instance) (Instance)"};
    for (const char* name : names) {
        TestGun g = MakeGun("7", false);
        // The copy is a different object from the listed Polymer, so comparing pointers would not
        // find it. The slot has to go by name and tolerate a stray space and one or more instance
        // suffixes; each of the three names must lead to index 1.
        auto copy = MaterialNamed("Polymer")->MakeInstance();
        copy->SetName(name);
        g.receiver->SetSharedMaterial(copy);
        // Has to follow the material change, since Init() is what matches the renderer's material
        // against the items.
        g.builder->Init();
        EXPECT_EQ(g.finish->Selected(), Index(1)) << name;
        World().DestroyNow(*g.root);
    }
}

TEST_F(CustomFixture, ExtrasAreTheBuildersAmongTheListedComponents) {
    TestGun g = MakeGun();
    BuildItemGoType& brake = g.muzzle->_buildItemGoTypes[1];
    EXPECT_FALSE(brake.HasExtra());
    // Two entries, one of them a builder: HasExtra() only asks whether the list holds something,
    // while Extras() filters by type. A true HasExtra() is therefore no promise about how many
    // builders Extras() returns.
    brake._extras = {engine::Handle<engine::Component>(g.receiver), engine::Handle<engine::Component>(g.finish)};
    EXPECT_TRUE(brake.HasExtra()) << "any entry counts";
    ASSERT_EQ(brake.Extras().size(), 1u) << "the renderer is not a builder";
    EXPECT_EQ(brake.Extras()[0], static_cast<IExtraPart*>(g.finish));
}

// ---------------------------------------------------------------- locks and unlocking

TEST_F(CustomFixture, APreLockedItemStaysUnlockedOnceUnlocked) {
    TestGun g = MakeGun();
    auto suppressor = g.muzzle->GetItem(2);
    EXPECT_TRUE(suppressor->Locked());
    EXPECT_FALSE(g.muzzle->GetItem(1)->Locked());
    // Brake is sold unlocked, and that outranks the written flag. Only an item that starts out
    // locked, such as Suppressor, can read as locked.
    g.muzzle->GetItem(1)->SetLocked(true);
    EXPECT_FALSE(g.muzzle->GetItem(1)->Locked()) << "an item sold unlocked never reads locked";
    suppressor->SetLocked(false);
    EXPECT_TRUE(suppressor->Locked()) << "writing false records nothing by itself";

    // This call records the unlock under the item's id, which SetLocked(false) above did not do.
    // Unlocking code has to go through here for the item to open and stay open.
    GlobalHandler::SetItemLocked(*suppressor, false);
    EXPECT_FALSE(suppressor->Locked());
    Restart();
    // Gun 9 has the same part path and so the same id, which is why it finds the unlock recorded
    // through gun 7.
    TestGun again = MakeGun("9");
    EXPECT_FALSE(again.muzzle->GetItem(2)->Locked()) << "by id, for every gun with the same part path";
    again.muzzle->GetItem(2)->SetLocked(true);
    EXPECT_TRUE(again.muzzle->GetItem(2)->Locked()) << "re-locked";
}

// One row of the unlock table. The price is 300, so buy matters only with at least 300 coins, and
// watch only when the item was not bought. An empty heard means that the callback was not called
// at all: a failed or declined unlock is silent and does not report false.
struct UnlockCase {
    const char* what;
    int coins;
    bool buy;               // answer to the price question (when asked)
    bool videoReady;
    engine::AdResult video; // when offered and accepted
    bool watch;             // answer to the video offer
    bool unlocked;
    // Only a purchase costs coins: 300 - 300 = 0, while a finished video unlocks the item and
    // leaves 299 at 299.
    int coinsAfter;
    std::vector<bool> heard;
};

TEST_F(CustomFixture, UnlockingForCoinsOrARewardedVideo) {
    const UnlockCase cases[] = {
        {"exactly the price, yes", 300, true, true, engine::AdResult::Finished, true, true, 0, {true}},
        {"enough coins, no; video finished", 1000, false, true, engine::AdResult::Finished, true, true, 1000, {true}},
        {"too few coins; video finished", 299, true, true, engine::AdResult::Finished, true, true, 299, {true}},
        {"too few coins; video skipped", 10, true, true, engine::AdResult::Skipped, true, false, 10, {}},
        {"too few coins; video failed", 10, true, true, engine::AdResult::Failed, true, false, 10, {}},
        {"too few coins; the offer declined", 10, true, true, engine::AdResult::Finished, false, false, 10, {}},
        {"too few coins; no video to offer", 10, true, false, engine::AdResult::Finished, true, false, 10, {}},
    };
    for (const UnlockCase& c : cases) {
        // Each case starts from a restarted game and a new gun; the coins and the scripted video
        // are set afterwards and before UnlockItem(), which chooses its path from the coins.
        Restart();
        TestGun g = MakeGun();
        ResourceManager::SetCoins(c.coins);
        SetVideo(c.videoReady);
        Ads().ScriptResult("rewardedVideo", c.video);
        std::vector<bool> heard;
        g.muzzle->UnlockItem("P7/Muzzle/Suppressor", [&heard](bool ok) { heard.push_back(ok); });
        // With 300 coins or more the price question comes first, on the shared pop-up. With 299 it
        // is skipped and the video offer appears straight away on the workshop's own pop-up.
        if (c.coins >= 300) {
            ASSERT_TRUE(SharedPopUp()->active()) << c.what << ": the price question";
            EXPECT_NE(SharedPopUp()->tile().message.find("Suppressor"), std::string::npos) << c.what;
            c.buy ? SharedPopUp()->OnClickPositive() : SharedPopUp()->OnClickNegative();
        } else {
            EXPECT_FALSE(SharedPopUp()->active()) << c.what << ": no price question without the coins";
        }
        const bool bought = c.coins >= 300 && c.buy;
        // Reached both by too few coins and by a no to the price, so refusing to pay still leads
        // to the video offer.
        if (!bought) {
            ASSERT_TRUE(WorkshopPopUp()->active()) << c.what << ": the workshop's pop-up offers a video";
            // Without a video there is nothing to accept or decline, so the pop-up has a single
            // button. The last case presses it through watch = true, and the item stays locked.
            EXPECT_EQ(WorkshopPopUp()->tile().onlyPositive, !c.videoReady) << c.what;
            if (c.videoReady) {
                EXPECT_NE(WorkshopPopUp()->tile().message.find("Suppressor"), std::string::npos);
            }
            c.watch ? WorkshopPopUp()->OnClickPositive() : WorkshopPopUp()->OnClickNegative();
        }
        // Gives the video's result and the callback time to arrive before anything is checked.
        host->RunFrames(2);
        EXPECT_EQ(heard, c.heard) << c.what;
        EXPECT_EQ(g.muzzle->GetItem(2)->Locked(), !c.unlocked) << c.what;
        EXPECT_EQ(ResourceManager::Coins(), c.coinsAfter) << c.what;
        // Reads the lock again from a new gun after a restart, which shows that the unlock was
        // stored and not merely held by the old builder.
        Restart();
        TestGun after = MakeGun();
        EXPECT_EQ(after.muzzle->GetItem(2)->Locked(), !c.unlocked) << c.what << ", after a restart";
        // Clears the stored unlock. Otherwise the next case would find Suppressor open, and
        // UnlockItem() would do nothing.
        DataManager::DeleteAll();
    }
}

TEST_F(CustomFixture, UnlockingAnItemThatIsNotLockedDoesNothing) {
    TestGun g = MakeGun();
    // Enough for the price, so the missing pop-ups come from the lock state or the unknown id and
    // not from a lack of coins. The callback stays silent in both calls, so a caller must not wait
    // for it.
    ResourceManager::SetCoins(1000);
    bool heard = false;
    g.muzzle->UnlockItem("P7/Muzzle/Brake", [&heard](bool) { heard = true; });
    g.muzzle->UnlockItem("P7/Muzzle/Nothing", [&heard](bool) { heard = true; });
    EXPECT_FALSE(heard);
    EXPECT_FALSE(SharedPopUp()->active());
    EXPECT_FALSE(WorkshopPopUp()->active());
    EXPECT_EQ(ResourceManager::Coins(), 1000);
}

TEST_F(CustomFixture, AnAnswerAfterTheBuilderIsGoneIsIgnored) {
    TestGun g = MakeGun();
    // No coins leads straight to the video offer, the path on which the answer comes back to the
    // builder.
    ResourceManager::SetCoins(0);
    bool heard = false;
    g.muzzle->UnlockItem("P7/Muzzle/Suppressor", [&heard](bool) { heard = true; });
    ASSERT_TRUE(WorkshopPopUp()->active());
    World().DestroyNow(*g.root);
    // A finished video is the result that would unlock the item and call back if the builder were
    // still there.
    Ads().ScriptResult("rewardedVideo", engine::AdResult::Finished);
    WorkshopPopUp()->OnClickPositive();
    EXPECT_FALSE(heard);
}

} // namespace

namespace {

// The shared pop-up outlives the workshop: a yes after the gun is gone still buys the item
// (the player agreed to the price) and touches nothing of the gone builder.
TEST_F(CustomFixture, APriceAnsweredAfterTheGunIsGoneStillBuysTheItem) {
    TestGun g = MakeGun();
    ResourceManager::SetCoins(1000);
    bool heard = false;
    g.muzzle->UnlockItem("P7/Muzzle/Suppressor", [&heard](bool) { heard = true; });
    ASSERT_TRUE(SharedPopUp()->active());
    World().DestroyNow(*g.root);
    // The purchase completes without the builder: 1000 - 300 = 700. The callback belongs to the
    // gone builder's request and is dropped.
    SharedPopUp()->OnClickPositive();
    EXPECT_FALSE(heard);
    EXPECT_EQ(ResourceManager::Coins(), 700);
    // The first gun no longer exists, so the unlock is read through a new one, which finds it
    // under the same id.
    TestGun again = MakeGun();
    EXPECT_FALSE(again.muzzle->GetItem(2)->Locked());
}

} // namespace
