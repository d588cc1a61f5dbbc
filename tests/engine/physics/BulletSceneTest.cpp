// The Bullet layer on its own: shapes, rays with layer masks, compound children, stepping.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/internal/BulletScene.h"

namespace engine::physics {
namespace {

// Builds small BulletScene worlds by hand and checks what rays report and how stepping moves
// bodies. A part gets a shape, layer and trigger flag, then Place puts it either straight into the
// world or into a body's frame. Parts and bodies are created with the address of an element of
// tags, and a RayHit hands that address back, so identity is checked by comparing pointers. Each
// test, and each row of the table-driven ones, starts from a new scene so that nothing left over
// can block a ray or push a body.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::uint32_t kAll = 0xFFFFFFFFu;

// Takes half extents, so Box({0.5f, 0.5f, 0.5f}) is one unit wide and its faces lie 0.5 from its
// centre.
ShapeDesc Box(glm::vec3 half) {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    d.halfExtents = half;
    return d;
}
ShapeDesc Sphere(float r) {
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.radius = r;
    return d;
}
// The height runs from tip to tip and includes both caps: radius 0.25 and height 2 give a straight
// part of 1.5, with the tips 1 from the centre. Axis 0 is x, 1 is y and 2 is z.
ShapeDesc Capsule(float r, float h, int axis) {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.radius = r;
    d.height = h;
    d.axis = axis;
    return d;
}

// Only the addresses matter; the ints are never read. Low indices mark parts and 7 marks the body,
// so a hit that mixed up the two would not compare equal.
int tags[8];

// With no body passed to Place, the pose is the part's place in the world. The shape check is an
// EXPECT because gtest's ASSERT macros need a function returning void.
BulletScene::Part* Standalone(BulletScene& s, int tag, const ShapeDesc& d, glm::vec3 at, int layer = 0) {
    BulletScene::Part* p = s.CreatePart(&tags[tag]);
    EXPECT_TRUE(s.SetShape(p, d));
    s.SetLayer(p, layer);
    s.Place(p, nullptr, Pose{at, glm::quat(1, 0, 0, 0)});
    return p;
}

// Exact surface distances for primitives, near and far and small: picking needs millimetres.
TEST(BulletScene, RayDistancesAndNormalsOnPrimitives) {
    struct Case {
        const char* name;
        ShapeDesc shape;
        glm::vec3 at;
        glm::vec3 origin, dir;
        float distance;
        glm::vec3 normal;
    };
    // The off-axis sphere has radius 1 and the ray passes 0.6 above its centre, so it enters
    // sqrt(1 - 0.36) = 0.8 before the centre: 10 - 0.8 = 9.2, with normal (0, 0.6, -0.8). The
    // capsule's side is met at x = 0.7, still on the straight part that ends at 0.75, so the
    // distance is 2 - 0.25 = 1.75. Its cap is met at x = 1, 4 from an origin at x = 5.
    const Case cases[] = {
        {"box face", Box({0.5f, 0.5f, 0.5f}), {0, 0, 5}, {0, 0, 0}, {0, 0, 1}, 4.5f, {0, 0, -1}},
        {"box from above", Box({1, 0.25f, 1}), {0.3f, 0, 0}, {0.3f, 10, 0.2f}, {0, -1, 0}, 9.75f, {0, 1, 0}},
        {"sphere", Sphere(0.5f), {0, 0, 3}, {0, 0, 0}, {0, 0, 1}, 2.5f, {0, 0, -1}},
        {"sphere off axis", Sphere(1.0f), {0, 0, 10}, {0, 0.6f, 0}, {0, 0, 1}, 9.2f, {0, 0.6f, -0.8f}},
        {"centimetre box", Box({0.01f, 0.01f, 0.01f}), {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, 0.99f, {0, 0, -1}},
        {"far box", Box({0.5f, 0.5f, 0.5f}), {0, 0, 800}, {0, 0, 0}, {0, 0, 1}, 799.5f, {0, 0, -1}},
        {"capsule along x, side", Capsule(0.25f, 2.0f, 0), {0, 0, 2}, {0.7f, 0, 0}, {0, 0, 1}, 1.75f, {0, 0, -1}},
        {"capsule along x, cap", Capsule(0.25f, 2.0f, 0), {0, 0, 0}, {5, 0, 0}, {-1, 0, 0}, 4.0f, {1, 0, 0}},
        {"capsule along z, cap", Capsule(0.25f, 2.0f, 2), {0, 0, 0}, {0, 0, -5}, {0, 0, 1}, 4.0f, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BulletScene s;
        Standalone(s, 0, c.shape, c.at);
        RayHit hit;
        ASSERT_TRUE(s.Raycast(c.origin, c.dir, kInf, kAll, hit));
        EXPECT_EQ(hit.part, &tags[0]);
        // The allowance is 1e-3 up to a distance of 100 and grows in proportion beyond it; the far
        // box at 799.5 gets about 8e-3.
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f * std::max(1.0f, c.distance / 100.0f));
        const glm::vec3 expected = c.origin + c.dir * c.distance;
        // This limit does not grow with distance, so the far box's hit point is held tighter than
        // its reported distance.
        EXPECT_NEAR(glm::length(hit.point - expected), 0.0f, 2e-3f);
        // Both vectors have to be of unit length for the dot product to be 1; a normal of the
        // right direction but the wrong length fails as well.
        EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(c.normal)), 1.0f, 1e-3f);
    }
}

TEST(BulletScene, MasksLengthsAndNearestOfSeveral) {
    BulletScene s;
    // The three near faces along the ray are at 3.5 for tag 0, 1.5 for tag 1 and 5.5 for tag 2.
    // They are created out of that order, so creation order cannot pass for nearest first.
    Standalone(s, 0, Box({0.5f, 0.5f, 0.5f}), {0, 0, 4}, 0);
    Standalone(s, 1, Box({0.5f, 0.5f, 0.5f}), {0, 0, 2}, 9);
    Standalone(s, 2, Sphere(0.5f), {0, 0, 6}, 8);
    RayHit hit;
    ASSERT_TRUE(s.Raycast({0, 0, 0}, {0, 0, 1}, kInf, kAll, hit));
    EXPECT_EQ(hit.part, &tags[1]);
    // Bit n of the mask admits layer n. The nearer box on layer 9 has to be passed over during the
    // search; dropping the nearest hit afterwards would give a miss here.
    ASSERT_TRUE(s.Raycast({0, 0, 0}, {0, 0, 1}, kInf, 1u << 0, hit));
    EXPECT_EQ(hit.part, &tags[0]);
    ASSERT_TRUE(s.Raycast({0, 0, 0}, {0, 0, 1}, kInf, 1u << 8, hit));
    EXPECT_EQ(hit.part, &tags[2]);
    EXPECT_FALSE(s.Raycast({0, 0, 0}, {0, 0, 1}, kInf, 1u << 3, hit));
    // The nearest face is at 1.5, so a ray of 1.4 stops short of it and one of 1.6 reaches it.
    EXPECT_FALSE(s.Raycast({0, 0, 0}, {0, 0, 1}, 1.4f, kAll, hit));
    EXPECT_TRUE(s.Raycast({0, 0, 0}, {0, 0, 1}, 1.6f, kAll, hit));
    EXPECT_FALSE(s.Raycast({0, 0, 0}, {0, 0, -1}, kInf, kAll, hit));

    std::vector<RayHit> all;
    s.RaycastAll({0, 0, 0}, {0, 0, 1}, kInf, kAll, all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].part, &tags[1]);
    EXPECT_EQ(all[1].part, &tags[0]);
    EXPECT_EQ(all[2].part, &tags[2]);
    EXPECT_NEAR(all[2].distance, 5.5f, 1e-3f);
    // The same vector goes in again, still holding three hits. A size of 2 afterwards shows that a
    // query replaces the old contents and does not append to them.
    s.RaycastAll({0, 0, 0}, {0, 0, 1}, kInf, (1u << 0) | (1u << 8), all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].part, &tags[0]);
}

