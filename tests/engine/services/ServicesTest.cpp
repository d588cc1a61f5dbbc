// The local services: notifications kept in a file and handed out when due, analytics as
// JSON lines, shares written to the shares folder, scripted advertising results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/services/Services.h"
#include "support/TempFolder.h"

namespace {

// Each test gets its own data folder, named by an environment variable that has to be set before a
// service looks for its files. TearDown drops the variable and then resets the shared services, so
// neither the path nor their state reaches the next test. The folder is a member and so outlives
// TearDown.
struct ServicesTest : ::testing::Test {
    testing_support::TempFolder dir;
    void SetUp() override { setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1); }
    void TearDown() override {
        unsetenv("BOLTWORKS_DATA_DIR");
        engine::Services::Reset();
    }
};

TEST_F(ServicesTest, NotificationsAreKeptOnDiskAndHandedOutOnceDue) {
    std::int64_t now = 1000;
    // The clock captures now by reference, so assigning to it later moves time for both
    // notification objects.
    engine::FileNotifications notifications([&] { return now; });
    notifications.Schedule(60, {"Boltworks", "Come and continue shooting", "#ffffffff", "bell", 0});
    // A delay of -5 would fall due at 995, before now; the entry is dropped, which leaves two of
    // the three.
    notifications.Schedule(-5, {"Boltworks", "already due", "", "", 0}); // nothing to remind of
    notifications.Schedule(10, {"Boltworks", "Daily reward awaits you!", "", "", 0});

    engine::FileNotifications reopened([&] { return now; }); // a later start reads the same file
    ASSERT_EQ(reopened.Scheduled().size(), 2u);
    // 1000 + 60. The list keeps the order of scheduling, not of due times: the entry due at 1010
    // comes second.
    EXPECT_EQ(reopened.Scheduled()[0].due, 1060);
    EXPECT_TRUE(reopened.TakeDue().empty());

    // Between the two due times, 1010 and 1060, so just one is handed out.
    now = 1030;
    const auto due = reopened.TakeDue();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].message, "Daily reward awaits you!");
    EXPECT_TRUE(reopened.TakeDue().empty()) << "a shown notification is gone";
    EXPECT_EQ(reopened.Scheduled().size(), 1u);

    // Cancelled through one object and checked through the other: the list has to come from the
    // file, not from a copy held since scheduling.
    reopened.CancelAll();
    EXPECT_TRUE(notifications.Scheduled().empty());
}

TEST_F(ServicesTest, ABrokenNotificationFileReadsAsNoneAndIsReplaced) {
    std::ofstream(engine::FileNotifications::FilePath()) << "{not json";
    engine::FileNotifications notifications([] { return std::int64_t{0}; });
    EXPECT_TRUE(notifications.TakeDue().empty());
    // Scheduling has to work after the failed read, with the unreadable text giving way to a fresh
    // list.
    notifications.Schedule(5, {"t", "m", "", "", 0});
    EXPECT_EQ(notifications.Scheduled().size(), 1u);
}

TEST_F(ServicesTest, AnalyticsAppendsOneJsonLinePerEvent) {
    engine::FileAnalytics analytics;
    std::vector<std::string> heard;
    analytics.Sent.Add([&](const std::string& name, const nlohmann::ordered_json&) { heard.push_back(name); });
    analytics.Send("UserSelectGun", {{"GunId", "1"}});
    analytics.Send("OnGameOver", {{"Level 1", "Score earned = 120PointsNeededToCompleteLevel is 100"}});

    // The log is read while analytics is still alive, so each event must have reached the file by
    // the time Send returns.
    std::ifstream in(engine::FileAnalytics::FilePath());
    std::string line;
    std::vector<nlohmann::json> lines;
    while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "UserSelectGun");
    EXPECT_EQ(lines[0]["data"], (nlohmann::json{{"GunId", "1"}}));
    EXPECT_EQ(lines[1]["data"]["Level 1"], "Score earned = 120PointsNeededToCompleteLevel is 100");
    EXPECT_EQ(heard, (std::vector<std::string>{"UserSelectGun", "OnGameOver"}));
}

TEST_F(ServicesTest, SharesLandInTheSharesFolderAndTheTextOnTheClipboard) {
    auto& share = engine::Services::Share();
    const auto text = share.ShareText("Boltworks", "Try it");
    ASSERT_TRUE(text.ok) << text.error;
    EXPECT_EQ(text.folder, dir.Path() / "shares");
    EXPECT_EQ(engine::Services::LocalPlatformService()->clipboard, "Try it");

    const auto picture = dir / "screenshot.png";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the share copies them.
    std::ofstream(picture) << "png bytes";
    const auto image = share.ShareImage(picture, "image/png", "Check out my build!", "Share via");
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(testing_support::ReadText(dir.Path() / "shares" / "screenshot.png"), "png bytes");
    // The caption goes beside the picture, under the same name with a .txt ending.
    EXPECT_NE(testing_support::ReadText(dir.Path() / "shares" / "screenshot.txt").find("Check out my build!"),
              std::string::npos);

    // A missing source comes back as a failed result with a message; an exception would fail the
    // test.
    const auto missing = share.ShareImage(dir / "none.png", "image/png", "", "");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
}

TEST_F(ServicesTest, ScriptedAdvertisingReportsEachResultOnceAndNotReadyFails) {
    engine::LocalAdvertising ads;
    EXPECT_FALSE(ads.IsReady("video")) << "nothing is ready before the service starts";
    ads.Initialize("boltworks-local", false);
    EXPECT_TRUE(ads.IsReady("rewardedVideo"));
    // Entries are separated by commas. The last has no "=" and is passed over without disturbing
    // the other two.
    ads.ApplyScript("rewardedVideo=skip,video=unready,bogus");
    EXPECT_FALSE(ads.IsReady("video"));

    std::vector<engine::AdResult> results;
    auto record = [&](engine::AdResult r) { results.push_back(r); };
    // Showing an unready placement still calls back, with Failed. The results are compared with no
    // wait, so callbacks must have run by then.
    ads.Show("video", record);
    ads.Show("rewardedVideo", record);
    ads.SetReady("video", true);
    ads.ScriptResult("video", engine::AdResult::Finished);
    ads.Show("video", record);
    EXPECT_EQ(results, (std::vector<engine::AdResult>{engine::AdResult::Failed, engine::AdResult::Skipped,
                                                       engine::AdResult::Finished}));
    // Only finished views count: video was shown twice but failed the first time, and the skipped
    // rewardedVideo stays at 0.
    EXPECT_EQ(ads.ShownCount("video"), 1);
    EXPECT_EQ(ads.ShownCount("rewardedVideo"), 0);
    EXPECT_TRUE(ads.Skippable("video"));
    // A script can still make this placement report Skipped, as above; the flag does not limit
    // scripted results.
    EXPECT_FALSE(ads.Skippable("rewardedVideo"));
}

TEST_F(ServicesTest, ReachabilityIsASettingReadFromTheEnvironment) {
    EXPECT_FALSE(engine::Services::InternetReachable());
    setenv("BOLTWORKS_NETWORK", "online", 1);
    // The setting was already asked for above, so the services are reset to have the new value
    // read.
    engine::Services::Reset();
    EXPECT_TRUE(engine::Services::InternetReachable());
    // TearDown does not clear this variable, so the test removes it itself.
    unsetenv("BOLTWORKS_NETWORK");
    engine::Services::SetInternetReachable(false);
    EXPECT_FALSE(engine::Services::InternetReachable());
}

} // namespace
