// The camouflage builder and the per-gun locks of colours and patterns: the starting swatch
// and pattern read from the material, colour ids as they are stored, applying, saving and
// reverting through the camouflage shader's properties.
#include "CustomFixture.h"

#include "engine/render/ColorSpace.h"
#include "engine/render/Material.h"
#include "game/customisation/GlobalHandler.h"
#include "game/shell/DataManager.h"
#include "game/shell/PrefManagerSim.h"

namespace {

// Tests how colours and patterns are identified, locked for each gun and applied to a camouflage
// material. An item's id joins the gun's id in a stored key, so a lock opened on one gun stays
// closed on another and survives a restart. The builder reads its starting swatch and pattern from
// the material, writes each selection to it at once, and falls back to the first entry when
// nothing matches. Save moves the point that Revert returns to. Colour makes an item from an id
// and a colour; an empty id lets the channels name it.
ColorItem Colour(std::string id, engine::Color c) {
    ColorItem item;
    item._id = std::move(id);
    item._color = c;
    return item;
}

TEST(ColorIds, AColourWithoutAnIdIsKnownByItsChannels) {
    const struct {
        ColorItem item;
        std::string id;
    } cases[] = {
        {Colour("", {1, 0.5f, 0, 1}), "R:1G:0.5B:0"},
        {Colour("", {1, 0.5f, 0, 0.2f}), "R:1G:0.5B:0"}, // alpha is not part of it
        {Colour("", {0.1f, 0.25f, 0.333f, 1}), "R:0.1G:0.25B:0.333"},
        {Colour("Olive", {0.1f, 0.2f, 0.3f, 1}), "Olive"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.item.Id(), c.id);
}

TEST_F(CustomFixture, ColourIdsAsLockKeysRoundTrip) {
    // Two colours of equal red, green and blue share the id, and so the lock.
    auto a = std::make_shared<ColorItem>(Colour("", {0.2f, 0.4f, 0.6f, 1}));
    // Differs from the first colour in alpha alone, so both get the id "R:0.2G:0.4B:0.6".
    auto b = std::make_shared<ColorItem>(Colour("", {0.2f, 0.4f, 0.6f, 0.5f}));
    auto gun = std::make_shared<GunDetails>();
    gun->_id = "3";
    ColorItems wrapped = GlobalHandler::GetColorItemWithProgressForGun({a, b}, gun);
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_TRUE(wrapped[0]->Locked()) << "a colour reads locked until its key is written, whatever its pre-lock";
    // The wrapped items are handed out as const, so the test casts that away to open the lock.
    std::const_pointer_cast<IColorItem>(wrapped[0])->SetLocked(false);
    // The key is the gun's id, the letter C and the colour's id, joined without separators: "3" +
    // "C" + "R:0.2G:0.4B:0.6".
    EXPECT_EQ(PrefManagerSim::IsLocked("3CR:0.2G:0.4B:0.6"), false);
    // This item was wrapped before the key was written and never unlocked itself, so Locked has to
    // look at the stored value each time it is asked.
    EXPECT_FALSE(wrapped[1]->Locked());
    Restart();
    ColorItems again = GlobalHandler::GetColorItemWithProgressForGun({a}, gun);
    EXPECT_FALSE(again[0]->Locked()) << "after a restart";
    EXPECT_TRUE(GlobalHandler::GetColorItemWithProgressForGun({a}, nullptr).empty()) << "no gun, no items";
}

TEST_F(CustomFixture, PatternsAreLockedPerGun) {
    TextureItem plain, tiger;
    plain._texture = "Plain";
    tiger._texture = "Tiger";
    // Unlike a colour, a pattern without a stored key takes its lock from this flag.
    tiger._preLocked = true;
    TextureItems items{std::make_shared<TextureItem>(plain), std::make_shared<TextureItem>(tiger)};
    auto gunA = std::make_shared<GunDetails>(), gunB = std::make_shared<GunDetails>();
    gunA->_id = "1";
    gunB->_id = "2";
    TextureItems forA = GlobalHandler::GetTextureItemWithProgressForGun(items, gunA);
    TextureItems forB = GlobalHandler::GetTextureItemWithProgressForGun(items, gunB);
    EXPECT_FALSE(forA[0]->Locked()) << "not pre-locked: unlocked for every gun";
    EXPECT_TRUE(forA[1]->Locked());
    std::const_pointer_cast<ITextureItem>(forA[1])->SetLocked(false);
    // Gun 1 and pattern Tiger make up the key, and the stored 1 stands for unlocked. Gun 2 has a
    // key of its own, which is why its Tiger stays locked.
    EXPECT_EQ(DataManager::GetInt("locked_1CTiger"), 1);
    EXPECT_FALSE(forA[1]->Locked());
    EXPECT_TRUE(forB[1]->Locked()) << "still locked on the other gun";
}

TEST_F(CustomFixture, TheStartingSwatchIsTheNearestColour) {
    TestGun g = MakeGun("7", false);
    // An instance, so that the tints written below do not change the shared Camo material.
    auto material = MaterialNamed("Camo")->MakeInstance();
    g.receiver->SetSharedMaterial(material);
    const std::vector<engine::Color> swatch{{0, 0, 0, 1}, {1, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {1, 0, 0, 0}};
    // The smallest distance over red, green and blue wins. For 0.4, 0.45, 0.6 the squared distance
    // to grey is 0.01 + 0.0025 + 0.01 = 0.0225, against 0.7225 to black, so the answer is index 2.
    const struct {
        engine::Color value;
        int index;
    } cases[] = {
        {{0.9f, 0.1f, 0.0f, 1}, 1}, {{0.4f, 0.45f, 0.6f, 1}, 2}, {{0, 0, 0, 0}, 0},
        {{1, 0, 0, 1}, 1}, // equal to two swatch colours but for alpha: the earlier one
        {{0.25f, 0.25f, 0.25f, 1}, 0}, // as near to black as to grey on screen: the earlier one
    };
    // Assigned by hand because this gun's builder is never initialised.
    g.camo->meshRenderer = g.receiver;
    for (const auto& c : cases) {
        // The swatch is in screen colours, the material's tint linear.
        material->SetColor("_CamoRedTint", engine::SrgbToLinear(c.value));
        EXPECT_EQ(g.camo->GetSelectedColorIndex("_CamoRedTint", swatch), c.index);
    }
    // An empty swatch also answers 0, though there is no entry at that index, so a caller must
    // check the list before using it.
    EXPECT_EQ(g.camo->GetSelectedColorIndex("_CamoRedTint", {}), 0);
}

TEST_F(CustomFixture, TheCamoBuildsStartFromTheMaterialAndApplyAtOnce) {
    TestGun g = MakeGun();
    ASSERT_TRUE(g.finish->SelectItem("Camo"));
    g.finish->CommitSelection();
    const auto& colors = g.camo->colorBuilds();
    ASSERT_EQ(colors.size(), 4u) << "the default four tints";
    EXPECT_EQ(colors[0]->propertyName(), "_CamoBlackTint");
    EXPECT_EQ(colors[0]->colors().size(), 12u);
    // Built while the receiver still wore steel: read from the camo item's own material.
    std::vector<int> start;
    for (const auto& c : colors) start.push_back(c->selected());
    EXPECT_EQ(start, (std::vector<int>{0, 1, 9, 3})) << "black, olive, forest, coyote: the nearest swatches";
    ITextureBuild& pattern = *g.camo->textureBuild();
    EXPECT_EQ(pattern.PropertyName(), "_CamoPatternMap");
    EXPECT_EQ(pattern.Textures()[static_cast<std::size_t>(pattern.Selected())]->Id(), "Woodland");

    std::vector<int> events;
    colors[1]->OnSelectionChanged.Add([&events](int v) { events.push_back(v); });
    colors[1]->SetSelected(7);
    // Fetched after the first selection, as the tint is written to the renderer's own material and
    // not to the shared one.
    const auto own = g.receiver->Material();
    const engine::Color seventh = engine::SrgbToLinear(colors[1]->colors()[7]->color());
    EXPECT_EQ(own->GetColor("_CamoRedTint"), seventh);
    // Spoils the tint behind the builder's back, so that selecting the same index again has
    // something visible to repair.
    own->SetColor("_CamoRedTint", {0, 0, 0, 1});
    colors[1]->SetSelected(7);
    EXPECT_EQ(own->GetColor("_CamoRedTint"), seventh) << "the same index applies again";
    EXPECT_EQ(events, (std::vector<int>{7})) << "but raises nothing";
    pattern.SetSelected(3);
    EXPECT_EQ(own->GetTexture("_CamoPatternMap"), pattern.Textures()[3]->Texture());
    EXPECT_TRUE(g.camo->dirty());
    EXPECT_TRUE(g.builder->dirty());

    // Makes swatch 7 and pattern 3 the state to return to. Both are changed afterwards, so Revert
    // has to restore the two kinds of build and the material with them.
    g.camo->Save();
    EXPECT_FALSE(g.camo->dirty());
    colors[1]->SetSelected(2);
    pattern.SetSelected(1);
    g.camo->Revert();
    EXPECT_EQ(colors[1]->selected(), 7);
    EXPECT_EQ(own->GetColor("_CamoRedTint"), seventh);
    EXPECT_EQ(pattern.Selected(), 3);
    EXPECT_FALSE(g.camo->dirty());
}

TEST_F(CustomFixture, APatternNotInTheListStartsAtTheFirstWithoutChangingTheMaterial) {
    TestGun g = MakeGun("7", false);
    auto odd = MaterialNamed("Camo")->MakeInstance();
    odd->SetTexture("_CamoPatternMap", engine::Resources<engine::Texture>::Find("SoftDot"));
    // Index 2 is the finish slot's camo item. Its material is swapped before Init, since that is
    // when the builder reads the starting pattern.
    g.finish->_buildItemMaterialTypes[2]._material = odd;
    g.builder->Init();
    EXPECT_EQ(g.camo->textureBuild()->Selected(), 0);
    EXPECT_EQ(odd->GetTexture("_CamoPatternMap"), engine::Resources<engine::Texture>::Find("SoftDot"));
}

TEST_F(CustomFixture, AColourGroupThatYieldsNoGroupsFallsBackToTheDefaults) {
    TestGun g = MakeGun("7", false);
    // The group exists but holds nothing, which must lead to the same four default tints.
    g.camo->colorPropertyGroup = std::make_shared<ColorPropertyGroup>();
    g.builder->Init();
    EXPECT_EQ(g.camo->colorBuilds().size(), 4u);
}

} // namespace
