/*
 * Drives a store that keeps one JSON record per line in numbered data files, and checks both what
 * it answers and the exact lines it leaves on disk. Most tests plant data files by hand, put their
 * paths in the "file_path" preference and reopen, because that preference is read when the store
 * is initialised. Reads then go through the store while expectations look at the raw files, so a
 * wrong line number in memory shows up as a record written over its neighbour. The recovery tests
 * at the end build their own stores, since they need the preference file itself damaged or absent
 * before anything opens it.
 */
#include "engine/persist/PreferenceStore.h"
#include "engine/persist/DurableFile.h"
#include "game/shell/KeyValueFileStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

namespace {

// A store in a private folder with its own preference file, reopened at will like a restart.
struct StoreFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the store goes before the preferences its Init
    // was given, and both go before the folder object.
    TempFolder dir;
    std::unique_ptr<engine::PreferenceStore> prefs;
    std::unique_ptr<KeyValueFileStore> store;
    // Read when Reopen builds the store, so a test that changes it must call Reopen before the new
    // cap applies.
    int maxLines = KeyValueFileStore::kMaxLinePerFile;

    void SetUp() override { Reopen(); }
    // The store is dropped first because it was initialised with the preferences about to be
    // replaced. The flush then puts anything a test set through List or SetString on disk, where
    // the new preference store will load it; without it the planted list could be missed. On the
    // first call, from SetUp, there are no preferences to flush yet.
    void Reopen() {
        store.reset();
        if (prefs) prefs->Flush();
        prefs = std::make_unique<engine::PreferenceStore>(dir / engine::PreferenceStore::kFileName);
        store = std::make_unique<KeyValueFileStore>(maxLines);
        store->Init(dir.Path(), *prefs);
    }
    std::string File(int n) const { return (dir / ("data_" + std::to_string(n) + "_file.json")).string(); }
    // Zero-based, unlike the line numbers in load problems. A final newline adds no element, a
    // last line without a newline still counts, and a missing file gives an empty vector, so a
    // size check also shows whether the file was created.
    std::vector<std::string> Lines(int n) const {
        std::vector<std::string> out;
        std::ifstream in(File(n));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Replaces the whole list, but only in the preferences: the running store keeps the files it
    // knows until the next Reopen.
    void List(std::vector<std::string> paths) {
        FilePaths record{std::move(paths)};
        prefs->SetString("file_path", record.ToJson());
    }
    // Joins the messages so that one search finds a fragment in any of them, and a failed
    // expectation can print them all.
    std::string Problems() const {
        std::string all;
        for (const auto& p : store->LoadProblems()) all += p + "\n";
        return all;
    }
};

} // namespace

TEST_F(StoreFixture, FirstWriteCreatesFileZeroAndListsIt) {
    store->SetInt("music", 1);
    // Values are stored as JSON strings whatever their type, so the integer 1 is written as "1" in
    // quotes.
    EXPECT_EQ(ReadText(File(0)), "{\"key\":\"music\",\"value\":\"1\"}\n");
    // The list is on disk at once, not only at the next frame's flush.
    engine::PreferenceStore onDisk(dir / engine::PreferenceStore::kFileName);
    // The key is spelled "filePtahs" in the stored format, and the hand-written records in later
    // tests use the same spelling. Correcting it on one side alone would make existing lists
    // unreadable.
    EXPECT_EQ(onDisk.GetString("file_path"), "{\"filePtahs\":[\"" + File(0) + "\"]}");
}

TEST_F(StoreFixture, ValuesSurviveARestartInTheStoredForm) {
    store->SetInt("music", 0);
    store->SetFloat("timescale", 0.5f);
    store->SetFloat("TchSns", 2.0f);
    // The line break in this value must be escaped in the file. Written raw, it would split the
    // record over two lines and shift the number of every line after it.
    store->SetString("auto reload", "quote \" back\\slash\nnew line");
    EXPECT_EQ(Lines(0)[1], R"({"key":"timescale","value":"0.5"})");
    // A whole float is stored without a decimal part, so 2.0f becomes "2" and must still read back
    // as a float.
    EXPECT_EQ(Lines(0)[2], R"({"key":"TchSns","value":"2"})");
    Reopen();
    EXPECT_TRUE(store->LoadProblems().empty()) << Problems();
    // Each default differs from the stored value, so a key lost in the restart would fail here
    // instead of passing by way of its default.
    EXPECT_EQ(store->GetInt("music", 1), 0);
    EXPECT_EQ(store->GetFloat("timescale", 1), 0.5f);
    EXPECT_EQ(store->GetFloat("TchSns", 0), 2.0f);
    EXPECT_EQ(store->GetString("auto reload", ""), "quote \" back\\slash\nnew line");
}

