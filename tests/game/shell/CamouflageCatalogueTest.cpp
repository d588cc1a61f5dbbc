// The camouflage catalogues: colour and pattern ids (they become unlock keys), what reading a
// record refuses, the lists a group hands out, and the shipped defaults as the managers load them.
#include <gtest/gtest.h>

#include "engine/host/HeadlessHost.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "game/Register.h"
#include "game/shell/ColorPropertyGroup.h"
#include "game/shell/PropertyAndTextureGroupScriptable.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/ResourceManagerBuild.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

namespace {

// Flattens a report into its printed lines, keeping their order, so one comparison checks the
// number, the wording and the sequence of the issues.
std::vector<std::string> Issues(const engine::LoadReport& report) {
    std::vector<std::string> out;
    for (const auto& i : report.Issues()) out.push_back(i.ToString());
    return out;
}

TEST(CamouflageCatalogue, IdsOfColoursAndPatterns) {
    // With an empty id the expected text is built from red, green and blue, and a whole number
    // prints without a fraction: 1.0 gives "1", 0.5 gives "0.5". The last row has an id of its
    // own, which wins over the colour.
    const struct {
        std::string id;
        engine::Color color;
        std::string expected;
    } colours[] = {
        {"", {1.0f, 0.5f, 0.0f, 1.0f}, "R:1G:0.5B:0"},
        {"", {0.1f, 0.2f, 0.3f, 0.25f}, "R:0.1G:0.2B:0.3"}, // alpha is not part of it
        {"", {0.11764706f, 0.11764706f, 0.10980392f}, "R:0.11764706G:0.11764706B:0.10980392"},
        {"olive", {0.1f, 0.2f, 0.3f}, "olive"},
    };
    for (const auto& c : colours) {
        ColorItem item;
        item._id = c.id;
        item._color = c.color;
        EXPECT_EQ(item.Id(), c.expected);
    }
    TextureItem pattern;
    pattern._texture = "Tiger";
    EXPECT_EQ(pattern.Id(), "Tiger") << "a pattern without an id goes by its texture";
    pattern._id = "tiger-stripes";
    EXPECT_EQ(pattern.Id(), "tiger-stripes");
    // The designer's flag decides here: unlocking the item itself leaves Locked() true.
    pattern._preLocked = true;
    pattern.SetLocked(false);
    EXPECT_TRUE(pattern.Locked()) << "locks of patterns live in the unlock records";
}

TEST(CamouflageCatalogue, ReadingReportsEveryBadFieldByPlace) {
    // The second row gives neither colour an id, so both take one from "#5b5e2f": 0x5b is 91 and
    // 91 / 255 = 0.35686275, and likewise 94 and 47 give 0.36862746 and 0.18431373. The later
    // entry is the one reported. Patterns clash in the same way through their texture, so the name
    // "Again" does not save the second "Plain".
    const struct {
        std::string text;
        // Every expected issue in the order reported, with the full path of its field; list
        // positions count from 0. An empty list means the text reads without complaint. Reading
        // goes on after a bad entry, so one text can yield several issues.
        std::vector<std::string> issues;
        bool swatches = true; // else a pattern group
    } cases[] = {
        {R"({"_colors": [{"_name": "Olive", "_color": "#5b5e2f"}, {"_name": "Sand", "_color": [0.8, 0.7, 0.55, 1]}]})", {}},
        {R"({"_colors": [{"_color": "#5b5e2f"}, {"_color": "#5b5e2f"}]})",
         {"s.json: _colors[1]._id: id \"R:0.35686275G:0.36862746B:0.18431373\" is used by an earlier colour"}},
        {R"({"_colors": [{"_color": "olive"}, 3, {"_color": [1, 2, 0]}]})",
         {"s.json: _colors[0]._color: expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"olive\"",
          "s.json: _colors[1]: expected an object, got number 3",
          "s.json: _colors[2]._color: colour element 1 is outside 0..1",
          "s.json: _colors[2]._id: id \"R:1G:1B:1\" is used by an earlier colour"}}, // both bad ones read white
        {R"({"_colors": [{"_lockDetails": {"Coins": -5}, "_colour": "#000000"}]})",
         {"s.json: _colors[0]._lockDetails.Coins: a price must not be negative", "s.json: _colors[0]._colour: unknown field"}},
        {R"({"_propertyAndTextureGroup": {"_propertyName": "_CamoPatternMap",
             "__textures": [{"_texture": "Plain"}, {"_texture": "../secret"}, {"_texture": "Plain", "_name": "Again"}]}})",
         {"s.json: _propertyAndTextureGroup.__textures[1]._texture: expected the name of a built-in texture, got \"../secret\"",
          "s.json: _propertyAndTextureGroup.__textures[2]._id: id \"Plain\" is used by an earlier pattern"},
         false},
        {R"({"_propertyAndTextureGroup": {"__textures": []}})",
         {"s.json: _propertyAndTextureGroup._propertyName: a material texture property is required"}, false},
    };
    for (const auto& c : cases) {
        // A new report for each row, since issues left from an earlier text would fail the
        // comparison.
        engine::LoadReport report;
        const auto j = nlohmann::json::parse(c.text);
        if (c.swatches)
            ColorSwatchGroup::Read(j, report, "s.json");
        else
            PropertyAndTextureGroupScriptable::Read(j, report, "s.json");
        EXPECT_EQ(Issues(report), c.issues) << c.text;
    }
}

