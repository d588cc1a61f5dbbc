// The carbine's designer data as --check-data reads it: the shipped values pass, and each
// broken value is reported with the file, the object path, the field and the rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/data/DataLibrary.h"
#include "game/Register.h"
#include "support/SourceDir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A copy of the shipped data folder whose carbine template a case may edit.
class GunData : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        game::RegisterGameComponents();
        std::random_device rd;
        dir = fs::temp_directory_path() / ("bw-gun-data-" + std::to_string(rd()));
        fs::copy(testing_support::SourceDir() / "data", dir, fs::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Finds the object named `name` in the carbine template, depth first.
    static Json* FindObject(Json& object, const std::string& name) {
        if (object.value("name", "") == name) return &object;
        if (object.contains("children"))
            for (Json& child : object["children"])
                if (Json* found = FindObject(child, name)) return found;
        return nullptr;
    }
    static Json& Fields(Json& object, const std::string& type) {
        for (Json& c : object["components"])
            if (c["type"] == type) return c["fields"];
        throw std::logic_error("no component " + type);
    }
    void EditCarbine(const std::function<void(Json& root)>& edit) {
        const fs::path file = dir / "templates" / "Carbine.json";
        std::ifstream in(file);
        Json j = Json::parse(in);
        in.close();
        edit(j["object"]);
        std::ofstream(file) << j.dump(2);
    }
    // Every problem in the carbine template, as "object path: field: message".
    std::vector<std::string> CarbineProblems() {
        engine::DataLibrary library(dir.string());
        engine::LoadReport report;
        library.LoadIndex(report);
        library.CheckAll(report);
        std::vector<std::string> out;
        for (const auto& issue : report.Issues())
            if (issue.file.find("templates/Carbine.json") != std::string::npos)
                out.push_back(issue.objectPath + ": " + issue.field + ": " + issue.message);
        return out;
    }
};

TEST_F(GunData, TheShippedCarbinePasses) {
    engine::DataLibrary library(dir.string());
    engine::LoadReport report;
    library.LoadIndex(report);
    library.CheckAll(report);
    for (const auto& issue : report.Issues()) ADD_FAILURE() << issue.ToString();
}

struct BrokenCase {
    const char* object;
    const char* type;
    const char* field;
    Json value;
    const char* expected; // "object path: field: message"
};

class BrokenCarbine : public GunData, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenCarbine, IsReportedWhereAndWhy) {
    const BrokenCase& c = GetParam();
    EditCarbine([&](Json& root) {
        Json* object = FindObject(root, c.object);
        ASSERT_NE(object, nullptr) << c.object;
        Fields(*object, c.type)[c.field] = c.value;
    });
    const std::vector<std::string> problems = CarbineProblems();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenCarbine,
    ::testing::Values(
        BrokenCase{"BoltCarrier", "BoltCarrier", "minExitNormalized", 0.6,
                   "CarbineGun/Carbine/BoltCarrier: BoltCarrier.loadBulletDetails: needs 1 > minExitNormalized > x > "
                   "y > p >= maxLockNormalized > 0, got minExitNormalized 0.6, (x, y) (0.7, 0.4), p 0.25 (chamber "
                   "mouth to seat over the travel), maxLockNormalized 0.2"},
        BrokenCase{"BoltCarrier", "BoltCarrier", "_returnDetails",
                   Json{{"lockedIfNoBullet", true}, {"lockedNormalizedOfHandle", 0.9}},
                   "CarbineGun/Carbine/BoltCarrier: BoltCarrier.loadBulletDetails: _returnDetails."
                   "lockedNormalizedOfHandle must lie before minExitNormalized, or every move beyond the exit feeds "
                   "again"},
        BrokenCase{"BoltCarrier", "BoltCarrier", "throwMinAndMaxSpeed", Json::array({2, 1}),
                   "CarbineGun/Carbine/BoltCarrier: BoltCarrier.throwMinAndMaxSpeed: needs 0 <= x <= y, got [2,1]"},
        BrokenCase{"CarbineGun", "GunWithMagazine", "_shootDetails",
                   Json{{"gunRisingInterval", {0, 0.1}}, {"gunLoweringInterval", {0.06, 0.2}}},
                   "CarbineGun: GunWithMagazine._shootDetails: the rising interval must end before the lowering "
                   "interval starts, got {\"gunLoweringInterval\":[0.06,0.2],\"gunRisingInterval\":[0,0.1]}"},
        BrokenCase{"CarbineGun", "GunWithMagazine", "shootingSpeedFactor", 0,
                   "CarbineGun: GunWithMagazine.shootingSpeedFactor: must be above 0, got 0"},
        BrokenCase{"Magazine", "Magazine", "_maxBullets", -1,
                   "CarbineGun/Carbine/MagazineHolder/MagHandle/Magazine: Magazine._maxBullets: must not be below 0, "
                   "got -1"},
        BrokenCase{"Selector", "SafetySwitch", "positionPoints", Json::array({"CarbineGun/Carbine/Sel_Lock"}),
                   "CarbineGun/Carbine/Selector: SafetySwitch.positionPoints: needs 2 or 3 position points (LOCK, "
                   "fire or CONTINUES, SINGLE), got 1"},
        BrokenCase{"TriggerPivot", "TriggerHolder", "minAndMaxLocalAngle", Json::array({10, 10}),
                   "CarbineGun/Carbine/TriggerPivot: TriggerHolder.minAndMaxLocalAngle: needs two different angles in "
                   "0..360 (rest, pulled), got [10,10]"},
        BrokenCase{"TriggerPivot", "TriggerHolder", "minShootActivateNormalized", 1.5,
                   "CarbineGun/Carbine/TriggerPivot: TriggerHolder.minShootActivateNormalized: must lie in 0..1, got "
                   "1.5"}));

TEST_F(GunData, AWayPathWithoutPointsIsReported) {
    EditCarbine([&](Json& root) {
        Json& details = Fields(*FindObject(root, "BoltCarrier"), "BoltCarrier")["loadBulletDetails"];
        details["wayPath"]["pathPoints"] = Json::array();
    });
    const std::vector<std::string> problems = CarbineProblems();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0], "CarbineGun/Carbine/BoltCarrier: BoltCarrier.loadBulletDetails.wayPath.pathPoints: needs at "
                           "least one way-path point (the last one is the chamber mouth)");
}

} // namespace
