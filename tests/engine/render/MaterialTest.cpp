/*
 * Exercises materials in memory and then through RenderResources, the registry that finds
 * materials, textures, sprites and meshes by name under one data folder. Tests that need their own
 * files create a DataFolder, write JSON and PNG files into it and then ask for names, so the
 * lookups run against scratch files. Failed lookups are expected to give null or an empty list
 * plus an error text, which is matched by fragment. The registry's root is shared between tests,
 * so DataFolder points it back at the repository's data on destruction, and the shipped data test
 * installs that folder itself.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderResources.h"
#include "support/SourceDir.h"

using engine::Color;
using engine::Material;
using engine::RenderResources;
using engine::Shader;

namespace fs = std::filesystem;

namespace {

// A scratch data folder with files written by the test; the registry points at it while it lives.
class DataFolder {
public:
    // The folder name joins the run's random seed and the current test's name, so two tests with
    // different names do not share files. It needs a running test, since current_test_info() is
    // null outside one.
    DataFolder() {
        root_ = fs::temp_directory_path() / ("bw-render-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by an interrupted run with the same seed and test name would otherwise still
        // be there, and CheckAll would count them among its issues.
        fs::remove_all(root_);
        fs::create_directories(root_ / "materials");
        fs::create_directories(root_ / "textures");
        fs::create_directories(root_ / "meshes");
        // The tests write their files after this point, so they rely on the folder being read when
        // a name is asked for and not during Install.
        RenderResources::Install(root_);
    }
    // The registry is moved off the scratch folder before that folder is deleted, so it does not
    // keep a root that is gone. This also runs when an ASSERT leaves the test early.
    ~DataFolder() {
        RenderResources::Install(testing_support::SourceDir() / "data");
        fs::remove_all(root_);
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement, and a
    // lookup on the next line reads the complete text.
    void Write(const std::string& relative, const std::string& text) const { std::ofstream(root_ / relative) << text; }
    // ASSERT_TRUE needs a void function. On failure it returns from this helper only, and the
    // calling test goes on.
    void WritePng(const std::string& relative, const engine::Image& image) const {
        std::string error;
        ASSERT_TRUE(image.SavePng(root_ / relative, error)) << error;
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

// The tolerance is finer than one 8-bit colour step (1/255 is about 0.0039), so a channel that is
// off by one still fails while float rounding passes.
void ExpectColor(const Color& a, const Color& b) {
    EXPECT_NEAR(a.r, b.r, 1e-3f);
    EXPECT_NEAR(a.g, b.g, 1e-3f);
    EXPECT_NEAR(a.b, b.b, 1e-3f);
    EXPECT_NEAR(a.a, b.a, 1e-3f);
}

TEST(MaterialTest, CamouflageShaderDeclaresTheStoredPropertyNames) {
    Material m("Camo", Shader::Find("Camouflage"));
    for (const char* name : {"_CamoBlackTint", "_CamoRedTint", "_CamoGreenTint", "_CamoBlueTint", "_CamoPatternMap"})
        EXPECT_TRUE(m.HasProperty(name)) << name;
    // The counter-check: a material made without naming a shader lacks the paint names, so
    // HasProperty does depend on the shader.
    EXPECT_FALSE(Material("Plain").HasProperty("_CamoBlackTint"));
    EXPECT_EQ(m.GetShader().FindProperty("_CamoPatternMap")->type, engine::ShaderPropertyType::Texture);
    // The surface under the paint is described as Standard describes it, so a part painted over
    // (its shader switched) keeps its maps and values.
    Material part("Receiver");
    // The values set here differ from Standard's defaults (roughness 0.7 against 0.5, tiling 2, 3
    // against 1, 1), so a shader switch that reset them would be noticed.
    auto normals = engine::Texture::Solid("Stipple", Color(0.5f, 0.5f, 1));
    part.SetTexture("_NormalMap", normals);
    part.SetFloat("_Roughness", 0.7f);
    part.SetVector("_Tiling", {2, 3, 0, 0});
    part.SetShader(*Shader::Find("Camouflage"));
    EXPECT_TRUE(part.HasProperty("_NormalMap"));
    EXPECT_EQ(part.GetTexture("_NormalMap"), normals);
    EXPECT_FLOAT_EQ(part.GetFloat("_Roughness"), 0.7f);
    EXPECT_EQ(part.GetVector("_Tiling"), glm::vec4(2, 3, 0, 0));
}

TEST(MaterialTest, StandardDefaultsAreGltfsAndMapsSayTheirColourSpace) {
    Material m("Fresh");
    EXPECT_EQ(m.GetColor("_Color"), Color::White());
    EXPECT_FLOAT_EQ(m.GetFloat("_Metallic"), 0.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Roughness"), 0.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_NormalScale"), 1.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_OcclusionStrength"), 1.0f);
    EXPECT_EQ(m.GetVector("_Tiling"), glm::vec4(1, 1, 0, 0));
    // Alpha 0 and a negative number act as "not set" marks here, which lets a material choose
    // between the two ways of describing a surface without an extra flag.
    EXPECT_EQ(m.GetColor("_SpecColor").a, 0.0f) << "no specular colour: the metallic-roughness way";
    EXPECT_LT(m.GetFloat("_Glossiness"), 0.0f) << "no glossiness: roughness as set";
    const Shader& standard = Shader::Standard();
    EXPECT_TRUE(standard.Lit());
    EXPECT_TRUE(standard.FindProperty("_MainTex")->srgb) << "base colour maps are painted colour";
    // These maps hold numbers, not colours. Decoding them as sRGB would bend the data: a stored
    // 0.5, the zero of a normal's x, would become about 0.21 and tilt the normal.
    for (const char* data : {"_MetallicRoughnessMap", "_NormalMap", "_OcclusionMap"})
        EXPECT_FALSE(standard.FindProperty(data)->srgb) << data;
    EXPECT_EQ(standard.FindProperty("_NormalMap")->defaultTexture, engine::DefaultTexture::FlatNormal);
    EXPECT_FALSE(Shader::Find("Unlit")->Lit());
}

TEST(MaterialTest, PropertiesReadBackByNameWithoutAGpu) {
    Material m("Gun", Shader::Find("Camouflage"));
    m.SetColor("_CamoRedTint", Color(0.5f, 0.25f, 0, 1));
    m.SetFloat("_Roughness", 0.9f);
    auto pattern = engine::Texture::Solid("Stripes", Color::Red());
    m.SetTexture("_CamoPatternMap", pattern);
    ExpectColor(m.GetColor("_CamoRedTint"), Color(0.5f, 0.25f, 0, 1));
    EXPECT_FLOAT_EQ(m.GetFloat("_Roughness"), 0.9f);
    EXPECT_EQ(m.GetTexture("_CamoPatternMap"), pattern);
    // Null clears the value but not the declaration, which is why HasProperty is asked again
    // below.
    m.SetTexture("_CamoPatternMap", nullptr); // "or to no texture at all"
    EXPECT_EQ(m.GetTexture("_CamoPatternMap"), nullptr);
    EXPECT_TRUE(m.HasProperty("_CamoPatternMap"));

    // A declared name with the wrong type is refused and the value stays.
    std::vector<std::string> warnings;
    // The sink captures the local vector by reference, so it has to be taken out again before the
    // test ends. Each line is copied into a string because a string_view does not own its text.
    engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { warnings.emplace_back(line); });
    // One mismatch in each direction: a colour for a texture property, then a texture for a colour
    // property. Each must log one line, which makes the two warnings counted below.
    m.SetColor("_CamoPatternMap", Color::White());
    m.SetTexture("_CamoBlackTint", pattern);
    engine::Log::SetSink({});
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings.front().find("_CamoPatternMap"), std::string::npos);
    // The refused texture must not be stored on the side either, and the tint, not set before in
    // this test, must still read as the shader's default.
    EXPECT_EQ(m.GetTexture("_CamoBlackTint"), nullptr);
    ExpectColor(m.GetColor("_CamoBlackTint"), m.GetShader().FindProperty("_CamoBlackTint")->defaultColor);

    // Undeclared names keep what was set but are not properties of the shader.
    m.SetColor("_Extra", Color::Blue());
    ExpectColor(m.GetColor("_Extra"), Color::Blue());
    EXPECT_FALSE(m.HasProperty("_Extra"));
    // A name that is neither declared nor set has no default to fall back on and reads as black.
    ExpectColor(m.GetColor("_Missing"), Color::Black());
}

TEST(MaterialTest, InstanceIsAnIndependentCopyNamedInstance) {
    auto shared = std::make_shared<Material>("AK_Camo", Shader::Find("Camouflage"));
    shared->SetColor("_CamoBlueTint", Color::Blue());
    // The instance starts with the shared material's values and then parts from it: turning the
    // copy green must leave the shared one blue, or other users of that material would change
    // colour too.
    auto own = shared->MakeInstance();
    EXPECT_EQ(own->Name(), "AK_Camo (Instance)");
    EXPECT_NE(own, shared);
    ExpectColor(own->GetColor("_CamoBlueTint"), Color::Blue());
    own->SetColor("_CamoBlueTint", Color::Green());
    ExpectColor(shared->GetColor("_CamoBlueTint"), Color::Blue());
}

TEST(MaterialTest, ChangingTheShaderKeepsMatchingValues) {
    Material m("M");
    m.SetColor("_Color", Color::Red());
    m.SetFloat("_Roughness", 0.1f);
    m.SetShader(*Shader::Find("Unlit"));
    // MainColor is expected to return what was set as "_Color", and the red has to survive the
    // switch from the default shader to Unlit.
    ExpectColor(m.MainColor(), Color::Red());
    EXPECT_FALSE(m.HasProperty("_Roughness"));
    // 0.1 is not Standard's default of 0.5, so this reads the value set above and not a default.
    EXPECT_FLOAT_EQ(m.GetFloat("_Roughness"), 0.1f) << "kept as an undeclared value";
}

TEST(RenderResourcesTest, MaterialFilesLoadOnceByNameWithTheirTextures) {
    DataFolder data;
    // Only the top-left pixel is red, so an image loaded upside down or mirrored would give black
    // at (0, 0).
    engine::Image pattern(4, 2, Color::Black());
    pattern.SetPixel(0, 0, Color::Red());
    data.WritePng("textures/Woodland.png", pattern);
    // The colours come in two notations: "#ff800080" carries its own alpha in the last two digits,
    // while [0, 0, 0.5] has three elements and gets alpha 1.
    data.Write("materials/AK_Camo.json", R"({"shader": "Camouflage", "properties": {
        "_CamoPatternMap": "Woodland", "_CamoRedTint": "#ff800080", "_CamoBlueTint": [0, 0, 0.5], "_Roughness": 0.2,
        "_Tiling": [4, 2, 0.5, 0]}})");
    data.Write("materials/Marker.json", R"({"shader": "Unlit", "properties": {"_Color": "#ff8000"}})");
    std::string error;
    auto m = RenderResources::GetMaterial("AK_Camo", &error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_EQ(m->Name(), "AK_Camo");
    EXPECT_EQ(m->GetShader().Name(), "Camouflage");
    // A lit shader gets "#rrggbb" as the linear value of that screen colour (alpha as written),
    // and numbers as written; an unlit one shows the screen colour itself.
    ExpectColor(m->GetColor("_CamoRedTint"), Color(1, engine::SrgbToLinear(128 / 255.0f), 0, 128 / 255.0f));
    // The check above uses the same conversion function as its expectation, so this literal pins
    // the curve itself: 128 / 255 is 0.502, and ((0.502 + 0.055) / 1.055) ^ 2.4 is 0.2158.
    EXPECT_NEAR(m->GetColor("_CamoRedTint").g, 0.2158f, 1e-3f);
    ExpectColor(m->GetColor("_CamoBlueTint"), Color(0, 0, 0.5f, 1));
    // The same hex digits 80 that became 0.2158 under the lit shader stay at 0.502 here.
    ExpectColor(RenderResources::GetMaterial("Marker")->MainColor(), Color(1, 128 / 255.0f, 0, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_Roughness"), 0.2f);
    EXPECT_EQ(m->GetVector("_Tiling"), glm::vec4(4, 2, 0.5f, 0));
    auto texture = m->GetTexture("_CamoPatternMap");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Name(), "Woodland");
    EXPECT_EQ(texture->Width(), 4);
    ExpectColor(texture->GetImage().GetPixel(0, 0), Color::Red()); // the first row is the image's top
    EXPECT_EQ(RenderResources::GetMaterial("AK_Camo"), m) << "one shared object per name";
    // The texture reached through the material and the one asked for by name must be the same
    // object, so an image used by several materials is not loaded again for each.
    EXPECT_EQ(RenderResources::GetTexture("Woodland"), texture);
}

TEST(RenderResourcesTest, BrokenMaterialFilesNameTheFileAndField) {
    DataFolder data;
    // Each row becomes a file of its own, with a fragment its error must contain. Element numbers
    // count from 0, so in [1, 2, 0] element 1 is the 2. The last two rows fail at different
    // stages: 1e400 does not fit a double and is refused with its text position, while 1e39 fits a
    // double but exceeds the largest float (about 3.4e38) and is refused with its field name.
    struct Case {
        const char* json;
        const char* expect;
    } cases[] = {
        {R"({"shader": "Glass"})", "shader: unknown shader \"Glass\""},
        {R"({"properties": {}})", "shader: expected a shader name"},
        {R"({"shader": "Standard", "properties": {"_Colour": "#ffffff"}})", "properties._Colour: shader \"Standard\" has no such property"},
        {R"({"shader": "Standard", "properties": {"_Color": "red"}})", "properties._Color: expected a colour"},
        {R"({"shader": "Standard", "properties": {"_Color": [1, 2, 0]}})", "properties._Color: colour element 1 is outside 0..1"},
        {R"({"shader": "Standard", "properties": {"_Roughness": "high"}})", "properties._Roughness: expected a number"},
        {R"({"shader": "Standard", "properties": {"_Tiling": 2}})", "properties._Tiling: expected"},
        {R"({"shader": "Standard", "properties": {"_MainTex": "Nowhere"}})", "properties._MainTex: unknown texture \"Nowhere\""},
        {R"({"shader": "Standard", "properties": {"_MainTex": 3}})", "properties._MainTex: expected a texture name or null"},
        {R"({"shader": "Standard", "colour": 1})", "colour: unknown field"},
        {R"({"shader": "Standard", )", "not valid JSON"},
        {R"({"shader": "Standard", "properties": {"_Roughness": 1e400}})", "line 1, column 53: the number 1e400 is too large"},
        {R"({"shader": "Standard", "properties": {"_Roughness": 1e39}})", "properties._Roughness: value 1e+39 is out of range"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // A fresh name for each row keeps one case from being answered by an earlier one, since
        // the registry holds on to what it loaded by name.
        const std::string name = "Broken" + std::to_string(i++);
        data.Write("materials/" + name + ".json", c.json);
        std::string error;
        EXPECT_EQ(RenderResources::GetMaterial(name, &error), nullptr) << c.json;
        EXPECT_NE(error.find("materials/" + name + ".json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    std::string error;
    // A file that does not exist is reported by the material's name, unlike the broken files
    // above, which are reported by path.
    EXPECT_EQ(RenderResources::GetMaterial("Absent", &error), nullptr);
    EXPECT_NE(error.find("unknown material \"Absent\""), std::string::npos) << error;
    EXPECT_EQ(RenderResources::GetMaterial("../materials/Broken0", &error), nullptr) << "names stay inside the data folder";

    engine::LoadReport report;
    // The 13 broken files must give 13 issues: one for each file, and none for the failed lookups
    // of names that have no file here.
    RenderResources::CheckAll(report);
    EXPECT_EQ(report.Issues().size(), std::size(cases)) << "CheckAll reports every broken file";
}

TEST(RenderResourcesTest, SpritesFromTexturesAndAtlases) {
    DataFolder data;
    data.WritePng("textures/Coin.png", engine::Image(16, 16, Color::White()));
    data.WritePng("textures/Emblems.png", engine::Image(64, 32, Color::White()));
    // Both rects are x, y, width, height in pixels on the 64 x 32 sheet, and 32 pixels make one
    // world unit.
    data.Write("textures/Emblems.atlas.json", R"({"pixelsPerUnit": 32, "sprites": [
        {"name": "Star", "rect": [0, 0, 32, 32]},
        {"name": "Skull", "rect": [32, 0, 32, 16], "pivot": [0.5, 0], "border": [1, 2, 3, 4]}]})");

    // Coin has no atlas file, so the whole texture serves as a single unpacked sprite.
    auto coin = RenderResources::GetSprite("Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_FALSE(coin->Packed());
    EXPECT_EQ(coin->Rect(), glm::vec4(0, 0, 16, 16));

    std::string error;
    auto skull = RenderResources::GetSprite("Skull", &error);
    ASSERT_NE(skull, nullptr) << error;
    EXPECT_TRUE(skull->Packed());
    EXPECT_EQ(skull->TextureName(), "Emblems");
    EXPECT_EQ(skull->Pivot(), glm::vec2(0.5f, 0));
    EXPECT_EQ(skull->Border(), glm::vec4(1, 2, 3, 4));
    // The 32 x 16 pixel rect divided by 32 pixels per unit gives 1 x 0.5.
    EXPECT_EQ(skull->WorldSize(), glm::vec2(1, 0.5f));
    // UvRect holds two corners, not a corner and a size: (32 / 64, 0 / 32) to (64 / 64, 16 / 32).
    EXPECT_EQ(skull->UvRect(), glm::vec4(0.5f, 0, 1, 0.5f));
    EXPECT_EQ(RenderResources::GetSprite("Skull", "Emblems", &error), skull);
    // Coin exists as a sprite, but naming an atlas limits the search to that atlas.
    EXPECT_EQ(RenderResources::GetSprite("Coin", "Emblems", &error), nullptr);
    EXPECT_NE(error.find("atlas \"Emblems\" has no sprite \"Coin\""), std::string::npos) << error;
    EXPECT_EQ(RenderResources::GetSprites("Emblems").size(), 2u);
    EXPECT_TRUE(RenderResources::GetSprites("Nothing", &error).empty());
    EXPECT_NE(error.find("no sprite atlas \"Nothing\""), std::string::npos) << error;
    // The atlas texture clamps, so sampling past its edge does not bring in pixels from the
    // opposite side. A plain texture repeats, which tiling needs.
    EXPECT_EQ(RenderResources::GetTexture("Emblems")->Wrap(), engine::TextureWrap::Clamp);
    EXPECT_EQ(RenderResources::GetTexture("Coin")->Wrap(), engine::TextureWrap::Repeat);
}

TEST(RenderResourcesTest, BrokenAtlasIsReportedWithItsField) {
    DataFolder data;
    data.WritePng("textures/Icons.png", engine::Image(32, 32, Color::White()));
    // The first rect starts at x 16 and is 32 wide, so it ends at 48 on a 32 pixel texture. The
    // second lacks a name. Both must appear in one error text, so checking goes on after the first
    // bad sprite.
    data.Write("textures/Icons.atlas.json", R"({"sprites": [{"name": "Play", "rect": [16, 16, 32, 8]}, {"rect": [0, 0, 4, 4]}]})");
    std::string error;
    EXPECT_TRUE(RenderResources::GetSprites("Icons", &error).empty());
    EXPECT_NE(error.find("textures/Icons.atlas.json: sprites[0]: rect lies outside the 32 x 32 texture"), std::string::npos) << error;
    EXPECT_NE(error.find("sprites[1]: a sprite needs a name"), std::string::npos) << error;
}

TEST(RenderResourcesTest, MeshesByNameFromPrimitivesAndGltfFiles) {
    DataFolder data;
    fs::copy_file(testing_support::SourceDir() / "tests/engine/render/data/two_meshes.gltf", data.Root() / "meshes/Parts.gltf");
    std::string error;
    // No file in the scratch folder is called Box, so this one is a primitive. Asking again must
    // return the same object, although primitives::ByName makes a new mesh on each call.
    auto box = RenderResources::GetMesh("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(RenderResources::GetMesh("Box"), box);
    auto panel = RenderResources::GetMesh("Parts/Panel", &error);
    ASSERT_NE(panel, nullptr) << error;
    EXPECT_EQ(panel->Name(), "Panel");
    // The file holds two meshes, so its bare name is ambiguous and is refused; "Parts/Panel" picks
    // one.
    EXPECT_EQ(RenderResources::GetMesh("Parts", &error), nullptr);
    EXPECT_NE(error.find("holds 2 meshes"), std::string::npos) << error;
    EXPECT_EQ(RenderResources::GetMesh("Parts/Bolt", &error), nullptr);
    EXPECT_NE(error.find("has no mesh or node \"Bolt\""), std::string::npos) << error;
    EXPECT_EQ(RenderResources::GetMesh("Crate", &error), nullptr);
    EXPECT_NE(error.find("unknown mesh \"Crate\""), std::string::npos) << error;

    auto made = std::make_shared<engine::Mesh>(engine::primitives::Quad());
    // The name is set before Add because the mesh is looked up by it afterwards.
    made->SetName("Card");
    RenderResources::Add(made);
    EXPECT_EQ(RenderResources::GetMesh("Card"), made);
}

TEST(RenderResourcesTest, ShippedDataIsValid) {
    // There is no DataFolder in this test, so it installs the real data itself and does not depend
    // on which test ran before.
    RenderResources::Install(testing_support::SourceDir() / "data");
    engine::LoadReport report;
    RenderResources::CheckAll(report);
    // Each issue becomes a failure of its own, so one run lists all the problems CheckAll
    // reported.
    for (const auto& issue : report.Issues()) ADD_FAILURE() << issue.ToString();
    auto camo = RenderResources::GetMaterial("Camo");
    ASSERT_NE(camo, nullptr);
    ASSERT_NE(camo->GetTexture("_CamoPatternMap"), nullptr);
    EXPECT_EQ(camo->GetTexture("_CamoPatternMap")->Name(), "Woodland");
    for (const char* pattern : {"Plain", "Woodland", "Desert", "Digital", "Tiger", "Snow"}) {
        auto t = RenderResources::GetTexture(pattern);
        ASSERT_NE(t, nullptr) << pattern;
        EXPECT_EQ(t->Width(), 256);
    }
}

} // namespace