// Parts of one body filter by their own layers, and report the body.
TEST(BulletScene, CompoundChildrenAreFilteredAndReportedOneByOne) {
    BulletScene s;
    BodyDesc desc;
    desc.kinematic = true;
    BulletScene::Body* body = s.CreateBody(&tags[7], desc, Pose{{0, 0, 5}, glm::quat(1, 0, 0, 0)});
    BulletScene::Part* nearPart = s.CreatePart(&tags[0]);
    ASSERT_TRUE(s.SetShape(nearPart, Box({0.5f, 0.5f, 0.5f})));
    s.SetLayer(nearPart, 10);
    // The pose is in the body's frame: -2 from a body at z = 5 puts the box at z = 3 and its near
    // face at 2.5. The sphere sits on the body's origin, so its near side is at 4.5.
    s.Place(nearPart, body, Pose{{0, 0, -2}, glm::quat(1, 0, 0, 0)});
    BulletScene::Part* farPart = s.CreatePart(&tags[1]);
    ASSERT_TRUE(s.SetShape(farPart, Sphere(0.5f)));
    s.SetLayer(farPart, 8);
    s.Place(farPart, body, Pose{{0, 0, 0}, glm::quat(1, 0, 0, 0)});

    RayHit hit;
    ASSERT_TRUE(s.Raycast({0, 0, 0}, {0, 0, 1}, kInf, kAll, hit));
    EXPECT_EQ(hit.part, &tags[0]);
    EXPECT_EQ(hit.body, &tags[7]);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    // The layer 10 box stands in front of the sphere in the same body. The mask is tested for each
    // child, so the ray goes through the box and still finds the sphere.
    ASSERT_TRUE(s.Raycast({0, 0, 0}, {0, 0, 1}, kInf, 1u << 8, hit));
    EXPECT_EQ(hit.part, &tags[1]);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    // Moving the body carries both; destroying it leaves the parts where they were.
    s.SetBodyPose(body, Pose{{3, 0, 5}, glm::quat(1, 0, 0, 0)});
    // The box now covers x from 2.5 to 3.5, so a ray left at x = 0 meets neither child.
    EXPECT_FALSE(s.Raycast({0, 0, 0}, {0, 0, 1}, kInf, kAll, hit));
    ASSERT_TRUE(s.Raycast({3, 0, 0}, {0, 0, 1}, kInf, kAll, hit));
    EXPECT_EQ(hit.part, &tags[0]);
    // The body pointer must not be used after this. The parts belong to the caller and live on
    // without a body, so each still needs its own DestroyPart before the count reaches zero.
    s.DestroyBody(body);
    ASSERT_TRUE(s.Raycast({3, 0, 0}, {0, 0, 1}, kInf, kAll, hit));
    EXPECT_EQ(hit.part, &tags[0]);
    EXPECT_EQ(hit.body, nullptr);
    s.DestroyPart(nearPart);
    ASSERT_TRUE(s.Raycast({3, 0, 0}, {0, 0, 1}, kInf, kAll, hit));
    EXPECT_EQ(hit.part, &tags[1]);
    s.DestroyPart(farPart);
    EXPECT_FALSE(s.Raycast({3, 0, 0}, {0, 0, 1}, kInf, kAll, hit));
    EXPECT_EQ(s.PartCount(), 0u);
}

