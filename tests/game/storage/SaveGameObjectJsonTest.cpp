// The stored JSON form of a build snapshot: fixed texts read and written back byte for byte,
// the scene <-> snapshot <-> text chain on the fixture gun, the order of parts, and a table
// of damaged texts that load what they can and name what they dropped.
#include "StorageFixture.h"

#include <cmath>
#include <limits>

namespace {

using Database::MaterialSavePart;
using Database::SaveGameObject;
using Database::SaveGameObjectJson;
using Database::SpriteSavePart;
using storage_test::StorageFixture;

// The fixture gun with the Receiver's tints set to round values (see FixedTints).
const std::string kFixtureBuild =
    R"({"name":"Gun_0_0","isEnabled":true,"childs":[)"
    R"({"name":"Body","isEnabled":true,"childs":[)"
    R"({"name":"Receiver","isEnabled":true,"childs":[],"spriteSaveParts":[],"materialSaveParts":[)"
    R"({"materialName":"Camo","propertyAndColors":[)"
    R"({"name":"_CamoBlackTint","color":{"r":0.1,"g":0.2,"b":0.3,"a":1}},)"
    R"({"name":"_CamoRedTint","color":{"r":1,"g":0.5,"b":0,"a":1}},)"
    R"({"name":"_CamoGreenTint","color":{"r":0.25,"g":0.75,"b":0.125,"a":0.5}},)"
    R"({"name":"_CamoBlueTint","color":{"r":0,"g":0,"b":1,"a":1}}],)"
    R"("propertyAndTextures":[{"name":"_CamoPatternMap","textureName":"Woodland"}]}]},)"
    R"({"name":"Stock_A","isEnabled":true,"childs":[],"spriteSaveParts":[],)"
    R"("materialSaveParts":[{"materialName":"Wood","propertyAndColors":[],"propertyAndTextures":[]}]},)"
    R"({"name":"Stock_B","isEnabled":false,"childs":[],"spriteSaveParts":[],)"
    R"("materialSaveParts":[{"materialName":"Polymer","propertyAndColors":[],"propertyAndTextures":[]}]},)"
    R"({"name":"Emblem","isEnabled":true,"childs":[],)"
    R"("spriteSaveParts":[{"spriteName":"GalleryNut","isPacked":true,"texAtlasName":"UiGallery"}],)"
    R"("materialSaveParts":[]}],"spriteSaveParts":[],"materialSaveParts":[]},)"
    R"({"name":"Sounds","isEnabled":true,"childs":[],"spriteSaveParts":[],"materialSaveParts":[]}],)"
    R"("spriteSaveParts":[],"materialSaveParts":[]})";

// Edge values: a hidden root, a name with a quote and a non-ASCII letter, a whole-texture
// sprite (not packed, no atlas), a cleared pattern, and floats in every written form.
const std::string kEdgeBuild =
    R"({"name":"Gun_3_1","isEnabled":false,"childs":[)"
    R"({"name":"Grip \"Ä\"","isEnabled":true,"childs":[],)"
    R"("spriteSaveParts":[{"spriteName":"Woodland","isPacked":false,"texAtlasName":""}],)"
    R"("materialSaveParts":[{"materialName":"Camo","propertyAndColors":[)"
    R"({"name":"_CamoRedTint","color":{"r":0.33333334,"g":1e-07,"b":-2.5,"a":16777216}}],)"
    R"("propertyAndTextures":[{"name":"_CamoPatternMap","textureName":""}]}]}],)"
    R"("spriteSaveParts":[],"materialSaveParts":[]})";

// The smallest text that reads without a problem: all five keys are present, and the empty lists
// are written out too. Leaving one out would be reported as "missing", and Read would then fail
// the test.
const std::string kBareBuild = R"({"name":"","isEnabled":true,"childs":[],"spriteSaveParts":[],"materialSaveParts":[]})";

