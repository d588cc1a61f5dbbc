// Every part item of every catalogue gun shows its own picture on its tile: the icon is a sprite
// of the rendered item atlas, named after the item it shows, so a tile never comes up blank and
// never shows another item's picture (a copy-pasted icon name).
#include "CustomFixture.h"

#include <algorithm>
#include <filesystem>

namespace {

// "SG/Stock/Pistol grip" -> "Icon_SG_Stock_Pistolgrip": the name tools/make_icons.py gives it.
std::string IconFor(const std::string& itemId) {
    std::string out = "Icon_";
    for (char c : itemId)
        if (c != ' ') out += c == '/' ? '_' : c;
    return out;
}

TEST(ItemIcons, IconNamesFollowTheItemPath) {
    EXPECT_EQ(IconFor("AK/Muzzle/Brake"), "Icon_AK_Muzzle_Brake");
    EXPECT_EQ(IconFor("SR/Sight/Scope/Mount/High"), "Icon_SR_Sight_Scope_Mount_High");
    EXPECT_EQ(IconFor("SG/Stock/Pistol grip"), "Icon_SG_Stock_Pistolgrip");
}

TEST_F(CustomFixture, EveryCatalogueGunsPartItemShowsItsOwnRenderedIcon) {
    std::vector<std::string> guns;
    for (const auto& entry : std::filesystem::directory_iterator(testing_support::SourceDir() / "data" / "templates")) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with("Gun_") && file.ends_with(".json")) guns.push_back(file.substr(0, file.size() - 5));
    }
    std::sort(guns.begin(), guns.end());
    int items = 0;
    for (const std::string& name : guns) {
        SCOPED_TRACE(name);
        engine::SceneObject* root = engine::Instantiate(engine::TemplateRef{name});
        ASSERT_TRUE(root);
        std::vector<GoTypePartBuilder*> builders;
        root->GetComponentsInChildren(builders, true);
        for (GoTypePartBuilder* builder : builders) {
            builder->Init();
            for (const auto& item : builder->BuildItems()) {
                SCOPED_TRACE(item->Id());
                ++items;
                const auto icon = item->Icon();
                ASSERT_TRUE(icon) << "the tile would show no picture";
                EXPECT_EQ(icon->Name(), IconFor(item->Id())) << "the picture of another item";
                EXPECT_EQ(icon->TextureName(), "ItemIcons");
                EXPECT_EQ(icon->Rect().z, 128.0f);
                EXPECT_EQ(icon->Rect().w, 128.0f);
            }
        }
        World().DestroyNow(*root);
    }
    EXPECT_GE(items, 7) << "the pistol's sights, the AK's muzzles and the sniper's sights at least";
}

} // namespace
