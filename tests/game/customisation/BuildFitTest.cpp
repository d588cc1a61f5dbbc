// How a gun's builders fit together, as --check-data checks it on every catalogue gun: a small
// gun template that passes, and one fault per case, each reported with the object path and
// the field, and nothing else reported.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/render/RenderResources.h"
#include "game/Register.h"
#include "game/customisation/BuildDataCheck.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Mini: a muzzle slot (Bare shown, Brake hidden), a finish slot on the receiver (Steel, Camo)
// and the camo item's camouflage builder.
Json MiniGun() {
    // Each case below breaks one of the rules this gun keeps: one muzzle is shown (Bare has no
    // "active" key and counts as shown, Brake is switched off), the receiver starts on Steel,
    // which the finish slot offers, both slots have a button entry, and Camo stands after Finish
    // in allPartBuilds. Component references are written "object path:type". Several cases address
    // entries by index, so reordering a list here means changing those indexes and the expected
    // messages too.
    return Json::parse(R"({"object": {"name": "Mini", "components": [
      {"type": "GunBuilder", "fields": {
        "allPartBuilds": ["Mini/Builders/Muzzle:GoTypePartBuilder", "Mini/Builders/Finish:MaterialTypePartBuilder",
                          "Mini/Builders/Camo:MaterialBuilder"],
        "_buttonAndPartBuilders": [
          {"_partBuilder": "Mini/Builders/Muzzle:GoTypePartBuilder", "_buttonPrefab": "Button", "_targetTransform": "Mini/Builders"},
          {"_partBuilder": "Mini/Builders/Finish:MaterialTypePartBuilder", "_buttonPrefab": "Button", "_targetTransform": "Mini/Builders"}],
        "_initialBuilders": ["Mini/Builders/Muzzle:GoTypePartBuilder"]}}],
     "children": [
      {"name": "M", "children": [
        {"name": "Muzzle", "children": [{"name": "Bare"}, {"name": "Brake", "active": false}]},
        {"name": "Receiver", "components": [{"type": "MeshRenderer", "fields": {"_materials": ["Steel"]}}]}]},
      {"name": "Builders", "children": [
        {"name": "Muzzle", "components": [{"type": "GoTypePartBuilder", "fields": {"_buildItemGoTypes": [
          {"_partGO": "Mini/M/Muzzle/Bare"}, {"_partGO": "Mini/M/Muzzle/Brake"}]}}]},
        {"name": "Finish", "components": [{"type": "MaterialTypePartBuilder", "fields": {
          "meshRenderer": "Mini/M/Receiver:MeshRenderer",
          "_buildItemMaterialTypes": [{"_material": "Steel"}, {"_material": "Camo", "_extras": ["Mini/Builders/Camo:MaterialBuilder"]}]}}]},
        {"name": "Camo", "components": [{"type": "MaterialBuilder"}]}]}]}})");
}

// Walks down by child names and returns a reference into the document, so edits through it change
// the gun. The path starts below the given object: "M/Muzzle/Brake", without "Mini".
Json& MiniChild(Json& object, const std::string& path) {
    Json* at = &object;
    for (std::size_t start = 0; start <= path.size();) {
        // For "M/Muzzle/Brake" the names are cut at 0 to 1, 2 to 8 and 9 to 14. The last find
        // returns npos, which min turns into the length 14; start then becomes 15 and the loop
        // ends.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        Json* next = nullptr;
        for (Json& child : (*at)["children"])
            if (child["name"] == name) next = &child;
        // A mistyped path stops the test here instead of quietly editing nothing. An empty name,
        // from an empty path or a trailing slash, ends here as well, as no child of the gun has
        // one.
        if (!next) throw std::logic_error("no child " + path);
        at = next;
        start = end + 1;
    }
    return *at;
}
// Reaches the first component, which is enough because no object in the gun has more than one.
Json& MiniFields(Json& object) { return object["components"][0]["fields"]; }

