/*
 * Checks stage records and the tables that hold them: how two records compare, how a number is
 * looked up, and how JSON becomes a group. Reading does not stop at a bad value. It writes an
 * issue to the LoadReport passed in and carries on, so the tests look at both the returned group
 * and the report's text. The last two tests go through LoadLevelsGroup and the data folder of the
 * source tree, the others build their input in memory.
 */
#include "game/range/LevelsGroup.h"
#include "game/shell/ShellData.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {
Level Numbered(int n, int reward = 0) {
    Level l;
    l._levelNo = n;
    l._reward = reward;
    return l;
}
// Joins the issues one per line, so a test can search for a message wherever it stands and print
// the whole report on failure.
std::string Issues(const engine::LoadReport& report) {
    std::string all;
    for (const auto& i : report.Issues()) all += i.ToString() + "\n";
    return all;
}
} // namespace

TEST(Level, IdentityIsTheStageNumber) {
    Level a = Numbered(3, 100), b = Numbered(3, 999);
    // With reward and settings both different, equality can only come from the stage number.
    b._mGamePlaySettings._noTime = true;
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Numbered(4, 100));
    EXPECT_EQ(std::hash<Level>{}(a), 1003u);
    // a and b collapse into one entry, which needs equal hashes as well as equality; with stage 4
    // that makes 2.
    std::unordered_set<Level> set{a, b, Numbered(4)};
    EXPECT_EQ(set.size(), 2u);
}

TEST(LevelsGroup, FindTakesTheEarliestEntryOfANumber) {
    LevelsGroup group;
    // Filled directly rather than through Read, which reports a repeated number as an issue.
    group._levels = {Numbered(1, 10), Numbered(2, 20), Numbered(2, 30)};
    EXPECT_EQ(group.Find(2)->Reward(), 20);
    EXPECT_EQ(group.Find(3), std::nullopt);
    int count = 0;
    for (const Level& l : group) count += l.LevelNo();
    // 1 + 2 + 2: iteration still visits the duplicate that Find passes over.
    EXPECT_EQ(count, 5);
}

TEST(LevelsGroup, BadRecordsAreReportedByPlaceAndTheRestRead) {
    const auto j = nlohmann::json::parse(R"({
      "_levels": [
        {"_levelNo": 1, "_pointsNeededToCompleteLevel": 60, "_reward": 150,
         "_mEnvironmentSetup": {"_targetManagerPref": "TM_Basic"},
         "_mGamePlaySettings": {"_gamePlayTime": 45, "_noTime": false}},
        {"_levelNo": "two", "_reward": 10, "_colour": 1,
         "_mEnvironmentSetup": {"_targetManagerPref": 5},
         "_mGamePlaySettings": {"_gamePlayTime": 0}},
        7,
        {"_levelNo": 4, "_reward": 5, "_mEnvironmentSetup": {"_targetManagerPref": "TM_Moving"},
         "_mGamePlaySettings": {"_noTime": true}}
      ],
      "extra": true
    })");
    engine::LoadReport report;
    LevelsGroup group = LevelsGroup::Read(j, report, "data/stages/x.json");
    // Only the bare 7 is dropped. The record with the unreadable number stays and counts as stage
    // 1, hence the "listed twice" issue below.
    ASSERT_EQ(group.Levels().size(), 3u);
    EXPECT_EQ(group.Levels()[0].MGamePlaySettings().GamePlayTime(), 45.0f);
    EXPECT_EQ(group.Levels()[0].MEnvironmentSetup().TargetManagerPref().name, "TM_Basic");
    // Index 2 here is the JSON entry 3, since the dropped 7 closes the gap; issue paths keep the
    // JSON positions.
    EXPECT_TRUE(group.Levels()[2].MGamePlaySettings().NoTime());
    const std::string all = Issues(report);
    for (const char* expected : {
             "data/stages/x.json: extra: unknown field",
             "data/stages/x.json: _levels[1]: _levelNo: expected a whole number, got string \"two\"",
             "data/stages/x.json: _levels[1]: _colour: unknown field",
             "data/stages/x.json: _levels[1]: _mEnvironmentSetup._targetManagerPref: expected a template name",
             "data/stages/x.json: _levels[1]: _mGamePlaySettings._gamePlayTime: must be above 0",
             "data/stages/x.json: _levels[1]: _levelNo: stage 1 is listed twice",
             "data/stages/x.json: _levels[2]: expected an object, got number 7",
             "data/stages/x.json: _levels: stage 2 is missing",
         })
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;

    // A top-level array instead of an object gives an empty group and an issue, not an exception.
    engine::LoadReport notObject;
    EXPECT_TRUE(LevelsGroup::Read(nlohmann::json::array(), notObject, "f").Levels().empty());
    EXPECT_FALSE(notObject.Ok());
}