TEST_F(StoreFixture, UpdateChangesItsLineInPlace) {
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetInt("c", 3);
    // Rewrites the middle record. Both neighbours must stay where they are, since their line
    // numbers are what later writes rely on.
    store->SetInt("b", 20);
    EXPECT_EQ(Lines(0), (std::vector<std::string>{R"({"key":"a","value":"1"})", R"({"key":"b","value":"20"})",
                                                   R"({"key":"c","value":"3"})"}));
}

// Separates two fallbacks: a key that exists but whose text is not a number gives 0, while the
// caller's default is used when the key is absent. With 7 as the default, "abc" reads as 0 and
// "absent" as 7. "0.5" gives 0 as an integer but 0.5 as a float.
TEST_F(StoreFixture, NumbersReadTheTextOrZeroOrTheDefault) {
    store->SetString("letters", "abc");
    store->SetString("half", "0.5");
    store->SetString("int", "12");
    EXPECT_EQ(store->GetInt("letters", 7), 0);
    EXPECT_EQ(store->GetFloat("letters", 7), 0.0f);
    EXPECT_EQ(store->GetInt("absent", 7), 7);
    EXPECT_EQ(store->GetFloat("absent", 7), 7.0f);
    EXPECT_EQ(store->GetString("absent", "d"), "d");
    EXPECT_EQ(store->GetInt("half", 7), 0);
    EXPECT_EQ(store->GetFloat("half", 7), 0.5f);
    EXPECT_EQ(store->GetFloat("int", 7), 12.0f);
    EXPECT_FALSE(store->HasKey("absent"));
    EXPECT_TRUE(store->HasKey("letters"));
}

TEST_F(StoreFixture, FullFileMakesTheNextNewKeyStartFileOne) {
    maxLines = 3; // the cap is 10000 in the game; the rule is the same
    Reopen();
    // With a cap of 3, "a", "b" and "c" fill file 0, so "d" becomes the first line of file 1.
    for (const char* k : {"a", "b", "c", "d"}) store->SetString(k, k);
    EXPECT_EQ(Lines(0).size(), 3u);
    EXPECT_EQ(Lines(1), (std::vector<std::string>{R"({"key":"d","value":"d"})"}));
    store->SetString("a", "A"); // an old key still rewrites file 0
    EXPECT_EQ(Lines(0)[0], R"({"key":"a","value":"A"})");
    EXPECT_EQ(Lines(1).size(), 1u);
    Reopen();
    EXPECT_EQ(store->GetString("a", ""), "A");
    EXPECT_EQ(store->GetString("d", ""), "d");
    EXPECT_EQ(store->Files().size(), 2u);
}

// Leaves maxLines at its default, so this exercises the real cap. The file is planted in one
// write, with key k0 on index 0 up to k9999 on index 9999, which makes a misplaced update easy to
// spot.
TEST_F(StoreFixture, TenThousandLinesFillFileZero) {
    std::string bytes;
    for (int i = 0; i < 10000; ++i) bytes += KeyValue{"k" + std::to_string(i), "v"}.ToJson() + "\n";
    WriteText(File(0), bytes);
    List({File(0)});
    Reopen();
    // File 0 already holds 10000 lines, so this key must start file 1 and leave file 0 at its old
    // length.
    store->SetInt("new", 1);
    EXPECT_EQ(Lines(1).size(), 1u);
    EXPECT_EQ(Lines(0).size(), 10000u);
    store->SetString("k9999", "changed");
    EXPECT_EQ(Lines(0)[9999], R"({"key":"k9999","value":"changed"})");
}

