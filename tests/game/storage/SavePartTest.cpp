// Save parts and snapshots of scene trees: what a material or sprite part records from a
// renderer, what it puts back (by shipped names only), and ToSave's walk with its ignore list.
#include "StorageFixture.h"

#include "engine/render/Shader.h"

namespace {

using Database::ExtensionsUtils;
using Database::MaterialSavePart;
using Database::SpriteSavePart;
using storage_test::Mesh;
using storage_test::ShippedMaterial;
using storage_test::SpriteOf;

using SavePartTest = storage_test::StorageFixture;

// A shader with one of the five camouflage properties.
const engine::Shader& OnlyRedTint() {
    // Materials are given the shader's address, so it must outlive them. A function-local static
    // is built on first use and stays until the program ends.
    static const engine::Shader shader("OnlyRedTint", {{"_CamoRedTint", engine::ShaderPropertyType::Color}},
                                       engine::BlendMode::Opaque, true);
    return shader;
}

TEST_F(SavePartTest, AMaterialPartRecordsTheNameWithoutCopyMarkerOrBlanksAndOnlyTheCamouflageProperties) {
    struct Case {
        const char* what;
        // A function and not a finished material, so each one is made when its case runs and no
        // two cases share an instance.
        std::function<std::shared_ptr<engine::Material>()> material;
        std::string name;
        std::vector<std::string> colors, textures; // property names, in stored order
    };
    // In the first case the marker goes and then the blank inside the name, so "Desert Camo
    // (Instance)" is stored as "DesertCamo". The last case shows that a material without
    // camouflage properties still gives a part, with a name and two empty lists.
    const Case cases[] = {
        {"blanks and the copy marker", [] { return std::make_shared<engine::Material>("Desert Camo (Instance)",
                                                                                      engine::Shader::Find("Camouflage")); },
         "DesertCamo", {"_CamoBlackTint", "_CamoRedTint", "_CamoGreenTint", "_CamoBlueTint"}, {"_CamoPatternMap"}},
        {"only the red tint", [] { return std::make_shared<engine::Material>("Red", &OnlyRedTint()); }, "Red",
         {"_CamoRedTint"}, {}},
        {"none of the five", [] { return ShippedMaterial("Steel"); }, "Steel", {}, {}},
    };
    engine::SceneObject& o = World().CreateObject("Part");
    auto* renderer = o.AddComponent<engine::MeshRenderer>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->SetMaterial(c.material());
        auto part = MaterialSavePart::Create(o);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->materialName, c.name); // the renderer's own copy adds one more " (Instance)"
        // Compared as ordered lists, since the order of the entries is part of the stored text and
        // not only their presence.
        std::vector<std::string> colors, textures;
        for (const auto& e : part->propertyAndColors) colors.push_back(e.name);
        for (const auto& e : part->propertyAndTextures) textures.push_back(e.name);
        EXPECT_EQ(colors, c.colors);
        EXPECT_EQ(textures, c.textures);
    }
    // Both markers must go, not just the last one. The first case above needs this: its material
    // already carries one marker and gains a second through the renderer's copy.
    EXPECT_EQ(MaterialSavePart::StoredMaterialName("A (Instance) (Instance)"), "A");

    // No renderer: no part. A renderer without a material: a part that restores nothing.
    EXPECT_EQ(MaterialSavePart::Create(World().CreateObject("Bare")), nullptr);
    renderer->SetMaterial(nullptr);
    // A null part means "no renderer", while an empty name means "a renderer without a material".
    // The two are told apart here because only the second leads to a part in the snapshot.
    auto empty = MaterialSavePart::Create(o);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->materialName, "");
    renderer->SetMaterial(ShippedMaterial("Wood"));
    // An empty name must not be taken as an order to clear the renderer: the "Wood" set just
    // before stays, and without a copy marker, so no copy was made either.
    empty->Restore(o);
    EXPECT_EQ(renderer->SharedMaterial()->Name(), "Wood");
}

