/*
 * Exercises the coin balance, the gun catalogue, unlocks and stage progress per gun through
 * ResourceManager's static calls, and the reading of a catalogue from JSON. The main fixture
 * builds a scene with one manager, fed with the shipped catalogue and five stage tables, and
 * records the coin events. Progress is stored in the fixture's temporary folder, so whatever a
 * test reads after Relaunch() has come back from disk. A test that changes `levels` has to
 * relaunch for the manager to receive the new tables.
 */
#include "engine/persist/DurableFile.h"
#include "game/shell/DataManager.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/ShellData.h"
#include "ShellFixture.h"
#include "support/SourceDir.h"

namespace {

// Joins the issues into one text, one per line, so that a failed assertion shows the whole list.
std::string Issues(const engine::LoadReport& report) {
    std::string all;
    for (const auto& i : report.Issues()) all += i.ToString() + "\n";
    return all;
}

// Builds a stage table from pairs of stage number and reward, in the order given.
LevelsGroup Stages(std::initializer_list<std::pair<int, int>> numberAndReward) {
    LevelsGroup group;
    for (auto [n, reward] : numberAndReward) {
        Level l;
        l._levelNo = n;
        l._reward = reward;
        group._levels.push_back(l);
    }
    return group;
}

// An item that is sold locked, priced `price`; its lock flag is the stored one (as the lock registry does).
struct TestItem : IItem {
    std::string id;
    int price;
    TestItem(std::string i, int p) : id(std::move(i)), price(p) {}
    std::string Id() const override { return id; }
    // Stays true even after an unlock, so tests read the outcome through PrefManagerSim::IsLocked
    // instead.
    bool Locked() const override { return true; }
    // Goes to the persistent store, so unlocking this item fails when the store cannot write its
    // file.
    void SetLocked(bool locked) override { PrefManagerSim::SetLocked(id, locked); }
    std::string Name() const override { return id; }
    ::LockDetails LockDetails() const override { return {price}; }
};

// Adds the catalogue, the stage tables and a coin recorder to ShellFixture. CoinsChanged is
// static, so the recorder stays attached when Restart() replaces the world, and `coinEvents` runs
// on across a relaunch.
struct ResourceManagerTest : ShellFixture {
    std::shared_ptr<GunsScriptable> catalogue;
    std::vector<std::shared_ptr<LevelsGroup>> levels;
    std::vector<int> coinEvents;
    engine::EventToken token;

    void SetUp() override {
        ShellFixture::SetUp();
        engine::LoadReport report;
        catalogue = LoadGunsScriptable((testing_support::SourceDir() / "data").string(), "catalogue", report);
        // A failed ASSERT leaves SetUp here, so no manager is launched on a catalogue with load
        // errors.
        ASSERT_TRUE(catalogue && report.Ok()) << Issues(report);
        // The gun id, read as a number, is the index into this list: gun "2" uses levels[2].
        for (int n = 0; n < 5; ++n) levels.push_back(std::make_shared<LevelsGroup>(Stages({{1, 150}, {2, 250}, {3, 400}})));
        // Subscribed before Launch(), so that the event of the starting grant is recorded as well.
        token = ResourceManager::CoinsChanged.Add([this](int c) { coinEvents.push_back(c); });
        Launch();
    }
    void TearDown() override {
        // The callback holds `this` and the event outlives the fixture, so leaving it attached
        // would let a later test's coin change call into a destroyed object.
        ResourceManager::CoinsChanged.Remove(token);
        ShellFixture::TearDown();
    }
    // The managers object of a scene: fields are set before its created call, as a scene file does.
    ResourceManager* Launch() {
        world->BeginConstruction();
        auto* rm = world->CreateObject("Managers").AddComponent<ResourceManager>();
        rm->SetGunsScriptable(catalogue);
        rm->SetLevelGroup(levels);
        world->EndConstruction();
        // The world owns the component. The pointer dies with that world, or earlier if the
        // component destroys itself as a second manager does.
        return rm;
    }
    // Manager pointers taken before this call are dead after it, since the old world is destroyed.
    void Relaunch() {
        Restart();
        Launch();
    }
};

} // namespace

