// Advertisement cadence and analytics: the counting rule as a table, the stored counters with
// and without an advertisement to show, the rewarded video's postponement, and the analytics
// lines of every event the game sends, with their exact names and keys.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/host/Trace.h"
#include "engine/services/Services.h"
#include "game/shell/AdsManager.h"
#include "ShellFixture.h"
#include "game/shell/ShellRandom.h"

namespace {

TEST(AdsCadence, OneFinishedBuildOrWonGame) {
    const struct {
        int counter;
        bool available;
        int redraw;
        int stored;
        bool show;
    } cases[] = {
        {3, true, 4, 2, false},   // counting down
        {1, true, 3, 3, true},    // reaches 0: show, then the drawn counter
        {1, false, 3, 0, false},  // nothing to show: stays at 0 ...
        {0, false, 2, 0, false},  // ... for as long as nothing can be shown
        {0, true, 2, 2, true},    // and shows at the first finish that can
        {-2, true, 4, 4, true},   // a counter stored below 0 counts as due
        {-2, false, 4, -2, false},
    };
    for (const auto& c : cases) {
        const AdsCadence::Step step = AdsCadence::Count(c.counter, c.available, c.redraw);
        EXPECT_EQ(step.counter, c.stored) << c.counter << (c.available ? " available" : " unavailable");
        EXPECT_EQ(step.show, c.show) << c.counter << (c.available ? " available" : " unavailable");
    }
}

struct AdsFixture : ShellFixture {
    AdsManager* ads = nullptr;
    void SetUp() override {
        ShellFixture::SetUp();
        engine::Services::Reset();
        engine::Services::SetInternetReachable(false);
        ShellRandom::Seed(3);
        ads = world->CreateObject("Ads").AddComponent<AdsManager>();
        world->Step(1.0f / 30.0f); // its first frame starts the service
    }
    void TearDown() override {
        world.reset();
        engine::Services::Reset();
        ShellFixture::TearDown();
    }
    engine::LocalAdvertising& Local() { return *engine::Services::LocalAds(); }
    void RunSeconds(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 30.0f) world->Step(1.0f / 30.0f);
    }
};

// With no network and no video ready, finished builds run the counter down to 0 and leave it
// there; the first finish once a video can be shown shows it and draws the next gap in 2–4.
TEST_F(AdsFixture, WithNothingToShowTheCounterWaitsAtZero) {
    ASSERT_TRUE(ads->Inilized());
    const int first = AdsManager::BuildDoneLeftToShowAds();
    EXPECT_TRUE(first == 2 || first == 3) << first;
    Local().SetReady("video", false);
    for (int build = 0; build < 5; ++build) ads->LevelManagerOnBuildFinish();
    RunSeconds(1.5f);
    EXPECT_EQ(AdsManager::BuildDoneLeftToShowAds(), 0);
    EXPECT_EQ(Local().ShownCount("video"), 0);

    Local().SetReady("video", true);
    Local().ScriptResult("video", engine::AdResult::Finished);
    ads->LevelManagerOnBuildFinish();
    const int next = AdsManager::BuildDoneLeftToShowAds();
    EXPECT_GE(next, 2);
    EXPECT_LE(next, 4);
    RunSeconds(0.5f);
    EXPECT_EQ(Local().ShownCount("video"), 0) << "the overlay fades in for 0.9 s before the video";
    RunSeconds(1.0f);
    EXPECT_EQ(Local().ShownCount("video"), 1);
}

// A rewarded request postpones the next interstitial to 3 or 4 builds, whatever its outcome.
TEST_F(AdsFixture, ARewardedRequestPostponesTheNextInterstitial) {
    const int watched = AdsManager::GetShowVideoAdsCount(VideoType::Full);
    const struct {
        engine::AdResult result;
        std::vector<bool> heard;
    } cases[] = {
        {engine::AdResult::Finished, {true}},
        {engine::AdResult::Skipped, {}},
        {engine::AdResult::Failed, {false}},
    };
    for (const auto& c : cases) {
        engine::PreferenceStore::Current().SetInt("BuildDoneLeftToShowAds", 1);
        Local().ScriptResult("rewardedVideo", c.result);
        std::vector<bool> heard;
        AdsManager::ShowVideoAds(VideoType::Full, [&heard](bool ok) { heard.push_back(ok); });
        EXPECT_EQ(heard, c.heard) << engine::AdResultName(c.result);
        const int counter = AdsManager::BuildDoneLeftToShowAds();
        EXPECT_TRUE(counter == 3 || counter == 4) << counter;
    }
    EXPECT_EQ(AdsManager::GetShowVideoAdsCount(VideoType::Full), watched + 1) << "only a finished video counts";
}

// Each event the game sends lands as one analytics line and one trace line, under its exact
// name and keys. "UserSelectGun" comes from the gun selection; the other three are sent by the
// workshop, the save panel and the range with these same calls.
TEST_F(AdsFixture, AnalyticsLinesOfEveryEventTheGameSends) {
    const std::string tracePath = (dir / "trace.jsonl").string();
    ASSERT_TRUE(engine::Trace::Open(tracePath));
    const struct {
        std::string event;
        nlohmann::ordered_json data;
        std::string line;
    } cases[] = {
        {"UserSelectGun", AnalyticManager::GunIdData("1"), R"({"GunId":"1"})"},
        {"LoadBuildBtnClick", AnalyticManager::GunIdData("0"), R"({"GunId":"0"})"},
        {"ShooringRangeStart", AnalyticManager::GunIdData("4"), R"({"GunId":"4"})"},
        {"OnGameOver", AnalyticManager::GameOverData(1, 120, 100.0f),
         R"({"Level 1":"Score earned = 120PointsNeededToCompleteLevel is 100"})"},
        {"OnGameOver", AnalyticManager::GameOverData(12, 95, 80.5f),
         R"({"Level 12":"Score earned = 95PointsNeededToCompleteLevel is 80.5"})"},
    };
    for (const auto& c : cases) AnalyticManager::CustomEvent(c.event, c.data);
    engine::Trace::Close();

    std::ifstream analytics(dir / "analytics.jsonl"), trace(tracePath);
    std::string line;
    for (const auto& c : cases) {
        ASSERT_TRUE(std::getline(analytics, line)) << c.event;
        const auto sent = nlohmann::ordered_json::parse(line);
        EXPECT_EQ(sent["event"], c.event);
        EXPECT_EQ(sent["data"].dump(), c.line);
        ASSERT_TRUE(std::getline(trace, line)) << c.event;
        const auto traced = nlohmann::ordered_json::parse(line);
        EXPECT_EQ(traced["event"], "analytics");
        EXPECT_EQ(traced["name"], c.event);
        EXPECT_EQ(traced["data"].dump(), c.line);
    }
    EXPECT_FALSE(std::getline(analytics, line)) << "one line per event";
}

} // namespace
