/*
 * Checks the preference store through its file: typed values are set in memory, written together
 * by a flush, and read back by opening another store on the same path. A second store reads the
 * disk, so it shows what was really saved while the first one may still hold unsaved changes.
 * Other tests prepare damaged, oversized or blocked files and check what is kept, dropped or moved
 * aside. The last one covers the shared current store, which takes its folder from the environment
 * when it is opened.
 */
#include "engine/persist/DataFolder.h"
#include "engine/persist/DurableFile.h"
#include "engine/persist/PreferenceStore.h"
#include "CommaLocale.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace engine;
using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

TEST(PreferenceStore, TypedValuesSurviveAReopen) {
    TempFolder dir;
    const auto file = dir / PreferenceStore::kFileName;
    {
        PreferenceStore prefs(file);
        prefs.SetInt("Coins", 1500);
        prefs.SetFloat("sense", 0.25f);
        prefs.SetString("selected_gun", "3");
        // Quotes, newlines, tabs and non-ASCII letters, in the key as well as the value, must
        // survive the escaping in the JSON file.
        prefs.SetString("quote \"and\" newline\n", "ünïcode\ttab");
        prefs.SetInt("gone", 1);
        prefs.DeleteKey("gone");
        prefs.Flush();
    }
    PreferenceStore again(file);
    EXPECT_TRUE(again.LoadProblems().empty());
    EXPECT_EQ(again.GetInt("Coins", 0), 1500);
    EXPECT_EQ(again.GetFloat("sense", 0), 0.25f);
    EXPECT_EQ(again.GetString("selected_gun", "0"), "3");
    EXPECT_EQ(again.GetString("quote \"and\" newline\n"), "ünïcode\ttab");
    EXPECT_FALSE(again.HasKey("gone"));
    // Typed: a key read as another type gives the default, absent keys too.
    EXPECT_EQ(again.GetInt("sense", -1), -1);
    EXPECT_EQ(again.GetString("Coins", "none"), "none");
    EXPECT_EQ(again.GetFloat("absent", 2.5f), 2.5f);
}

TEST(PreferenceStore, ChangesReachTheDiskOnlyAtFlushAndAllTogether) {
    TempFolder dir;
    const auto file = dir / PreferenceStore::kFileName;
    PreferenceStore prefs(file);
    prefs.SetInt("Coins", 10);
    prefs.SetString("PendingRewardValue", "x");
    EXPECT_TRUE(prefs.Dirty());
    EXPECT_FALSE(std::filesystem::exists(file));
    prefs.Flush();
    EXPECT_FALSE(prefs.Dirty());

    // Dirty means that a value differs, not that a setter was called.
    prefs.SetInt("Coins", 10); // same value: nothing to write
    EXPECT_FALSE(prefs.Dirty());
    prefs.SetInt("Coins", 20);
    prefs.SetInt("Lvl_2", 3);
    // The temporary store reads the file, which still has 10 although prefs already holds 20 in
    // memory.
    EXPECT_EQ(PreferenceStore(file).GetInt("Coins"), 10);
    prefs.Flush();
    PreferenceStore reread(file);
    EXPECT_EQ(reread.GetInt("Coins"), 20);
    EXPECT_EQ(reread.GetInt("Lvl_2"), 3);
}

TEST(PreferenceStore, FailedFlushKeepsTheOldFileAndThePendingChanges) {
    TempFolder dir;
    const auto file = dir / PreferenceStore::kFileName;
    PreferenceStore prefs(file);
    prefs.SetInt("Coins", 1);
    prefs.Flush();
    prefs.SetInt("Coins", 2);
    // A folder at the temporary path makes the write fail before the real file is touched.
    std::filesystem::create_directory(TemporaryPathFor(file));
    EXPECT_THROW(prefs.Flush(), PersistError);
    EXPECT_FALSE(prefs.TryFlush());
    // Flush throws and TryFlush returns false, but both leave the changes pending. That is why the
    // plain Flush below, once the obstacle is gone, still writes 2.
    EXPECT_TRUE(prefs.Dirty());
    EXPECT_EQ(PreferenceStore(file).GetInt("Coins"), 1);
    std::filesystem::remove(TemporaryPathFor(file));
    prefs.Flush();
    EXPECT_EQ(PreferenceStore(file).GetInt("Coins"), 2);
}

TEST(PreferenceStore, DamagedEntriesAreDroppedByNameAndTheRestKept) {
    TempFolder dir;
    const auto file = dir / PreferenceStore::kFileName;
    // An entry must be an object with exactly one known type name and a fitting value. Of the nine
    // entries three are kept; "sense" is one of them, since a whole number is accepted as a float.
    // 99999999999 does not fit an int, so "too_big" is dropped.
    WriteText(file, R"({
 "Coins": {"int": 700},
 "bad_shape": 5,
 "two_types": {"int": 1, "float": 2},
 "wrong_type": {"int": "12"},
 "fraction_as_int": {"int": 1.5},
 "too_big": {"int": 99999999999},
 "unknown_type": {"bool": true},
 "sense": {"float": 3},
 "name": {"string": "ok"}
})");
    PreferenceStore prefs(file);
    EXPECT_EQ(prefs.GetInt("Coins"), 700);
    EXPECT_EQ(prefs.GetFloat("sense"), 3.0f);
    EXPECT_EQ(prefs.GetString("name"), "ok");
    std::string all;
    for (const auto& p : prefs.LoadProblems()) all += p + "\n";
    EXPECT_EQ(prefs.LoadProblems().size(), 6u) << all;
    for (const char* dropped : {"bad_shape", "two_types", "wrong_type", "fraction_as_int", "too_big", "unknown_type"}) {
        EXPECT_FALSE(prefs.HasKey(dropped)) << dropped;
        EXPECT_NE(all.find(std::string("preferences.json: ") + dropped + ": "), std::string::npos) << all;
    }
}

