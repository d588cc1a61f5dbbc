// The carbine's cartridges on the bench: made once when the gun initialises and fed again
// after they were fired and thrown, each time exactly as a fresh one from the template.
#include <map>
#include <set>
#include <utility>

#include "BenchFixture.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/foundation/Rotations.h"
#include "game/gun/CartridgePool.h"

namespace gun_test {
namespace {

using Identity = std::pair<std::uint32_t, std::uint32_t>; // slot and generation: one object's life

Identity IdentityOf(const Bullet& b) { return {b.Owner().SlotIndex(), b.Owner().Generation()}; }

// What a cartridge is like the moment it arrives at the magazine lips.
struct Fed {
    bool underTheBolt = false;
    bool active = false;
    float offLips = 1.0f;   // distance from the way path's start
    float turnedOff = 180.0f; // degrees from its rotation
    glm::vec3 scale{0.0f};
    bool shot = true;
    bool headShown = false;
    bool kinematic = false;
    glm::vec3 velocity{0.0f}, spin{0.0f};
    int renderersDrawn = 0;
};

class CartridgePoolTest : public BenchFixture {
protected:
    explicit CartridgePoolTest(float frameStep = 1.0f / 30.0f) : BenchFixture(frameStep) {}
    CartridgePool& Pool() { return *gun->Owner().GetComponent<CartridgePool>(); }

    Fed Look(const Bullet& bullet) {
        Fed f;
        const engine::SceneObject& o = bullet.Owner();
        f.underTheBolt = o.Parent() == &Bolt().Owner();
        f.active = o.ActiveInHierarchy();
        const engine::Transform& lips = *Bolt().loadDetails().wayPath.startPoint;
        f.offLips = glm::distance(o.GetTransform().Position(), lips.Position());
        f.turnedOff = AngleBetween(o.GetTransform().Rotation(), lips.Rotation());
        f.scale = o.GetTransform().LossyScale();
        f.shot = bullet.shooted();
        f.headShown = bullet.BulletHead() && bullet.BulletHead()->ActiveInHierarchy();
        if (auto* body = o.GetComponent<engine::Rigidbody>()) {
            f.kinematic = body->IsKinematic();
            f.velocity = body->Velocity();
            f.spin = body->AngularVelocity();
        }
        std::vector<engine::MeshRenderer*> renderers;
        o.GetComponentsInChildren(renderers);
        for (auto* r : renderers) f.renderersDrawn += r->IsActiveAndEnabled() ? 1 : 0;
        return f;
    }
};

// At two frame steps: cartridges come back when their two seconds are up, whatever the step.
class PooledFeeds : public CartridgePoolTest, public ::testing::WithParamInterface<float> {
protected:
    PooledFeeds() : CartridgePoolTest(GetParam()) {}
};

TEST_P(PooledFeeds, TheGunMakesAMagazineAndAChamberOfCartridgesAndFeedsThemAgain) {
    ASSERT_EQ(Pool().Size(), 31u) << "30 in the magazine and one in the chamber";
    EXPECT_EQ(Pool().Spare(), 31u);
    GunSettings::unlimitedAmmo = true;
    // Each feed scales the cartridge: a reused one must start again from the template's scale.
    Bolt().SetBulletScale(1.5f);
    std::map<Identity, std::vector<Fed>> feeds;
    int fedCount = 0;
    const engine::EventToken token = GunEvents::CartridgeFed.Add([&](const BoltCarrier&, const Bullet& b) {
        feeds[IdentityOf(b)].push_back(Look(b));
        ++fedCount;
    });
    RackBolt();
    TapSelector();
    PullTrigger();
    ASSERT_TRUE(RunUntil([&] { return fedCount >= 80; }, static_cast<int>(30.0f / GetParam())));
    ReleaseTrigger();
    GunEvents::CartridgeFed.Remove(token);
    GunSettings::unlimitedAmmo = false;

    EXPECT_LE(feeds.size(), Pool().Size()) << "no cartridge was made after the gun's";
    EXPECT_EQ(Pool().Size(), 31u);
    const Fed* first = nullptr;
    int reused = 0;
    for (const auto& [id, times] : feeds) {
        for (const Fed& f : times) {
            if (!first) first = &f;
            EXPECT_TRUE(f.underTheBolt);
            EXPECT_TRUE(f.active);
            EXPECT_FALSE(f.shot);
            EXPECT_TRUE(f.headShown);
            EXPECT_TRUE(f.kinematic);
            EXPECT_EQ(f.velocity, glm::vec3(0.0f));
            EXPECT_EQ(f.spin, glm::vec3(0.0f));
            EXPECT_EQ(f.renderersDrawn, 2) << "case and head";
            EXPECT_LT(f.offLips, 1e-5f) << "at the lips";
            EXPECT_LT(f.turnedOff, 0.1f) << "as the lips are turned";
            EXPECT_LT(glm::distance(f.scale, first->scale), 1e-6f) << "scaled once";
        }
        reused += times.size() > 1 ? 1 : 0;
    }
    EXPECT_GT(reused, 0) << "fired, thrown and fed again";
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, PooledFeeds, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

TEST_F(CartridgePoolTest, SparesTakeNoPartInPhysicsAndGoWithTheGun) {
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(World());
    const std::size_t bodies = physics.BodyCount();
    RackBolt();
    EXPECT_EQ(physics.BodyCount(), bodies + 1) << "only the chambered cartridge";
    TapSelector();
    PullTrigger();
    ASSERT_TRUE(RunUntil([&] { return events.Count("shot") >= 5; }));
    const engine::Handle<engine::SceneObject> holder(World().FindObject("Cartridges"));
    ASSERT_TRUE(holder);
    World().DestroyNow(gun->Owner());
    gun = nullptr;
    Frames(1);
    EXPECT_FALSE(holder) << "the spares went with the gun";
    Frames(75); // two seconds and a half
    for (engine::SceneObject* root : World().Roots()) {
        std::vector<Bullet*> left;
        root->GetComponentsInChildren(left, true);
        EXPECT_TRUE(left.empty()) << root->Path() << ": the last cases were gone when their time was up";
    }
}

} // namespace
} // namespace gun_test
