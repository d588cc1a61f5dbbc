// Broken customisation data is reported with the file, the object path and the field.
#include <gtest/gtest.h>

#include "engine/data/DataLibrary.h"
#include "game/Register.h"
#include "support/TempFolder.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Every problem `check-data` finds in a template holding one builder with `fields`.
std::vector<std::string> Problems(const std::string& type, const std::string& fields) {
    testing_support::TempFolder dir;
    // The folders must exist before the streams below open, since an ofstream creates no
    // directories. Each stream is a temporary, so its file is closed and complete at the end of
    // its statement, before the library reads it.
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "scenes.json") << R"({"scenes": []})";
    // Both arguments are pasted in as they are, so `fields` has to be a complete JSON object. The
    // sibling "Part" gives cases a real target for "Slot/Part".
    std::ofstream(dir / "templates" / "Slot.json") << R"({"object": {"name": "Slot", "children": [
        {"name": "Part"}, {"name": "Builder", "components": [{"type": ")" + type + R"(", "fields": )" + fields +
                                                        R"(}]}]}})";
    game::RegisterGameComponents();
    engine::DataLibrary library(dir.Path().string());
    engine::LoadReport report;
    library.LoadIndex(report);
    library.CheckAll(report);
    std::vector<std::string> out;
    // Matching on the file name keeps a complaint about scenes.json or the index out of the
    // result.
    for (const auto& issue : report.Issues())
        if (issue.file.find("Slot.json") != std::string::npos)
            out.push_back(issue.objectPath + ": " + issue.field + ": " + issue.message);
    return out;
}

// The first two cases differ on purpose: a missing _partGO and an explicit null give different
// messages.
TEST(BuildData, BrokenItemsAreReportedWhereAndWhy) {
    const struct {
        const char* type;
        const char* fields;
        const char* expected;
    } cases[] = {
        {"GoTypePartBuilder", R"({"_buildItemGoTypes": [{"_name": "Bare"}]})",
         "Slot/Builder: GoTypePartBuilder._buildItemGoTypes[0]._partGO: is required"},
        {"GoTypePartBuilder", R"({"_buildItemGoTypes": [{"_partGO": null}]})",
         "Slot/Builder: GoTypePartBuilder._buildItemGoTypes[0]._partGO: is required: the part object this choice shows"},
        {"GoTypePartBuilder", R"({"_buildItemGoTypes": [{"_partGO": "Slot/Part", "lockDetails": {"Coins": -5}}]})",
         "Slot/Builder: GoTypePartBuilder._buildItemGoTypes[0].lockDetails.Coins: a price cannot be negative, got -5"},
        {"GoTypePartBuilder", R"({"_buildItemGoTypes": [{"_partGO": "Slot/Part", "lockDetails": 300}]})",
         "Slot/Builder: GoTypePartBuilder._buildItemGoTypes[0].lockDetails: must be a record {\"Coins\": price}"},
        {"MaterialTypePartBuilder", R"({"_buildItemMaterialTypes": [{"_name": "Steel"}]})",
         "Slot/Builder: MaterialTypePartBuilder._buildItemMaterialTypes[0]._material: is required"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> problems = Problems(c.type, c.fields);
        // Guards the problems[0] below. Being an ASSERT, it also ends the loop, so later cases do
        // not run.
        ASSERT_FALSE(problems.empty()) << c.fields;
        // Compares the first problem and ignores later ones, so the order of reporting matters
        // here.
        EXPECT_EQ(problems[0], c.expected) << c.fields;
    }
}

// Comparing with an empty list makes a failure print the unexpected problems themselves.
TEST(BuildData, AWellFormedSlotPasses) {
    EXPECT_EQ(Problems("GoTypePartBuilder",
                       R"({"_buildItemGoTypes": [{"_partGO": "Slot/Part", "_preLocked": true, "lockDetails": {"Coins": 300}}]})"),
              std::vector<std::string>{});
}

} // namespace
