// Rigid bodies in the world's physics steps: falling, landing, kinematic following, velocities and torque.
#include <cmath>

#include "PhysicsFixture.h"
#include "support/AllocationCounter.h"
#include "support/AllocationSites.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::Rigidbody;

class RigidbodyTest : public PhysicsFixture {
protected:
    // A dynamic cube of `size` with a rigid body.
    Rigidbody* Crate(const std::string& name, glm::vec3 position, float size = 0.2f) {
        SceneObject& o = Box(name, position, glm::vec3(size));
        return o.AddComponent<Rigidbody>();
    }
};

// Moves its object by a fixed offset in every physics step.
struct Mover : engine::Component {
    glm::vec3 perStep{0.0f};
    void OnPhysicsStep() override { GetTransform().SetPosition(GetTransform().Position() + perStep); }
};

TEST_F(RigidbodyTest, DroppedBodyFallsAndLandsOnABox) {
    Box("Floor", {0, -0.5f, 0}, {4, 1, 4}); // top at y = 0
    Rigidbody* crate = Crate("Crate", {0, 3, 0});
    engine::Transform& t = crate->GetTransform();

    Frames(15); // 0.5 s: 25 physics steps
    EXPECT_NEAR(crate->Velocity().y, -9.81f * 0.5f, 0.01f);
    EXPECT_NEAR(t.Position().y, 3.0f - 0.5f * 9.81f * 0.25f, 0.06f);
    EXPECT_NEAR(t.Position().x, 0.0f, 1e-4f);

    Frames(60);
    EXPECT_NEAR(t.Position().y, 0.1f, 0.01f);
    EXPECT_LT(glm::length(crate->Velocity()), 0.05f);
    EXPECT_NEAR(std::abs(glm::dot(t.Rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-3f);
    // Rays find it where it came to rest, and count it for the body's object.
    ASSERT_TRUE(Cast({0, 5, 0}, {0, -1, 0}));
    EXPECT_EQ(HitName(), "Crate");
    EXPECT_NEAR(hit.distance, 5.0f - 0.2f, 0.01f);
}

TEST_F(RigidbodyTest, NoPhysicsStepsWhileTimeIsStopped) {
    Rigidbody* crate = Crate("Crate", {0, 3, 0});
    world.SetTimeScale(0.0f);
    Frames(10);
    EXPECT_EQ(crate->GetTransform().Position().y, 3.0f);
    world.SetTimeScale(1.0f);
    Frames(1);
    EXPECT_LT(crate->GetTransform().Position().y, 3.0f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndCarriesADynamicOne) {
    SceneObject& platform = Box("Platform", {0, 0, 0}, {2, 0.2f, 2}); // top at 0.1
    Rigidbody* lift = platform.AddComponent<Rigidbody>();
    lift->SetIsKinematic(true);
    Rigidbody* crate = Crate("Crate", {0, 0.21f, 0});
    Frames(15); // the crate settles on the platform
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.2f, 0.01f);
    EXPECT_EQ(platform.GetTransform().Position().y, 0.0f); // no gravity on a kinematic body

    platform.AddComponent<Mover>()->perStep = {0, 0.01f, 0}; // 0.5 m/s up
    Frames(30);                                              // about 1 s (a new component starts next frame)
    const float top = platform.GetTransform().Position().y + 0.1f;
    EXPECT_GT(top, 0.55f);
    EXPECT_NEAR(lift->Velocity().y, 0.5f, 1e-3f);
    EXPECT_NEAR(crate->GetTransform().Position().y, top + 0.1f, 0.02f);
    ASSERT_TRUE(Cast({0.9f, 5, 0}, {0, -1, 0}));
    EXPECT_EQ(HitName(), "Platform");
    EXPECT_NEAR(hit.distance, 5.0f - top, 1e-3f);

    // Forces and velocities do not move a kinematic body.
    lift->AddForce({0, 1000, 0});
    lift->SetVelocity({10, 0, 0});
    platform.GetComponent<Mover>()->perStep = glm::vec3(0.0f);
    Frames(3);
    EXPECT_NEAR(platform.GetTransform().Position().x, 0.0f, 1e-6f);
    EXPECT_NEAR(platform.GetTransform().Position().y + 0.1f, top, 1e-5f);
    EXPECT_NEAR(glm::length(lift->Velocity()), 0.0f, 1e-5f);
}

TEST_F(RigidbodyTest, HeldKinematicChildIsThrownWithAVelocity) {
    SceneObject& carrier = Object("Carrier", {0, 1, 0});
    SceneObject& shell = Box("Shell", {0, 1, 0.5f}, glm::vec3(0.05f), &carrier);
    Rigidbody* body = shell.AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    carrier.GetTransform().SetPosition({1, 1, 0});
    Frames(3);
    EXPECT_NEAR(glm::length(shell.GetTransform().Position() - glm::vec3(1, 1, 0.5f)), 0.0f, 1e-5f);

    shell.SetParent(nullptr, true);
    body->SetIsKinematic(false);
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 5});
    body->SetAngularVelocity({0, 90, 0});
    world.Step(0.02f); // exactly one physics step
    EXPECT_NEAR(shell.GetTransform().Position().z, 0.5f + 5.0f * 0.02f, 1e-4f);
    for (int i = 0; i < 49; ++i) world.Step(0.02f);
    EXPECT_NEAR(shell.GetTransform().Position().z, 5.5f, 1e-3f);
    EXPECT_NEAR(shell.GetTransform().EulerAngles().y, 90.0f * (1.0f - 0.05f / 2.0f), 0.5f); // angular drag 0.05
}

