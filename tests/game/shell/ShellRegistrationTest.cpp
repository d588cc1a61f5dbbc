/*
 * Fills a ResourceManager the way a scene file does. The registry gives the component type with
 * its named fields, and each field's read function turns a JSON value into a loaded catalogue or
 * stage tables through the data library. The fields are read between BeginConstruction and
 * EndConstruction, so the manager finds them in place at its created call.
 */
#include "engine/data/ComponentRegistry.h"
#include "engine/data/DataLibrary.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/ShellRegistration.h"
#include "ShellFixture.h"
#include "support/SourceDir.h"

using ShellRegistrationTest = ShellFixture;

TEST_F(ShellRegistrationTest, DesignerFieldsNameTheCatalogueAndStageTables) {
    engine::ComponentRegistry registry;
    game::RegisterShellComponents(registry);
    game::RegisterShellComponents(registry); // twice is harmless
    engine::DataLibrary library((testing_support::SourceDir() / "data").string(), registry);
    library.MakeCurrent();

    const engine::ComponentType* type = registry.Find("ResourceManager");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(registry.Find("DataManager"), nullptr);
    ASSERT_NE(registry.Find("ResourceManagerBuild"), nullptr);

    // What a scene file's fields do to a ResourceManager before its created call.
    world->BeginConstruction();
    auto* rm = world->CreateObject("Managers").AddComponent<ResourceManager>();
    engine::LoadReport report;
    engine::FieldReader reader(report, "data/scenes/test.json", &library);
    const auto fields = nlohmann::json::parse(R"({
        "_gunsScriptable": "catalogue",
        "_levelGroup": ["stages/levels_0", "stages/levels_1", "stages/levels_2", "stages/levels_3", "stages/levels_4"]
    })");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // While `at` is in scope, issues raised by the reader carry this field's name.
        engine::FieldReader::Location at(reader, "ResourceManager." + it.key());
        ASSERT_TRUE(type->fields.Find(it.key())->read(type->self(rm), it.value(), reader)) << it.key();
    }
    world->EndConstruction();
    EXPECT_TRUE(report.Ok());
    EXPECT_EQ(ResourceManager::gunsDetails().size(), 5u);
    EXPECT_EQ(ResourceManager::GetLevelForGun("4")->LevelNo(), 1);
    EXPECT_EQ(ResourceManager::GetLevelForGun("4", 3)->MEnvironmentSetup().TargetManagerPref().name, "TM_Armoured");

    // A name that leaves the data folder, or names nothing, is a load error naming the field.
    for (const char* bad : {"\"../catalogue\"", "\"nothing\"", "5"}) {
        // A new report for each value, so that Issues()[0] belongs to that value.
        engine::LoadReport badReport;
        engine::FieldReader badReader(badReport, "data/scenes/test.json", &library);
        engine::FieldReader::Location at(badReader, "ResourceManager._gunsScriptable");
        EXPECT_FALSE(type->fields.Find("_gunsScriptable")->read(type->self(rm), nlohmann::json::parse(bad), badReader));
        ASSERT_FALSE(badReport.Ok()) << bad;
        EXPECT_NE(badReport.Issues()[0].ToString().find("ResourceManager._gunsScriptable"), std::string::npos)
            << badReport.Issues()[0].ToString();
    }
}