TEST(BulletScene, MeshPartsAreHitOnEitherFaceAndRejectBadTriangles) {
    BulletScene s;
    const std::vector<glm::vec3> quad = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 2, 3};
    ShapeDesc d;
    d.kind = ShapeKind::Mesh;
    // The descriptor holds pointers to the two vectors, so they have to be alive when SetShape
    // reads them.
    d.vertices = &quad;
    d.indices = &indices;
    d.meshScale = {2, 2, 1};
    BulletScene::Part* p = Standalone(s, 0, d, {0, 0, 3});
    RayHit hit;
    ASSERT_TRUE(s.Raycast({1.5f, 1.5f, 0}, {0, 0, 1}, kInf, kAll, hit)); // inside the doubled quad only
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    // The triangles wind so that their own normal points along +z, the way this ray travels. The
    // reported normal is turned to face the ray, giving -1 here and +1 from the other side.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    ASSERT_TRUE(s.Raycast({0, 0, 6}, {0, 0, -1}, kInf, kAll, hit));
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-4f);
    // The scale of 2 takes the quad's edge from 1 to 2, so x = 2.5 is outside it.
    EXPECT_FALSE(s.Raycast({2.5f, 0, 0}, {0, 0, 1}, kInf, kAll, hit));

    const std::vector<std::uint32_t> outOfRange = {0, 1, 7};
    d.indices = &outOfRange;
    // Index 7 is past the four vertices. The refusal also takes away the mesh the part had before,
    // which is why HasShape is false and the ray then finds nothing.
    EXPECT_FALSE(s.SetShape(p, d));
    EXPECT_FALSE(s.HasShape(p));
    EXPECT_FALSE(s.Raycast({0, 0, 0}, {0, 0, 1}, kInf, kAll, hit));
}

