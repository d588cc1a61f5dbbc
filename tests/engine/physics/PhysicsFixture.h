// A world with physics and helpers to build colliders and cast rays.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

using engine::Physics;
using engine::SceneObject;

class PhysicsFixture : public ::testing::Test {
protected:
    engine::World world;
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
    engine::RaycastHit hit;

    SceneObject& Object(const std::string& name, glm::vec3 position, SceneObject* parent = nullptr) {
        SceneObject& o = world.CreateObject(name, parent);
        o.GetTransform().SetPosition(position);
        return o;
    }
    SceneObject& Box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f),
                     SceneObject* parent = nullptr) {
        SceneObject& o = Object(name, position, parent);
        o.AddComponent<engine::BoxCollider>()->SetSize(size);
        return o;
    }
    // Casts through the world's physics; false and an empty hit when nothing is hit.
    bool Cast(glm::vec3 origin, glm::vec3 direction, float maxDistance = Physics::kInfinity,
              std::uint32_t mask = Physics::kAllLayers) {
        hit = engine::RaycastHit{};
        return physics.Raycast(engine::Ray(origin, direction), hit, maxDistance, mask);
    }
    std::string HitName() const { return hit.object ? hit.object->Name() : std::string("(none)"); }
    // Frames at 30 per second; each runs the physics steps that fit.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(1.0f / 30.0f);
    }
};

} // namespace physics_test