// Every problem the check finds in the edited gun, as "object path: field: message"; the
// template itself must build without a problem.
std::vector<std::string> FitProblems(const std::function<void(Json& gun)>& edit) {
    testing_support::TempFolder dir;
    fs::create_directories(dir / "templates");
    // RenderResources is pointed at the temporary folder below, so the materials the gun names,
    // such as Steel and Camo, have to be found there. Links to the source tree's folders save
    // copying them.
    fs::create_symlink(testing_support::SourceDir() / "data" / "materials", dir / "materials");
    fs::create_symlink(testing_support::SourceDir() / "data" / "textures", dir / "textures");
    std::ofstream(dir / "scenes.json") << R"({"scenes": []})";
    std::ofstream(dir / "templates" / "Button.json") << R"({"object": {"name": "Button"}})";
    Json gun = MiniGun();
    // The edit receives the root object, not the whole document, so its paths and keys start at
    // Mini itself.
    edit(gun["object"]);
    std::ofstream(dir / "templates" / "Mini.json") << gun.dump(1);

    game::RegisterGameComponents();
    engine::RenderResources::Install(dir.Path());
    engine::DataLibrary library(dir.Path().string());
    // Two reports keep the stages apart: `building` takes problems from the index and from
    // instantiating the template, `report` takes what the customisation check finds. A gun that
    // fails to load therefore cannot pass as an expected fault.
    engine::LoadReport building, report;
    library.LoadIndex(building);
    std::vector<std::string> out;
    // Kept so that the world that was current, if there was one, can be made current again after
    // the scratch world is gone.
    engine::World* previous = engine::World::Current();
    {
        engine::World scratch;
        // The gun is created, checked and destroyed before construction ends, so the check sees it
        // as the template describes it and no gun is left when EndConstruction runs.
        scratch.BeginConstruction();
        engine::SceneObject* root = library.Instantiate(scratch, "Mini", nullptr, building);
        // ADD_FAILURE does not return, so every building problem is listed and the clean-up below
        // still runs.
        for (const auto& issue : building.Issues()) ADD_FAILURE() << "the template does not build: " << issue.ToString();
        // Without a root there is nothing to check, and the returned list stays empty.
        if (root) {
            CheckGunCustomisation(*root, "Mini.json", report);
            scratch.DestroyNow(*root);
        }
        scratch.EndConstruction();
    }
    if (previous) previous->MakeCurrent();
    // The temporary folder goes away when this function returns, so the resources are pointed back
    // at the source data for whatever runs next.
    engine::RenderResources::Install(testing_support::SourceDir() / "data");
    for (const auto& issue : report.Issues()) {
        // The check is handed the file name as a plain argument; this makes sure each issue
        // carries it.
        EXPECT_EQ(issue.file, "Mini.json");
        out.push_back(issue.objectPath + ": " + issue.field + ": " + issue.message);
    }
    return out;
}

// The unedited gun must give no problems, otherwise the faults below could not be put down to
// their edits.
TEST(BuildFit, AGunWhoseBuildersFitPasses) {
    EXPECT_EQ(FitProblems([](Json&) {}), std::vector<std::string>{});
}