TEST(BulletScene, DynamicBodyFallsAndRestsOnStaticBox) {
    BulletScene s;
    Standalone(s, 0, Box({2, 0.5f, 2}), {0, -0.5f, 0}); // floor top at y = 0
    BulletScene::Body* body = s.CreateBody(&tags[7], BodyDesc{}, Pose{{0, 3, 0}, glm::quat(1, 0, 0, 0)});
    BulletScene::Part* part = s.CreatePart(&tags[1]);
    ASSERT_TRUE(s.SetShape(part, Box({0.1f, 0.1f, 0.1f})));
    // The part sits on the body's own origin, so at rest the body's height equals the box's half
    // extent of 0.1.
    s.Place(part, body, Pose{});
    // After 0.5 s of free fall: y = 3 - g t^2 / 2.
    for (int i = 0; i < 25; ++i) s.Step(0.02f);
    // The formula gives about 1.774. Bullet updates velocity before position, so 25 steps fall
    // 9.81 * 0.02 * 0.02 * 325 = 1.275 instead of 1.226. That is 0.049 lower and only just inside
    // the tolerance; a longer step would need a wider one.
    EXPECT_NEAR(s.BodyPose(body).position.y, 3.0f - 0.5f * 9.81f * 0.25f, 0.05f);
    // A fall of 2.9 takes about 0.77 s, so these further 3 s leave ample time to land and settle.
    for (int i = 0; i < 150; ++i) s.Step(0.02f);
    EXPECT_NEAR(s.BodyPose(body).position.y, 0.1f, 0.02f);
    EXPECT_LT(glm::length(s.LinearVelocity(body)), 0.05f);
}

// A body turns about the middle of its solid parts' volume, wherever its own origin is. Each
// case spins freely for a second: that middle stays put while the origin circles it.
TEST(BulletScene, ABodyTurnsAboutTheMiddleOfItsPartsVolume) {
    struct Placed {
        ShapeDesc shape;
        glm::vec3 at;
        bool trigger;
    };
    struct Case {
        const char* name;
        std::vector<Placed> parts;
        glm::vec3 middle; // in the body's frame
    };
    // The boxes in the second case have volumes 0.008 and 0.004, so the middle is (0.008 * 1 -
    // 0.004 * 1) / 0.012 = 1/3. For the sphere and capsule r is 0.1, the capsule's straight part
    // is 0.4 long and 0.4 / r = 4; the sum then comes to 0.5 * -4 / 6.667 = -0.3, towards the
    // larger capsule.
    const Case cases[] = {
        {"one box off the origin", {{Box({0.005f, 0.005f, 0.03f}), {0, 0, 0.03f}, false}}, {0, 0, 0.03f}},
        {"a big and a small box", {{Box({0.1f, 0.1f, 0.1f}), {1, 0, 0}, false}, {Box({0.05f, 0.1f, 0.1f}), {-1, 0, 0}, false}},
         {1.0f / 3.0f, 0, 0}},
        {"a sphere and a capsule", {{Sphere(0.1f), {0, 0.5f, 0}, false}, {Capsule(0.1f, 0.6f, 1), {0, -0.5f, 0}, false}},
         // in units of pi r^3: the sphere 4/3, the capsule 0.4 / r + 4/3 (its cylinder and caps)
         {0, 0.5f * (4.0f / 3.0f - (4.0f + 4.0f / 3.0f)) / (4.0f / 3.0f + 4.0f + 4.0f / 3.0f), 0}},
        {"a trigger does not count", {{Box({0.1f, 0.1f, 0.1f}), {0, 0, 0.2f}, false}, {Sphere(0.5f), {0, 0, -3}, true}},
         {0, 0, 0.2f}},
        {"no solid part: the origin", {{Sphere(0.5f), {0.4f, 0, 0}, true}}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BulletScene s;
        // With no gravity and no angular damping, nothing but the spin itself can move the body,
        // so a drifting middle means the wrong centre of mass.
        s.SetGravity({0, 0, 0});
        // A start away from zero and turned by 30 degrees shows up a centre offset that is applied
        // without the body's rotation.
        const Pose start{{2, 1, -1}, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0))};
        BodyDesc desc;
        desc.angularDamping = 0.0f;
        BulletScene::Body* body = s.CreateBody(&tags[7], desc, start);
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            BulletScene::Part* part = s.CreatePart(&tags[i]);
            ASSERT_TRUE(s.SetShape(part, c.parts[i].shape));
            s.SetTrigger(part, c.parts[i].trigger);
            s.Place(part, body, Pose{c.parts[i].at, glm::quat(1, 0, 0, 0)});
        }
        // The pose is the body's frame, as placed.
        EXPECT_LT(glm::length(s.BodyPose(body).position - start.position), 1e-5f);
        const glm::vec3 middle = start.position + start.rotation * c.middle;
        s.SetAngularVelocity(body, {0.7f, 2.0f, -1.1f});
        for (int i = 0; i < 50; ++i) s.Step(0.02f);
        const Pose now = s.BodyPose(body);
        EXPECT_LT(glm::length(now.position + now.rotation * c.middle - middle), 1e-4f);
        EXPECT_GT(glm::length(glm::vec3(s.AngularVelocity(body))), 1.0f) << "still turning";
        // When the middle is the origin the two coincide and the origin must not move, so this
        // check is only for the offset cases.
        if (glm::length(c.middle) > 0.0f) {
            EXPECT_GT(glm::length(now.position - start.position), 0.01f) << "the origin went round the middle";
        }
    }
}