// The first line of a repeated key is the one that counts, for reading and for writing. The later
// line is left as it is, so the number of lines does not change.
TEST_F(StoreFixture, DuplicateKeyReadsAndWritesItsFirstLine) {
    WriteText(File(0), "{\"key\":\"x\",\"value\":\"first\"}\n{\"key\":\"y\",\"value\":\"1\"}\n"
                       "{\"key\":\"x\",\"value\":\"second\"}\n");
    List({File(0)});
    Reopen();
    EXPECT_EQ(store->GetString("x", ""), "first");
    store->SetString("x", "new");
    EXPECT_EQ(Lines(0), (std::vector<std::string>{R"({"key":"x","value":"new"})", R"({"key":"y","value":"1"})",
                                                   R"({"key":"x","value":"second"})"}));
}

TEST_F(StoreFixture, DeleteShiftsExactlyTheIndexedLinesBelow) {
    // "x" appears twice; its later duplicate must not move the indexed "x", nor be looked up.
    WriteText(File(0), "{\"key\":\"a\",\"value\":\"1\"}\n{\"key\":\"x\",\"value\":\"2\"}\n"
                       "{\"key\":\"b\",\"value\":\"3\"}\n{\"key\":\"x\",\"value\":\"dup\"}\n"
                       "{\"key\":\"c\",\"value\":\"4\"}\n");
    List({File(0)});
    Reopen();
    // Removing index 0 moves "x" from 1 to 0, "b" from 2 to 1 and "c" from 4 to 3. The two writes
    // below show whether memory followed: a stale number for "x" would overwrite "b".
    store->DeleteKey("a");
    store->SetString("x", "X");
    store->SetString("c", "C");
    EXPECT_EQ(Lines(0), (std::vector<std::string>{R"({"key":"x","value":"X"})", R"({"key":"b","value":"3"})",
                                                   R"({"key":"x","value":"dup"})", R"({"key":"c","value":"C"})"}));
}

TEST_F(StoreFixture, DeleteRemovesEveryLineOfTheKeySoNoOldValueComesBack) {
    // "x" is indexed in file 0 and repeated later in file 0 and in file 1.
    WriteText(File(0), "{\"key\":\"x\",\"value\":\"first\"}\n{\"key\":\"b\",\"value\":\"3\"}\n"
                       "{\"key\":\"x\",\"value\":\"dup\"}\n{\"key\":\"c\",\"value\":\"4\"}\n");
    WriteText(File(1), "{\"key\":\"d\",\"value\":\"5\"}\n{\"key\":\"x\",\"value\":\"dup in 1\"}\n"
                       "{\"key\":\"e\",\"value\":\"6\"}\n");
    List({File(0), File(1)});
    Reopen();
    // File 0 loses indexes 0 and 2, so "b" moves up by one, to 0, but "c" by two, from 3 to 1.
    // File 1 loses index 1, so "e" moves from 2 to 1.
    store->DeleteKey("x");
    // Deleting an unknown key is allowed and must change neither file.
    store->DeleteKey("absent");
    EXPECT_FALSE(store->HasKey("x"));
    EXPECT_EQ(Lines(0), (std::vector<std::string>{R"({"key":"b","value":"3"})", R"({"key":"c","value":"4"})"}));
    EXPECT_EQ(Lines(1), (std::vector<std::string>{R"({"key":"d","value":"5"})", R"({"key":"e","value":"6"})"}));
    // The keys below the removed lines still write their own lines.
    store->SetString("c", "C");
    store->SetString("e", "E");
    EXPECT_EQ(Lines(0)[1], R"({"key":"c","value":"C"})");
    EXPECT_EQ(Lines(1)[1], R"({"key":"e","value":"E"})");
    // The reload matters because loading indexes the first line found for a key: a repeat left
    // behind in either file would now become the value of "x".
    Reopen();
    EXPECT_FALSE(store->HasKey("x"));
    EXPECT_EQ(store->Snapshot(), (std::map<std::string, std::string>{{"b", "3"}, {"c", "C"}, {"d", "5"}, {"e", "E"}}));
    // A key written again after its delete is a new key with one line.
    store->SetString("x", "again");
    Reopen();
    EXPECT_EQ(store->GetString("x", ""), "again");
}

