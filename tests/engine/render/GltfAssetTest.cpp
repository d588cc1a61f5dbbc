// The whole of a glTF file: materials with their maps, embedded images, nodes and their poses,
// tangents, and how templates reach them by name (data/meshes/<file>.glb). The file is
// data/textured.glb, written by data/make_textured_glb.py (which describes its content).
#include <gtest/gtest.h>

#include <filesystem>

#include <glm/gtc/epsilon.hpp>

#include "engine/render/ColorSpace.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/RenderResources.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

using engine::Color;
using engine::GltfAsset;

namespace fs = std::filesystem;

namespace {

fs::path TestFile() { return testing_support::SourceDir() / "tests/engine/render/data/textured.glb"; }

// The tolerance applies to each component by itself. Both vectors are printed because a failure is
// reported at this line, not at the caller's.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-5f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Loads the file afresh for each test, and a failed ASSERT in SetUp keeps the test body from
// running on an empty asset. The "Carbine/" prefix goes in front of material and texture names,
// while meshes and nodes keep their bare names, such as "Plate".
class GltfAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine::LoadGltf(TestFile(), asset, error, "Carbine/")) << error;
    }
    GltfAsset asset;
};

TEST_F(GltfAssetTest, MaterialsCarryTheMetallicRoughnessValuesAndMaps) {
    auto blued = asset.MaterialNamed("Carbine/Blued");
    ASSERT_NE(blued, nullptr);
    EXPECT_EQ(blued->GetShader().Name(), "Standard");
    const Color base = blued->GetColor("_Color");
    EXPECT_FLOAT_EQ(base.r, 0.05f) << "glTF's factors are linear and stay as written";
    EXPECT_FLOAT_EQ(base.b, 0.06f);
    EXPECT_FLOAT_EQ(blued->GetFloat("_Metallic"), 1.0f);
    EXPECT_FLOAT_EQ(blued->GetFloat("_Roughness"), 0.35f);
    EXPECT_FLOAT_EQ(blued->GetFloat("_NormalScale"), 0.5f);
    EXPECT_FLOAT_EQ(blued->GetFloat("_OcclusionStrength"), 0.8f);
    EXPECT_FLOAT_EQ(blued->GetColor("_EmissionColor").r, 0.1f);

    auto baseMap = blued->GetTexture("_MainTex");
    ASSERT_NE(baseMap, nullptr);
    EXPECT_EQ(baseMap->Name(), "Carbine/Blued_BaseColor");
    EXPECT_EQ(baseMap->Width(), 2);
    // The image's first row is its top: red, green over blue, white.
    EXPECT_EQ(baseMap->GetImage().GetPixel(1, 0), Color(0, 1, 0, 1));
    // These two corners tell a flipped image from an upright one: upside down, (1, 0) would be
    // white and (0, 1) red.
    EXPECT_EQ(baseMap->GetImage().GetPixel(0, 1), Color(0, 0, 1, 1));
    EXPECT_EQ(baseMap->Filter(), engine::TextureFilter::Point) << "the sampler asks for nearest";
    EXPECT_EQ(baseMap->Wrap(), engine::TextureWrap::Clamp);
    auto orm = blued->GetTexture("_MetallicRoughnessMap");
    ASSERT_NE(orm, nullptr);
    EXPECT_EQ(blued->GetTexture("_OcclusionMap"), orm) << "one image for occlusion, roughness and metallic";
    // Sampling belongs to each texture: the base map clamps while this one repeats.
    EXPECT_EQ(orm->Wrap(), engine::TextureWrap::Repeat);
    ASSERT_NE(blued->GetTexture("_NormalMap"), nullptr);

    auto spare = asset.MaterialNamed("Carbine/Spare");
    ASSERT_NE(spare, nullptr);
    EXPECT_FLOAT_EQ(spare->GetFloat("_Metallic"), 0.0f);
    EXPECT_FLOAT_EQ(spare->GetFloat("_Roughness"), 0.6f);
    // A map the material does not have comes back as null, not as a plain white texture.
    EXPECT_EQ(spare->GetTexture("_MainTex"), nullptr);
}

TEST_F(GltfAssetTest, SubMeshesKeepTheirMaterialsAndTheDefaultFillsIn) {
    auto plate = asset.MeshNamed("Plate");
    ASSERT_NE(plate, nullptr);
    ASSERT_EQ(plate->FileMaterials().size(), 1u);
    // Compares pointers, so the mesh holds the very material found by name, and a change made
    // through one is seen through the other.
    EXPECT_EQ(plate->FileMaterials()[0], asset.MaterialNamed("Carbine/Blued"));
    auto stub = asset.MeshNamed("Stub");
    ASSERT_NE(stub, nullptr);
    ASSERT_EQ(stub->FileMaterials().size(), 1u);
    // Stub has no material of its own in the file; its slot is filled with a default one instead
    // of staying null, and that default takes the prefix too.
    const auto& fallback = stub->FileMaterials()[0];
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->Name(), "Carbine/default");
    EXPECT_FLOAT_EQ(fallback->GetFloat("_Metallic"), 1.0f) << "glTF's default material";
    EXPECT_FLOAT_EQ(fallback->GetFloat("_Roughness"), 1.0f);
}