TEST_F(ResourceManagerTest, FirstStartGrantsTheStartingCoinsOnce) {
    EXPECT_EQ(ResourceManager::Coins(), 1500);
    // The event carries the new total, not the difference.
    EXPECT_EQ(coinEvents, (std::vector<int>{1500}));
    // The fallback is 1, so a 0 can only have been stored: it marks that the grant was made.
    EXPECT_EQ(Prefs().GetInt("NewUser", 1), 0);
    ResourceManager::AddCoins(-300);
    Relaunch();
    EXPECT_EQ(ResourceManager::Coins(), 1200);
    // 1500 comes from the first launch and 1200 from taking 300 away; the relaunch itself raises
    // no event.
    EXPECT_EQ(coinEvents, (std::vector<int>{1500, 1200}));
}

TEST_F(ResourceManagerTest, CoinsChangedOnlyForARealChange) {
    coinEvents.clear();
    // The balance is 1500 already, so setting it to the same value stays silent.
    ResourceManager::SetCoins(1500);
    ResourceManager::AddCoins(0);
    EXPECT_TRUE(coinEvents.empty());
    ResourceManager::AddCoins(25);
    EXPECT_EQ(coinEvents, (std::vector<int>{1525}));
}

TEST_F(ResourceManagerTest, ASecondManagerDestroysItselfAndTheFirstStays) {
    ResourceManager* first = ResourceManager::Instance();
    ResourceManager* second = Launch();
    engine::Handle<ResourceManager> secondHandle(second);
    // The raw pointer must not be used after this step; the handle can still be asked, and reads
    // false once its object has gone.
    world->Step(1.0f / 30.0f);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(ResourceManager::Instance(), first);
    // Still the one event of the first manager's grant, so the second manager changed no coins.
    EXPECT_EQ(coinEvents.size(), 1u);
}

TEST_F(ResourceManagerTest, InitAndCatalogueCallsInTheWrongStateRaiseTheirMessages) {
    // Without a world there is no manager. Init complains about the missing manager, the gun
    // lookup about the missing Init.
    world.reset();
    try {
        ResourceManager::Init();
        FAIL();
    } catch (const std::logic_error& e) {
        // Compared to the letter, so any rewording in ResourceManager has to be made here too.
        EXPECT_STREQ(e.what(), "Resource Manager Didn't Created yet");
    }
    try {
        ResourceManager::GetGunForId("0");
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Resource Manager Didn't inilize yet.Called Init to inilize the Resource Manager");
    }
    // These two calls do not throw in the same state: the list is empty and the stage lookup gives
    // nullopt.
    EXPECT_TRUE(ResourceManager::gunsDetails().empty());
    EXPECT_EQ(ResourceManager::GetLevelForGun("0"), std::nullopt);
}

TEST_F(ResourceManagerTest, CatalogueGunsCarryTheirDesignerValues) {
    const auto& guns = ResourceManager::gunsDetails();
    ASSERT_EQ(guns.size(), 5u);
    const char* names[] = {"P9", "AK", "AR", "SR", "SG"};
    // Prices go with the names above by position, which is also the gun id: gun "3" is the SR at
    // 4000.
    const int prices[] = {0, 2000, 3000, 4000, 2500};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(guns[i].Id(), std::to_string(i));
        EXPECT_EQ(guns[i].Name(), names[i]);
        EXPECT_EQ(guns[i].LockDetails().Coins, prices[i]);
        EXPECT_EQ(guns[i].Locked(), i != 0);
        EXPECT_EQ(guns[i].gunPrefab().name, std::string("Gun_") + names[i]);
        EXPECT_EQ(guns[i].selectionPrefab().name, guns[i].gunPrefab().name); // unset: the gun template
        ASSERT_EQ(guns[i].gunBuilds().size(), 3u);
        EXPECT_EQ(guns[i].gunBuilds()[2], (GunBuild{"", true, std::to_string(i), 2}));
    }
    EXPECT_EQ(guns[1].gunType(), "Assault rifle");
    EXPECT_EQ(guns[1].magazineBulletsNumber(), "30");
    EXPECT_EQ(guns[1].cartridge(), "7.62 mm");
    // Once Init has run, an unknown id is an ordinary answer and not an error.
    EXPECT_EQ(ResourceManager::GetGunForId("9"), std::nullopt);
}

