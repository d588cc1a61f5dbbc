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
    // Each test gets its own folder, made in SetUp and deleted in TearDown, so an edit reaches
    // neither the source tree nor the next test.
    fs::path dir;

    // Registration comes before any DataLibrary is built here, and it runs again for every test,
    // so it has to stand being repeated within one process.
    void SetUp() override {
        game::RegisterGameComponents();
        std::random_device rd;
        // The random suffix makes it unlikely that test processes running at the same time land in
        // one folder, where each would see the other's edits.
        dir = fs::temp_directory_path() / ("bw-gun-data-" + std::to_string(rd()));
        // The whole tree is copied, not just the carbine, because the checks below load the folder
        // as a complete library. A failed copy throws, which fails the test before its body runs.
        fs::copy(testing_support::SourceDir() / "data", dir, fs::copy_options::recursive);
    }
    void TearDown() override {
        // With an error code passed in, remove_all does not throw, so a folder that cannot be
        // deleted is left behind without failing the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Finds the object named `name` in the carbine template, depth first.
    static Json* FindObject(Json& object, const std::string& name) {
        // A parent is tested before its children and the first match wins, so with duplicate names
        // the one met first in document order is edited. An object without a name compares as the
        // empty string. The pointer aims into the caller's tree and holds only while no sibling is
        // added or removed.
        if (object.value("name", "") == name) return &object;
        if (object.contains("children"))
            for (Json& child : object["children"])
                if (Json* found = FindObject(child, name)) return found;
        // Null tells the caller that neither this object nor anything below it has the name; the
        // recursion above then moves on to the next child.
        return nullptr;
    }
    // Returns a reference into the tree, so writing through it changes the template itself. If an
    // object has two components of the type, the first one is used.
    static Json& Fields(Json& object, const std::string& type) {
        for (Json& c : object["components"])
            if (c["type"] == type) return c["fields"];
        // GoogleTest reports the exception as a failure of the running test, so a case naming the
        // wrong component type cannot pass unnoticed.
        throw std::logic_error("no component " + type);
    }
    // Turns every component of type `from` into `to`, references naming the type included.
    static void Retype(Json& j, const std::string& from, const std::string& to) {
        // A reference is a string ending in a colon and the type. For BoltCarrier to
        // AkBoltCarrier, "a/b:BoltCarrier" loses its last 11 characters and becomes
        // "a/b:AkBoltCarrier", the colon staying in place. A plain path ending in "/BoltCarrier"
        // has no such colon and is left alone.
        if (j.is_string()) {
            const std::string text = j.get<std::string>();
            if (text.size() > from.size() + 1 && text.ends_with(":" + from))
                j = text.substr(0, text.size() - from.size()) + to;
        } else if (j.is_object()) {
            // Only the value under "type" changes. An object named BoltCarrier keeps its name, so
            // FindObject still finds it and the object paths in the expected messages stay the
            // same after retyping.
            if (j.contains("type") && j["type"] == from) j["type"] = to;
            for (auto& [key, value] : j.items()) Retype(value, from, to);
        } else if (j.is_array()) {
            for (Json& value : j) Retype(value, from, to);
        }
    }
    // Reads the template, lets the callback change its root object in memory and writes the file
    // back. It has to run before CarbineProblems, which sees only what is on disk.
    void EditCarbine(const std::function<void(Json& root)>& edit) {
        const fs::path file = dir / "templates" / "Carbine.json";
        std::ifstream in(file);
        Json j = Json::parse(in);
        // The same path is opened for writing below, which truncates it, so reading has to be over
        // by then.
        in.close();
        // The callback gets only the "object" member; whatever else stands at the top level of the
        // file is written back as it was read.
        edit(j["object"]);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a library reads it.
        std::ofstream(file) << j.dump(2);
    }
    // Every problem in the carbine template, as "object path: field: message".
    std::vector<std::string> CarbineProblems() {
        // A fresh library for each call reads the folder as it is now, including the edit just
        // saved.
        engine::DataLibrary library(dir.string());
        engine::LoadReport report;
        library.LoadIndex(report);
        library.CheckAll(report);
        std::vector<std::string> out;
        // Issues in other files are dropped, and the rest keep the order in which they were
        // reported. The tests rely on that order, since they compare only the first entry.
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
    // Unlike CarbineProblems this does not filter by file, so an issue anywhere in the shipped
    // data fails the test. ADD_FAILURE does not stop the loop, so one run lists them all.
    for (const auto& issue : report.Issues()) ADD_FAILURE() << issue.ToString();
}

// One field of one component is replaced by a bad value, and the message must match word for word.
struct BrokenCase {
    const char* object;
    const char* type;
    const char* field;
    Json value;
    const char* expected; // "object path: field: message"
};

// GunData is a plain fixture, so the parameter comes in through WithParamInterface; TEST_P needs
// both bases.
class BrokenCarbine : public GunData, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenCarbine, IsReportedWhereAndWhy) {
    const BrokenCase& c = GetParam();
    EditCarbine([&](Json& root) {
        Json* object = FindObject(root, c.object);
        // A fatal assertion returns only from this lambda. EditCarbine still writes the file and
        // the test body goes on, with the failure already recorded.
        ASSERT_NE(object, nullptr) << c.object;
        // The assignment replaces the whole field, nested objects included: a case for
        // _returnDetails has to give every member it wants kept.
        Fields(*object, c.type)[c.field] = c.value;
    });
    const std::vector<std::string> problems = CarbineProblems();
    ASSERT_FALSE(problems.empty());
    // Only the first problem is compared, so one bad value may cause further reports without
    // failing the case.
    EXPECT_EQ(problems[0], c.expected);
}

