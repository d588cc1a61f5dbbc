// What the physics world keeps per collider and per rigid body (shared by its .cpp files).
#pragma once

#include <cstddef>
#include <limits>

#include "engine/physics/internal/BulletScene.h"

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace engine::physics {

struct ColliderRecord {
    Collider* collider = nullptr;
    BulletScene::Part* part = nullptr;
    Rigidbody* body = nullptr; // the body the part is attached to
    // What the part was last built and placed with, to notice changes.
    glm::vec3 scale{std::numeric_limits<float>::quiet_NaN()};
    Pose pose;
    int layer = -1;
    bool trigger = false;
    bool shapeDirty = true;
    bool hasShape = false;
    bool placed = false;
    std::size_t index = 0;
};

struct BodyRecord {
    Rigidbody* rigidbody = nullptr;
    BulletScene::Body* body = nullptr;
    Pose pose; // the transform's pose as of the last synchronisation or write-back
    BodyDesc desc; // as last handed to the scene
    std::size_t index = 0;
};

} // namespace engine::physics