// Sets the four tints to exactly the numbers in kFixtureBuild, so a change here needs the same
// change in that text. Material() hands out the renderer's own copy, so the shipped "Camo" keeps
// its tints. The pattern is left alone and stays "Woodland" from the shipped material.
void FixedTints(engine::SceneObject& gun) {
    auto m = storage_test::Mesh(gun, "Body/Receiver").Material();
    m->SetColor("_CamoBlackTint", {0.1f, 0.2f, 0.3f, 1});
    m->SetColor("_CamoRedTint", {1, 0.5f, 0, 1});
    m->SetColor("_CamoGreenTint", {0.25f, 0.75f, 0.125f, 0.5f});
    m->SetColor("_CamoBlueTint", {0, 0, 1, 1});
}

// Has two modes. Without problemsOut, each reported problem fails the running test, so a plain
// Read(text) also asserts a faultless load. With problemsOut, the caller gets the list, replacing
// what it held, and judges it. The result is empty when no record could be read, so test it before
// use.
std::optional<SaveGameObjectJson> Read(const std::string& text, std::vector<std::string>* problemsOut = nullptr) {
    std::vector<std::string> problems;
    auto read = SaveGameObjectJson::FromJson(text, problems);
    if (problemsOut)
        *problemsOut = problems;
    else
        for (const auto& p : problems) ADD_FAILURE() << p;
    return read;
}

TEST(SaveGameObjectJson, FixedTextsReadAndWriteBackByteForByte) {
    for (const std::string* text : {&kFixtureBuild, &kEdgeBuild, &kBareBuild}) {
        // No problem list is passed, so these texts must load without one complaint as well as
        // come out unchanged.
        auto record = Read(*text);
        ASSERT_TRUE(record) << *text;
        EXPECT_EQ(record->ToJson(), *text);
        // Through the snapshot tree and back.
        EXPECT_EQ(SaveGameObjectJson(*record->GetSaveGameObject()).ToJson(), *text);
    }
    // The record is a temporary that is gone after this statement, so the checks below also rely
    // on the snapshot standing on its own, without pointing into the record.
    auto edge = Read(kEdgeBuild)->GetSaveGameObject();
    EXPECT_FALSE(edge->isEnabled);
    ASSERT_EQ(edge->childs.size(), 1u);
    EXPECT_EQ(edge->childs[0]->fullPath(), "Gun_3_1/Grip \"Ä\"");
    // The sprite part sits at index 0 and the material part at 1, because sprites come back first.
    // A cast to a reference throws std::bad_cast if that order changes, which fails the test.
    const auto& material = dynamic_cast<const MaterialSavePart&>(*edge->childs[0]->saveParts[1]);
    // 0.33333334 is enough digits to get back the float nearest to 1/3, and 16777216 is 2^24,
    // where floats stop holding each whole number. Both must survive the trip through text without
    // drifting.
    EXPECT_EQ(material.propertyAndColors[0].color, engine::Color(1.0f / 3.0f, 1e-7f, -2.5f, 16777216.0f));
    // An empty texture name is kept as an entry and not dropped: restoring it clears the pattern,
    // while a missing entry would say nothing about it.
    EXPECT_EQ(material.propertyAndTextures[0].textureName, "");
}

TEST(SaveGameObjectJson, NumbersThatNoReaderAcceptsAreWrittenAsZero) {
    SaveGameObject node("G", true);
    auto part = std::make_unique<MaterialSavePart>();
    part->materialName = "Camo";
    // JSON has no form for NaN or infinity, so writing them as they are would make the whole text
    // unreadable. Each becomes 0 on its own and the alpha of 1 beside them is kept. Negative zero
    // also loses its sign, giving "b":0.
    part->propertyAndColors.push_back({"_CamoRedTint", {std::nanf(""), std::numeric_limits<float>::infinity(), -0.0f, 1}});
    node.saveParts.push_back(std::move(part));
    EXPECT_EQ(SaveGameObjectJson(node).ToJson(),
              R"({"name":"G","isEnabled":true,"childs":[],"spriteSaveParts":[],"materialSaveParts":[)"
              R"({"materialName":"Camo","propertyAndColors":[{"name":"_CamoRedTint","color":{"r":0,"g":0,"b":0,"a":1}}],)"
              R"("propertyAndTextures":[]}]})");
}

