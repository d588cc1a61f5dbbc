// The gun builder as one unit: initialising its builders, the unsaved-changes check, save
// (previews dropped before the snapshot) and revert, and the back stack's undo command.
#include "CustomFixture.h"

#include "game/shell/PrefManagerSim.h"
#include "game/storage/SaveAndRestore.h"
#include "game/storage/SaveGameObject.h"
#include "game/storage/SavedStateBroadcast.h"

#include <stdexcept>

namespace {

using Index = std::optional<int>;

// Checks the gun builder as the coordinator of its part builders: it hands them the gun,
// initialises them, reports them dirty and saves or reverts them together. SetGun must come before
// Init. A selection is only a preview until CommitSelection, and it is the commit that makes the
// build dirty. Save then announces the change once, while a clean build or a revert announces
// nothing. The last test covers UndoCommand on its own, without a gun.
TEST_F(CustomFixture, InitNeedsTheGunFirstAndHandsItToEveryBuilder) {
    TestGun g = MakeGun("7", false);
    g.builder->SetGun(nullptr);
    try {
        g.builder->Init();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Assign the gun before Initialized");
    }
    EXPECT_FALSE(g.builder->Initialized());
    // The gun is checked before the first part builder is touched, so a refused Init leaves none
    // of them half set up.
    EXPECT_FALSE(g.muzzle->Initialized()) << "nothing initialised";

    g.builder->SetGun(g.gun);
    g.builder->Init();
    EXPECT_TRUE(g.builder->Initialized());
    for (IPartBuild* b : g.builder->partBuilders()) EXPECT_EQ(b->Gun(), g.gun);
    EXPECT_TRUE(g.muzzle->Initialized());
    EXPECT_TRUE(g.camo->Initialized());

    g.builder->SetGun(nullptr);
    EXPECT_THROW(g.builder->Init(), std::logic_error) << "the check comes first, also when initialised";
}

TEST_F(CustomFixture, UiDetailsOfABuilderWithoutAnEntryAreEmpty) {
    TestGun g = MakeGun();
    // Only the muzzle gets an entry here. The lookup for the finish builder then has to answer
    // with empty details instead of failing, so callers can read the result without a check.
    g.builder->_buttonAndPartBuilders.push_back({});
    g.builder->_buttonAndPartBuilders.back()._partBuilder = g.muzzle;
    g.builder->_buttonAndPartBuilders.back()._targetTransform = &g.Part("P7/Muzzle")->GetTransform();
    EXPECT_EQ(g.builder->GetUIDetailsForPartBuilder(g.muzzle).targetTransform(), &g.Part("P7/Muzzle")->GetTransform());
    const IPartBuilderUIDetails& none = g.builder->GetUIDetailsForPartBuilder(g.finish);
    EXPECT_EQ(none.partBuilder(), nullptr);
    EXPECT_EQ(none.targetTransform(), nullptr);
    EXPECT_TRUE(none.buttonPrefab().Empty());
    EXPECT_EQ(g.builder->initialBuilders().size(), 2u);
}

// Counts the saved-state broadcasts for as long as it lives. The handler holds this and the event
// is static, so the destructor must remove it; a copy would leave the handler pointing at the
// first object.
struct Broadcasts {
    int count = 0;
    engine::EventToken token;
    Broadcasts() {
        token = Database::SavedStateBroadcast::StateChanged.Add(
            [this](Database::SavedStateBroadcast::GameObjects, const Database::SavePartFactoryList*) { ++count; });
    }
    ~Broadcasts() { Database::SavedStateBroadcast::StateChanged.Remove(token); }
};

TEST_F(CustomFixture, SavingACleanBuildDoesNothing) {
    TestGun g = MakeGun();
    Broadcasts heard;
    ASSERT_TRUE(g.muzzle->SelectItem("P7/Muzzle/Brake")); // a preview alone is not a change
    EXPECT_FALSE(g.builder->dirty());
    g.builder->Save();
    EXPECT_EQ(heard.count, 0);
    EXPECT_TRUE(g.Shown("P7/Muzzle/Brake")) << "the preview stays";
}

TEST_F(CustomFixture, SaveWritesTheCommittedBuildOnceAndRevertRestoresIt) {
    TestGun g = MakeGun();
    // Listens only from here on, after the gun has been built, so that the count covers the test's
    // own steps.
    Broadcasts heard;
    ASSERT_TRUE(g.muzzle->SelectItem("P7/Muzzle/Brake"));
    g.muzzle->CommitSelection();
    EXPECT_TRUE(g.builder->dirty());
    g.builder->Save();
    EXPECT_EQ(heard.count, 1);
    EXPECT_FALSE(g.builder->dirty());

    ASSERT_TRUE(g.finish->SelectItem("Polymer"));
    g.finish->CommitSelection();
    ASSERT_TRUE(g.builder->dirty());
    // Only the finish is dirty now, since the muzzle was saved above. The finish goes back to
    // Steel and the brake stays on.
    g.builder->Revert();
    EXPECT_EQ(heard.count, 1) << "no broadcast on revert";
    EXPECT_FALSE(g.builder->dirty());
    EXPECT_EQ(g.receiver->SharedMaterial()->Name(), "Steel");
    EXPECT_TRUE(g.Shown("P7/Muzzle/Brake")) << "the clean muzzle slot is left alone";
}

// The stored build must hold what the builders record as saved: a preview still on the gun
// when the player saves is dropped before the snapshot is taken.
TEST_F(CustomFixture, TheSnapshotHoldsTheCommittedItemNotThePreview) {
    TestGun g = MakeGun();
    // Goes onto the gun before Save, so that there is a component to store the build when it is
    // saved.
    auto* saver = g.root->AddComponent<Database::SaveAndRestore>();
    saver->Init();
    ASSERT_TRUE(g.muzzle->SelectItem("P7/Muzzle/Brake"));
    g.muzzle->CommitSelection();
    ASSERT_TRUE(g.muzzle->SelectItem("P7/Muzzle/Suppressor")); // previewed, not committed
    g.builder->Save();
    EXPECT_TRUE(g.Shown("P7/Muzzle/Brake"));
    EXPECT_FALSE(g.Shown("P7/Muzzle/Suppressor"));
    auto stored = PrefManagerSim::GetSaveGameObject("Gun_7_0");
    ASSERT_TRUE(stored);
    const Database::SaveGameObject* brake = stored.get();
    // Walks down the stored tree one name at a time. The stored object is the gun's root itself,
    // so the path starts with its child P7.
    for (const char* name : {"P7", "Muzzle", "Brake"}) {
        const Database::SaveGameObject* next = nullptr;
        for (const auto& child : brake->childs)
            if (child->name == name) next = child.get();
        ASSERT_TRUE(next) << name;
        brake = next;
    }
    EXPECT_TRUE(brake->isEnabled) << "the committed brake is stored shown";

    // After a restart the restored gun starts from the saved build.
    Restart();
    TestGun again = MakeGun("7", false);
    // The stored objects are restored before the builders initialise, so that each builder finds
    // the saved item in place. The brake is index 1 of the muzzle slot.
    again.root->AddComponent<Database::SaveAndRestore>()->Init();
    again.builder->Init();
    EXPECT_EQ(again.muzzle->Selected(), Index(1));
    EXPECT_FALSE(again.Shown("P7/Muzzle/Suppressor"));
}

TEST_F(CustomFixture, UndoCommands) {
    int ran = 0, finished = 0;
    // An action without a parameter counts as finished as soon as it returns.
    UndoCommand plain([&ran] { ++ran; });
    plain.OnFinished.Add([&finished] { ++finished; });
    plain.Execute();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(finished, 1);

    std::function<void()> later;
    // An action that takes a callback decides for itself when it is finished. Keeping the callback
    // in later leaves the command open until the test calls it.
    UndoCommand withCallback([&later](std::function<void()> done) { later = std::move(done); });
    withCallback.OnFinished.Add([&finished] { ++finished; });
    withCallback.Execute();
    EXPECT_EQ(finished, 1) << "not before the action calls back";
    ASSERT_TRUE(later);
    later();
    EXPECT_EQ(finished, 2);

    // With an empty action there is nothing to run and nothing to finish, so the count stays at 2.
    UndoCommand neither{UndoCommand::Action{}};
    neither.OnFinished.Add([&finished] { ++finished; });
    neither.Execute();
    EXPECT_EQ(finished, 2);
}

} // namespace
