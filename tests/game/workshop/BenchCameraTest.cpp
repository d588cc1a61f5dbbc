#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/Register.h"
#include "game/workshop/CameraController.h"
#include "game/workshop/GunFraming.h"
#include "support/SourceDir.h"

namespace {

// The bench scene booted at a window size, with a scripted finger.
struct Bench {
    std::unique_ptr<engine::HeadlessHost> host;
    engine::ScriptedInputSource input;
    CameraController* controller = nullptr;
    engine::Transform* camera = nullptr;

    explicit Bench(int width, int height) {
        game::RegisterGameComponents();
        engine::Screen::SetSize(width, height);
        host = std::make_unique<engine::HeadlessHost>((testing_support::SourceDir() / "data").string());
        EXPECT_TRUE(host->Boot());
        engine::InputSystem::Of(host->GetWorld()).SetSource(&input);
        EXPECT_TRUE(host->LoadScene("bench"));
        host->RunFrames(5);
        engine::SceneObject* o = host->GetWorld().FindObject("Main Camera");
        controller = o ? o->GetComponent<CameraController>() : nullptr;
        camera = o ? &o->GetTransform() : nullptr;
    }
    ~Bench() { engine::Screen::SetSize(1280, 720); }
    // The camera's heading about the orbit centre, in degrees.
    float Heading() const {
        const glm::vec3 d = camera->Position() - controller->Center();
        return glm::degrees(std::atan2(d.x, d.z));
    }
    // The gun's box on screen: lowest and highest screen x and y of its eight corners.
    void GunOnScreen(glm::vec2& lo, glm::vec2& hi) const {
        const engine::Bounds b = GunFraming::MeshBounds(host->GetWorld().FindObject("Gun")->GetTransform());
        lo = glm::vec2(1e9f);
        hi = glm::vec2(-1e9f);
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner(i & 1 ? b.Max().x : b.Min().x, i & 2 ? b.Max().y : b.Min().y,
                                   i & 4 ? b.Max().z : b.Min().z);
            const glm::vec2 s(engine::Camera::Main()->WorldToScreenPoint(corner));
            lo = glm::min(lo, s);
            hi = glm::max(hi, s);
        }
    }
};

float TurnedBy(float from, float to) {
    float d = to - from;
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return std::fabs(d);
}

// A quick flick across the background sets the camera spinning; the designer's decay brings
// it to rest within about a second, as a player expects of an orbit.
TEST(BenchCameraTest, TheSpinAfterAFlickSettlesWithinASecond) {
    Bench bench(1280, 720);
    ASSERT_NE(bench.controller, nullptr);
    bench.input.TouchDown(0, {500, 620});
    bench.host->RunFrames(1);
    for (int i = 1; i <= 3; ++i) {
        bench.input.TouchMove(0, {500.0f + 60.0f * static_cast<float>(i), 620.0f});
        bench.host->RunFrames(1);
    }
    bench.input.TouchUp(0);
    bench.host->RunFrames(1);
    const float released = bench.Heading();
    EXPECT_GT(std::fabs(bench.controller->HorizontalRotSpeed()), 100.0f) << "a flick spins the camera";
    bench.host->RunFrames(3);
    EXPECT_GT(TurnedBy(released, bench.Heading()), 2.0f) << "and it keeps turning after the finger lifts";
    bench.host->RunFrames(27); // one second after the release
    const float settled = bench.Heading();
    EXPECT_LT(std::fabs(bench.controller->HorizontalRotSpeed()), 2.0f);
    bench.host->RunFrames(15);
    EXPECT_LT(TurnedBy(settled, bench.Heading()), 0.5f) << "half a second later it has stopped";
}