TEST_F(StoreFixture, DamagedFilesLoadEveryGoodKeyAndNameWhatWasDropped) {
    const std::string outside = (dir / "elsewhere" / "secrets.json").string();
    std::filesystem::create_directories(dir / "elsewhere");
    WriteText(outside, "{\"key\":\"stolen\",\"value\":\"1\"}\n");
    // Six lines: good records on 1 and 5, and four bad ones between and after them. The last is
    // cut off and has no newline, as an interrupted write might leave it.
    WriteText(File(0), "{\"key\":\"good1\",\"value\":\"1\"}\n"
                       "\n"
                       "\x07\xff garbage\n"
                       "{\"key\":\"typed\",\"value\":5}\n"
                       "{\"key\":\"good2\",\"value\":\"2\"}\n"
                       "{\"key\":\"cut\",\"va");
    WriteText(File(2), "{\"key\":\"good3\",\"value\":\"3\"}\n");
    // file 1 is listed but missing; one entry names a file outside the data folder; one is from
    // another device's folder and is found here by its name.
    List({File(0), File(1), outside, "/old/phone/files/data_2_file.json"});
    Reopen();

    EXPECT_EQ(store->GetString("good1", ""), "1");
    EXPECT_EQ(store->GetString("good2", ""), "2");
    EXPECT_EQ(store->GetString("good3", ""), "3");
    // "typed" is dropped because its value is a JSON number; it is not converted to text. "stolen"
    // must stay unknown because its file was listed but never accepted as a data file.
    for (const char* dropped : {"typed", "cut", "stolen"}) EXPECT_FALSE(store->HasKey(dropped)) << dropped;
    const std::string problems = Problems();
    for (const char* named : {"data_0_file.json: line 2: empty line", "data_0_file.json: line 3: not a JSON record",
                              "data_0_file.json: line 4: value: expected a string",
                              "data_0_file.json: line 6: not a JSON record",
                              "data_1_file.json: listed in file_path but missing",
                              "file_path: filePtahs[2]: \"" })
        EXPECT_NE(problems.find(named), std::string::npos) << named << "\n" << problems;
    EXPECT_NE(problems.find("secrets.json\" is not a data file"), std::string::npos) << problems;
    // Four bad lines in file 0, one missing file and one path outside the folder make six. The
    // path from the other device adds none, because its file name was found here.
    EXPECT_EQ(store->LoadProblems().size(), 6u) << problems;

    // Writes keep the damaged lines where they are, so every line number stays right.
    store->SetString("good2", "two");
    EXPECT_EQ(Lines(0)[4], R"({"key":"good2","value":"two"})");
    EXPECT_EQ(Lines(0)[1], "");
    EXPECT_EQ(Lines(0)[5], "{\"key\":\"cut\",\"va");
    EXPECT_EQ(ReadText(outside), "{\"key\":\"stolen\",\"value\":\"1\"}\n");
    // New keys go to the first file with room; the missing file's number is not reused for another name.
    store->SetString("fresh", "f");
    // The file ended in a cut record with no newline. That the new record is a line of its own
    // shows it was not glued onto the fragment.
    EXPECT_EQ(Lines(0).back(), R"({"key":"fresh","value":"f"})");
}

TEST_F(StoreFixture, AnEmptyOrOversizedDataFileIsNamedAndAnOversizedOneNeverRead) {
    WriteText(File(0), "{\"key\":\"a\",\"value\":\"1\"}\n");
    WriteText(File(1), "");
    WriteText(File(2), "");
    constexpr std::uintmax_t kOversized = (32u << 20) + 1; // one byte over the 32 MiB a data file may hold
    // Grows the file to 33554433 bytes without the test having to write them.
    std::filesystem::resize_file(File(2), kOversized);
    List({File(0), File(1), File(2)});
    // One line per file makes file 0 full from the start, which forces each new key below to look
    // for another file.
    maxLines = 1;
    Reopen();
    const std::string problems = Problems();
    EXPECT_NE(problems.find("data_1_file.json: empty, no keys in it"), std::string::npos) << problems;
    EXPECT_NE(problems.find("data_2_file.json: cannot read"), std::string::npos) << problems;
    EXPECT_NE(problems.find(std::to_string(kOversized) + " bytes, more than the limit of 33554432 bytes"),
              std::string::npos)
        << problems;
    EXPECT_EQ(store->LoadProblems().size(), 2u) << problems;
    // New keys fill the empty file, pass the oversized one by and start file 3.
    store->SetString("b", "2");
    store->SetString("c", "3");
    EXPECT_EQ(Lines(1), (std::vector<std::string>{R"({"key":"b","value":"2"})"}));
    EXPECT_EQ(Lines(3), (std::vector<std::string>{R"({"key":"c","value":"3"})"}));
    // The unchanged size shows that the file was passed over when looking for room, not replaced
    // by a small one.
    EXPECT_EQ(std::filesystem::file_size(File(2)), kOversized);
}