TEST_F(RigidbodyTest, VelocityTorqueDragGravityAndTeleports) {
    Rigidbody* spinner = Crate("Spinner", {0, 0, 0}, 1.0f); // a unit cube of 1 kg: inertia 1/6 about each axis
    spinner->SetUseGravity(false);
    spinner->SetAngularDrag(0.0f);
    spinner->AddTorque({0, 1, 0});
    world.Step(0.02f);
    // One step of torque: Δω = I⁻¹·τ·step = 6 · 1 · 0.02 rad/s.
    EXPECT_NEAR(spinner->AngularVelocity().y, glm::degrees(0.12f), 1e-3f);
    world.Step(0.02f);
    EXPECT_NEAR(spinner->AngularVelocity().y, glm::degrees(0.12f), 1e-3f);
    spinner->AddTorque({0, 0, 30}, ForceMode::VelocityChange);
    EXPECT_NEAR(spinner->AngularVelocity().z, 30.0f, 1e-3f);

    Rigidbody* slider = Crate("Slider", {5, 0, 0});
    slider->SetUseGravity(false);
    slider->SetDrag(1.0f);
    slider->SetVelocity({1, 0, 0});
    Rigidbody* pushed = Crate("Pushed", {10, 0, 0});
    pushed->SetUseGravity(false);
    pushed->SetMass(2.0f);
    pushed->AddForce({0, 0, 4}, ForceMode::Impulse);
    EXPECT_NEAR(pushed->Velocity().z, 2.0f, 1e-5f);
    Rigidbody* faller = Crate("Faller", {15, 0, 0});
    for (int i = 0; i < 50; ++i) world.Step(0.02f);
    EXPECT_NEAR(slider->Velocity().x, std::exp(-1.0f), 0.005f);
    EXPECT_NEAR(pushed->GetTransform().Position().z, 2.0f, 1e-3f);
    EXPECT_NEAR(faller->Velocity().y, -9.81f, 0.01f);
    EXPECT_EQ(spinner->GetTransform().Position(), glm::vec3(0.0f));

    // Moving a dynamic body's transform teleports it; it keeps its velocity.
    pushed->GetTransform().SetPosition({10, 4, 0});
    world.Step(0.02f);
    EXPECT_NEAR(pushed->GetTransform().Position().y, 4.0f, 1e-5f);
    EXPECT_NEAR(pushed->GetTransform().Position().z, 0.04f, 1e-4f);
}

