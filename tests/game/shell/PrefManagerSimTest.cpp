/*
 * Checks a set of static accessors that spread gun settings over two stores: the selected gun,
 * loaded indexes, builds and saved objects go to the preferences, while lock states go through
 * DataManager into the data files. Tests write through the accessors and inspect the raw keys, or
 * plant raw text and read it back through them. The split matters when one store is lost, since
 * the values in the other must survive.
 */
#include "game/shell/DataManager.h"
#include "game/shell/PrefManagerSim.h"
#include "game/storage/SaveGameObject.h"
#include "ShellFixture.h"

using PrefManagerSimTest = ShellFixture;

TEST_F(PrefManagerSimTest, FreshInstallHasEveryDefault) {
    EXPECT_EQ(PrefManagerSim::GetSelectedGun(), "0");
    for (const char* id : {"0", "3", "AK/Muzzle/Brake", "2C5"}) {
        EXPECT_TRUE(PrefManagerSim::IsLocked(id)) << id;
        EXPECT_EQ(PrefManagerSim::GetLoadedGunIndex(id), 0) << id;
        // No saved list is nullopt, which is different from a saved list with no builds in it.
        EXPECT_EQ(PrefManagerSim::GetSavedGunBuilds(id), std::nullopt) << id;
    }
    EXPECT_FALSE(PrefManagerSim::HasSaveObject("Gun_0_0"));
    EXPECT_EQ(PrefManagerSim::GetSaveGameObject("Gun_0_0"), nullptr);
}

TEST_F(PrefManagerSimTest, ValuesGoToTheirStoresUnderTheirKeysAndSurviveARestart) {
    PrefManagerSim::SetSelectedGun("2");
    PrefManagerSim::SetLoadedGunIndex("2", 1);
    PrefManagerSim::SetLocked("AK/Muzzle/Brake", false);
    PrefManagerSim::SaveTheObject("Gun_2_1", Database::SaveGameObject("Gun_2_1", true));
    EXPECT_EQ(Prefs().GetString("selected_gun"), "2");
    // Keys are the prefix and the id joined with no separator, so gun "2" gives "last_loaded2".
    EXPECT_EQ(Prefs().GetInt("last_loaded2"), 1);
    // The stored flag is the reverse of the key's name: "1" under "locked_" means unlocked.
    // Reading it literally would swap every lock.
    EXPECT_EQ(DataManager::GetString("locked_AK/Muzzle/Brake"), "1");
    EXPECT_EQ(Prefs().GetString("save_objectGun_2_1"),
              R"({"name":"Gun_2_1","isEnabled":true,"childs":[],"spriteSaveParts":[],"materialSaveParts":[]})");
    Restart();
    EXPECT_EQ(PrefManagerSim::GetSelectedGun(), "2");
    EXPECT_EQ(PrefManagerSim::GetLoadedGunIndex("2"), 1);
    EXPECT_FALSE(PrefManagerSim::IsLocked("AK/Muzzle/Brake"));
    EXPECT_TRUE(PrefManagerSim::HasSaveObject("Gun_2_1"));
    auto saved = PrefManagerSim::GetSaveGameObject("Gun_2_1");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->name, "Gun_2_1");
    EXPECT_TRUE(saved->isEnabled);

    PrefManagerSim::SetLocked("AK/Muzzle/Brake", true);
    EXPECT_TRUE(PrefManagerSim::IsLocked("AK/Muzzle/Brake"));
    // Locking again writes "0" and keeps the key.
    EXPECT_EQ(DataManager::GetString("locked_AK/Muzzle/Brake"), "0");
}

TEST_F(PrefManagerSimTest, AnUnlockInTheSecondDataFileHoldsAfterThePreferencesAreLost) {
    PrefManagerSim::SetSelectedGun("2");
    DataManager::SetInt("music", 0);
    // Planted while the game is running and absent from the stored file list, so the next start
    // has to find it by looking in the folder.
    testing_support::WriteText(dir / "data_1_file.json", "{\"key\":\"locked_AK\",\"value\":\"1\"}\n");
    // The world and the open preferences go before the file is removed, so nothing still held in
    // memory can be written back afterwards.
    world.reset();
    engine::PreferenceStore::CloseCurrent();
    std::filesystem::remove(dir / engine::PreferenceStore::kFileName);
    Start();
    EXPECT_FALSE(PrefManagerSim::IsLocked("AK"));
    EXPECT_EQ(DataManager::GetInt("music", 1), 0);
    EXPECT_EQ(PrefManagerSim::GetSelectedGun(), "0"); // that one lived in the lost file
}

TEST_F(PrefManagerSimTest, SavedBuildsAreStampedWithGunAndPosition) {
    // Whatever runtime fields were passed, only name and locked are stored.
    PrefManagerSim::SaveGunBuilds("4", {{"Default", false, "9", 7}, {"Desert", true, "9", 7}});
    EXPECT_EQ(Prefs().GetString("save_gun_builds4"),
              R"({"gunBuilds":[{"name":"Default","locked":false},{"name":"Desert","locked":true}]})");
    auto builds = PrefManagerSim::GetSavedGunBuilds("4");
    ASSERT_TRUE(builds);
    // Gun and position come from the id asked for and the place in the list, so the "9" and 7
    // passed in come back as "4" with 0 and 1.
    EXPECT_EQ(*builds, (std::vector<GunBuild>{{"Default", false, "4", 0}, {"Desert", true, "4", 1}}));
}

// An unreadable list gives nullopt, but a readable empty one gives zero slots, and one with bad
// entries keeps its full length.
TEST_F(PrefManagerSimTest, UnreadableSavedBuildsCountAsNoList) {
    struct Case {
        const char* stored;
        std::optional<std::size_t> slots;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"[]", std::nullopt},
        {R"({"other":1})", std::nullopt},
        {R"({"gunBuilds":null})", std::nullopt},
        {R"({"gunBuilds":"x"})", std::nullopt},
        {R"({"gunBuilds":[]})", 0},
        // Wrong-typed fields read as empty; the slot keeps its place.
        {R"({"gunBuilds":[{"name":5,"locked":"yes"},7,{"name":"B"}]})", 3},
    };
    for (const auto& c : cases) {
        Prefs().SetString("save_gun_builds1", c.stored);
        auto builds = PrefManagerSim::GetSavedGunBuilds("1");
        ASSERT_EQ(builds.has_value(), c.slots.has_value()) << c.stored;
        if (!builds) continue;
        ASSERT_EQ(builds->size(), *c.slots) << c.stored;
        if (*c.slots == 3) {
            EXPECT_EQ((*builds)[0], (GunBuild{"", false, "1", 0}));
            // The stray 7 still takes up slot 1, so "B" keeps position 2. Dropping bad entries
            // would renumber the builds after them.
            EXPECT_EQ((*builds)[2], (GunBuild{"B", false, "1", 2}));
        }
    }
    Prefs().SetString("save_objectX", "");
    // Having the key and being able to read an object from it are separate questions, so callers
    // must check for null even after this returns true.
    EXPECT_TRUE(PrefManagerSim::HasSaveObject("X"));
    EXPECT_EQ(PrefManagerSim::GetSaveGameObject("X"), nullptr);
}