TEST_F(StoreFixture, WrongTypedFileListCountsAsNoList) {
    // Three ways to be wrong: not JSON at all, JSON of the wrong kind, and an object whose list is
    // a number.
    for (const char* record : {"not json", "[1]", "{\"filePtahs\": 3}"}) {
        prefs->SetString("file_path", record);
        Reopen();
        // No data file exists at this point, so there is nothing to rebuild the list from and it
        // must be empty.
        EXPECT_EQ(store->Files().size(), 0u);
        EXPECT_EQ(store->LoadProblems().size(), 1u) << record << "\n" << Problems();
        store->SetInt("k", 1); // starts a fresh list without crashing
        EXPECT_EQ(store->GetInt("k", 0), 1);
        // Left in place, this file would be found in the folder by the next round's Reopen, and
        // the expectation of zero files would fail.
        std::filesystem::remove(File(0));
    }
}

TEST_F(StoreFixture, AnUnlistedFileOfTheNextNameIsReadNotOverwritten) {
    // The list was lost (or only part of a backup came back): data_0 exists but is not listed.
    WriteText(File(0), "{\"key\":\"locked_AK/Muzzle/Brake\",\"value\":\"1\"}\n");
    // The running store knows of no files, so it goes for the name data_0. It must take in the
    // record already there and append after it.
    store->SetInt("music", 0);
    EXPECT_EQ(store->GetInt("locked_AK/Muzzle/Brake", 0), 1);
    EXPECT_EQ(Lines(0), (std::vector<std::string>{R"({"key":"locked_AK/Muzzle/Brake","value":"1"})",
                                                   R"({"key":"music","value":"0"})"}));
    // The key being written may be the one the unlisted file holds: it is updated in place.
    WriteText(File(1), "{\"key\":\"smoke\",\"value\":\"1\"}\n");
    // File 0 now has two lines and is full at this cap, so a new key would go to file 1. "smoke"
    // is already there, and its line must change from 1 to 0 without a second record being
    // appended.
    maxLines = 2;
    Reopen();
    store->SetInt("smoke", 0);
    EXPECT_EQ(Lines(1), (std::vector<std::string>{R"({"key":"smoke","value":"0"})"}));
}

TEST_F(StoreFixture, FailedWriteKeepsFileAndMemoryAsTheyWere) {
    store->SetString("a", "1");
    store->SetString("b", "2");
    // A directory sitting on the temporary path makes the rewrite of file 0 fail before the real
    // file is touched. This blocks an update, an append and a delete alike.
    std::filesystem::create_directory(engine::TemporaryPathFor(File(0)));
    EXPECT_THROW(store->SetString("a", "changed"), engine::PersistError);
    EXPECT_THROW(store->SetString("c", "new"), engine::PersistError);
    EXPECT_THROW(store->DeleteKey("a"), engine::PersistError);
    EXPECT_EQ(store->GetString("a", ""), "1");
    EXPECT_FALSE(store->HasKey("c"));
    std::filesystem::remove(engine::TemporaryPathFor(File(0)));
    // "b" must still be on index 1. If the failed delete had shifted memory anyway, this write
    // would go to index 0 and destroy "a".
    store->SetString("b", "B"); // line numbers are still right after the failed delete
    EXPECT_EQ(Lines(0), (std::vector<std::string>{R"({"key":"a","value":"1"})", R"({"key":"b","value":"B"})"}));
}