// Each value breaks one rule narrowly enough to trace: minExitNormalized 0.6 is not above x 0.7,
// and a rising interval ending at 0.1 overlaps a lowering one starting at 0.06. Where a message
// quotes an object, its keys appear in alphabetical order, not in the order the case lists them.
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

// The carbine's carrier or gun turned into a variant or family, with fields of that type.
struct VariantCase {
    // The name of the object that receives the fields. The type change itself covers the whole
    // template, but this object must carry the component of type `from`.
    const char* object;
    const char* from;
    const char* to;
    Json fields;          // set on the component after its type changed
    const char* expected; // "object path: field: message"
};

class BrokenVariant : public GunData, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(BrokenVariant, IsReportedWhereAndWhy) {
    const VariantCase& c = GetParam();
    EditCarbine([&](Json& root) {
        Json* object = FindObject(root, c.object);
        ASSERT_NE(object, nullptr) << c.object;
        // Retyping goes first because the fields are then looked up under the new type. It
        // overwrites strings in place and adds no members, so `object` stays valid.
        Retype(root, c.from, c.to);
        Json& fields = Fields(*object, c.to);
        // Fields are merged one key at a time: those the case does not name keep the carbine's
        // values, while a named one is replaced whole.
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it) fields[it.key()] = it.value();
    });
    const std::vector<std::string> problems = CarbineProblems();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0], c.expected);
}

// Adjacent string literals join at compile time, so BW_CARRIER "/Bolt_Max" is one path, and the
// same prefix opens the expected messages.
#define BW_CARRIER "CarbineGun/Carbine/BoltCarrier"