// The gun fills about 60 % of a landscape window's width, uncut; in a portrait window it is
// shown whole; a window that changes shape is framed again.
TEST(BenchCameraTest, FramingFitsTheGunToTheWindow) {
    struct Case {
        int width, height;
        float minShare, maxShare; // of the window's width
    };
    for (const Case c : {Case{1280, 720, 0.55f, 0.7f}, Case{800, 1280, 0.8f, 0.95f}, Case{1920, 1080, 0.55f, 0.7f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Bench bench(c.width, c.height);
        ASSERT_NE(bench.controller, nullptr);
        bench.host->RunFrames(30);
        glm::vec2 lo, hi;
        bench.GunOnScreen(lo, hi);
        const float share = (hi.x - lo.x) / static_cast<float>(c.width);
        EXPECT_GT(share, c.minShare);
        EXPECT_LT(share, c.maxShare);
        EXPECT_GT(lo.x, 0.0f);
        EXPECT_LT(hi.x, static_cast<float>(c.width));
        EXPECT_GT(lo.y, 0.0f);
        EXPECT_LT(hi.y, static_cast<float>(c.height));
    }
    Bench bench(1280, 720);
    const float landscape = bench.controller->Radius();
    engine::Screen::SetSize(800, 1280);
    bench.host->RunFrames(30);
    EXPECT_GT(bench.controller->Radius(), landscape * 1.4f) << "the narrow window moves the camera back";
    glm::vec2 lo, hi;
    bench.GunOnScreen(lo, hi);
    EXPECT_GT(lo.x, 0.0f);
    EXPECT_LT(hi.x, 800.0f);
    EXPECT_NEAR(glm::distance(bench.camera->Position(), bench.controller->Center()), bench.controller->Radius(), 1e-3f);
}

TEST(BenchCameraTest, FramingDistanceTable) {
    struct Case {
        glm::vec3 size;
        float aspect;
        glm::vec2 fill;
        float elevation;
        float expected;
    };
    const float t = std::tan(glm::radians(25.0f)); // half of a 50 degree field of view
    const Case cases[] = {
        // width-bound: half the width over the half-width of the view at that share, plus half the depth
        {{0.9f, 0.2f, 0.04f}, 16.0f / 9.0f, {0.6f, 0.6f}, 0.0f, 0.45f / (t * 16.0f / 9.0f * 0.6f) + 0.02f},
        // height-bound: a tall box in a wide window
        {{0.2f, 0.9f, 0.0f}, 2.0f, {0.5f, 0.5f}, 0.0f, 0.45f / (t * 0.5f)},
        // seen from above, the depth adds to the height on screen
        {{0.1f, 0.3f, 0.3f}, 1.0f, {1.0f, 1.0f}, 30.0f,
         0.5f * (0.3f * std::cos(glm::radians(30.0f)) + 0.3f * 0.5f) / t +
             0.5f * (0.3f * std::cos(glm::radians(30.0f)) + 0.3f * 0.5f)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GunFraming::FramingDistance(c.size, 50.0f, c.aspect, c.fill, c.elevation), c.expected, 1e-4f);
}

// On the bench, a drag on the background orbits the camera around the gun; a drag that
// starts on a part of the gun works the part and leaves the camera where it is.
TEST(BenchCameraTest, BackgroundDragOrbitsAndPartDragDoesNot) {
    game::RegisterGameComponents();
    engine::Screen::SetSize(1280, 720);
    engine::HeadlessHost host((testing_support::SourceDir() / "data").string());
    ASSERT_TRUE(host.Boot());
    engine::ScriptedInputSource input;
    auto& in = engine::InputSystem::Of(host.GetWorld());
    in.SetSource(&input);
    in.SetEmulation(engine::PointerEmulation::TouchToMouse);
    ASSERT_TRUE(host.LoadScene("bench"));
    host.RunFrames(5);
    engine::SceneObject* cameraObject = host.GetWorld().FindObject("Main Camera");
    ASSERT_NE(cameraObject, nullptr);
    auto* controller = cameraObject->GetComponent<CameraController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->CurrentMode(), CameraController::Mode::Manual);

    auto drag = [&](glm::vec2 from, glm::vec2 to) {
        input.TouchDown(0, from);
        host.RunFrames(1);
        for (int i = 1; i <= 10; ++i) {
            input.TouchMove(0, from + (to - from) * (static_cast<float>(i) / 10.0f));
            host.RunFrames(1);
        }
        input.TouchUp(0);
        host.RunFrames(2);
    };
    const glm::vec3 start = cameraObject->GetTransform().Position();
    engine::SceneObject* handle = host.GetWorld().FindObject("Gun/Carbine/BoltCarrier/BoltHandle");
    ASSERT_NE(handle, nullptr);
    const glm::vec3 onHandle = engine::Camera::Main()->WorldToScreenPoint(handle->GetTransform().Position());
    drag({onHandle.x, onHandle.y}, {onHandle.x - 60, onHandle.y});
    controller->StopMovement();
    EXPECT_NEAR(glm::distance(cameraObject->GetTransform().Position(), start), 0.0f, 1e-4f);

    drag({640, 620}, {560, 620});
    const glm::vec3 moved = cameraObject->GetTransform().Position();
    EXPECT_GT(glm::distance(moved, start), 0.1f);
    EXPECT_NEAR(glm::distance(moved, controller->Center()), controller->Radius(), 1e-3f); // on the orbit
}

} // namespace
