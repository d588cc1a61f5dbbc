// Raycasts against collider components: shapes, layers, lengths, bodies, following transforms.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"

namespace physics_test {
namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::CapsuleDirection;
using engine::Rigidbody;
using engine::SphereCollider;

// Casts rays at collider components and checks what they report. This fixture lays out a fixed
// scene with one object for each situation, spread along x and y so that a ray meets only what its
// case is about; the table then runs through it. The later tests use FollowTest, which starts
// empty and changes objects between casts. Cast resets and fills the shared hit, so its fields
// describe the latest cast only. In most tests no frame runs between a change and the next cast,
// so the query itself has to take up changed transforms, layers and sizes.
class RaycastTest : public PhysicsFixture {
protected:
    void SetUp() override {
        Box("Near", {0, 0, 5});
        // Directly behind Near on the same line, but on another layer, so one ray can test nearest
        // first, masks and starting inside.
        Object("Far", {0, 0, 10}).AddComponent<SphereCollider>()->SetRadius(0.5f);
        world.FindObject("Far")->SetLayer(9);
        Box("Masked", {3, 0, 5}).SetLayer(8);

        // Scale 2 along local x, turned 90° about y: 2 deep along world z, 1 wide along x.
        SceneObject& scaled = Box("Scaled", {-3, 0, 5});
        scaled.GetTransform().SetLocalScale({2, 1, 1});
        scaled.GetTransform().SetEulerAngles({0, 90, 0});

        // A body with its collider on a child: hits count for the body's object.
        SceneObject& body = Object("Body", {0, 5, 5});
        body.AddComponent<Rigidbody>()->SetIsKinematic(true);
        // The position is in the world even though the box has a parent, so its near face is at z
        // = 3.5.
        Box("BodyPart", {0, 5, 4}, glm::vec3(1.0f), &body);

        // No radius is set, so the table's distance of 4.5 relies on the default of 0.5.
        auto* trigger = Object("Trigger", {6, 0, 5}).AddComponent<SphereCollider>();
        trigger->SetIsTrigger(true);

        auto* capsule = Object("Capsule", {0, -5, 5}).AddComponent<CapsuleCollider>();
        capsule->SetDirection(CapsuleDirection::X);
        capsule->SetRadius(0.25f);
        // Tip to tip, caps included: the capsule reaches x = -1 and 1, and its straight part ends
        // at 0.75 on either side.
        capsule->SetHeight(2.0f);

        auto* offset = Box("Offset", {-6, 0, 5}).GetComponent<BoxCollider>();
        // Only the shape moves up by 2; the object stays where it is, and a ray at its own height
        // has to miss.
        offset->SetCenter({0, 2, 0});

        SceneObject& inactiveParent = Object("InactiveParent", {9, 0, 0});
        Box("Inactive", {9, 0, 5}, glm::vec3(1.0f), &inactiveParent);
        // The child stays active itself. It is the inactive parent that has to take its collider
        // out of the world.
        inactiveParent.SetActive(false);
        Box("Disabled", {12, 0, 5}).GetComponent<BoxCollider>()->SetEnabled(false);
    }
};

TEST_F(RaycastTest, Table) {
    constexpr float inf = Physics::kInfinity;
    constexpr std::uint32_t all = Physics::kAllLayers;
    // For a miss the distance and normal are not read.
    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        float maxDistance;
        std::uint32_t mask;
        const char* expected; // nullptr: a miss
        float distance;
        glm::vec3 normal;
    };
    // Mask 513 is 512 + 1, layers 9 and 0, so layer 8 is left out. Scaled covers z from 4 to 6 and
    // x from -3.5 to -2.5: along z it is met at 4, along x from -4.5 at 1, and a ray at z = 6.2
    // passes it. A ray that starts inside a collider does not hit that one, so from the middle of
    // Near it goes on to Far at 9.5 - 5 = 4.5. Distances are in world units whatever the
    // direction's length, and a zero direction is a miss.
    const Case cases[] = {
        {"nearest of two", {0, 0, 0}, {0, 0, 1}, inf, all, "Near", 4.5f, {0, 0, -1}},
        {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, inf, all, "Near", 4.5f, {0, 0, -1}},
        {"from behind", {0, 0, 20}, {0, 0, -1}, inf, all, "Far", 9.5f, {0, 0, 1}},
        {"nearer one masked out", {0, 0, 0}, {0, 0, 1}, inf, Physics::LayerMask(9), "Far", 9.5f, {0, 0, -1}},
        {"mask 513 skips layer 8", {3, 0, 0}, {0, 0, 1}, inf, 513u, nullptr, 0, {}},
        {"layer 8 in mask", {3, 0, 0}, {0, 0, 1}, inf, Physics::LayerMask(8), "Masked", 4.5f, {0, 0, -1}},
        {"empty mask", {0, 0, 0}, {0, 0, 1}, inf, 0u, nullptr, 0, {}},
        {"too short", {0, 0, 0}, {0, 0, 1}, 4.4f, all, nullptr, 0, {}},
        {"just long enough", {0, 0, 0}, {0, 0, 1}, 4.6f, all, "Near", 4.5f, {0, 0, -1}},
        {"miss beside", {1.6f, 0, 0}, {0, 0, 1}, inf, all, nullptr, 0, {}},
        {"pointing away", {0, 0, 0}, {0, 0, -1}, inf, all, nullptr, 0, {}},
        {"scaled and rotated, along z", {-3, 0, 0}, {0, 0, 1}, inf, all, "Scaled", 4.0f, {0, 0, -1}},
        {"scaled and rotated, along x", {-4.5f, 0, 5.8f}, {1, 0, 0}, inf, all, "Scaled", 1.0f, {-1, 0, 0}},
        {"scaled and rotated, outside its depth", {-4.5f, 0, 6.2f}, {1, 0, 0}, inf, all, nullptr, 0, {}},
        {"child of a body reports the body", {0, 5, 0}, {0, 0, 1}, inf, all, "Body", 3.5f, {0, 0, -1}},
        {"trigger is hit", {6, 0, 0}, {0, 0, 1}, inf, all, "Trigger", 4.5f, {0, 0, -1}},
        {"capsule side", {0.7f, -5, 0}, {0, 0, 1}, inf, all, "Capsule", 4.75f, {0, 0, -1}},
        {"capsule cap", {3, -5, 5}, {-1, 0, 0}, inf, all, "Capsule", 2.0f, {1, 0, 0}},
        {"beyond the capsule's end", {1.1f, -5, 0}, {0, 0, 1}, inf, all, nullptr, 0, {}},
        {"centre offset", {-6, 2, 0}, {0, 0, 1}, inf, all, "Offset", 4.5f, {0, 0, -1}},
        {"not at the offset's origin", {-6, 0, 0}, {0, 0, 1}, inf, all, nullptr, 0, {}},
        {"inactive object", {9, 0, 0}, {0, 0, 1}, inf, all, nullptr, 0, {}},
        {"disabled collider", {12, 0, 0}, {0, 0, 1}, inf, all, nullptr, 0, {}},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, inf, all, nullptr, 0, {}},
        {"starting inside a box", {0, 0, 5}, {0, 0, 1}, inf, Physics::LayerMask(0), nullptr, 0, {}},
        {"starting inside a sphere", {0, 0, 10}, {0, 0, -1}, inf, Physics::LayerMask(9), nullptr, 0, {}},
        {"starting inside one, hits the next", {0, 0, 5}, {0, 0, 1}, inf, all, "Far", 4.5f, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool got = Cast(c.origin, c.direction, c.maxDistance, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(got) << "hit " << HitName();
            // Leaving here also keeps the zero direction away from the normalize below, which
            // would divide by zero.
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(HitName(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        const glm::vec3 point = c.origin + glm::normalize(c.direction) * c.distance;
        EXPECT_NEAR(glm::length(hit.point - point), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1.0f, 1e-3f);
    }
}

// When the collider sits under a body, object and rigidbody name the body while collider still
// names the child that was struck.
TEST_F(RaycastTest, HitNamesColliderBodyAndObject) {
    ASSERT_TRUE(Cast({0, 5, 0}, {0, 0, 1}));
    SceneObject* body = world.FindObject("Body");
    EXPECT_EQ(hit.object, body);
    EXPECT_EQ(hit.rigidbody, body->GetComponent<Rigidbody>());
    EXPECT_EQ(hit.collider, world.FindObject("Body/BodyPart")->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.GetTransform(), &body->GetTransform());
    EXPECT_EQ(hit.collider->AttachedRigidbody(), hit.rigidbody);

    ASSERT_TRUE(Cast({0, 0, 0}, {0, 0, 1}));
    // With no body above it, the collider's own object is reported and rigidbody is null.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.collider, world.FindObject("Near")->GetComponent<BoxCollider>());

    // Through the running world, as game code calls it.
    engine::RaycastHit viaPhysics;
    ASSERT_TRUE(Physics::Raycast(engine::Ray({0, 0, 0}, {0, 0, 1}), viaPhysics));
    EXPECT_EQ(viaPhysics.object, world.FindObject("Near"));
}

TEST_F(RaycastTest, RaycastAllGivesEachColliderOnceNearestFirst) {
    std::vector<engine::RaycastHit> hits;
    // The ray starts 3 further back, so Near is at 7.5 and Far at 12.5. A limit of 8 then leaves
    // only Near.
    ASSERT_EQ(physics.RaycastAll(engine::Ray({0, 0, -3}, {0, 0, 1}), hits), 2u);
    EXPECT_EQ(hits[0].object->Name(), "Near");
    EXPECT_NEAR(hits[0].distance, 7.5f, 1e-3f);
    EXPECT_EQ(hits[1].object->Name(), "Far");
    // The count is for this query alone, although hits goes in with two entries from the last one.
    EXPECT_EQ(physics.RaycastAll(engine::Ray({0, 0, -3}, {0, 0, 1}), hits, 8.0f), 1u);
    EXPECT_EQ(Physics::RaycastAll(engine::Ray({0, 0, -3}, {0, 0, 1}), Physics::kInfinity, 1u << 9).size(), 1u);
}

// Starts from an empty world, so the collider and body counts can be checked exactly.
class FollowTest : public PhysicsFixture {};

TEST_F(FollowTest, ColliderFollowsMovedRotatedRescaledAndReparentedTransforms) {
    SceneObject& box = Box("Box", {0, 0, 5});
    ASSERT_TRUE(Cast({0, 0, 0}, {0, 0, 1}));

    box.GetTransform().SetPosition({4, 0, 5});
    EXPECT_FALSE(Cast({0, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(Cast({4, 0, 0}, {0, 0, 1}));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    // Turned 45° about y, a unit box reaches sqrt(2)/2 towards the ray.
    box.GetTransform().SetEulerAngles({0, 45, 0});
    ASSERT_TRUE(Cast({4, 0, 0}, {0, 0, 1}));
    // 5 - 0.707 = 4.293, against 4.5 for the unturned box.
    EXPECT_NEAR(hit.distance, 5.0f - std::sqrt(0.5f), 1e-3f);
    box.GetTransform().SetEulerAngles({0, 0, 0});

    // Under a parent that is moved and scaled: the child follows both.
    SceneObject& parent = Object("Parent", {0, 0, 0});
    // The parent is still at the origin with no scale, so the box's local position becomes (4, 0,
    // 5), the same as its world position. The steps below build on that.
    box.SetParent(&parent, true);
    ASSERT_TRUE(Cast({4, 0, 0}, {0, 0, 1}));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    parent.GetTransform().SetPosition({0, 3, 0});
    EXPECT_FALSE(Cast({4, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(Cast({4, 3, 0}, {0, 0, 1}));
    // Halving the parent's x and z scale brings the box to (2, 3, 2.5) and halves its width and depth.
    parent.GetTransform().SetLocalScale({0.5f, 1, 0.5f});
    EXPECT_FALSE(Cast({4, 3, 0}, {0, 0, 1})) << "hit " << HitName();
    // The box now covers x from 1.75 to 2.25, so 2.3 is just outside and 2.2 just inside. Its near
    // face is at 2.5 - 0.25 = 2.25.
    EXPECT_FALSE(Cast({2.3f, 3, 0}, {0, 0, 1})) << "hit " << HitName();
    ASSERT_TRUE(Cast({2.2f, 3, 0}, {0, 0, 1}));
    EXPECT_NEAR(hit.distance, 2.25f, 1e-3f);

    // Re-parented without keeping the world pose: the local pose now counts from the new parent.
    SceneObject& other = Object("Other", {-10, 0, 0});
    box.SetParent(&other, false);
    // The local position (4, 0, 5) under a parent at x = -10 gives x = -6. The old parent's scale
    // no longer applies, so the near face is back at 4.5.
    ASSERT_TRUE(Cast({-6, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(HitName(), "Box");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    // Layer changes count at the next query.
    box.SetLayer(4);
    // Mask 1 admits layer 0 alone, the layer the box has just left.
    EXPECT_FALSE(Cast({-6, 0, 0}, {0, 0, 1}, Physics::kInfinity, 1u));
    EXPECT_TRUE(Cast({-6, 0, 0}, {0, 0, 1}, Physics::kInfinity, 1u << 4));

    // Size changes too.
    box.GetComponent<BoxCollider>()->SetSize({1, 1, 3});
    ASSERT_TRUE(Cast({-6, 0, 0}, {0, 0, 1}));
    // The depth of 3 is centred on z = 5, so the near face comes forward to 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

TEST_F(FollowTest, DisablingAndDeactivatingRemoveTheColliderUntilEnabledAgain) {
    SceneObject& parent = Object("Parent", {0, 0, 0});
    SceneObject& box = Box("Box", {0, 0, 5}, glm::vec3(1.0f), &parent);
    auto* collider = box.GetComponent<BoxCollider>();
    ASSERT_TRUE(Cast({0, 0, 0}, {0, 0, 1}));

    collider->SetEnabled(false);
    EXPECT_FALSE(Cast({0, 0, 0}, {0, 0, 1}));
    // A disabled collider is taken out of the count as well as passed over by rays.
    EXPECT_EQ(physics.ColliderCount(), 0u);
    // Moved while disabled: it comes back where its transform is now.
    box.GetTransform().SetPosition({0, 0, 8});
    collider->SetEnabled(true);
    ASSERT_TRUE(Cast({0, 0, 0}, {0, 0, 1}));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);

    // The collider itself stays enabled. Its parent's state alone removes it and brings it back.
    parent.SetActive(false);
    EXPECT_FALSE(Cast({0, 0, 0}, {0, 0, 1}));
    parent.SetActive(true);
    EXPECT_TRUE(Cast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(FollowTest, DestroyedCollidersAreNotHit) {
    SceneObject& a = Box("A", {0, 0, 5});
    SceneObject& b = Box("B", {0, 0, 7});
    SceneObject& body = Object("Body", {0, 0, 9});
    // The frame run below also steps physics, and without this the body would start to fall.
    body.AddComponent<Rigidbody>()->SetUseGravity(false);
    Box("Part", {0, 0, 9}, glm::vec3(1.0f), &body);

    // Destroy at the end of the frame: still there until then.
    world.Destroy(a);
    ASSERT_TRUE(Cast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(HitName(), "A");
    Frames(1);
    ASSERT_TRUE(Cast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(HitName(), "B");

    // Destroys the component only. Object B lives on, but with no collider it no longer stops the
    // ray.
    world.DestroyNow(*b.GetComponent<BoxCollider>());
    ASSERT_TRUE(Cast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(HitName(), "Body");

    // Takes the child Part and its collider along, so both counts reach zero: A went with the
    // frame and B's collider just before.
    world.DestroyNow(body);
    EXPECT_FALSE(Cast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(physics.ColliderCount(), 0u);
    EXPECT_EQ(physics.BodyCount(), 0u);
}

TEST_F(FollowTest, CollidersJoinAndLeaveBodiesWithTheHierarchy) {
    SceneObject& body = Object("Body", {0, 0, 0});
    auto* rb = body.AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    SceneObject& loose = Box("Loose", {0, 0, 5});
    ASSERT_TRUE(Cast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(HitName(), "Loose");

    // Parented under the body with its world pose kept: same place, now part of the body.
    loose.SetParent(&body, true);
    ASSERT_TRUE(Cast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(HitName(), "Body");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // The collider has to move with its body: Loose keeps its offset of 5 along z and is now at x
    // = 2.
    body.GetTransform().SetPosition({2, 0, 0});
    ASSERT_TRUE(Cast({2, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(HitName(), "Body");

    // A disabled body lets its colliders go back to being static where they are.
    rb->SetEnabled(false);
    ASSERT_TRUE(Cast({2, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(HitName(), "Loose");
    // The object reported changes along with the body, from Body back to the collider's own
    // object.
    EXPECT_EQ(hit.rigidbody, nullptr);
    rb->SetEnabled(true);
    ASSERT_TRUE(Cast({2, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(HitName(), "Body");

    // A nearer body below claims the colliders under it.
    SceneObject& inner = Object("Inner", {2, 0, 0}, &body);
    inner.AddComponent<Rigidbody>()->SetIsKinematic(true);
    // Loose now has two bodies above it, Inner and Body. The nearest one going up the hierarchy
    // owns it, so hits name Inner.
    loose.SetParent(&inner, true);
    ASSERT_TRUE(Cast({2, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(HitName(), "Inner");
}

TEST_F(FollowTest, MeshColliderHitsItsTrianglesAndReportsBadOnes) {
    SceneObject& wall = Object("Wall", {0, 0, 4});
    auto* mesh = wall.AddComponent<engine::MeshCollider>();
    // A mesh collider without triangles is allowed and is simply never hit.
    EXPECT_FALSE(Cast({0, 0, 0}, {0, 0, 1})); // no triangles yet
    mesh->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
    ASSERT_TRUE(Cast({0.5f, 0.5f, 0}, {0, 0, 1}));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    wall.GetTransform().SetLocalScale({3, 1, 1});
    // The scale of 3 takes the wall's edge from x = 1 to 3, so 2.5 lies on it only if the
    // triangles follow the transform.
    EXPECT_TRUE(Cast({2.5f, 0, 0}, {0, 0, 1}));
    std::vector<std::string> errors;
    // The sink refers to the local errors, so it has to be replaced before that vector goes away.
    // It stays in place during the cast too, so a second report made by the query would fail the
    // count of one.
    engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { errors.emplace_back(line); });
    // With two vertices the valid indices are 0 and 1. The message names the position in the index
    // list first and then the value, and both happen to be 2 here.
    mesh->SetMesh({{-1, -1, 0}, {1, -1, 0}}, {0, 1, 2});
    // The ray goes through where the old quad was: a refused mesh leaves the collider empty and
    // does not keep the earlier triangles.
    EXPECT_FALSE(Cast({0.5f, 0.5f, 0}, {0, 0, 1}));
    engine::Log::SetSink({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Wall: MeshCollider: index 2 is 2 but there are 2 vertices");
}

} // namespace
} // namespace physics_test
