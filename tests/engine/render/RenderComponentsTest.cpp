/*
 * Checks how render components behave on their own and when a data library builds them from scene
 * JSON. The first test works on a MeshRenderer alone and follows the difference between a shared
 * material and the renderer's own copy. The others use a fixture that points the process-wide
 * render resources at a temporary folder, write an index and a scene there, load them through a
 * DataLibrary, and read the result back from the components, the render settings or the load
 * report. The order matters: component types are registered and resources installed before a scene
 * is built, and the index is loaded before BuildScene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/math/Euler.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderResources.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "support/SourceDir.h"

namespace fs = std::filesystem;
using engine::Camera;
using engine::Color;
using engine::Material;
using engine::MeshRenderer;
using engine::World;

namespace {

std::shared_ptr<Material> MakeMaterial(const char* name, const char* shader = "Standard") {
    return std::make_shared<Material>(name, engine::Shader::Find(shader));
}

// Material() hands out a copy that belongs to this renderer, while SharedMaterial() returns
// whatever is assigned now. The test walks through the states in turn: nothing assigned, a shared
// object, the copy, the copy assigned back, a shared object again, and null. Each step depends on
// the one before it, so the calls cannot be reordered.
TEST(MeshRendererTest, OwnMaterialIsACopyMadeOnFirstUse) {
    World world;
    auto* renderer = world.CreateObject("Receiver").AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer->Material(), nullptr) << "no material, no copy";
    auto shared = MakeMaterial("AK_Polymer");
    // Assigning makes no copy. Code that only reads through SharedMaterial() keeps every renderer
    // on the same object.
    renderer->SetMaterial(shared);
    EXPECT_EQ(renderer->SharedMaterial(), shared) << "assigning shares the object";

    auto own = renderer->Material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->Name(), "AK_Polymer (Instance)");
    EXPECT_EQ(renderer->Material(), own) << "the copy is made once";
    // Once the copy exists it takes the place of the shared material in the renderer, so both
    // getters return it. Changing its colour to red therefore leaves the resource white for its
    // other users.
    EXPECT_EQ(renderer->SharedMaterial(), own);
    own->SetMainColor(Color::Red());
    EXPECT_EQ(shared->MainColor(), Color::White()) << "the resource is untouched";

    renderer->SetMaterial(own); // its own copy back: still its own
    EXPECT_EQ(renderer->Material(), own);
    renderer->SetMaterial(shared); // a shared material again: the next own material is a new copy
    auto second = renderer->Material();
    EXPECT_NE(second, own);
    EXPECT_NE(second, shared);
    EXPECT_EQ(second->Name(), "AK_Polymer (Instance)");
    // Clearing the slot also drops the copy: the next Material() call returns null and does not
    // bring the earlier instance back.
    renderer->SetMaterial(nullptr);
    EXPECT_EQ(renderer->SharedMaterial(), nullptr);
    EXPECT_EQ(renderer->Material(), nullptr);

    // The plural form copies per slot: both entries become instances, and a second call returns
    // the same object for slot 1 instead of copying it again.
    renderer->SetSharedMaterials({shared, MakeMaterial("Wood")});
    const auto& all = renderer->Materials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->Name(), "Wood (Instance)");
    EXPECT_EQ(renderer->Materials()[1], all[1]);
}

// Gives each test a small data folder of its own. The folder name contains the running test's
// name, so two different tests do not write into each other's files. The name can be read in a
// member initialiser because GoogleTest constructs the fixture when its test is already the
// current one.
struct SceneFixture : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("bw-render-scene-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    engine::ComponentRegistry registry;
    void SetUp() override {
        // A run that was aborted may have left its folder behind; old files must not mix with the
        // new ones.
        fs::remove_all(dir);
        // An output file stream does not create missing directories, so Write would silently
        // produce nothing without these.
        for (const char* sub : {"scenes", "templates", "materials", "textures"}) fs::create_directories(dir / sub);
        engine::RegisterRenderComponents(registry);
        engine::RenderResources::Install(dir);
        // Steel and Badge are written after Install, so the tests rely on resources being looked
        // up when they are named, not gathered at install time.
        Write("materials/Steel.json", R"({"shader": "Standard", "properties": {"_Color": "#505050"}})");
        std::string error;
        ASSERT_TRUE(engine::Image(8, 8, Color::White()).SavePng(dir / "textures/Badge.png", error)) << error;
    }
    void TearDown() override {
        // The resource folder is shared by the whole process. Put it back on the real data before
        // the temporary folder disappears, or later tests would look into a deleted directory.
        engine::RenderResources::Install(testing_support::SourceDir() / "data");
        fs::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the caller's next line reads it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(SceneFixture, SceneFilesSetRenderFieldsByName) {
    Write("scenes.json", R"({"scenes": ["bench"]})");
    Write("scenes/bench.json", R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -3], "components": [{"type": "Camera", "fields": {
         "_isMain": true, "_fieldOfView": 50, "_nearClip": 0.05, "_depth": 1, "_clearFlags": "SolidColor",
         "_backgroundColor": "#102030", "_cullingMask": {"except": [5]}}}]},
      {"name": "UI Camera", "components": [{"type": "Camera", "fields": {"_cullingMask": [5], "_clearFlags": "Depth",
         "_orthographic": true, "_orthographicSize": 3}}]},
      {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "fields": {"_color": [1, 0.9, 0.8], "_intensity": 1.2,
         "_shadows": false}}]},
      {"name": "Gun", "components": [{"type": "MeshFilter", "fields": {"_mesh": "Cylinder"}},
                                      {"type": "MeshRenderer", "fields": {"_materials": ["Steel", null]}}]},
      {"name": "Glass", "components": [{"type": "MeshFilter", "fields": {"_mesh": "Box"}},
                                        {"type": "MeshRenderer", "fields": {"_materials": ["Steel"], "_castShadows": false,
                                                                            "_receiveShadows": false}}]},
      {"name": "Emblem", "components": [{"type": "SpriteRenderer", "fields": {"_sprite": "Badge", "_color": "#ff0000", "_flipX": true}}]},
      {"name": "Smoke", "components": [{"type": "BillboardRenderer", "fields": {"_localSpace": true}}]}]})");
    engine::DataLibrary library(dir.string(), registry);
    engine::LoadReport report;
    ASSERT_TRUE(library.LoadIndex(report));
    World world;
    // Camera::Main() below takes no world, so the world being built has to be the current one.
    world.MakeCurrent();
    // The streamed message is evaluated only when the assertion fails, so Issues()[0] is not
    // touched on an empty report.
    ASSERT_TRUE(library.BuildScene(world, "bench", report)) << report.Issues()[0].ToString();

    Camera* main = Camera::Main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(&main->Owner(), world.FindObject("Main Camera"));
    EXPECT_FLOAT_EQ(main->FieldOfView(), 50);
    EXPECT_FLOAT_EQ(main->NearClipPlane(), 0.05f);
    EXPECT_EQ(main->ClearFlags(), engine::CameraClearFlags::SolidColor);
    // A mask written as {"except": [5]} starts from all 32 layers and clears bit 5, giving
    // 0xFFFFFFDF. The plain list [5] on the UI camera sets just that bit, giving 0x20.
    EXPECT_EQ(main->CullingMask(), ~(1u << 5));
    EXPECT_NEAR(main->BackgroundColor().b, 0x30 / 255.0f, 1e-6);
    auto* ui = world.FindObject("UI Camera")->GetComponent<Camera>();
    EXPECT_EQ(ui->CullingMask(), 1u << 5);
    EXPECT_TRUE(ui->Orthographic());
    EXPECT_FLOAT_EQ(ui->OrthographicSize(), 3);

    auto* light = world.FindObject("Sun")->GetComponent<engine::Light>();
    EXPECT_FLOAT_EQ(light->Intensity(), 1.2f);
    EXPECT_EQ(engine::Light::MainLight(world), light);
    EXPECT_FALSE(light->Shadows());

    auto* gun = world.FindObject("Gun");
    // Compared by pointer: a mesh named in the data must be the same object that the resource
    // lookup returns, not an equal copy.
    EXPECT_EQ(gun->GetComponent<engine::MeshFilter>()->GetMesh(), engine::RenderResources::GetMesh("Cylinder"));
    auto* renderer = gun->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->SharedMaterials().size(), 2u);
    EXPECT_EQ(renderer->SharedMaterial(), engine::RenderResources::GetMaterial("Steel"));
    // A null in the list keeps its place as an empty slot, so the indices of later materials would
    // not shift.
    EXPECT_EQ(renderer->SharedMaterials()[1], nullptr);
    EXPECT_TRUE(renderer->CastShadows() && renderer->ReceiveShadows()) << "both on unless the data says otherwise";
    auto* glass = world.FindObject("Glass")->GetComponent<MeshRenderer>();
    EXPECT_FALSE(glass->CastShadows());
    EXPECT_FALSE(glass->ReceiveShadows());
    auto* sprite = world.FindObject("Emblem")->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(sprite->Sprite(), nullptr);
    EXPECT_EQ(sprite->Sprite()->Name(), "Badge");
    EXPECT_TRUE(sprite->FlipX());
    EXPECT_TRUE(world.FindObject("Smoke")->GetComponent<engine::BillboardRenderer>()->LocalSpace());
}

TEST_F(SceneFixture, AnEnvironmentLendsItsSkyWhileItIsEnabled) {
    // The settings are static and outlive a test. Starting from the defaults makes the 0.6 and 1.0
    // expected further down meaningful.
    engine::RenderSettings::Reset();
    Write("scenes.json", R"({"scenes": ["room"]})");
    Write("scenes/room.json", R"({"objects": [
      {"name": "Room", "components": [{"type": "RenderEnvironment", "fields": {"_skyTopColor": "#6b6a66",
         "_ambientIntensity": 0.4, "_exposure": 1.2, "_shadowDistance": 3}}]}]})");
    engine::DataLibrary library(dir.string(), registry);
    engine::LoadReport report;
    ASSERT_TRUE(library.LoadIndex(report));
    World world;
    world.MakeCurrent();
    // Read before the scene is built, so that it holds the value from before the environment
    // applied its fields.
    const Color defaultHorizon = engine::RenderSettings::SkyHorizonColor();
    ASSERT_TRUE(library.BuildScene(world, "room", report)) << report.Issues()[0].ToString();
    EXPECT_NEAR(engine::RenderSettings::SkyTopColor().r, 0x6b / 255.0f, 1e-6);
    EXPECT_EQ(engine::RenderSettings::SkyHorizonColor(), defaultHorizon) << "fields left out keep the defaults";
    EXPECT_FLOAT_EQ(engine::RenderSettings::AmbientIntensity(), 0.4f);
    EXPECT_FLOAT_EQ(engine::RenderSettings::Exposure(), 1.2f);
    EXPECT_FLOAT_EQ(engine::RenderSettings::ShadowDistance(), 3.0f);
    // This write happens while the room is active and is lost on purpose: switching the room off
    // restores 0.6, the value held when the environment came, neither the room's 0.4 nor this 0.9.
    engine::RenderSettings::SetAmbientIntensity(0.9f); // what was there before the room
    world.FindObject("Room")->SetActive(false);
    EXPECT_FLOAT_EQ(engine::RenderSettings::AmbientIntensity(), 0.6f) << "put back as it was when the room came";
    EXPECT_FLOAT_EQ(engine::RenderSettings::Exposure(), 1.0f);
    engine::RenderSettings::Reset();
}

// One broken scene collects many faults, showing that loading carries on after a bad field and
// reports each with object, component, field and, for lists, the element index.
TEST_F(SceneFixture, BadRenderFieldsAreReportedWithTheirPath) {
    Write("scenes.json", R"({"scenes": ["bad"]})");
    Write("scenes/bad.json", R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera", "fields": {"_fieldOfView": 200, "_cullingMask": [3, 40],
         "_clearFlags": "Sky", "_nearClip": 0}}]},
      {"name": "Wide", "components": [{"type": "Camera", "fields": {"_cullingMask": [4294967296]}}]},
      {"name": "Gun", "components": [{"type": "MeshFilter", "fields": {"_mesh": "Crate"}},
                                      {"type": "MeshRenderer", "fields": {"_materials": ["Chrome"]}},
                                      {"type": "Light", "fields": {"_intensity": -1}},
                                      {"type": "RenderEnvironment", "fields": {"_exposure": 0}}]}]})");
    engine::DataLibrary library(dir.string(), registry);
    engine::LoadReport report;
    library.LoadIndex(report);
    World world;
    EXPECT_FALSE(library.BuildScene(world, "bad", report));
    std::vector<std::string> lines;
    for (const auto& issue : report.Issues()) lines.push_back(issue.ToString());
    // The value 4294967296 is 2^32. Cut to 32 bits it would become 0, a valid layer, so the range
    // check has to see the full number.
    const char* expected[] = {
        "Cam: Camera._fieldOfView: must be above 0.0 and at most 179.0, got 200",
        "Cam: Camera._cullingMask: element 1 must be a layer 0..31, got 40",
        "Cam: Camera._clearFlags: unknown member \"Sky\"",
        "Cam: Camera._nearClip: must be above 0.0, got 0",
        "Wide: Camera._cullingMask: element 0 must be a layer 0..31, got 4294967296",
        "Gun: MeshFilter._mesh: unknown mesh \"Crate\"",
        "Gun: MeshRenderer._materials[0]: unknown material \"Chrome\"",
        "Gun: Light._intensity: must be at least 0.0, got -1",
        "Gun: RenderEnvironment._exposure: must be above 0.0, got 0",
    };
    // Looked up as substrings in any order, since each reported line also carries the scene file's
    // path.
    for (const char* e : expected) {
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(e) != std::string::npos; });
        EXPECT_TRUE(found) << "missing: " << e;
    }
    // With every expected text found, the equal count rules out extra reports, such as a second
    // complaint about the same field.
    EXPECT_EQ(lines.size(), std::size(expected));
    for (const auto& l : lines) EXPECT_NE(l.find("scenes/bad.json"), std::string::npos) << l;
}

} // namespace
