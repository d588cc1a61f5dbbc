/*
 * Places objects through their transforms and compares the results with values worked out by hand.
 * The tests cover axis directions, Euler angles, poses through parents, reparenting, lookup by
 * path and LookAt. Computed vectors are compared with a small tolerance, because rotations and
 * scales bring floating-point rounding.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/World.h"
#include "engine/math/Euler.h"

using engine::World;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << ","
                                                        << b.y << "," << b.z;
}

TEST(TransformTest, AxesFollowTheLeftHandedConvention) {
    World world;
    auto& t = world.CreateObject("T").GetTransform();
    t.SetEulerAngles({0, 90, 0});
    ExpectNear(t.Forward(), {1, 0, 0}); // a positive turn about Y takes +Z to +X
    t.SetEulerAngles({90, 0, 0});
    ExpectNear(t.Forward(), {0, -1, 0}); // a positive turn about X tilts +Z down
    t.SetEulerAngles({0, 0, 90});
    ExpectNear(t.Right(), {0, 1, 0});
}

TEST(TransformTest, EulerReadBackIsInZeroTo360) {
    const glm::vec3 cases[] = {{-10, 0, 0}, {30, -45, 0}, {0, 370, -20}, {80, 200, 10}};
    World world;
    auto& t = world.CreateObject("T").GetTransform();
    for (const auto& e : cases) {
        t.SetLocalEulerAngles(e);
        const glm::vec3 back = t.LocalEulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        const glm::quat q1 = engine::EulerToQuat(e), q2 = engine::EulerToQuat(back);
        // The angles read back may differ from those set, so the rotations are compared instead. q
        // and -q are the same rotation, hence the absolute value of the dot product.
        EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-5f);
    }
}

TEST(TransformTest, WorldPoseComposesThroughParents) {
    World world;
    auto& parent = world.CreateObject("P");
    auto& child = world.CreateObject("C", &parent);
    parent.GetTransform().SetPosition({1, 2, 3});
    parent.GetTransform().SetEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({0, 0, 1});
    // Local (0,0,1) is scaled to (0,0,2), turned to (2,0,0), and moved by (1,2,3) to give (3,2,3).
    ExpectNear(child.GetTransform().Position(), {3, 2, 3});
    ExpectNear(child.GetTransform().Forward(), {1, 0, 0});
    ExpectNear(parent.GetTransform().InverseTransformPoint({3, 2, 3}), {0, 0, 1});
    // A direction is turned but not scaled; a vector, on the next line, gets the factor 2 as well.
    ExpectNear(parent.GetTransform().TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent.GetTransform().TransformVector({0, 0, 1}), {2, 0, 0});
    child.GetTransform().SetPosition({1, 2, 5});
    // The offset from the parent is (0,0,2). World +Z is the parent's local -X after the turn, and
    // dividing by the scale 2 leaves -1.
    ExpectNear(child.GetTransform().LocalPosition(), {-1, 0, 0});
}

TEST(TransformTest, ReparentKeepsWorldPoseOrLocalPose) {
    World world;
    auto& a = world.CreateObject("A");
    auto& b = world.CreateObject("B");
    auto& item = world.CreateObject("Item");
    a.GetTransform().SetPosition({10, 0, 0});
    a.GetTransform().SetEulerAngles({0, 90, 0});
    item.GetTransform().SetPosition({1, 1, 1});

    item.SetParent(&a, /*keepWorldPose=*/true);
    ExpectNear(item.GetTransform().Position(), {1, 1, 1});
    EXPECT_EQ(item.Parent(), &a);
    EXPECT_EQ(item.Path(), "A/Item");

    const glm::vec3 local = item.GetTransform().LocalPosition();
    // Keeping the local pose lets the world position change with the new parent.
    item.SetParent(&b, /*keepWorldPose=*/false);
    ExpectNear(item.GetTransform().LocalPosition(), local);
    item.SetParent(nullptr);
    EXPECT_EQ(item.Parent(), nullptr);
    EXPECT_EQ(world.Roots().back(), &item);

    a.SetParent(&b);
    // a already hangs under b, so this would close a loop; b stays a root.
    b.SetParent(&a); // a cycle is refused
    EXPECT_EQ(b.Parent(), nullptr);
}

TEST(TransformTest, FindByNameAndPathInChildOrder) {
    World world;
    auto& root = world.CreateObject("Gun");
    auto& bolt = world.CreateObject("Bolt", &root);
    world.CreateObject("Handle", &bolt);
    world.CreateObject("Mag", &root);
    // A path given to an object starts below it; one given to the world starts with the root's own
    // name.
    EXPECT_EQ(root.Find("Bolt/Handle")->Path(), "Gun/Bolt/Handle");
    EXPECT_EQ(world.FindObject("Gun/Mag")->Name(), "Mag");
    EXPECT_EQ(root.Find("Bolt/Nope"), nullptr);
    EXPECT_EQ(root.GetTransform().Child(1)->Owner().Name(), "Mag");
    EXPECT_EQ(root.GetTransform().FindChild("Bolt"), &bolt.GetTransform());
}

TEST(TransformTest, LookAtPointsForwardAtTheTarget) {
    World world;
    auto& t = world.CreateObject("Cam").GetTransform();
    t.SetPosition({0, 0, -5});
    t.LookAt({5, 0, -5});
    // The target lies 5 along +X at the same height, so Up must stay vertical.
    ExpectNear(t.Forward(), {1, 0, 0});
    ExpectNear(t.Up(), {0, 1, 0});
}

} // namespace
