/*
 * Looks up built-in materials, textures and sprites by plain name, and checks that a name shaped
 * like a path gives null. The lookups are static calls that read from the source tree's data
 * folder, which has to be installed first.
 */
#include "engine/render/RenderResources.h"
#include "game/shell/ResourceManagerBuild.h"
#include "ShellFixture.h"
#include "support/SourceDir.h"

using ResourceManagerBuildTest = ShellFixture;

TEST_F(ResourceManagerBuildTest, LoadsBuiltInAssetsByNameOnly) {
    engine::RenderResources::Install(testing_support::SourceDir() / "data");
    EXPECT_NE(ResourceManagerBuild::GetMaterial("Steel"), nullptr);
    EXPECT_NE(ResourceManagerBuild::GetTexture("Woodland"), nullptr);
    // With an empty atlas name the sprite is looked up on its own, and it carries the name it was
    // asked for by.
    auto whole = ResourceManagerBuild::GetSprite("Woodland", "");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->Name(), "Woodland");
    EXPECT_EQ(ResourceManagerBuild::GetSprite("Emblem", "Woodland"), nullptr); // no such sprite in that atlas

    // Names from a save never become paths.
    for (const char* name : {"../materials/Steel", "materials/Steel", "/etc/passwd", "..", "Steel\\x", "", "a:b"})
        EXPECT_EQ(ResourceManagerBuild::GetMaterial(name), nullptr) << name;
    EXPECT_EQ(ResourceManagerBuild::GetTexture("../textures/Woodland"), nullptr);
    EXPECT_EQ(ResourceManagerBuild::GetSprite("Woodland", "../textures/Woodland"), nullptr);

    // The instance sits on an unnamed object kept across scene loads.
    ResourceManagerBuild& rmb = ResourceManagerBuild::instance();
    EXPECT_EQ(rmb.Owner().Name(), "");
    EXPECT_TRUE(rmb.Owner().KeepAcrossLoads());
    // One root means that all the static calls above shared a single instance object.
    EXPECT_EQ(world->Roots().size(), 1u);
}