TEST_F(SavePartTest, AMaterialComesBackByNameWithItsTintsOnTheRenderersOwnCopy) {
    engine::SceneObject& gun = MakeGun();
    // Changes made through Material() land on this renderer's own copy; the checks on the shipped
    // "Camo" further down depend on that.
    auto receiver = Mesh(gun, "Body/Receiver").Material();
    receiver->SetColor("_CamoRedTint", {1, 0, 0, 1});
    receiver->SetTexture("_CamoPatternMap", engine::RenderResources::GetTexture("Desert"));
    const auto part = MaterialSavePart::Create(*gun.Find("Body/Receiver"));

    // Put it on a renderer that carries something else.
    engine::MeshRenderer& stock = Mesh(gun, "Body/Stock_A");
    part->Restore(*gun.Find("Body/Stock_A"));
    // SharedMaterial() shows what the renderer holds without making a copy. The marker in the name
    // below therefore proves that Restore itself worked on a copy, and the single marker that
    // copies don't pile up.
    const auto restored = stock.SharedMaterial();
    EXPECT_EQ(restored->Name(), "Camo (Instance)");
    EXPECT_EQ(restored->GetColor("_CamoRedTint"), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(restored->GetTexture("_CamoPatternMap")->Name(), "Desert");
    // The shipped material is as shipped: other guns restoring other tints are unaffected.
    const auto shipped = ShippedMaterial("Camo");
    EXPECT_NE(restored, shipped);
    EXPECT_NE(shipped->GetColor("_CamoRedTint"), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(shipped->GetTexture("_CamoPatternMap")->Name(), "Woodland");

    // A pattern stored without a texture clears it; a tint the material lacks is passed over.
    MaterialSavePart cleared;
    cleared.materialName = "Camo";
    // This name is not a property of the camouflage shader. Restore passes over it without adding
    // the property and, as the last check shows, without a warning.
    cleared.propertyAndColors = {{"_Nonexistent", {0, 1, 0, 1}}};
    cleared.propertyAndTextures = {{"_CamoPatternMap", ""}};
    cleared.Restore(*gun.Find("Body/Stock_A"));
    // The renderer had "Desert" from the restore above, so null shows that the empty name really
    // cleared the pattern. An unknown name is treated differently: it leaves the shipped pattern.
    EXPECT_EQ(stock.SharedMaterial()->GetTexture("_CamoPatternMap"), nullptr);
    EXPECT_FALSE(stock.SharedMaterial()->HasProperty("_Nonexistent"));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(SavePartTest, NamesThatAreNotShippedResourcesRestoreNothingAndAreReported) {
    engine::SceneObject& gun = MakeGun();
    engine::MeshRenderer& receiver = Mesh(gun, "Body/Receiver");
    engine::SpriteRenderer& emblem = SpriteOf(gun, "Body/Emblem");
    // Kept as pointers, so that even swapping in an equal copy would count as a change.
    // SharedMaterial() is used because Material() could itself replace the instance being
    // compared.
    const auto materialBefore = receiver.SharedMaterial();
    const auto spriteBefore = emblem.Sprite();

    // Names are looked up as plain names and not followed as paths: "Steel" is shipped, yet
    // "materials/Steel" and "../materials/Steel" are refused just like the unknown "Chrome".
    for (const char* name : {"Chrome", "../materials/Steel", "materials/Steel", "/etc/passwd", "..", "Steel\\x"}) {
        SCOPED_TRACE(name);
        // Emptied for each name, otherwise a warning about an earlier one could satisfy the checks
        // on the sprite, which don't ask for the name itself.
        warnings.clear();
        MaterialSavePart material;
        material.materialName = name;
        material.Restore(*gun.Find("Body/Receiver"));
        EXPECT_EQ(receiver.SharedMaterial(), materialBefore);
        EXPECT_TRUE(Warned({"Gun_0_0/Body/Receiver", name, "not a shipped material"}));

        SpriteSavePart sprite;
        sprite.spriteName = name;
        sprite.Restore(*gun.Find("Body/Emblem"));
        // Here the sprite name is a real one and only the atlas name is bad, so the atlas name has
        // to be checked as well. The comparison below covers both sprite restores.
        SpriteSavePart packed{};
        packed.spriteName = "GalleryNut";
        packed.isPacked = true;
        packed.texAtlasName = name;
        packed.Restore(*gun.Find("Body/Emblem"));
        EXPECT_EQ(emblem.Sprite(), spriteBefore);
        EXPECT_TRUE(Warned({"Gun_0_0/Body/Emblem", "not a shipped sprite"}));
    }

    // An unknown pattern leaves the property as the shipped material has it; the rest comes back.
    warnings.clear();
    MaterialSavePart part;
    part.materialName = "Camo";
    part.propertyAndColors = {{"_CamoRedTint", {0, 0, 1, 1}}};
    part.propertyAndTextures = {{"_CamoPatternMap", "../textures/Desert"}};
    part.Restore(*gun.Find("Body/Stock_A"));
    // Fetched after Restore, because that puts another material on the renderer; a pointer taken
    // earlier would still be "Wood".
    const auto stock = Mesh(gun, "Body/Stock_A").SharedMaterial();
    EXPECT_EQ(stock->GetColor("_CamoRedTint"), engine::Color(0, 0, 1, 1));
    EXPECT_EQ(stock->GetTexture("_CamoPatternMap")->Name(), "Woodland");
    EXPECT_TRUE(Warned({"Gun_0_0/Body/Stock_A", "_CamoPatternMap", "../textures/Desert", "not a shipped texture"}));
}

TEST_F(SavePartTest, ASpritePartRecordsWhetherItIsCutFromAnAtlasAndComesBackFromThere) {
    engine::SceneObject& o = World().CreateObject("Emblem");
    auto* renderer = o.AddComponent<engine::SpriteRenderer>();
    EXPECT_EQ(SpriteSavePart::Create(World().CreateObject("Bare")), nullptr);
    EXPECT_EQ(SpriteSavePart::Create(o)->spriteName, ""); // a renderer without a sprite

    renderer->SetSprite(storage_test::AtlasSprite("GalleryRing"));
    // The part holds names and a flag, not the sprite, so it stays usable after the renderer moves
    // on to another sprite below.
    const auto packed = SpriteSavePart::Create(o);
    EXPECT_EQ(packed->spriteName, "GalleryRing");
    EXPECT_TRUE(packed->isPacked);
    EXPECT_EQ(packed->texAtlasName, "UiGallery");

    // Asked for by name alone, this gives a sprite that covers a whole texture. Its part has
    // isPacked false and an empty atlas name, the same form as in the edge text of the JSON tests.
    renderer->SetSprite(engine::RenderResources::GetSprite("Woodland"));
    const auto whole = SpriteSavePart::Create(o);
    EXPECT_EQ(whole->spriteName, "Woodland");
    EXPECT_FALSE(whole->isPacked);
    EXPECT_EQ(whole->texAtlasName, "");

    // The renderer shows "Woodland" at this point, so restoring the packed part has to make a real
    // change, and the restore after it has to undo that again.
    packed->Restore(o);
    EXPECT_EQ(renderer->Sprite()->Name(), "GalleryRing");
    EXPECT_EQ(renderer->Sprite()->TextureName(), "UiGallery");
    whole->Restore(o);
    EXPECT_EQ(renderer->Sprite()->Name(), "Woodland");
    SpriteSavePart{}.Restore(o); // an empty name restores nothing
    EXPECT_EQ(renderer->Sprite()->Name(), "Woodland");
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(SavePartTest, ToSaveWalksTheTreeLeavingOutIgnoredNamesInAnyLetterCase) {
    engine::SceneObject& gun = MakeGun();
    const std::vector<std::string> ignore = {"sOUNDS", "stock_b"};
    const auto snapshot = ExtensionsUtils::ToSave(gun, nullptr, ignore);
    ASSERT_NE(snapshot, nullptr);
    std::vector<std::string> paths;
    // A std::function and not auto, because the lambda calls itself through the captured variable.
    // Each line reads "path (hidden) parts", with the middle piece only for disabled nodes.
    std::function<void(const Database::SaveGameObject&)> walk = [&](const Database::SaveGameObject& n) {
        paths.push_back(n.fullPath() + (n.isEnabled ? "" : " (hidden)") + " " + std::to_string(n.saveParts.size()));
        for (const auto& c : n.childs) {
            EXPECT_EQ(c->parent, &n);
            walk(*c);
        }
    };
    walk(*snapshot);
    // A node comes before its children, and siblings keep their scene order. Gun_0_0 and Body have
    // no renderer and so count 0; the others count 1, since a factory that finds no matching
    // renderer adds no part. Stock_B, the only hidden object, is on the ignore list.
    EXPECT_EQ(paths, (std::vector<std::string>{"Gun_0_0 0", "Gun_0_0/Body 0", "Gun_0_0/Body/Receiver 1",
                                               "Gun_0_0/Body/Stock_A 1", "Gun_0_0/Body/Emblem 1"}));
    // An ignored object takes its whole subtree along.
    const auto withoutBody = ExtensionsUtils::ToSave(gun, nullptr, std::vector<std::string>{"bODY"});
    ASSERT_EQ(withoutBody->childs.size(), 1u);
    EXPECT_EQ(withoutBody->childs[0]->name, "Sounds");
    // Ignoring the root leaves nothing to save, and the result is null and not an empty snapshot,
    // so callers must test it before use.
    EXPECT_EQ(ExtensionsUtils::ToSave(gun, nullptr, std::vector<std::string>{"GUN_0_0"}), nullptr);

    // Parts come in factory order; with no factories a snapshot holds names and flags only.
    engine::SceneObject& both = World().CreateObject("Both");
    both.AddComponent<engine::MeshRenderer>()->SetMaterial(ShippedMaterial("Wood"));
    both.AddComponent<engine::SpriteRenderer>()->SetSprite(storage_test::AtlasSprite("GalleryNut"));
    // The reverse of the order the fixture installs, so a pass shows that the list given in the
    // call decides, not the installed one.
    const Database::SavePartFactoryList spriteFirst = {std::make_shared<Database::SpriteSavePartFactory>(),
                                                       std::make_shared<Database::CamoSavePartFactory>()};
    const auto ordered = ExtensionsUtils::ToSave(both, nullptr, {}, spriteFirst);
    ASSERT_EQ(ordered->saveParts.size(), 2u);
    EXPECT_NE(dynamic_cast<const SpriteSavePart*>(ordered->saveParts[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const MaterialSavePart*>(ordered->saveParts[1].get()), nullptr);
    // An empty list differs from leaving the argument out: here no part is recorded although both
    // renderers are present, while the calls above without it use the installed factories.
    EXPECT_TRUE(ExtensionsUtils::ToSave(both, nullptr, {}, {})->saveParts.empty());
}

TEST_F(SavePartTest, FactoriesAreFoundBySaveTypeAndByTheirNamesInDesignerData) {
    using Database::SavePartFactories;
    EXPECT_EQ(SavePartFactories::GetFactory(typeid(MaterialSavePart))->saveType(), typeid(MaterialSavePart));
    EXPECT_EQ(SavePartFactories::GetFactory(typeid(SpriteSavePart))->saveType(), typeid(SpriteSavePart));
    // Empties the installed list for the rest of this test; the fixture installs both factories
    // again in SetUp for the next one.
    SavePartFactories::SetSavePartFactories({});
    EXPECT_EQ(SavePartFactories::GetFactory(typeid(SpriteSavePart)), nullptr);

    using Resources = engine::Resources<Database::SavePartFactory>;
    // Still found although the installed list is empty, so looking up a factory by its name does
    // not depend on SetSavePartFactories.
    EXPECT_EQ(Resources::Find("CamoSavePartFactory")->saveType(), typeid(MaterialSavePart));
    EXPECT_EQ(Resources::Find("SpriteSavePartFactory")->saveType(), typeid(SpriteSavePart));
    std::string error;
    // An unknown name gives null and no exception; the optional error text repeats the name so
    // that the bad entry in the data can be found.
    EXPECT_EQ(Resources::Find("MeshSavePartFactory", &error), nullptr);
    EXPECT_NE(error.find("MeshSavePartFactory"), std::string::npos) << error;
}

} // namespace