// Init hands each entry to its gun template with its slots stamped, even for a catalogue whose
// slots were written without (one made in code); two entries naming one template leave the last.
TEST_F(ResourceManagerTest, InitHandsEachEntryToItsGunTemplate) {
    auto handMade = std::make_shared<GunsScriptable>();
    for (const char* id : {"0", "1", "2"}) {
        GunDetails g;
        g._id = id;
        g._name = std::string("Gun ") + id;
        // Both "1" and "2" name Gun_B, so the later entry, "2", is the one found for that
        // template.
        g._gunPrefab.name = std::string(id) == "0" ? "Gun_A" : "Gun_B";
        // The gun ids "" and "?" and the position 7 are wrong on purpose; Init has to overwrite
        // them with the entry's id and the slot's index.
        g._gunBuilds = {{"Default", false, "", 7}, {"", true, "?", 7}};
        handMade->_gunDetailsList.push_back(g);
    }
    // Restart() rather than Relaunch(), which would launch a manager with the shipped catalogue.
    Restart();
    world->BeginConstruction();
    auto* rm = world->CreateObject("Managers").AddComponent<ResourceManager>();
    EXPECT_EQ(ResourceManager::GunDetailsForTemplate({"Gun_A"}), nullptr) << "nothing before Init";
    rm->SetGunsScriptable(handMade);
    world->EndConstruction();

    const GunDetails* a = ResourceManager::GunDetailsForTemplate({"Gun_A"});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Name(), "Gun 0");
    EXPECT_EQ(a->gunBuilds(), (std::vector<GunBuild>{{"Default", false, "0", 0}, {"", true, "0", 1}}));
    const GunDetails* b = ResourceManager::GunDetailsForTemplate({"Gun_B"});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Id(), "2");
    EXPECT_EQ(b->gunBuilds()[1], (GunBuild{"", true, "2", 1}));
    EXPECT_EQ(ResourceManager::GunDetailsForTemplate({"Gun_C"}), nullptr);
    // Entry "1" lost its template to "2" but stays in the catalogue, with its own id stamped into
    // its slots.
    EXPECT_EQ(ResourceManager::gunsDetails()[1].gunBuilds()[0], (GunBuild{"Default", false, "1", 0}));
}

// Snapshots find their factories by the kind of part each makes, first listed wins; the list
// is the manager's designer list as Init hands it over.
TEST_F(ResourceManagerTest, InitHandsOverTheSavePartFactoriesByTheirSaveType) {
    // The lookup compares saveType() alone, so Create can return null here.
    struct Factory : Database::SavePartFactory {
        explicit Factory(std::type_index t) : type(t) {}
        std::type_index saveType() const override { return type; }
        std::unique_ptr<Database::ISavePart> Create(engine::SceneObject&) const override { return nullptr; }
        std::type_index type;
    };
    // Empty types that serve only to give three different type_index values.
    struct MaterialKind {};
    struct SpriteKind {};
    struct OtherKind {};
    const auto material = std::make_shared<Factory>(typeid(MaterialKind));
    const auto secondMaterial = std::make_shared<Factory>(typeid(MaterialKind));
    const auto sprite = std::make_shared<Factory>(typeid(SpriteKind));
    Restart();
    world->BeginConstruction();
    auto* rm = world->CreateObject("Managers").AddComponent<ResourceManager>();
    rm->SetGunsScriptable(catalogue);
    // `secondMaterial` comes last, so the lookup for its kind must give `material`, while the list
    // still keeps all three.
    rm->SetSavePartFactories({material, sprite, secondMaterial});
    world->EndConstruction();

    EXPECT_EQ(ResourceManager::savePartFactories().size(), 3u);
    EXPECT_EQ(ResourceManager::GetFactory(typeid(MaterialKind)), material);
    EXPECT_EQ(ResourceManager::GetFactory(typeid(SpriteKind)), sprite);
    EXPECT_EQ(ResourceManager::GetFactory(typeid(OtherKind)), nullptr);
    // The list is reached through static calls and is not part of this world; emptying it keeps
    // these local factories out of later tests.
    Database::SavePartFactories::SetSavePartFactories({});
}