TEST_F(GltfAssetTest, NodesFindTheirMeshAndConvertTheirPoses) {
    ASSERT_EQ(asset.nodes.size(), 2u);
    const engine::GltfNode& body = asset.nodes[0];
    const engine::GltfNode& knob = asset.nodes[1];
    EXPECT_EQ(body.name, "Body");
    // A parent is an index into asset.nodes, with -1 for a root; Knob's 0 below therefore means
    // Body.
    EXPECT_EQ(body.parent, -1);
    EXPECT_EQ(knob.parent, 0);
    EXPECT_EQ(body.mesh, asset.MeshNamed("Plate"));
    EXPECT_EQ(asset.MeshNamed("Body"), body.mesh) << "a node's name reaches its mesh";
    EXPECT_EQ(asset.MeshNamed("Knob"), asset.MeshNamed("Stub"));
    EXPECT_EQ(asset.MeshNamed("Nothing"), nullptr);
    // Positions change frame by negating x, so 0.1 in the file becomes -0.1 here while y and z
    // stay.
    ExpectNear(body.position, {-0.1f, 0.2f, 0.3f});
    ExpectNear(knob.position, {-1, 0, 0}); // from the node's matrix
    // The rotation does in the engine's frame what the file's does in glTF's: mirror, turn,
    // mirror back. glTF's quarter turn about +Y takes +X to -Z.
    const glm::quat file(0.70710678f, 0, 0.70710678f, 0);
    // The turn is checked by what it does to vectors, since a quaternion and its negative are the
    // same rotation and comparing components could fail for nothing.
    for (const glm::vec3 v : {glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0.3f, 0.5f, -0.2f)}) {
        const glm::vec3 mirrored(-v.x, v.y, v.z), turned = file * v;
        // For v = (1, 0, 0) the file's turn gives (0, 0, -1), so the engine's rotation must take
        // the mirrored (-1, 0, 0) to (0, 0, -1).
        ExpectNear(body.rotation * mirrored, {-turned.x, turned.y, turned.z});
    }
}

TEST_F(GltfAssetTest, TangentsFromTheFileAgreeWithTangentsComputedFromUvs) {
    auto plate = asset.MeshNamed("Plate");
    ASSERT_NE(plate, nullptr);
    // The file's image is upright seen from the plate's front: u along glTF's +X, which is the
    // engine's -X, and up the image along +Y.
    for (const auto& v : plate->Vertices()) {
        ExpectNear(glm::vec3(v.tangent), {-1, 0, 0});
        // The bitangent is cross(normal, tangent) times w. With the normal at +Z and the tangent
        // at -X the cross product is (0, -1, 0), so w has to be -1 for up in the image to be +Y.
        ExpectNear(glm::cross(v.normal, glm::vec3(v.tangent)) * v.tangent.w, {0, 1, 0});
    }
    std::vector<engine::Vertex> computed = plate->Vertices();
    // Overwrites the file's tangents with a direction that is wrong for this plate, so a vertex
    // ComputeTangents left untouched would fail below.
    for (auto& v : computed) v.tangent = {0, 0, 1, 1};
    engine::ComputeTangents(computed, plate->Indices(), 0, plate->Indices().size());
    for (std::size_t i = 0; i < computed.size(); ++i) {
        ExpectNear(glm::vec3(computed[i].tangent), glm::vec3(plate->Vertices()[i].tangent));
        // Compared exactly, because w is only a sign, 1 or -1.
        EXPECT_EQ(computed[i].tangent.w, plate->Vertices()[i].tangent.w);
    }
}

// Lays out a data folder holding nothing but the glTF file, then looks things up as "file/name".
// The materials folder stays empty, so "Carbine/Blued" can only come from inside the .glb.
TEST(GltfResourcesTest, TemplatesNameMeshesNodesAndMaterialsOfAFile) {
    testing_support::TempFolder data;
    fs::create_directories(data.Path() / "meshes");
    fs::create_directories(data.Path() / "materials");
    fs::copy_file(TestFile(), data.Path() / "meshes/Carbine.glb");
    engine::RenderResources::Install(data.Path());
    std::string error;
    auto plate = engine::RenderResources::GetMesh("Carbine/Plate", &error);
    ASSERT_NE(plate, nullptr) << error;
    // Body is a node, not a mesh; its name leads to the mesh the node carries, and to the same
    // object as before.
    EXPECT_EQ(engine::RenderResources::GetMesh("Carbine/Body", &error), plate);
    auto blued = engine::RenderResources::GetMaterial("Carbine/Blued", &error);
    ASSERT_NE(blued, nullptr) << error;
    EXPECT_EQ(plate->FileMaterials()[0], blued) << "one object whichever way it is reached";
    // The messages must tell a known file that lacks the name from a file that is not there at
    // all. "Carbine" alone fails because the file holds two meshes and nothing says which is
    // meant.
    struct Case {
        const char* name;
        bool mesh;
        const char* expect;
    } cases[] = {
        {"Carbine/Barrel", true, "has no mesh or node \"Barrel\""},
        {"Carbine", true, "holds 2 meshes"},
        {"Pistol/Slide", true, "unknown mesh \"Pistol/Slide\""},
        {"Carbine/Chrome", false, "has no material \"Chrome\""},
        {"Pistol/Chrome", false, "unknown material \"Pistol/Chrome\""},
    };
    for (const auto& c : cases) {
        // Cleared so that the message of the case before cannot satisfy this one's search.
        error.clear();
        const bool found = c.mesh ? engine::RenderResources::GetMesh(c.name, &error) != nullptr
                                  : engine::RenderResources::GetMaterial(c.name, &error) != nullptr;
        EXPECT_FALSE(found) << c.name;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
    }
    // The installed folder is shared by the whole test program, so it is set back to the source
    // data for the tests that run after this one.
    engine::RenderResources::Install(testing_support::SourceDir() / "data");
}

} // namespace
