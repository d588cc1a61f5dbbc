// Physics components built from designer files: fields by name, their checks, and the result in the world.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/DataLibrary.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace fs = std::filesystem;

namespace {

// Writes small scene files into a temporary folder, reads them through DataLibrary and checks what
// comes out. The valid scene is built into a World and checked through both the component getters
// and raycasts; the bad one is only checked, and its report is compared line by line. SetUp has to
// run first, since it makes the folders Write needs and registers the physics components under the
// type names the files use.
struct PhysicsDataTest : ::testing::Test {
    // The process id and test name keep runs that go on at the same time out of each other's
    // files.
    fs::path dir = fs::temp_directory_path() / ("bw-physics-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine::ComponentRegistry registry;

    void SetUp() override {
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        engine::RegisterPhysicsComponents(registry);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // library reads it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(PhysicsDataTest, SceneFieldsShapeTheColliderAndBody) {
    Write("scenes.json", R"({"scenes": ["range"]})");
    Write("scenes/range.json", R"({"objects": [
      {"name": "Target", "layer": 9, "position": [0, 0, 10],
       "components": [{"type": "BoxCollider", "fields": {"_size": [2, 2, 0.5], "_center": [0, 1, 0]}}]},
      {"name": "Case", "position": [5, 0, 0],
       "components": [{"type": "Rigidbody", "fields": {"_mass": 0.01, "_isKinematic": true, "_useGravity": false,
                                                        "_drag": 0.5, "_angularDrag": 1}},
                      {"type": "CapsuleCollider", "fields": {"_radius": 0.1, "_height": 1, "_direction": "Z",
                                                              "_isTrigger": true}}]},
      {"name": "Ball", "position": [-5, 0, 0],
       "components": [{"type": "SphereCollider", "enabled": false, "fields": {"_radius": 2}}]}]})");
    engine::DataLibrary library(dir.string(), registry);
    engine::LoadReport report;
    // The index names the scenes, so it is loaded before one is built by name.
    ASSERT_TRUE(library.LoadIndex(report));
    engine::World world;
    ASSERT_TRUE(library.BuildScene(world, "range", report)) << report.Issues()[0].ToString();
    // The message is evaluated only when the check fails, so the first issue is read only when
    // there is one.
    ASSERT_TRUE(report.Issues().empty()) << report.Issues()[0].ToString();

    auto* box = world.FindObject("Target")->GetComponent<engine::BoxCollider>();
    EXPECT_EQ(box->Size(), glm::vec3(2, 2, 0.5f));
    auto* body = world.FindObject("Case")->GetComponent<engine::Rigidbody>();
    EXPECT_FLOAT_EQ(body->Mass(), 0.01f);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->UseGravity());
    EXPECT_FLOAT_EQ(body->Drag(), 0.5f);
    EXPECT_FLOAT_EQ(body->AngularDrag(), 1.0f);
    auto* capsule = world.FindObject("Case")->GetComponent<engine::CapsuleCollider>();
    EXPECT_EQ(capsule->Direction(), engine::CapsuleDirection::Z);
    EXPECT_TRUE(capsule->IsTrigger());

    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
    engine::RaycastHit hit;
    // The centre offset of 1 lifts the box to cover y from 0 to 2. At y = 1.9 the ray would pass
    // over a box without the offset, so the hit proves _center was applied. The depth of 0.5 puts
    // the near face at 10 - 0.25 = 9.75.
    ASSERT_TRUE(physics.Raycast(engine::Ray({0, 1.9f, 0}, {0, 0, 1}), hit, 100.0f, 1u << 9));
    EXPECT_EQ(hit.object->Name(), "Target");
    EXPECT_NEAR(hit.distance, 9.75f, 1e-3f);
    // The capsule lies along z: 1 long, so a ray along z meets its cap 0.5 before its centre.
    ASSERT_TRUE(physics.Raycast(engine::Ray({5, 0, -3}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.object->Name(), "Case");
    // Had _direction been ignored and the capsule stood upright, the ray would have met its side
    // at 3 - 0.1 = 2.9. The hit also shows that a trigger still counts for rays.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_FALSE(physics.Raycast(engine::Ray({-5, 0, -5}, {0, 0, 1}), hit)); // disabled in the file
}

TEST_F(PhysicsDataTest, BadValuesAreReportedWithFileObjectAndField) {
    Write("scenes.json", R"({"scenes": ["bad"]})");
    Write("scenes/bad.json", R"({"objects": [
      {"name": "Gun", "components": [
        {"type": "Rigidbody", "fields": {"_mass": 0, "_drag": -1, "_isKinematic": "yes"}},
        {"type": "BoxCollider", "fields": {"_size": [1, -1, 1], "_radius": 1}},
        {"type": "CapsuleCollider", "fields": {"_direction": "W", "_height": -2}}]}]})");
    engine::DataLibrary library(dir.string(), registry);
    engine::LoadReport report;
    library.LoadIndex(report);
    // Checks the files without building a world. One bad field does not end the check: three
    // faulty components in one object give seven issues.
    library.CheckAll(report);
    std::vector<std::string> lines;
    for (const auto& issue : report.Issues()) lines.push_back(issue.ToString());
    // Forward slashes, as the report writes its paths.
    const std::string f = (dir / "scenes/bad.json").generic_string();
    const std::vector<std::string> expected = {
        f + ": Gun: Rigidbody._mass: must be above 0, got 0",
        f + ": Gun: Rigidbody._drag: must not be below 0, got -1",
        f + ": Gun: Rigidbody._isKinematic: expected true or false, got a string",
        f + ": Gun: BoxCollider._size: must not be below 0 in any component, got [1,-1,1]",
        f + ": Gun: BoxCollider._radius: unknown field",
        f + ": Gun: CapsuleCollider._direction: unknown member \"W\" of engine::CapsuleDirection (expected one of X, Y, Z)",
        f + ": Gun: CapsuleCollider._height: must not be below 0, got -2",
    };
    // Each expected line may stand anywhere in the report, so the order of the checks is free; the
    // equal count below then rules out extra issues.
    for (const auto& e : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << "missing: " << e;
    EXPECT_EQ(lines.size(), expected.size());
}

} // namespace