TEST_F(ResourceManagerTest, SavedBuildsMergeOverTheCatalogueSlots) {
    // One saved slot meets three in the catalogue: slot 0 takes "Desert", slots 1 and 2 keep the
    // catalogue's values, and all three carry gun id "2".
    PrefManagerSim::SaveGunBuilds("2", {{"Desert", false, "", 0}});
    auto gun = ResourceManager::GetGunForId("2");
    ASSERT_TRUE(gun);
    EXPECT_EQ(gun->gunBuilds(), (std::vector<GunBuild>{{"Desert", false, "2", 0}, {"", false, "2", 1}, {"", true, "2", 2}}));

    // A longer saved list is cut to the catalogue's slots; writing back stamps gun id and position.
    auto builds = gun->gunBuilds();
    // The id "x" and the position 9 are wrong on purpose and must come back as "2" and 2.
    builds[2] = {"Night", false, "x", 9};
    gun->SetGunBuilds(builds);
    EXPECT_EQ(gun->gunBuilds()[2], (GunBuild{"Night", false, "2", 2}));
    ResourceManager::SaveGunDetails(*gun);
    PrefManagerSim::SaveGunBuilds("3", std::vector<GunBuild>(4, GunBuild{"a", false, "", 0}));
    // `gun` is a copy, so a new lookup is what proves that the slots were stored.
    EXPECT_EQ(ResourceManager::GetGunForId("2")->gunBuilds()[2].name, "Night");
    EXPECT_EQ(ResourceManager::GetGunForId("3")->gunBuilds().size(), 3u);
}

// An entry without an id counts as gun "0", and that is also the id stamped into its slots and
// passed on by the decorator.
TEST_F(ResourceManagerTest, EmptyIdReadsZero) {
    GunDetails entry;
    EXPECT_EQ(entry.Id(), "0");
    entry._gunBuilds = {{"Default", false, "", 0}};
    entry.SetGunBuilds(entry._gunBuilds);
    EXPECT_EQ(entry.gunBuilds()[0].gunId, "0");
    EXPECT_EQ(UpdatedGunDetailsDecorator(entry).Id(), "0");
}

TEST_F(ResourceManagerTest, UnlockingAGunForCoins) {
    // Exactly the price of the AK, so the purchase leaves 0.
    ResourceManager::SetCoins(2000);
    // A copy taken before the purchase; its Locked() still has to report the unlock afterwards.
    auto ak = *ResourceManager::GetGunForId("1");
    EXPECT_TRUE(ak.Locked());
    EXPECT_TRUE(ResourceManager::IsAbleToUnLockItem(ak));
    EXPECT_TRUE(ResourceManager::UnlockTheItem(ak));
    EXPECT_EQ(ResourceManager::Coins(), 0);
    EXPECT_FALSE(ak.Locked());
    // In spite of the key's name, a stored 1 means unlocked.
    EXPECT_EQ(DataManager::GetInt("locked_1"), 1);
    // Asking for an item that is open already is a mistake of the caller, so it throws rather than
    // answering false. Gun "0" is open from the start.
    EXPECT_THROW(ResourceManager::UnlockTheItem(ak), std::logic_error);
    EXPECT_THROW(ResourceManager::IsAbleToUnLockItem(*ResourceManager::GetGunForId("0")), std::logic_error);
    Relaunch();
    EXPECT_FALSE(ResourceManager::GetGunForId("1")->Locked());
    // An empty balance does not make the player new again, so no starting coins are granted.
    EXPECT_EQ(ResourceManager::Coins(), 0);
}

