// The customisation of the catalogue guns as their templates set it up.
#include "CustomFixture.h"

namespace {

TEST_F(CustomFixture, TheSniperOffersItsSightsAndFinishes) {
    engine::SceneObject* root = engine::Instantiate(engine::TemplateRef{"Gun_SR"});
    ASSERT_TRUE(root);
    auto* builder = root->GetComponent<GunBuilder>();
    ASSERT_TRUE(builder);
    Gun* gun = root->GetComponent<Gun>();
    ASSERT_EQ(gun->Builder(), static_cast<IGunOwned*>(builder)) << "the gun hands itself to its builder";
    builder->SetGun(gun);
    builder->Init();
    auto* sight = root->Find("Builders/Sight")->GetComponent<GoTypePartBuilder>();
    auto* finish = root->Find("Builders/Finish")->GetComponent<MaterialTypePartBuilder>();
    EXPECT_EQ(sight->GetItem(0)->Id(), "SR/Sight/Scope") << "ids start with the gun's own model child";
    EXPECT_EQ(sight->Selected(), std::optional<int>(0));
    EXPECT_EQ(finish->Selected(), std::optional<int>(0)) << "the stock's laminate is the first finish";
    for (const auto& entry : builder->_buttonAndPartBuilders) {
        EXPECT_FALSE(entry.buttonPrefab().Empty());
        EXPECT_TRUE(entry.targetTransform());
    }
    ASSERT_TRUE(sight->SelectItem("SR/Sight/Iron"));
    sight->CommitSelection();
    EXPECT_TRUE(root->Find("SR/Sight/Iron")->ActiveSelf());
    EXPECT_FALSE(root->Find("SR/Sight/Scope")->ActiveSelf());
    EXPECT_TRUE(builder->dirty());
}

} // namespace
