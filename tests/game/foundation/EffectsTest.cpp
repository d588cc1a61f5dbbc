/*
 * Steps a bare engine world in tenths of a second to check components that react to being enabled
 * or that end their object after a time. One passes activation on to its listeners, one switches
 * its object off for reuse, and one destroys its object for good. The expected frame counts depend
 * on the step length, so changing it means working them out again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "game/foundation/Effect.h"
#include "game/foundation/EnableEventEmitter.h"
#include "game/foundation/MyDestroyOverTime.h"

namespace {

constexpr float kDt = 0.1f;

struct EffectsTest : ::testing::Test {
    engine::World world;
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
};

TEST_F(EffectsTest, EmitterReportsActivationWithItsObject) {
    engine::SceneObject& attachment = world.CreateObject("Scope");
    auto* emitter = attachment.AddComponent<EnableEventEmitter>();
    std::vector<std::string> seen;
    emitter->OnEnableEvent.Add([&](engine::SceneObject* o) { seen.push_back("on " + o->Name()); });
    emitter->OnDisableEvent.Add([&](engine::SceneObject* o) { seen.push_back("off " + o->Name()); });
    attachment.SetActive(false);
    attachment.SetActive(true);
    // Disabling the component alone, with its object still active, also counts as a disable, hence
    // the second "off Scope".
    emitter->SetEnabled(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"off Scope", "on Scope", "off Scope"}));
}

TEST_F(EffectsTest, DestroyOverTimeDeactivatesAfterEachEnable) {
    engine::SceneObject& hole = world.CreateObject("Hole");
    auto* timer = hole.AddComponent<MyDestroyOverTime>();
    EXPECT_FLOAT_EQ(timer->m_TimeOut, 3.0f);
    timer->m_TimeOut = 0.5f;
    // Adding the component has already started a countdown with the default of 3 seconds.
    // Switching the object off and on replaces it with one of 0.5: still active after 4 frames
    // (0.4 s), inactive after 6 (0.6 s).
    hole.SetActive(false);
    hole.SetActive(true); // schedules with the new time-out
    Frames(4);
    EXPECT_TRUE(hole.ActiveSelf());
    Frames(2);
    EXPECT_FALSE(hole.ActiveSelf());
    EXPECT_TRUE(hole.IsAlive());

    hole.SetActive(true); // reused: a new countdown
    Frames(6);
    EXPECT_FALSE(hole.ActiveSelf());
}

TEST_F(EffectsTest, EffectDestroysItsObjectAfterItsLifeTime) {
    world.BeginConstruction();
    engine::SceneObject& flash = world.CreateObject("Flash");
    Effect* effect = flash.AddComponent<Effect>();
    world.EndConstruction();
    engine::FieldList fields;
    engine::FieldSet<Effect> set(fields);
    Effect::DeclareFields(set);
    engine::LoadReport report;
    engine::FieldReader reader(report, "test", nullptr);
    ASSERT_TRUE(fields.Find("_lifeTime")->read(effect, engine::Json(0.35), reader));
    // The handle turns false once the object is destroyed, so it can still be tested then, unlike
    // the reference.
    engine::Handle<engine::SceneObject> handle(&flash);
    Frames(4); // first frame at 0.1 s: destroyed once 0.45 s have passed
    EXPECT_TRUE(handle);
    Frames(1);
    EXPECT_FALSE(handle);
}

} // namespace