// A group hands out the designer's items once and keeps them; a list set on it replaces them.
TEST(CamouflageCatalogue, GroupsKeepTheListTheyHandOut) {
    PropertyAndColorGroup colours;
    // The designer's list has to be filled before the first colors() call, because that call
    // builds the items from it.
    colours.__colors.resize(2);
    colours.__colors[0]._name = "Black";
    const ColorItems& first = colours.colors();
    ASSERT_EQ(first.size(), 2u);
    // The address is compared, not the contents: a list rebuilt with equal items would still fail
    // the next check.
    const IColorItem* black = first[0].get();
    EXPECT_EQ(colours.colors()[0].get(), black) << "the same items on every read";
    // An empty list that was set counts as set: the group must not fall back to its two designer
    // colours. Neither first nor black is used after this line.
    colours.SetColors({});
    EXPECT_TRUE(colours.colors().empty());

    PropertyAndTextureGroup patterns;
    patterns.__textures.resize(3);
    EXPECT_EQ(patterns.textures().size(), 3u);
    // Emptying the designer's list after the first read must not reach the three items already
    // handed out.
    patterns.__textures.clear();
    EXPECT_EQ(patterns.textures().size(), 3u) << "taken once";
}

// The defaults as the managers template loads them in a real scene.
TEST(CamouflageCatalogue, TheShippedDefaults) {
    // Locals are destroyed in reverse order, and this test depends on it: the host goes first,
    // then closing shuts the preference store and clears the variable, and the folder goes last.
    // Declaring them in another order could close the store under a running host or delete the
    // folder while the store is still open.
    testing_support::TempFolder dir;
    // Set before the host boots, so that the preferences of this test go to the temporary folder.
    setenv("BOLTWORKS_DATA_DIR", dir.Path().c_str(), 1);
    struct Closing {
        ~Closing() {
            engine::PreferenceStore::CloseCurrent();
            unsetenv("BOLTWORKS_DATA_DIR");
        }
    } closing; // after the host below is gone
    game::RegisterGameComponents();
    engine::HeadlessHost host((testing_support::SourceDir() / "data").string());
    ASSERT_TRUE(host.Boot());
    ASSERT_TRUE(host.LoadScene("Main"));

    const auto groups = ResourceManager::defaultPropertyAndColorGroups();
    std::vector<std::string> properties;
    // Each g is a copy of the group, because groups is const and the loop works on its own object.
    for (auto g : groups) {
        properties.push_back(g.propertyName());
        EXPECT_EQ(g.colors().size(), 12u) << g.propertyName();
    }
    EXPECT_EQ(properties, (std::vector<std::string>{"_CamoBlackTint", "_CamoRedTint", "_CamoGreenTint", "_CamoBlueTint"}));
    const ColorItems swatches = ResourceManager::defaultColorSwatches();
    ASSERT_EQ(swatches.size(), 12u);
    EXPECT_EQ(swatches[0]->Name(), "Black");

    PropertyAndTextureGroup patterns = ResourceManager::defaultPropertyAndTextureGroup();
    EXPECT_EQ(patterns.propertyName(), "_CamoPatternMap");
    const TextureItems& items = patterns.textures();
    ASSERT_EQ(items.size(), 6u);
    // Ties two separately authored places together: the first pattern of the catalogue and the
    // texture the Camo material starts with. Changing one without the other fails here.
    const auto camo = ResourceManagerBuild::GetMaterial("Camo");
    ASSERT_TRUE(camo && camo->GetTexture("_CamoPatternMap"));
    EXPECT_EQ(items[0]->Id(), camo->GetTexture("_CamoPatternMap")->Name()) << "the first pattern is the camo material's";
    for (const auto& item : items) EXPECT_TRUE(item->Texture()) << item->Id() << " has no texture";
    // Only locked patterns add a price, in catalogue order, so the comparison also proves that
    // exactly three of the six are locked.
    std::vector<int> prices;
    for (const auto& item : items)
        if (item->Locked()) prices.push_back(item->LockDetails().Coins);
    EXPECT_EQ(prices, (std::vector<int>{200, 300, 400}));
}

} // namespace
