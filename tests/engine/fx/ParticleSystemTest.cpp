/*
 * Drives a particle system by hand in a world without a renderer and checks how many particles
 * live, where they are and what is handed on for drawing. Particles appear when Play is called,
 * age as the world steps or Simulate runs, and are shown through a billboard component on the same
 * object. The tests give equal lower and upper ends for random ranges, so the results can be
 * computed exactly.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"

namespace {

struct ParticleTest : ::testing::Test {
    engine::World world;
    // life is a range for the lifetime. Equal ends make all particles of a burst die together,
    // which the counts below depend on. The duration of 0.05 s is shorter than the default
    // lifetime, so particles outlive the emission.
    engine::ParticleSystem* Make(int burst, int max, glm::vec2 life = {0.1f, 0.1f}) {
        auto& o = world.CreateObject("Flash");
        auto* p = o.AddComponent<engine::ParticleSystem>();
        p->burstCount = burst;
        p->maxParticles = max;
        p->startLifetime = life;
        p->duration = 0.05f;
        return p;
    }
};

TEST_F(ParticleTest, PlayEmitsABurstAndParticlesDieAtTheirLifetime) {
    auto* p = Make(8, 64);
    world.Step(1 / 30.0f);
    p->Play();
    // The burst is emitted inside Play itself; no step has run since.
    EXPECT_EQ(p->AliveCount(), 8);
    EXPECT_TRUE(p->IsPlaying());
    for (int i = 0; i < 4; ++i) world.Step(1 / 30.0f); // 0.133 s > 0.1 s lifetime
    EXPECT_EQ(p->AliveCount(), 0);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(p->PlayCount(), 1);
}

TEST_F(ParticleTest, PlayWhilePlayingRestartsAndThePoolCapsTheCount) {
    auto* p = Make(8, 12, {1.0f, 1.0f});
    p->Play();
    world.Step(1 / 30.0f);
    p->Play(); // a second shot before the first flash is over still flashes
    EXPECT_EQ(p->PlayCount(), 2);
    // The first 8 particles live for 1 s and are still there after one frame. A second burst would
    // make 16, and the pool stops at 12.
    EXPECT_EQ(p->AliveCount(), 12);
    EXPECT_TRUE(p->IsEmitting());
}

TEST_F(ParticleTest, PausedTimeFreezesParticles) {
    auto* p = Make(4, 16, {0.1f, 0.1f});
    world.Step(1 / 30.0f);
    p->Play();
    world.SetTimeScale(0.0f);
    // 30 steps of 1/30 s are a full second, ten times the lifetime. With time scale 0 none of it
    // counts, so the particles stay.
    for (int i = 0; i < 30; ++i) world.Step(1 / 30.0f);
    EXPECT_EQ(p->AliveCount(), 4);
}

TEST_F(ParticleTest, WorldSpaceParticlesStartAtTheEmitterAndMoveAlongItsForward) {
    auto* p = Make(20, 32, {1.0f, 1.0f});
    // No spread and one fixed speed, so each particle takes the same path: 2 units per second for
    // 0.5 s along +X moves it from x = 5 to x = 6. The transform is set before Play, since
    // particles in world space take their start from it when they are emitted.
    p->coneAngle = 0.0f;
    p->startSpeed = {2.0f, 2.0f};
    p->GetTransform().SetPosition({5, 0, 0});
    p->GetTransform().SetEulerAngles({0, 90, 0}); // forward = +X
    p->Play();
    p->Simulate(0.5f);
    for (int i = 0; i < p->AliveCount(); ++i) {
        EXPECT_NEAR(p->Particles()[i].position.x, 6.0f, 1e-4f);
        EXPECT_NEAR(p->Particles()[i].position.z, 0.0f, 1e-4f);
    }
}

} // namespace

#include "engine/render/BillboardRenderer.h"

namespace {

TEST(ParticleBillboards, AliveParticlesBecomeBillboardsEachFrame) {
    engine::World world;
    auto& o = world.CreateObject("Smoke");
    auto* p = o.AddComponent<engine::ParticleSystem>();
    auto* board = o.GetComponent<engine::BillboardRenderer>();
    ASSERT_NE(board, nullptr); // added for the system
    p->burstCount = 5;
    p->startLifetime = {1.0f, 1.0f};
    p->endSizeFactor = 3.0f;
    world.Step(1 / 30.0f);
    p->Play();
    world.Step(0.5f);
    ASSERT_EQ(board->Billboards().size(), 5u);
    // Half of the 1 s lifetime has passed, so the factor is 1 + (3 - 1) * 0.5 = 2. The particle
    // keeps its start size, and the growth appears only in the billboard.
    EXPECT_NEAR(board->Billboards()[0].size, p->Particles()[0].size * 2.0f, 1e-4f); // halfway to 3x
    o.SetActive(false);
    // No step runs between switching the object off and this check, so the billboards must go at
    // once and not with the next frame.
    EXPECT_TRUE(board->Billboards().empty());
}

} // namespace