// The delete spans two files, and the order of the rewrites decides what a failure leaves behind.
// The repeat in file 1 goes first and the indexed line in file 0 last. The other way round, a
// failure halfway would leave "old" as the only "x", and the next load would bring it back.
TEST_F(StoreFixture, AFailedDeleteOfARepeatedKeyKeepsItsValueAndEveryLineNumber) {
    WriteText(File(0), "{\"key\":\"x\",\"value\":\"1\"}\n{\"key\":\"a\",\"value\":\"2\"}\n");
    WriteText(File(1), "{\"key\":\"x\",\"value\":\"old\"}\n{\"key\":\"b\",\"value\":\"3\"}\n");
    List({File(0), File(1)});
    Reopen();
    using L = std::vector<std::string>;
    const std::string x1 = R"({"key":"x","value":"1"})", xOld = R"({"key":"x","value":"old"})";
    // File 1's rewrite fails: nothing changes anywhere.
    std::filesystem::create_directory(engine::TemporaryPathFor(File(1)));
    EXPECT_THROW(store->DeleteKey("x"), engine::PersistError);
    std::filesystem::remove(engine::TemporaryPathFor(File(1)));
    EXPECT_EQ(store->GetString("x", ""), "1");
    // Nothing was removed from file 1, so "b" must still be written to index 1, below the repeat.
    store->SetString("b", "B");
    EXPECT_EQ(Lines(1), (L{xOld, R"({"key":"b","value":"B"})"}));
    // File 0's rewrite fails after file 1 lost its repeat: the key keeps its value, and memory
    // matches both files.
    std::filesystem::create_directory(engine::TemporaryPathFor(File(0)));
    EXPECT_THROW(store->DeleteKey("x"), engine::PersistError);
    std::filesystem::remove(engine::TemporaryPathFor(File(0)));
    EXPECT_EQ(store->GetString("x", ""), "1");
    store->SetString("a", "A");
    // This time file 1 did lose its repeat, so "b" has moved to index 0 although the delete as a
    // whole threw.
    store->SetString("b", "b");
    EXPECT_EQ(Lines(0), (L{x1, R"({"key":"a","value":"A"})"}));
    EXPECT_EQ(Lines(1), (L{R"({"key":"b","value":"b"})"}));
    store->DeleteKey("x");
    Reopen();
    EXPECT_EQ(store->Snapshot(), (std::map<std::string, std::string>{{"a", "A"}, {"b", "b"}}));
}