TEST(PreferenceStore, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    // Four ways to be unusable as a whole: JSON that is cut off, bytes that are not JSON, valid
    // JSON that is not an object, and an empty file.
    for (const std::string& damaged : {std::string("{\"Coins\": {\"int\": 5"), std::string("\x01\x02garbage"),
                                      std::string("[1,2]"), std::string("")}) {
        TempFolder dir;
        const auto file = dir / PreferenceStore::kFileName;
        WriteText(file, damaged);
        PreferenceStore prefs(file);
        EXPECT_FALSE(prefs.HasKey("Coins"));
        ASSERT_EQ(prefs.LoadProblems().size(), 1u);
        // rfind with position 0 can only match at the start, so this checks that the message
        // begins with the file name.
        EXPECT_EQ(prefs.LoadProblems()[0].rfind("preferences.json: ", 0), 0u) << prefs.LoadProblems()[0];
        // The damaged file is kept byte for byte, so its content can still be recovered after the
        // store has written a new file.
        EXPECT_EQ(ReadText(dir / "preferences.json.damaged"), damaged);
        prefs.SetInt("Coins", 1);
        prefs.Flush();
        EXPECT_EQ(PreferenceStore(file).GetInt("Coins"), 1);
    }
}

TEST(PreferenceStore, AnOversizedFileIsNotReadButMovedAside) {
    TempFolder dir;
    const auto file = dir / PreferenceStore::kFileName;
    // 100 * 2^20 = 104857600 bytes, well above the limit of 33554432 (32 * 2^20). Both numbers
    // appear in the expected message.
    constexpr std::uintmax_t kHuge = 100u << 20; // sparse: costs no disk
    WriteText(file, "{\"Coins\": {\"int\": 5}}");
    std::filesystem::resize_file(file, kHuge);
    PreferenceStore prefs(file);
    EXPECT_FALSE(prefs.HasKey("Coins"));
    ASSERT_EQ(prefs.LoadProblems().size(), 1u);
    EXPECT_NE(prefs.LoadProblems()[0].find("104857600 bytes, more than the limit of 33554432 bytes"), std::string::npos)
        << prefs.LoadProblems()[0];
    EXPECT_NE(prefs.LoadProblems()[0].find("kept as preferences.json.damaged"), std::string::npos);
    prefs.SetInt("Coins", 1);
    prefs.Flush();
    EXPECT_EQ(std::filesystem::file_size(dir / "preferences.json.damaged"), kHuge);
    // The original text is 21 bytes long and the rest of the file is padding from resize_file, so
    // comparing the head and the size is enough to recognise the moved file.
    std::string head(21, '\0');
    std::ifstream(dir / "preferences.json.damaged", std::ios::binary).read(head.data(), 21);
    EXPECT_EQ(head, "{\"Coins\": {\"int\": 5}}");
    EXPECT_EQ(PreferenceStore(file).GetInt("Coins"), 1);
}

TEST(PreferenceStore, FloatsAreStoredWithADotUnderACommaLocale) {
    TempFolder dir;
    const auto file = dir / PreferenceStore::kFileName;
    {
        // In force for the write and for the first reread, so both formatting and parsing are
        // tested under the comma. The locale is restored at the end of this scope, and the same
        // file must then read the same.
        persist_test::CommaLocale comma;
        PreferenceStore prefs(file);
        prefs.SetFloat("sense", 0.5f);
        prefs.SetFloat("timescale", 1234.75f);
        prefs.Flush();
        EXPECT_NE(ReadText(file).find("{\"float\": 0.5}"), std::string::npos) << ReadText(file);
        PreferenceStore reread(file);
        EXPECT_TRUE(reread.LoadProblems().empty());
        EXPECT_EQ(reread.GetFloat("sense"), 0.5f);
        EXPECT_EQ(reread.GetFloat("timescale"), 1234.75f);
    }
    EXPECT_EQ(PreferenceStore(file).GetFloat("sense"), 0.5f);
}

TEST(PreferenceStore, CurrentLivesInTheFolderNamedByTheEnvironment) {
    TempFolder dir;
    const auto folder = dir / "profile";
    setenv("BOLTWORKS_DATA_DIR", folder.c_str(), 1);
    // An earlier test may have left a current store open on another folder. Closing it makes the
    // next Current() open one in the folder set above.
    PreferenceStore::CloseCurrent();
    // This call also creates the folder, which does not exist yet.
    EXPECT_EQ(PersistentDataFolder(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    PreferenceStore::Current().SetInt("Coins", 9);
    EXPECT_EQ(PreferenceStore::CurrentIfOpen(), &PreferenceStore::Current());
    PreferenceStore::CloseCurrent(); // closing flushes
    EXPECT_EQ(PreferenceStore::CurrentIfOpen(), nullptr);
    // Nothing here calls Flush, so finding 9 on disk proves that CloseCurrent wrote it.
    EXPECT_EQ(PreferenceStore(folder / PreferenceStore::kFileName).GetInt("Coins"), 9);
    unsetenv("BOLTWORKS_DATA_DIR");
}