// A cartridge's collider reaches from its origin at the base to its tip. Set down on its side
// with a little roll, tip lift or tip drop, it turns about its middle and lies as it was put;
// turning about its base it would stand up on that base.
TEST_F(RigidbodyTest, ACaseWhoseColliderReachesOutFromItsOriginLiesOnItsSide) {
    Box("Floor", {0, -0.5f, 0}, {4, 1, 4}); // top at y = 0
    const float radius = 0.0048f, length = 0.0574f;
    for (const glm::vec3 spin : {glm::vec3(0.0f), glm::vec3(0, 0, 60), glm::vec3(-40, 0, 0), glm::vec3(40, 0, 0)}) {
        SCOPED_TRACE(::testing::Message() << "spin " << spin.x << " " << spin.y << " " << spin.z);
        SceneObject& o = Object("Case", {0, radius + 0.002f, 0});
        auto* box = o.AddComponent<engine::BoxCollider>();
        box->SetSize({2 * radius, 2 * radius, length});
        box->SetCenter({0, 0, length / 2});
        auto* body = o.AddComponent<Rigidbody>();
        body->SetMass(0.012f);
        body->SetAngularDrag(4.0f);
        body->SetAngularVelocity(spin);
        Frames(60);
        const engine::Transform& t = o.GetTransform();
        EXPECT_LT(std::abs(t.Forward().y), 0.1f) << "on its side";
        EXPECT_NEAR(t.Position().y, radius, 0.001f);
        EXPECT_LT(glm::length(body->Velocity()), 0.02f);
        world.DestroyNow(o);
    }
}

TEST_F(RigidbodyTest, VelocitySetBeforeEnablingIsKeptAndDisablingStopsTheBody) {
    SceneObject& o = Box("Late", {0, 0, 0});
    o.SetActive(false);
    Rigidbody* body = o.AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 2, 0});
    Frames(3);
    EXPECT_EQ(o.GetTransform().Position(), glm::vec3(0.0f));
    o.SetActive(true);
    for (int i = 0; i < 10; ++i) world.Step(0.02f);
    EXPECT_NEAR(o.GetTransform().Position().y, 0.4f, 1e-4f);

    body->SetEnabled(false);
    for (int i = 0; i < 10; ++i) world.Step(0.02f);
    EXPECT_NEAR(o.GetTransform().Position().y, 0.4f, 1e-4f);
    EXPECT_EQ(physics.BodyCount(), 0u);
    body->SetEnabled(true);
    world.Step(0.02f);
    EXPECT_NEAR(o.GetTransform().Position().y, 0.44f, 1e-4f);
}

} // namespace
} // namespace physics_test

namespace physics_test {
namespace {

// A body and its collider leaving physics and coming back, frame after frame, as a pooled
// cartridge does: once the first round has run, physics makes and frees nothing for them.
TEST_F(RigidbodyTest, ABodyTakenOutAndPutBackAllocatesNothingInPhysics) {
    Box("Floor", {0, -1, 0}, {10, 1, 10});
    SceneObject& holder = world.CreateObject("Holder");
    holder.SetActive(false);
    SceneObject& round = Box("Round", {0, 1, 0}, {0.01f, 0.01f, 0.05f});
    auto* body = round.AddComponent<engine::Rigidbody>();
    const std::size_t bodies = physics.BodyCount();
    auto cycle = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            round.SetParent(i % 2 ? nullptr : &holder, false); // out of physics, and back in
            Frames(1);
        }
    };
    cycle(4);
    testing_support::AllocationSites sites;
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    cycle(20);
    testing_support::ArmAllocationCounter(false);
    const auto byFolder = sites.ByFolder();
    EXPECT_EQ(byFolder.count("engine/physics"), 0u) << byFolder.at("engine/physics") << " allocations";
    ASSERT_EQ(byFolder.count("unsymbolized"), 0u);
    round.SetParent(nullptr, false);
    EXPECT_EQ(physics.BodyCount(), bodies);
    EXPECT_EQ(body->IsKinematic(), false);
    Frames(10);
    EXPECT_LT(round.GetTransform().Position().y, 1.0f) << "back in, it falls again";
}

} // namespace
} // namespace physics_test
