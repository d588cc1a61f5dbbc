// Rigidbody::OnCollisionEnter: one event when a dynamic body comes to touch something, with the
// struck collider, the normal out of it and the closing speed; none while the contact lasts,
// none from triggers, one from each side when two dynamic bodies meet.
#include <cmath>
#include <vector>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

// Drops small boxes onto floors, triggers and each other and records the collision events that
// come out. Dropped makes a dynamic body, Listen stores a copy of each of its events in seen, and
// Steps advances physics by fixed steps of 0.02 s. Each record carries the number of the step it
// arrived in, so a test can tell whether two events came together. Only events after Listen are
// recorded, so where it is called decides which contacts count.
class CollisionEvents : public PhysicsFixture {
protected:
    struct Seen {
        engine::Collision collision;
        int step;
    };
    std::vector<Seen> seen;
    int steps = 0;

    engine::Rigidbody& Dropped(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(0.1f)) {
        SceneObject& o = Box(name, position, size);
        auto* body = o.AddComponent<engine::Rigidbody>();
        body->SetMass(0.1f);
        return *body;
    }
    void Listen(engine::Rigidbody& body) {
        body.OnCollisionEnter.Add([this](const engine::Collision& c) { seen.push_back({c, steps}); });
    }
    void Steps(int n) {
        // The counter goes up after Simulate returns, so events raised within one step share its
        // number.
        for (int i = 0; i < n; ++i, ++steps) physics.Simulate(0.02f);
    }
};

TEST_F(CollisionEvents, ALandingIsReportedOnceWithTheFloorTheNormalAndTheSpeed) {
    // Sizes here are full sizes: a height of 1 centred at -0.5 puts the floor's top at y = 0.
    SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
    // The box's bottom starts 0.45 above the floor: it lands at about sqrt(2 g h) = 3 m/s.
    engine::Rigidbody& box = Dropped("Case", {0, 0.5f, 0});
    Listen(box);
    Steps(60);
    ASSERT_EQ(seen.size(), 1u) << "it bounces and settles without a new first contact";
    const engine::Collision& c = seen[0].collision;
    EXPECT_EQ(c.collider, floor.GetComponent<engine::BoxCollider>());
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);
    // Gravity adds about 0.2 m/s in each step, so the speed at the step of contact can differ a
    // little from the ideal 2.97.
    EXPECT_NEAR(c.impactSpeed, std::sqrt(2.0f * 9.81f * 0.45f), 0.35f);
    EXPECT_NEAR(c.point.y, 0.0f, 0.04f) << "within one step of travel of the surface";
    EXPECT_NEAR(box.GetTransform().Position().y, 0.05f, 0.01f) << "it rests on the floor";

    // Lifted off and dropped again: a new contact.
    box.GetTransform().SetPosition({0, 0.3f, 0});
    box.SetVelocity(glm::vec3(0.0f));
    // The box has come to rest and may be asleep, and a sleeping body would not fall.
    box.WakeUp();
    Steps(40);
    ASSERT_EQ(seen.size(), 2u);
    // The bottom falls 0.25 this time, which gives about 2.2 m/s.
    EXPECT_GT(seen[1].collision.impactSpeed, 1.5f);
}

TEST_F(CollisionEvents, TriggersAndKinematicBodiesMakeNoContacts) {
    SceneObject& sensor = Box("Sensor", {0, 0.0f, 0}, {1, 0.2f, 1});
    sensor.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    Box("Floor", {0, -1.5f, 0}, {4, 1, 4});
    engine::Rigidbody& box = Dropped("Case", {0, 0.5f, 0});
    Listen(box);
    Steps(60);
    ASSERT_EQ(seen.size(), 1u) << "it fell through the trigger onto the floor";
    EXPECT_EQ(seen[0].collision.collider->Owner().Name(), "Floor");

    engine::Rigidbody& held = Dropped("Held", {2, -0.95f, 0});
    held.SetIsKinematic(true);
    Listen(held);
    Steps(5);
    EXPECT_EQ(seen.size(), 1u) << "a kinematic body resting on the floor reports nothing";
}

TEST_F(CollisionEvents, TwoDynamicBodiesEachSeeTheOther) {
    Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
    engine::Rigidbody& lower = Dropped("Lower", {0, 0.05f, 0});
    // The lower box touches the floor before anyone listens, so that contact stays out of seen.
    Steps(20); // settled
    engine::Rigidbody& upper = Dropped("Upper", {0, 0.6f, 0});
    Listen(lower);
    Listen(upper);
    Steps(40);
    std::vector<std::string> pairs;
    for (const Seen& s : seen)
        pairs.push_back((s.collision.rigidbody ? s.collision.rigidbody->Owner().Name() : "-") + "@" +
                        std::to_string(s.step));
    ASSERT_EQ(seen.size(), 2u) << ::testing::PrintToString(pairs);
    EXPECT_EQ(seen[0].step, seen[1].step);
    for (const Seen& s : seen) {
        ASSERT_NE(s.collision.rigidbody, nullptr);
        // The normal points out of the struck body, so the upper box sees it pointing up and the
        // lower box sees it pointing down.
        const bool fromUpper = s.collision.rigidbody == &lower;
        EXPECT_NEAR(s.collision.normal.y, fromUpper ? 1.0f : -1.0f, 1e-2f);
        EXPECT_GT(s.collision.impactSpeed, 2.0f);
    }
}

// Both boxes fall from the same height and land in the same step, so two events are due at once.
// The first handler destroys its own body in the middle of the call as well as the other one,
// whose pending event must then be dropped.
TEST_F(CollisionEvents, AHandlerMayDestroyTheBody) {
    Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
    engine::Rigidbody& a = Dropped("A", {0, 0.3f, 0});
    engine::Rigidbody& b = Dropped("B", {1, 0.3f, 0});
    int calls = 0;
    auto destroyBoth = [&](const engine::Collision&) {
        ++calls;
        world.DestroyNow(a.Owner());
        world.DestroyNow(b.Owner());
    };
    a.OnCollisionEnter.Add(destroyBoth);
    b.OnCollisionEnter.Add(destroyBoth);
    Steps(40);
    EXPECT_EQ(calls, 1) << "the second body was gone before its turn";
}

} // namespace
} // namespace physics_test