// Parts joining a moving body put its centre elsewhere but leave its velocity as it was: a
// body that rejoins the world gets its saved velocity before its parts are back.
TEST(BulletScene, PartsJoiningAMovingBodyKeepItsVelocityAndFrame) {
    BulletScene s;
    s.SetGravity({0, 0, 0});
    BodyDesc desc;
    desc.angularDamping = 0.0f;
    BulletScene::Body* body = s.CreateBody(&tags[7], desc, Pose{{0, 1, 0}, glm::quat(1, 0, 0, 0)});
    s.SetLinearVelocity(body, {0, 0, 2});
    // The fast spin makes a wrong conversion visible: carrying the velocity over to a centre 0.03
    // away would add 20 * 0.03 = 0.6 sideways, far beyond the 1e-5 allowed below.
    s.SetAngularVelocity(body, {0, 20, 0});
    BulletScene::Part* part = s.CreatePart(&tags[0]);
    // Half extent 0.03 placed at 0.03 makes the part reach from the body's origin to 0.06 along z,
    // so a ray from z = -1 meets it at exactly 1.
    ASSERT_TRUE(s.SetShape(part, Box({0.005f, 0.005f, 0.03f})));
    s.Place(part, body, Pose{{0, 0, 0.03f}, glm::quat(1, 0, 0, 0)});
    EXPECT_LT(glm::length(s.LinearVelocity(body) - glm::vec3(0, 0, 2)), 1e-5f);
    EXPECT_LT(glm::length(s.BodyPose(body).position - glm::vec3(0, 1, 0)), 1e-5f);
    // A ray finds the part where it was placed.
    RayHit hit;
    ASSERT_TRUE(s.Raycast({0, 1, -1}, {0, 0, 1}, kInf, kAll, hit));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
    // A step later its middle has gone on at that velocity.
    s.Step(0.02f);
    const Pose now = s.BodyPose(body);
    // One step at speed 2 covers 0.04. The middle is compared and not the origin, because the
    // origin has meanwhile swung 0.4 rad around it.
    EXPECT_LT(glm::length(now.position + now.rotation * glm::vec3(0, 0, 0.03f) - glm::vec3(0, 1, 0.03f + 0.04f)), 1e-4f);
}

} // namespace
} // namespace engine::physics