TEST(Level, StageTimeMustBeAPositiveNumberOfSecondsHoursIncluded) {
    const struct {
        const char* settings;
        bool ok;
        // Rows that leave this out get the default; it is compared only when ok is false.
        const char* message = "must be above 0";
    } cases[] = {
        {R"({"_gamePlayTime": 45})", true},
        {R"({"_gamePlayTime": 3600})", true}, // an hour shows as 60:00
        {R"({"_gamePlayTime": 5400.5})", true},
        {R"({"_gamePlayTime": 0, "_noTime": true})", true},
        {R"({"_gamePlayTime": 0})", false},
        {R"({"_gamePlayTime": -30})", false},
        {R"({"_gamePlayTime": 1e39})", false, "expected a number within a float's range"}, // would be infinite
    };
    for (const auto& c : cases) {
        // The rest of the record is valid, so an issue can only come from the settings under test.
        auto j = nlohmann::json::parse(R"({"_levelNo": 1, "_mEnvironmentSetup": {"_targetManagerPref": "TM_Basic"}})");
        j["_mGamePlaySettings"] = nlohmann::json::parse(c.settings);
        engine::LoadReport report;
        // The last argument is the path put before each field name in the issues.
        RecordReader r(j, report, "data/stages/x.json", "_levels[0]");
        Level::Read(r);
        EXPECT_EQ(report.Ok(), c.ok) << c.settings << "\n" << Issues(report);
        if (!c.ok) {
            EXPECT_NE(Issues(report).find(std::string("_levels[0]: _mGamePlaySettings._gamePlayTime: ") + c.message),
                      std::string::npos)
                << Issues(report);
        }
    }
}

TEST(LevelsGroup, EveryShippedStageTableLoadsCleanly) {
    const std::string dataDir = (testing_support::SourceDir() / "data").string();
    for (int gun = 0; gun < 5; ++gun) {
        engine::LoadReport report;
        auto group = LoadLevelsGroup(dataDir, "stages/levels_" + std::to_string(gun), report);
        // Stops here on null, because the group is dereferenced below.
        ASSERT_TRUE(group) << Issues(report);
        EXPECT_TRUE(report.Ok()) << Issues(report);
        ASSERT_EQ(group->Levels().size(), 3u);
        for (int n = 1; n <= 3; ++n) EXPECT_GT(group->Find(n)->Reward(), 0);
    }
}

TEST(LevelsGroup, MissingOrBrokenFilesGiveNothingAndSayWhy) {
    const std::string dataDir = (testing_support::SourceDir() / "data").string();
    // The second name would resolve to an existing table, so it must be refused for its form and
    // not because nothing is found.
    for (const char* name : {"stages/none", "../data/stages/levels_0", "/etc/passwd", "stages\\levels_0", ""}) {
        engine::LoadReport report;
        EXPECT_EQ(LoadLevelsGroup(dataDir, name, report), nullptr) << name;
        ASSERT_FALSE(report.Ok()) << name;
    }
}