TEST_F(ResourceManagerTest, PriceAgainstBalance) {
    struct Case {
        int coins, price;
        bool unlocks;
        int left;
    };
    // A balance equal to the price is enough, one coin short is refused, and a free item unlocks
    // with no coins at all.
    for (const Case& c : {Case{100, 100, true, 0}, Case{100, 101, false, 100}, Case{0, 0, true, 0}}) {
        // Both numbers go into the id so that each case has its own lock entry; {100, 101} gives
        // "Part/101/100".
        TestItem item("Part/" + std::to_string(c.price) + "/" + std::to_string(c.coins), c.price);
        ResourceManager::SetCoins(c.coins);
        coinEvents.clear();
        EXPECT_EQ(ResourceManager::IsAbleToUnLockItem(item), c.unlocks);
        EXPECT_EQ(ResourceManager::UnlockTheItem(item), c.unlocks);
        EXPECT_EQ(ResourceManager::Coins(), c.left);
        EXPECT_EQ(PrefManagerSim::IsLocked(item.id), !c.unlocks);
        // A free unlock leaves the balance as it was, so {0, 0} raises no event although it
        // succeeds.
        EXPECT_EQ(coinEvents.size(), c.unlocks && c.price > 0 ? 1u : 0u);
    }
}

// The order decides what an interruption between the two steps costs: the player keeps an unpaid
// part, instead of paying for one that stays locked.
TEST_F(ResourceManagerTest, TheUnlockIsOnDiskBeforeTheChargeIsMade) {
    ResourceManager::SetCoins(300);
    TestItem item("Stock/Folding", 120);
    int checks = 0;
    // The event is raised by the charge, so this callback sees the files as they were at that
    // moment.
    auto probe = ResourceManager::CoinsChanged.Add([&](int) {
        // What a restart would read at this moment.
        engine::PreferenceStore diskPrefs(dir / engine::PreferenceStore::kFileName);
        // A second store opened on the same folder sees what has reached the files.
        KeyValueFileStore disk;
        disk.Init(dir.Path(), diskPrefs);
        EXPECT_EQ(disk.GetInt("locked_Stock/Folding", 0), 1);
        ++checks;
    });
    EXPECT_TRUE(ResourceManager::UnlockTheItem(item));
    ResourceManager::CoinsChanged.Remove(probe);
    // Without this count, a callback that never ran would let the test pass with nothing checked.
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(ResourceManager::Coins(), 180);
}

TEST_F(ResourceManagerTest, AFailedUnlockWriteChargesNothing) {
    ResourceManager::SetCoins(500);
    DataManager::SetInt("music", 1); // data_0 exists
    Prefs().Flush();
    // Make the key-value file unwritable: the unlock cannot be recorded.
    const auto file = dir / "data_0_file.json";
    // A folder now stands where the store wants to write its temporary file, so the write fails.
    std::filesystem::create_directory(engine::TemporaryPathFor(file));
    TestItem item("Brake", 200);
    EXPECT_THROW(ResourceManager::UnlockTheItem(item), engine::PersistError);
    // The write comes before the charge, so its exception leaves the coins alone, and the item
    // still reads as locked.
    EXPECT_EQ(ResourceManager::Coins(), 500);
    EXPECT_TRUE(PrefManagerSim::IsLocked("Brake"));
    std::filesystem::remove(engine::TemporaryPathFor(file));
}

TEST_F(ResourceManagerTest, StageProgressPerGun) {
    EXPECT_EQ(ResourceManager::GetLevelForGun("2")->LevelNo(), 1); // nothing completed: stage 1
    EXPECT_FALSE(ResourceManager::IsLevelCompletedForGun("2", 1));
    const int before = ResourceManager::Coins();
    // Stage 3 pays its 400 once. The second call returns -1 and adds nothing, so replaying a stage
    // earns no coins.
    EXPECT_EQ(ResourceManager::CompleteLevelForGun("2", *ResourceManager::GetLevelForGun("2", 3)), 400);
    EXPECT_EQ(ResourceManager::CompleteLevelForGun("2", *ResourceManager::GetLevelForGun("2", 3)), -1);
    EXPECT_EQ(ResourceManager::Coins(), before + 400);
    EXPECT_EQ(Prefs().GetInt("Lvl_2"), 3);
    // Progress is one number per gun: with 3 stored, stage 2 counts as completed although it was
    // never completed by itself.
    EXPECT_TRUE(ResourceManager::IsLevelCompletedForGun("2", 2));
    EXPECT_EQ(ResourceManager::GetLevelForGun("2")->LevelNo(), 3); // the last stage is replayed
    EXPECT_EQ(ResourceManager::GetLevelForGun("1")->LevelNo(), 1); // other guns keep their own progress
    EXPECT_EQ(ResourceManager::GetLevelForGun("2", 4), std::nullopt);
    Relaunch();
    EXPECT_EQ(ResourceManager::GetLevelForGun("2")->LevelNo(), 3);
}