TEST(SaveGameObjectJson, SpritePartsComeBackBeforeMaterialPartsAndOtherKindsAreNotStored) {
    // A part kind that the stored form has no list for. It only has to exist in the snapshot, so
    // Restore does nothing.
    struct OtherPart : Database::ISavePart {
        void Restore(engine::SceneObject&) const override {}
    };
    SaveGameObject node("G", true);
    auto material = [](const char* name) {
        auto p = std::make_unique<MaterialSavePart>();
        p->materialName = name;
        return p;
    };
    auto sprite = std::make_unique<SpriteSavePart>();
    sprite->spriteName = "GalleryNut";
    // The sprite and the foreign part stand between the two materials, so the test shows both the
    // regrouping by kind and that the order within a kind is kept.
    node.saveParts.push_back(material("Wood"));
    node.saveParts.push_back(std::make_unique<OtherPart>());
    node.saveParts.push_back(std::move(sprite));
    node.saveParts.push_back(material("Steel"));

    // The record keeps one list per kind, so the mixed order is lost here: Wood, OtherPart,
    // GalleryNut, Steel becomes materials {Wood, Steel} and sprites {GalleryNut}, three parts out
    // of four.
    const SaveGameObjectJson stored(node);
    ASSERT_EQ(stored.materialSaveParts.size(), 2u);
    EXPECT_EQ(stored.materialSaveParts[0].materialName, "Wood");
    EXPECT_EQ(stored.materialSaveParts[1].materialName, "Steel");
    ASSERT_EQ(stored.spriteSaveParts.size(), 1u);

    // Rebuilding appends the sprite list first and then the materials, giving GalleryNut, Wood,
    // Steel. Code that uses a loaded snapshot can't count on the part order of the one that was
    // saved.
    auto back = Read(stored.ToJson())->GetSaveGameObject();
    ASSERT_EQ(back->saveParts.size(), 3u);
    EXPECT_EQ(dynamic_cast<const SpriteSavePart&>(*back->saveParts[0]).spriteName, "GalleryNut");
    EXPECT_EQ(dynamic_cast<const MaterialSavePart&>(*back->saveParts[1]).materialName, "Wood");
    EXPECT_EQ(dynamic_cast<const MaterialSavePart&>(*back->saveParts[2]).materialName, "Steel");
}

using StoredForm = StorageFixture;

