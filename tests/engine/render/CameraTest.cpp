/*
 * Checks camera projection against hand-computed points, then the camera component that applies it
 * inside a world. The first group of tests builds CameraView values straight from a position,
 * rotation, lens and screen size, so it needs no world or global state. The second group adds
 * Camera components to a World, where the result also depends on enabling, object activity, parent
 * transforms and the shared screen size. Screen points hold pixels from the lower left corner in x
 * and y, and the depth along the camera's forward axis in z.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/World.h"
#include "engine/math/Euler.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "engine/render/Screen.h"

using engine::Camera;
using engine::CameraLens;
using engine::CameraView;
using engine::World;

namespace {

// The tolerance applies to each component separately, not to the distance, and the comparison is
// strict, so a NaN component fails.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// The angle is in degrees and spans the full vertical view; the near and far planes keep the lens
// defaults.
CameraLens Perspective(float fov) {
    CameraLens lens;
    lens.fieldOfView = fov;
    return lens;
}

// The size is half the visible height in world units: size 5 shows y from -5 to 5 at every depth.
CameraLens Ortho(float size) {
    CameraLens lens;
    lens.orthographic = true;
    lens.orthographicSize = size;
    return lens;
}

// Restores the screen size that other tests expect.
struct ScreenScope {
    // The old size is read in the initializer list, before the body overwrites it; the destructor
    // then puts it back however the test ends.
    ScreenScope(int w, int h) : oldW(engine::Screen::Width()), oldH(engine::Screen::Height()) { engine::Screen::SetSize(w, h); }
    ~ScreenScope() { engine::Screen::SetSize(oldW, oldH); }
    int oldW, oldH;
};

TEST(CameraViewTest, WorldToScreenTable) {
    // Screen 200 x 100 (aspect 2). At 90 degrees the half height at depth d is d, the half width 2d.
    const CameraView persp({0, 0, 0}, glm::quat(1, 0, 0, 0), Perspective(90), {200, 100});
    const CameraView ortho({0, 0, 0}, glm::quat(1, 0, 0, 0), Ortho(5), {200, 100});
    // Camera at (1, 2, -10) turned 90 degrees about Y: it looks along +X, its right is -Z.
    const CameraView turned({1, 2, -10}, engine::EulerToQuat({0, 90, 0}), Perspective(90), {200, 100});
    struct Case {
        const CameraView* view;
        glm::vec3 world, screen;
    } cases[] = {
        {&persp, {0, 0, 10}, {100, 50, 10}},
        {&persp, {20, 10, 10}, {200, 100, 10}},
        {&persp, {-10, -5, 10}, {50, 25, 10}},
        {&persp, {-8, 4, 4}, {0, 100, 4}},
        {&ortho, {10, 5, 3}, {200, 100, 3}},
        {&ortho, {-5, 0, 40}, {50, 50, 40}},
        {&turned, {6, 2, -10}, {100, 50, 5}},
        {&turned, {6, 7, -20}, {200, 100, 5}},
    };
    // Each row is checked in both directions. For the turned camera, (6, 7, -20) is 5 ahead, 5 up
    // and 10 to the right; the half height at depth 5 is 5 and the half width 10, so it lands on
    // the top right corner (200, 100).
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "world " << c.world.x << "," << c.world.y << "," << c.world.z);
        ExpectNear(c.view->WorldToScreenPoint(c.world), c.screen);
        ExpectNear(c.view->ScreenToWorldPoint(c.screen), c.world);
        const glm::vec3 vp = c.view->WorldToViewportPoint(c.world);
        ExpectNear(vp, {c.screen.x / 200.0f, c.screen.y / 100.0f, c.screen.z});
    }
}

TEST(CameraViewTest, RoundTripsOverPosesAndLenses) {
    const glm::vec3 eulers[] = {{0, 0, 0}, {30, 45, 0}, {-20, 200, 15}, {80, 10, 170}};
    const CameraLens lenses[] = {Perspective(60), Perspective(20), Ortho(2.5f)};
    const glm::vec3 screens[] = {{0, 0, 0.5f}, {640, 360, 3}, {1279, 5, 25}, {17, 700, 100}};
    for (const auto& e : eulers)
        for (const auto& lens : lenses) {
            const CameraView view({3, -1, 7}, engine::EulerToQuat(e), lens, {1280, 720});
            for (const auto& s : screens) {
                const glm::vec3 world = view.ScreenToWorldPoint(s);
                // The tolerance is in pixels, which magnify world rounding: with the 20 degree
                // lens at depth 0.5, one unit covers about 4080 pixels, so 0.02 pixels is only
                // some 5e-6 units.
                ExpectNear(view.WorldToScreenPoint(world), s, 2e-2f);
                // Depth is the distance along the forward axis, whatever the screen position.
                EXPECT_NEAR(glm::dot(world - view.Position(), view.Forward()), s.z, 1e-3f);
                // The ray through the same pixel passes through that point.
                const engine::Ray ray = view.ScreenPointToRay(s);
                EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
                // Projecting onto the ray gives its closest point to the world position, so a
                // match below proves the ray passes through it. This relies on the unit length
                // checked just above.
                const float along = glm::dot(world - ray.origin, ray.direction);
                ExpectNear(ray.GetPoint(along), world, 2e-3f);
            }
        }
}

TEST(CameraViewTest, CentreRayIsForwardFromTheNearPlane) {
    const CameraLens lenses[] = {Perspective(50), Ortho(3)};
    for (const auto& lens : lenses) {
        const glm::quat rot = engine::EulerToQuat({25, 130, 0});
        const CameraView view({1, 2, 3}, rot, lens, {800, 600});
        const engine::Ray ray = view.ScreenPointToRay({400, 300, 0});
        ExpectNear(ray.direction, rot * glm::vec3(0, 0, 1), 1e-5f);
        // The input depth is 0, yet the ray starts at the near plane rather than at the camera
        // position.
        ExpectNear(ray.origin, glm::vec3(1, 2, 3) + rot * glm::vec3(0, 0, lens.nearClip), 1e-5f);
    }
    // Off centre, an orthographic ray keeps the forward direction, a perspective one does not.
    const CameraView ortho({0, 0, 0}, glm::quat(1, 0, 0, 0), Ortho(3), {800, 600});
    ExpectNear(ortho.ScreenPointToRay({0, 0, 0}).direction, {0, 0, 1}, 1e-6f);
    const CameraView persp({0, 0, 0}, glm::quat(1, 0, 0, 0), Perspective(90), {800, 600});
    const glm::vec3 corner = persp.ScreenPointToRay({800, 600, 0}).direction;
    // At 90 degrees the half height at depth 1 is 1, and the 800 x 600 aspect makes the half width
    // 4/3.
    ExpectNear(corner, glm::normalize(glm::vec3(4.0f / 3.0f, 1, 1)), 1e-5f);
}

TEST(CameraViewTest, MatricesAgreeWithTheConversions) {
    const CameraLens lenses[] = {Perspective(70), Ortho(4)};
    for (const auto& lens : lenses) {
        const CameraView view({-2, 1, 5}, engine::EulerToQuat({10, 300, 5}), lens, {1024, 512});
        const glm::mat4 vp = view.ProjectionMatrix() * view.ViewMatrix();
        for (const glm::vec3 world : {glm::vec3(-2, 1, 5) + view.Forward() * 4.0f, view.ScreenToWorldPoint({100, 400, 9})}) {
            const glm::vec4 clip = vp * glm::vec4(world, 1);
            // The divide matters for the perspective lens, whose w varies with depth; the same
            // code serves the orthographic one.
            const glm::vec3 ndc = glm::vec3(clip) / clip.w;
            const glm::vec3 v = view.WorldToViewportPoint(world);
            // Viewport coordinates run from 0 to 1 and clip space from -1 to 1, so 0.25 becomes
            // -0.5.
            EXPECT_NEAR(ndc.x, v.x * 2 - 1, 1e-4f);
            EXPECT_NEAR(ndc.y, v.y * 2 - 1, 1e-4f);
        }
        // Depth maps the near plane to -1 and the far plane to +1.
        for (float d : {lens.nearClip, lens.farClip}) {
            const glm::vec4 clip = vp * glm::vec4(view.ViewportToWorldPoint({0.3f, 0.6f, d}), 1);
            EXPECT_NEAR(clip.z / clip.w, d == lens.nearClip ? -1.0f : 1.0f, 1e-3f);
        }
    }
}

// At depth 0 a plain perspective divide would give infinity. Only finiteness is required of x and
// y, while the depth must be exactly 0.
TEST(CameraViewTest, PointOnTheCameraPlaneStaysFinite) {
    const CameraView view({0, 0, 0}, glm::quat(1, 0, 0, 0), Perspective(60), {100, 100});
    const glm::vec3 s = view.WorldToScreenPoint({1, 0, 0});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    EXPECT_EQ(s.z, 0.0f);
}

TEST(CameraTest, MainIsTheFirstEnabledFlaggedCameraOfTheCurrentWorld) {
    World world;
    // Camera::Main() takes no world argument and looks in the current one.
    world.MakeCurrent();
    Camera* plain = world.CreateObject("Plain").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), nullptr) << "an unflagged camera is never the main one";

    auto& firstObject = world.CreateObject("View");
    Camera* first = firstObject.AddComponent<Camera>();
    first->SetIsMain(true);
    Camera* second = world.CreateObject("Other").AddComponent<Camera>();
    second->SetIsMain(true);
    EXPECT_EQ(Camera::Main(), first);

    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    first->SetEnabled(true); // re-enabled cameras go to the back of the list
    EXPECT_EQ(Camera::Main(), second);
    world.DestroyNow(second->Owner());
    EXPECT_EQ(Camera::Main(), first);
    firstObject.SetActive(false);
    // The plain camera is still enabled here, so a null result shows that it is not used as a
    // fallback.
    EXPECT_EQ(Camera::Main(), nullptr);

    {
        World other; // a camera of another world is not this world's main camera
        other.CreateObject("Foreign").AddComponent<Camera>()->SetIsMain(true);
        EXPECT_EQ(Camera::Main(), nullptr);
    }
    firstObject.SetActive(true);
    EXPECT_EQ(Camera::Main(), first);
    EXPECT_NE(plain, nullptr);
}

// The lowest depth comes first, and A precedes C at equal depth because it was enabled earlier. D
// is left out because it is disabled.
TEST(CameraTest, DrawOrderIsByDepthThenEnableOrder) {
    World world;
    auto make = [&](const char* name, float depth) {
        Camera* c = world.CreateObject(name).AddComponent<Camera>();
        c->SetDepth(depth);
        return c;
    };
    Camera* a = make("A", 0);
    Camera* b = make("B", -1);
    Camera* c = make("C", 0);
    Camera* d = make("D", 5);
    d->SetEnabled(false);
    EXPECT_EQ(Camera::DrawOrder(world), (std::vector<Camera*>{b, a, c}));
}

TEST(CameraTest, ConversionsUseTheTransformAndTheScreen) {
    ScreenScope screen(400, 200);
    World world;
    auto& rig = world.CreateObject("Rig");
    rig.GetTransform().SetPosition({0, 0, -5});
    // The camera has no offset of its own, so moving or turning the rig must change its view
    // through the parent transform.
    auto& object = world.CreateObject("Cam", &rig);
    Camera* cam = object.AddComponent<Camera>();
    cam->SetFieldOfView(90);
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {200, 100, 10});
    rig.GetTransform().SetEulerAngles({0, 180, 0}); // now looking along -Z from (0, 0, -5)
    ExpectNear(cam->WorldToScreenPoint({0, 0, -15}), {200, 100, 10});
    // Facing -Z, the camera's right is -X. At depth 10 the half height is 10 and the half width
    // 20, so the top right corner is at x = -20, y = 10, z = -5 - 10.
    ExpectNear(cam->ScreenToWorldPoint({400, 200, 10}), {-20, 10, -15});
    ExpectNear(cam->ScreenPointToRay({200, 100, 0}).direction, {0, 0, -1});

    // A NaN field of view is ignored and the previous value stays, while a too large one is
    // clamped to 179 degrees.
    cam->SetFieldOfView(std::nanf(""));
    EXPECT_FLOAT_EQ(cam->FieldOfView(), 90.0f);
    cam->SetFieldOfView(500);
    EXPECT_FLOAT_EQ(cam->FieldOfView(), 179.0f);
}

TEST(CameraTest, CullingMaskSelectsLayers) {
    World world;
    Camera* cam = world.CreateObject("Cam").AddComponent<Camera>();
    cam->SetCullingMask(~(1u << 5));
    EXPECT_TRUE(cam->DrawsLayer(0));
    EXPECT_FALSE(cam->DrawsLayer(5));
    EXPECT_TRUE(cam->DrawsLayer(31));
    // Layers run from 0 to 31, one per mask bit. Shifting a 32-bit value by 32 or -1 is undefined
    // in C++, so such layers have to be answered without a shift.
    EXPECT_FALSE(cam->DrawsLayer(32));
    EXPECT_FALSE(cam->DrawsLayer(-1));
}

} // namespace