TEST_F(ResourceManagerTest, NextStageFollowsTheStoredProgress) {
    levels[2] = std::make_shared<LevelsGroup>(Stages({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
    Relaunch();
    struct Case {
        int stored, expected;
    };
    // The stage offered is the stored number plus one, held at the last stage: 4 gives 5, and 5
    // stays at 5.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{4, 5}, Case{5, 5}}) {
        Prefs().SetInt("Lvl_2", c.stored);
        EXPECT_EQ(ResourceManager::GetLevelForGun("2")->LevelNo(), c.expected) << c.stored;
    }
}

TEST_F(ResourceManagerTest, GunIdsWithoutAStageTableHaveNoStage) {
    levels[4] = std::make_shared<LevelsGroup>();
    levels[3] = nullptr;
    Relaunch();
    // Gun "4" has an empty table, "3" a null one, and "5" lies past the five tables. The others
    // are not usable ids: letters, a sign, and a number too large for an int.
    for (const char* id : {"4", "3", "5", "x", "1a", "-1", "99999999999"})
        EXPECT_EQ(ResourceManager::GetLevelForGun(id), std::nullopt) << id;
    EXPECT_EQ(ResourceManager::ParseFast("12"), 12);
    EXPECT_EQ(ResourceManager::ParseFast("007"), 7);
    // An empty text reads as 0, in line with an empty gun id reading "0", while a text with other
    // characters gives -1.
    EXPECT_EQ(ResourceManager::ParseFast(""), 0);
    EXPECT_EQ(ResourceManager::ParseFast("1a"), -1);
}

TEST(GunsScriptable, BadEntriesAreReportedByPlace) {
    // Reading goes on after an error, so that one load reports all the mistakes. Entries 0 to 2
    // stay in the list in spite of theirs; entry 3 is not an object and is dropped, which leaves
    // three guns.
    const auto j = nlohmann::json::parse(R"({"_gunDetailsList": [
        {"_id": "0", "_name": "A", "_gunPrefab": "Gun_A", "_lockDetails": {"Coins": "free"}},
        {"_id": "0", "_name": 5, "_gunPrefab": "Gun_B", "_gunBuilds": [{"name": 1}, 3], "_wheels": 4},
        {"_id": "x1", "_gunPrefab": null},
        "gun"
    ]})");
    engine::LoadReport report;
    GunsScriptable guns = GunsScriptable::Read(j, report, "data/catalogue.json");
    ASSERT_EQ(guns.gunDetailsCollection().size(), 3u);
    // Both bad slots are kept, the one with a number for a name and the bare 3, so slot positions
    // match the file.
    EXPECT_EQ(guns.gunDetailsCollection()[1].gunBuilds().size(), 2u);
    std::string all;
    for (const auto& i : report.Issues()) all += i.ToString() + "\n";
    // Each text is searched for in the joined issues, so their order does not matter, but file,
    // place and wording do.
    for (const char* expected : {
             "data/catalogue.json: _gunDetailsList[0]: _lockDetails.Coins: expected a whole number",
             "data/catalogue.json: _gunDetailsList[1]: _name: expected a string",
             "data/catalogue.json: _gunDetailsList[1]: _id: id \"0\" is used by an earlier gun",
             "data/catalogue.json: _gunDetailsList[1]._gunBuilds[0]: name: expected a string",
             "data/catalogue.json: _gunDetailsList[1]: _gunBuilds[1]: expected an object",
             "data/catalogue.json: _gunDetailsList[1]: _wheels: unknown field",
             "data/catalogue.json: _gunDetailsList[2]: _id: \"x1\" is not a decimal number",
             "data/catalogue.json: _gunDetailsList[2]: _gunPrefab: a gun template is required",
             "data/catalogue.json: _gunDetailsList[3]: expected an object",
         })
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
}