// Follows the whole chain in both directions: SnapshotText goes from scene to text, then the
// preference entry and Init go from text back to scene. The result is compared as text again, so
// names, flags, tints, pattern and sprite are all covered.
TEST_F(StoredForm, TheFixtureGunIsStoredAsTheFixedTextAndComesBackFromIt) {
    engine::SceneObject& gun = MakeGun();
    FixedTints(gun);
    EXPECT_EQ(storage_test::SnapshotText(gun), kFixtureBuild);

    // A second gun of the same name in another look takes the stored build on Init.
    World().DestroyNow(gun);
    // The name must again be the default "Gun_0_0", since the stored build is found under
    // "save_object" followed by the gun's name.
    engine::SceneObject& other = MakeGun();
    Variant(other, 1); // other tint and pattern, the other stock, the other emblem
    // Without this guard the final comparison would also pass if Init did nothing, because the gun
    // would have had the stored look from the start.
    ASSERT_NE(storage_test::SnapshotText(other), kFixtureBuild);
    // The entry has to be in place before Init, which is what looks it up. MakeGun adds the
    // component but leaves it uninitialised.
    Prefs().SetString("save_objectGun_0_0", kFixtureBuild);
    other.GetComponent<Database::SaveAndRestore>()->Init();
    // Variant 1 had switched Stock_A off and Stock_B on, so equality here also proves that active
    // flags are restored in both directions.
    EXPECT_EQ(storage_test::SnapshotText(other), kFixtureBuild);
    // The streamed message is evaluated only when the check fails, that is when there is at least
    // one warning, so front() is not called on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// ---------------------------------------------------------------- damaged texts

struct Damaged {
    const char* what;
    std::string text;
    bool readable;                        // a snapshot comes out at all
    // An empty list is stricter than it looks: it demands that the text loads with no problem at
    // all.
    std::vector<std::string> problems;    // each must appear among the problems (as a fragment)
    // Runs only when a record came out. The empty default lets a case leave it off, as an empty
    // std::function tests as false.
    std::function<void(const SaveGameObjectJson&)> check = {};
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(SaveGameObjectJson, DamagedTextsLoadWhatTheyCanAndNameWhatTheyDropped) {
    // One hundred objects, each the only child of the one before. The innermost is closed by the
    // first "]}" and the other 99 by the repeat. They lack the two part lists, which adds
    // "missing" problems that the loop below tolerates.
    const std::string deep = Repeat(R"({"name":"n","isEnabled":true,"childs":[)", 100) + "]}" + Repeat("]}", 99);
    // Two sizes of number fail differently. 1e400 exceeds even a double, so the whole text is
    // refused although no code wants the key "x". 1e39 is valid JSON but above the float limit of
    // about 3.4e38, so only the tint that holds it is dropped.
    const Damaged cases[] = {
        {"empty", "", false, {"not valid JSON"}},
        {"truncated", kFixtureBuild.substr(0, kFixtureBuild.size() / 2), false, {"not valid JSON"}},
        {"garbage", std::string("\x01\xff garbage {", 12), false, {"not valid JSON"}},
        {"a number too large for any reader", R"({"name":"G","isEnabled":true,"x":1e400})", false, {"not valid JSON"}},
        {"an array", "[1,2]", false, {"expected a JSON object, got a list"}},
        {"a string", R"("Gun_0_0")", false, {"expected a JSON object, got a string"}},
        {"wrong types",
         R"({"name":"G","isEnabled":"yes","childs":"none","spriteSaveParts":{},"materialSaveParts":[5]})",
         true,
         {"G: isEnabled: expected a boolean, got a string; read as false",
          "G: childs: expected a list, got a string; read as empty",
          "G: spriteSaveParts: expected a list, got an object; read as empty",
          "G: materialSaveParts[0]: expected an object, got a whole number; dropped"},
         [](const SaveGameObjectJson& r) {
             EXPECT_FALSE(r.isEnabled);
             // The list [5] ends up empty: an element of the wrong type is removed and leaves no
             // default part in its place.
             EXPECT_TRUE(r.childs.empty() && r.spriteSaveParts.empty() && r.materialSaveParts.empty());
         }},
        {"missing keys", R"({"name":"G"})", true,
         {"G: isEnabled: missing; read as false", "G: childs: missing; read as empty",
          "G: spriteSaveParts: missing; read as empty", "G: materialSaveParts: missing; read as empty"}},
        {"a bad colour drops its entry only",
         R"({"name":"G","isEnabled":true,"childs":[{"name":"Receiver","isEnabled":true,"childs":[],"spriteSaveParts":[],)"
         R"("materialSaveParts":[{"materialName":"Camo","propertyAndColors":[)"
         R"({"name":"_CamoRedTint","color":{"r":"1","g":0,"b":0,"a":1}},)"
         R"({"name":"_CamoGreenTint","color":{"r":1e39,"g":0,"b":0,"a":1}},)"
         R"({"name":"_CamoBlackTint","color":[0,0,0,1]},)"
         R"({"name":"_CamoBlueTint","color":{"r":0,"g":0,"b":1,"a":1}}],"propertyAndTextures":[7]}]}],)"
         R"("spriteSaveParts":[],"materialSaveParts":[]})",
         true,
         {"G/Receiver: materialSaveParts[0].propertyAndColors[0].color.r: expected a number, got a string; the entry "
          "is dropped",
          "G/Receiver: materialSaveParts[0].propertyAndColors[1].color.r: not a float; the entry is dropped",
          "G/Receiver: materialSaveParts[0].propertyAndColors[2].color: expected an object, got a list",
          "G/Receiver: materialSaveParts[0].propertyAndTextures[0]: expected an object, got a whole number; dropped"},
         [](const SaveGameObjectJson& r) {
             // at() throws when a list is shorter than expected, so a lost child or part fails the
             // test instead of reading past the end.
             const auto& part = r.childs.at(0).materialSaveParts.at(0);
             EXPECT_EQ(part.materialName, "Camo");
             // Of four entries the first three are bad: a string, a number out of float range and
             // a list. Only the blue tint is left, now at index 0. The indices in the problem
             // texts count positions in the JSON, not in this shortened list.
             ASSERT_EQ(part.propertyAndColors.size(), 1u);
             EXPECT_EQ(part.propertyAndColors[0].name, "_CamoBlueTint");
             EXPECT_TRUE(part.propertyAndTextures.empty());
         }},
        {"children that cannot be read",
         R"({"name":"G","isEnabled":true,"childs":[7,{"name":3,"isEnabled":true,"childs":[],"spriteSaveParts":[],)"
         R"("materialSaveParts":[]},{"name":"Stock","isEnabled":false,"childs":[],"spriteSaveParts":[)"
         R"({"spriteName":"GalleryNut","isPacked":"no","texAtlasName":null}],"materialSaveParts":[]}],)"
         R"("spriteSaveParts":[],"materialSaveParts":[]})",
         true,
         {"G: childs[0]: expected an object, got a whole number; dropped",
          "G/childs[1]: name: expected a string, got a whole number; read as empty text",
          "G/Stock: spriteSaveParts[0].isPacked: expected a boolean, got a string; read as false",
          "G/Stock: spriteSaveParts[0].texAtlasName: expected a string, got null; read as empty text"},
         [](const SaveGameObjectJson& r) {
             // The text has three children. The bare 7 is dropped, while the one with a numeric
             // name stays with an empty name. With no name to show, its problem path uses its
             // place in the JSON, childs[1], although it is now childs[0].
             ASSERT_EQ(r.childs.size(), 2u);
             EXPECT_EQ(r.childs[0].name, "");
             EXPECT_EQ(r.childs[1].name, "Stock");
             // Only the unreadable fields fall back to defaults; the sprite part itself stays. A
             // null counts as a wrong type and not as a missing key, but also reads as empty text.
             const SpriteSavePart& sprite = r.childs[1].spriteSaveParts.at(0);
             EXPECT_EQ(sprite.spriteName, "GalleryNut");
             EXPECT_FALSE(sprite.isPacked);
             EXPECT_EQ(sprite.texAtlasName, "");
         }},
        {"nested far too deep", deep, true, {"nested deeper than 64 levels; dropped with its subtree"},
         [](const SaveGameObjectJson& r) {
             // The root counts as level 1, so a limit of 64 keeps the root and 63 nested objects;
             // levels 65 to 100 are cut off. Following the first child is enough, as each level
             // has just one.
             int depth = 1;
             for (const SaveGameObjectJson* n = &r; !n->childs.empty(); n = &n->childs[0]) ++depth;
             EXPECT_EQ(depth, SaveGameObjectJson::kMaxDepth);
         }},
        {"unknown keys are ignored",
         R"({"version":3,"name":"G","isEnabled":true,"childs":[],"spriteSaveParts":[],"materialSaveParts":[],"x":{}})",
         true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> problems;
        // Passing the list keeps Read from failing the test over problems that these cases provoke
        // on purpose.
        auto record = Read(c.text, &problems);
        EXPECT_EQ(record.has_value(), c.readable);
        for (const auto& want : c.problems) {
            bool found = false;
            // Looks for a fragment anywhere in any message, so order is free and further problems
            // don't matter. Wording changes in the reader's messages do break these cases.
            for (const auto& p : problems) found = found || p.find(want) != std::string::npos;
            EXPECT_TRUE(found) << "missing problem: " << want << "\n got: " << ::testing::PrintToString(problems);
        }
        if (c.problems.empty()) {
            EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        }
        // A failed ASSERT inside a check returns from that lambda only, and the loop goes on with
        // the next case.
        if (record && c.check) c.check(*record);
        // Whatever was read converts and writes without trouble.
        if (record) {
            // This Read gets no problem list, so the rewritten text must load without complaint
            // even if the source was damaged: missing keys are now written out, and the cut tree
            // fits the depth limit.
            EXPECT_TRUE(Read(record->ToJson()).has_value());
        }
    }
}

} // namespace
