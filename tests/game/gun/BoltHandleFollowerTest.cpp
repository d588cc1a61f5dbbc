// BoltHandleFollower: a sight on the gun keeps to a point on the bolt handle through a pull by
// hand and the handle's run forward on its own, at two frame steps; disabled, it snaps to the
// point once and then stays put.
#include <glm/geometric.hpp>

#include "CarrierFixture.h"
#include "game/gun/BoltHandleFollower.h"

namespace gun_test {
namespace {

class FollowerAtStep : public CarrierFixture, public ::testing::WithParamInterface<float> {
protected:
    FollowerAtStep() : CarrierFixture(GetParam()) {}

    engine::Transform* point = nullptr;
    engine::Transform* sight = nullptr;
    BoltHandleFollower* follower = nullptr;

    void SetUp() override {
        CarrierFixture::SetUp();
        point = &World().CreateObject("SightPoint", handle).GetTransform();
        point->SetLocalPosition({0, 0.01f, -0.02f});
        // On the gun, not on the handle: only the follower moves it.
        engine::SceneObject& o = World().CreateObject("Sight", gunObject);
        o.GetTransform().SetPosition(point->Position());
        o.SetActive(false);
        follower = o.AddComponent<BoltHandleFollower>();
        follower->SetTargetTransform(point);
        follower->SetBoltCarrier(bolt);
        o.SetActive(true);
        sight = &o.GetTransform();
    }
    float Off() const { return glm::distance(sight->Position(), point->Position()); }
};

TEST_P(FollowerAtStep, TheSightRidesOnTheHandleBackAndForwardAndStaysWhereItWasWhenDisabled) {
    const glm::vec3 rest = sight->Position();
    Grab();
    for (int i = 0; i < 5; ++i) {
        Drag(0.015f);
        Frames();
        EXPECT_LT(Off(), 1e-6f) << "pull step " << i;
    }
    EXPECT_GT(glm::distance(sight->Position(), rest), 0.07f);
    LetGo();
    int frames = 0;
    while (!AtRest() && frames++ < 120) {
        Frames();
        EXPECT_LT(Off(), 1e-6f) << "forward run, frame " << frames;
    }
    ASSERT_TRUE(AtRest());
    EXPECT_LT(glm::distance(sight->Position(), rest), 1e-5f) << "back at rest with the handle";

    // Disabled in the middle of a pull: it snaps to the point once, then the handle leaves it.
    Grab();
    Drag(0.03f, 2);
    EXPECT_LT(Off(), 1e-6f);
    const glm::vec3 before = point->Position();
    point->SetLocalPosition({0, 0.012f, -0.02f}); // the point moves without a handle move
    follower->SetEnabled(false);
    EXPECT_LT(Off(), 1e-6f) << "snapped when disabled";
    const glm::vec3 snapped = sight->Position();
    Drag(0.03f, 2);
    EXPECT_GT(glm::distance(point->Position(), before), 0.02f);
    EXPECT_EQ(sight->Position(), snapped);

    follower->SetEnabled(true);
    Drag(0.005f);
    EXPECT_LT(Off(), 1e-6f) << "follows again once enabled";
    LetGo();
    ASSERT_TRUE(RunUntil([this] { return AtRest(); }));
    EXPECT_LT(Off(), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, FollowerAtStep, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

} // namespace
} // namespace gun_test