// Some cases satisfy one rule to reach the next. The first pump case sets only _automatic false
// and is stopped by _autoLoadBullet; the second also turns that off and reaches the
// lockedIfNoBullet rule. Likewise Bolt_Max fails by its fraction, 1 against a limit of 0.85, while
// Feed_Start at 0.35 is within the limit but off the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenVariant,
    ::testing::Values(
        VariantCase{"BoltCarrier", "BoltCarrier", "AkBoltCarrier",
                    Json{{"maxHandlePointAtSafetyLocked", BW_CARRIER "/Bolt_Max"}},
                    BW_CARRIER ": AkBoltCarrier.maxHandlePointAtSafetyLocked: maxHandlePointAtSafetyLocked must lie "
                               "on the pull line before the exit point (0 < fraction < minExitNormalized 0.85), got "
                               "fraction 1"},
        VariantCase{"BoltCarrier", "BoltCarrier", "AkBoltCarrier",
                    Json{{"maxHandlePointAtSafetyLocked", BW_CARRIER "/Feed_Start"}},
                    BW_CARRIER ": AkBoltCarrier.maxHandlePointAtSafetyLocked: maxHandlePointAtSafetyLocked must lie "
                               "on the pull line before the exit point (0 < fraction < minExitNormalized 0.85), got "
                               "fraction 0.35 off the line"},
        VariantCase{"BoltCarrier", "BoltCarrier", "AmericanRiffleBoltCarrier",
                    Json{{"boltHandleOfHandle", BW_CARRIER "/BoltHandle"}, {"_maxDFHOHTHIPDirection", -1}},
                    BW_CARRIER ": AmericanRiffleBoltCarrier._maxDFHOHTHIPDirection: must not be below 0, got -1"},
        VariantCase{"BoltCarrier", "BoltCarrier", "AmericanRiffleBoltCarrier",
                    Json{{"boltHandleOfHandle", BW_CARRIER "/Feed_Start"},
                         {"boltHandleOfHandleMinPoint", BW_CARRIER "/Feed_Start"}},
                    BW_CARRIER ": AmericanRiffleBoltCarrier.boltHandleOfHandleMinPoint: the charging handle's pull "
                               "direction must be parallel to the bolt's travel"},
        VariantCase{"BoltCarrier", "BoltCarrier", "AmericanRiffleBoltCarrier",
                    Json{{"boltHandleOfHandleMinPoint", BW_CARRIER "/Bolt_Min"}},
                    BW_CARRIER ": AmericanRiffleBoltCarrier.boltHandleOfHandleMinPoint: boltHandleOfHandle and "
                               "boltHandleOfHandleMinPoint are required (the charging handle and its forward stop)"},
        VariantCase{"BoltCarrier", "BoltCarrier", "SniperBoltCarrier",
                    Json{{"minAndMaxHandleAngle", {10, 95}}, {"_autoLoadBullet", false}},
                    BW_CARRIER ": SniperBoltCarrier.minAndMaxHandleAngle: a bolt action needs "
                               "_returnDetails.lockedIfNoBullet false: held open, it could not close"},
        VariantCase{"BoltCarrier", "BoltCarrier", "SniperBoltCarrier", Json{{"minAndMaxHandleAngle", {10, 10}}},
                    BW_CARRIER ": SniperBoltCarrier.minAndMaxHandleAngle: needs two different angles inside 0..360 "
                               "(down, up), got [10,10]"},
        VariantCase{"BoltCarrier", "BoltCarrier", "SniperBoltCarrier",
                    Json{{"lockAndUnLockNormalizedOfHandleRot", {0.9, 0.1}}},
                    BW_CARRIER ": SniperBoltCarrier.lockAndUnLockNormalizedOfHandleRot: needs 0 < x < y < 1 (locked "
                               "below x, unlocked above y), got [0.9,0.1]"},
        VariantCase{"BoltCarrier", "BoltCarrier", "SniperBoltCarrier", Json{{"maxUnLockableNormalizedOfHandle", 2}},
                    BW_CARRIER ": SniperBoltCarrier.maxUnLockableNormalizedOfHandle: must lie in 0..1, got 2"},
        VariantCase{"BoltCarrier", "BoltCarrier", "ShotGunBoltCarrier", Json{{"_automatic", false}},
                    BW_CARRIER ": ShotGunBoltCarrier._automatic: a pump (_automatic false) needs _autoLoadBullet "
                               "false: the player works the pump"},
        VariantCase{"BoltCarrier", "BoltCarrier", "ShotGunBoltCarrier",
                    Json{{"_automatic", false}, {"_autoLoadBullet", false}},
                    BW_CARRIER ": ShotGunBoltCarrier._automatic: a pump (_automatic false) needs "
                               "_returnDetails.lockedIfNoBullet false"},
        VariantCase{"CarbineGun", "GunWithMagazine", "Pistol",
                    Json{{"_hammerDetails", {{"startAndEndNormalizedOfBoltCarrier", {0.6, 0.15}}}}},
                    "CarbineGun: Pistol._hammerDetails.startAndEndNormalizedOfBoltCarrier: needs 0 <= s < e <= 1 (the "
                    "slide fractions between which it cocks the hammer), got [0.6,0.15]"}));

#undef BW_CARRIER

// Each family and variant takes the carbine's own fields.
class CarbineAs : public GunData, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(CarbineAs, PassesWithTheCarbinesFields) {
    const auto types = GetParam();
    EditCarbine([&](Json& root) { Retype(root, types.first, types.second); });
    // Comparing with an empty list, instead of asking whether the result is empty, makes a failure
    // print the problems found.
    EXPECT_EQ(CarbineProblems(), std::vector<std::string>{});
}

// Each pair is the type to replace and its replacement, and no field is altered. So a new required
// field, or a rule the carbine's values break, in one of these types fails here.
INSTANTIATE_TEST_SUITE_P(Types, CarbineAs,
                         ::testing::Values(std::pair{"GunWithMagazine", "Pistol"}, std::pair{"GunWithMagazine", "GunAK47"},
                                           std::pair{"GunWithMagazine", "AmericanRiffle"},
                                           std::pair{"GunWithMagazine", "Sniper"},
                                           std::pair{"BoltCarrier", "AkBoltCarrier"},
                                           std::pair{"BoltCarrier", "SniperBoltCarrier"},
                                           std::pair{"BoltCarrier", "ShotGunBoltCarrier"}));

TEST_F(GunData, AWayPathWithoutPointsIsReported) {
    EditCarbine([&](Json& root) {
        Json& details = Fields(*FindObject(root, "BoltCarrier"), "BoltCarrier")["loadBulletDetails"];
        // The rest of loadBulletDetails stays as shipped, so the empty list is the only thing
        // changed. Its last point serves as the chamber mouth, which is why an empty path cannot
        // be accepted.
        details["wayPath"]["pathPoints"] = Json::array();
    });
    const std::vector<std::string> problems = CarbineProblems();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0], "CarbineGun/Carbine/BoltCarrier: BoltCarrier.loadBulletDetails.wayPath.pathPoints: needs at "
                           "least one way-path point (the last one is the chamber mouth)");
}

} // namespace