// The lists are compared whole, so an extra problem, a missing one or a different order fails the
// case. Erasing Brake's "active" key shows it beside Bare, hence "2 are"; hiding Bare leaves "0
// are".
TEST(BuildFit, EachFaultIsReportedWhereAndWhy) {
    const struct {
        const char* what;
        std::function<void(Json&)> edit;
        std::vector<std::string> expected;
    } cases[] = {
        {"no gun builder", [](Json& g) { g["components"] = Json::array(); },
         {"Mini: GunBuilder: a gun needs a gun builder on its root object"}},
        {"two muzzles shown", [](Json& g) { MiniChild(g, "M/Muzzle/Brake").erase("active"); },
         {"Mini/Builders/Muzzle: GoTypePartBuilder._buildItemGoTypes: exactly one item's part object must be shown "
          "in the template, 2 are"}},
        {"no muzzle shown", [](Json& g) { MiniChild(g, "M/Muzzle/Bare")["active"] = false; },
         {"Mini/Builders/Muzzle: GoTypePartBuilder._buildItemGoTypes: exactly one item's part object must be shown "
          "in the template, 0 are"}},
        {"the finish has no button", [](Json& g) { g["components"][0]["fields"]["_buttonAndPartBuilders"].erase(1); },
         {"Mini: GunBuilder.allPartBuilds[1]: Mini/Builders/Finish has no entry in _buttonAndPartBuilders: the build "
          "panel cannot show it"}},
        {"a button entry without its template and point",
         [](Json& g) {
             // A reference into the array, so both erasures change the gun. One entry with two
             // missing fields must give two problems, the prefab first.
             Json& entry = g["components"][0]["fields"]["_buttonAndPartBuilders"][0];
             entry.erase("_buttonPrefab");
             entry.erase("_targetTransform");
         },
         {"Mini: GunBuilder._buttonAndPartBuilders[0]._buttonPrefab: is required: the button's template",
          "Mini: GunBuilder._buttonAndPartBuilders[0]._targetTransform: is required: the point the button follows"}},
        {"the camouflage before its slot",
         [](Json& g) {
             // The order becomes Muzzle, Camo, Finish. The second finish item lists Camo as its
             // extra, so the problem is reported on the Finish slot at item [1], not on the gun
             // builder.
             g["components"][0]["fields"]["allPartBuilds"] = {"Mini/Builders/Muzzle:GoTypePartBuilder",
                                                               "Mini/Builders/Camo:MaterialBuilder",
                                                               "Mini/Builders/Finish:MaterialTypePartBuilder"};
         },
         {"Mini/Builders/Finish: MaterialTypePartBuilder._buildItemMaterialTypes[1]._extras: Mini/Builders/Camo comes "
          "before this slot in allPartBuilds; it must come after, as the slot hands it the renderer and the material"}},
        {"the camouflage left out of allPartBuilds", [](Json& g) { g["components"][0]["fields"]["allPartBuilds"].erase(2); },
         {"Mini/Builders/Finish: MaterialTypePartBuilder._buildItemMaterialTypes[1]._extras[0]: Mini/Builders/Camo is "
          "not in the gun builder's allPartBuilds, so nothing initialises it"}},
        {"a builder listed twice",
         [](Json& g) { g["components"][0]["fields"]["allPartBuilds"].push_back("Mini/Builders/Muzzle:GoTypePartBuilder"); },
         {"Mini: GunBuilder.allPartBuilds[3]: Mini/Builders/Muzzle is listed twice"}},
        {"a first builder the gun builder does not list",
         [](Json& g) {
             // Muzzle's button entry is removed along with its place in allPartBuilds, which
             // leaves _initialBuilders as the one list still naming it and gives a single problem.
             g["components"][0]["fields"]["allPartBuilds"].erase(0);
             g["components"][0]["fields"]["_buttonAndPartBuilders"].erase(0);
         },
         {"Mini: GunBuilder._initialBuilders[0]: Mini/Builders/Muzzle is not in allPartBuilds"}},
        {"a camouflage builder no slot lists", [](Json& g) { MiniFields(MiniChild(g, "Builders/Finish"))["_buildItemMaterialTypes"][1].erase("_extras"); },
         {"Mini/Builders/Camo: MaterialBuilder: no material slot of the gun lists this builder as an extra, so it "
          "never gets a renderer"}},
        {"the receiver starts on a material the slot does not offer",
         [](Json& g) { MiniFields(MiniChild(g, "M/Receiver"))["_materials"] = {"Polymer"}; },
         {"Mini/Builders/Finish: MaterialTypePartBuilder._buildItemMaterialTypes: the renderer's starting material "
          "\"Polymer\" is none of the slot's materials"}},
        {"a finish slot without its renderer", [](Json& g) { MiniFields(MiniChild(g, "Builders/Finish")).erase("meshRenderer"); },
         {"Mini/Builders/Finish: MaterialTypePartBuilder.meshRenderer: is required: the renderer this slot dresses"}},
        {"one material twice",
         [](Json& g) {
             // The copy goes in at the front, making the list Steel, Steel, Camo. The item
             // reported is therefore [1], the original one, because the check blames the later of
             // two equal ids.
             MiniFields(MiniChild(g, "Builders/Finish"))["_buildItemMaterialTypes"].insert(
                 MiniFields(MiniChild(g, "Builders/Finish"))["_buildItemMaterialTypes"].begin(), Json{{"_material", "Steel"}});
         },
         {"Mini/Builders/Finish: MaterialTypePartBuilder._buildItemMaterialTypes[1]._material: the id \"Steel\" is used "
          "by an earlier item of this slot"}},
    };
    // Each case edits a freshly parsed gun, so faults do not add up, and EXPECT lets the remaining
    // cases run after a failure.
    for (const auto& c : cases) EXPECT_EQ(FitProblems(c.edit), c.expected) << c.what;
}

} // namespace
