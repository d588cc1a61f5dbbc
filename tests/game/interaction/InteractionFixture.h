// A world with scripted input, physics and a main camera at (0, 0, -10) looking along +Z on a
// 1280 x 720 screen, plus a provider whose drags tests raise by hand.
#pragma once

#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <glm/trigonometric.hpp>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/interaction/IInteractionProvider.h"

namespace interaction_test {

constexpr float kDt = 1.0f / 30.0f;
constexpr float kCameraDistance = 10.0f;

// World units one screen pixel covers at `depth` in front of the test camera (60 degrees vertical).
inline float UnitsPerPixel(float depth) { return 2.0f * depth * std::tan(glm::radians(30.0f)) / 720.0f; }

struct HandDrivenProvider : IInteractionProvider {
    void Start(engine::SceneObject* touched) { OnDragStart.Raise(touched); }
    void Move(glm::vec2 delta) { OnDrag.Raise(delta); }
    void End(glm::vec2 velocity = glm::vec2(0.0f)) { OnDragEnd.Raise(velocity); }
};

class InteractionFixture : public ::testing::Test {
protected:
    // Declared first so it outlives the world and every detector and handle subscribed to it.
    HandDrivenProvider provider;
    engine::World world;
    engine::InputSystem& input = engine::InputSystem::Of(world);
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
    engine::ScriptedInputSource script;
    engine::Camera* camera = nullptr;

    InteractionFixture() {
        engine::Screen::SetSize(1280, 720);
        input.SetSource(&script);
        engine::SceneObject& eye = world.CreateObject("Camera");
        eye.GetTransform().SetPosition({0, 0, -kCameraDistance});
        camera = eye.AddComponent<engine::Camera>();
        camera->SetIsMain(true);
    }

    engine::SceneObject& Box(const std::string& name, glm::vec3 position, int layer = 0,
                             engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = world.CreateObject(name, parent);
        o.GetTransform().SetPosition(position);
        o.SetLayer(layer);
        o.AddComponent<engine::BoxCollider>();
        return o;
    }
    glm::vec2 ScreenOf(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
};

} // namespace interaction_test