// data_0 and data_1 on disk, and the preference file that should list them damaged or lost.
// Every key must read at once, the list must be rebuilt and stored, nothing on disk may change
// but the preference file, and what was dropped must be named.
TEST(KeyValueFileListRecovery, ADamagedOrLostFileListIsRebuiltFromTheDataFilesPresent) {
    const std::string data0 = "{\"key\":\"music\",\"value\":\"0\"}\n{\"key\":\"smoke\",\"value\":\"0\"}\n";
    const std::string data1 = "{\"key\":\"locked_AK\",\"value\":\"1\"}\n";
    // "Coins" is a witness for the rest of the preference file: it shows whether only the list was
    // lost or the whole file.
    auto prefsWith = [](const std::string& entry) { return "{\n \"Coins\": {\"int\": 50},\n " + entry + "\n}\n"; };
    // The list is itself JSON stored inside a JSON string, so dump() is needed to add the quotes
    // and escape the inner ones.
    auto record = [](const std::string& json) { return "\"file_path\": {\"string\": " + nlohmann::json(json).dump() + "}"; };
    constexpr std::uintmax_t kHuge = 100u << 20;
    // coinsKept is true where the preference file still parses and only its file_path entry is
    // absent or bad. The truncated case keeps 60 characters, which ends inside the file_path
    // string, so the whole file is unreadable and Coins goes with it.
    const struct {
        const char* name;
        std::function<std::string(const std::string& path0)> preferences; // empty: no preference file
        const char* named;                                                 // in the messages
        bool coinsKept;
        std::uintmax_t size = 0; // a sparse preference file of this size instead
    } cases[] = {
        {"no preference file", nullptr, "file_path: missing", false},
        {"no record", [&](const std::string&) { return prefsWith("\"sense\": {\"float\": 1}"); }, "file_path: missing",
         true},
        {"garbage", [](const std::string&) { return std::string("\x01\x02 garbage"); }, "not a JSON object", false},
        {"truncated",
         [&](const std::string& p0) { return prefsWith(record("{\"filePtahs\":[\"" + p0 + "\"]}")).substr(0, 60); },
         "not a JSON object", false},
        {"an int", [&](const std::string&) { return prefsWith("\"file_path\": {\"int\": 3}"); },
         "file_path: holds an int", true},
        {"wrong shape", [&](const std::string&) { return prefsWith("\"file_path\": {\"string\": 5}"); },
         "preferences.json: file_path: expected one of", true},
        {"record garbage", [&](const std::string&) { return prefsWith(record("not json")); },
         "file_path: not a JSON object", true},
        {"record wrong type", [&](const std::string&) { return prefsWith(record("{\"filePtahs\": 3}")); },
         "file_path: filePtahs: expected an array", true},
        {"record empty", [&](const std::string&) { return prefsWith(record("")); }, "file_path: empty", true},
        {"record partial",
         [&](const std::string& p0) { return prefsWith(record("{\"filePtahs\":[\"" + p0 + "\"]}")); },
         "in the folder but not listed; added: data_1_file.json", true},
        {"record with a number",
         [&](const std::string& p0) { return prefsWith(record("{\"filePtahs\":[\"" + p0 + "\", 1]}")); },
         "file_path: filePtahs[1]: expected a string", true},
        {"100 MB", nullptr, "more than the limit", false, kHuge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const auto prefsFile = dir / engine::PreferenceStore::kFileName;
        const std::string path0 = (dir / "data_0_file.json").string(), path1 = (dir / "data_1_file.json").string();
        WriteText(path0, data0);
        WriteText(path1, data1);
        // Stays empty when there is no preference file or only an oversized one, which the check
        // of the kept copy below relies on.
        std::string original;
        if (c.size) {
            WriteText(prefsFile, "");
            std::filesystem::resize_file(prefsFile, c.size);
        } else if (c.preferences) {
            original = c.preferences(path0);
            WriteText(prefsFile, original);
        }

        std::string messages;
        {
            engine::PreferenceStore prefs(prefsFile);
            KeyValueFileStore store;
            store.Init(dir.Path(), prefs);
            // Damage to the preference file is reported by the preference store, damage to the
            // list by the key store, so both are searched.
            for (const auto* list : {&prefs.LoadProblems(), &store.LoadProblems()})
                for (const auto& p : *list) messages += p + "\n";
            EXPECT_NE(messages.find(c.named), std::string::npos) << messages;
            EXPECT_EQ(store.Snapshot(), (std::map<std::string, std::string>{
                                            {"locked_AK", "1"}, {"music", "0"}, {"smoke", "0"}}));
            EXPECT_EQ(prefs.GetInt("Coins"), c.coinsKept ? 50 : 0);
            // Stored at once: a kill now must not lose the list again.
            EXPECT_EQ(engine::PreferenceStore(prefsFile).GetString("file_path"),
                      (FilePaths{{path0, path1}}.ToJson()));
            EXPECT_EQ(ReadText(path0), data0);
            EXPECT_EQ(ReadText(path1), data1);
            // A new key goes to a file with room, after the lines already there.
            store.SetInt("vibration", 1);
            EXPECT_EQ(ReadText(path0), data0 + "{\"key\":\"vibration\",\"value\":\"1\"}\n");
        }
        // A preference file that could not be read is kept aside, not overwritten.
        if (c.size) {
            EXPECT_EQ(std::filesystem::file_size(dir / "preferences.json.damaged"), c.size);
        } else if (!c.coinsKept && !original.empty()) {
            // Reached by the garbage and truncated cases: a file that existed but could not be
            // parsed must survive byte for byte under the new name.
            EXPECT_EQ(ReadText(dir / "preferences.json.damaged"), original);
        }

        // A second start on the repaired folder must be silent, which shows that the first one
        // stored its repair. The four keys are the three planted ones and "vibration".
        engine::PreferenceStore prefs(prefsFile);
        KeyValueFileStore store;
        store.Init(dir.Path(), prefs);
        EXPECT_TRUE(prefs.LoadProblems().empty() && store.LoadProblems().empty())
            << "after the restart: " << (prefs.LoadProblems().empty() ? "" : prefs.LoadProblems()[0])
            << (store.LoadProblems().empty() ? "" : store.LoadProblems()[0]);
        EXPECT_EQ(store.Snapshot().size(), 4u);
    }
}

// With no data files there is nothing to rebuild, so a missing list is normal here and not a
// problem to name. The preferences must also stay unchanged, with nothing waiting to be flushed.
TEST(KeyValueFileListRecovery, AFreshFolderStoresNoListAndNamesNothing) {
    TempFolder dir;
    engine::PreferenceStore prefs(dir / engine::PreferenceStore::kFileName);
    KeyValueFileStore store;
    store.Init(dir.Path(), prefs);
    EXPECT_TRUE(store.LoadProblems().empty());
    EXPECT_FALSE(prefs.HasKey("file_path"));
    EXPECT_FALSE(prefs.Dirty());
}
