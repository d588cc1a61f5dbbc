// StockMove: a stock that slides along world x under the pointer in the workshop, between its
// two limits, with its latch pressed while held; only in simulation (or no) mode of a running
// workshop; let go when the workshop leaves simulation; its designer range checked at load.
//
//   camera (0, 0, -10) looking along +Z, 1280 x 720, 60 degrees: 1 pixel = 0.016 at the stock
//   Stock at (0, 0, 0), collider 0.4 x 0.1 x 0.1, range x in [max -0.5, min 0.5]
//   Latch, its child at (0, 0.1, 0)
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/trigonometric.hpp>

#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/workshop/StockMove.h"
#include "game/workshop/WorkshopMode.h"
#include "support/DesignerFields.h"

namespace {

// Stands in for the workshop controller: publishes itself while enabled.
class StandInWorkshop : public engine::Component, public IWorkshopController {
public:
    Mode mode = Mode::SIMULATION_MODE;
    Mode CurrentWorkshopMode() const override { return mode; }

protected:
    void OnEnabled() override { SetCurrent(this); }
    void OnDisabled() override {
        if (Current() == this) SetCurrent(nullptr);
    }
};

class StockFixture : public ::testing::Test {
protected:
    explicit StockFixture(float step = 1.0f / 30.0f) : step_(step) {
        engine::Screen::SetSize(1280, 720);
        input.SetSource(&script);
        engine::SceneObject& eye = world.CreateObject("Camera");
        eye.GetTransform().SetPosition({0, 0, -10});
        camera = eye.AddComponent<engine::Camera>();
        camera->SetIsMain(true);
        workshop = world.CreateObject("Workshop").AddComponent<StandInWorkshop>();
        engine::SceneObject& o = world.CreateObject("Stock");
        o.AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.1f, 0.1f});
        engine::SceneObject& latch = world.CreateObject("Latch", &o);
        latch.GetTransform().SetLocalPosition({0, 0.1f, 0});
        stock = o.AddComponent<StockMove>();
        stock->SetRange(-0.5f, 0.5f);
        stock->stockButton = &latch.GetTransform();
        Frames(1); // the stock's first frame
    }

    engine::World world;
    engine::InputSystem& input = engine::InputSystem::Of(world);
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
    engine::ScriptedInputSource script;
    engine::Camera* camera = nullptr;
    StandInWorkshop* workshop = nullptr;
    StockMove* stock = nullptr;
    glm::vec2 at{0.0f};

    static float PerPixel() { return 2.0f * 10.0f * std::tan(glm::radians(30.0f)) / 720.0f; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(step_);
    }
    glm::vec3 Position() const { return stock->GetTransform().Position(); }
    engine::Transform& Latch() const { return *stock->stockButton.Get(); }
    // Presses `dx` world units right of the stock's middle.
    void Press(float dx = 0.0f) {
        at = glm::vec2(camera->WorldToScreenPoint(Position() + glm::vec3(dx, 0, 0)));
        script.TouchDown(0, at);
        Frames(1);
    }
    void MoveBy(float pixels) {
        at.x += pixels;
        script.TouchMove(0, at);
        Frames(1);
    }
    void Lift() {
        script.TouchUp(0, at);
        Frames(1);
    }

private:
    float step_;
};

class StockAtStep : public StockFixture, public ::testing::WithParamInterface<float> {
protected:
    StockAtStep() : StockFixture(GetParam()) {}
};

TEST_P(StockAtStep, TheStockFollowsThePointerBetweenItsLimitsWhileHeldWithItsLatchPressed) {
    Press(0.12f); // off the middle: the offset of the press is kept
    ASSERT_TRUE(stock->IsTouched());
    EXPECT_NEAR(Latch().LocalEulerAngles().z, 350.0f, 1e-3f) << "turned to -stockRotAngle in one step";
    EXPECT_NEAR(Position().x, 0.0f, 1e-4f) << "a press alone does not move it";
    // Right past min, then back past max: the stock keeps to the pointer's x less the offset of
    // the press, clamped, so it waits at a limit until the pointer comes back over it.
    float pixels = 0.0f;
    for (int i = 0; i < 17; ++i) {
        const float d = i < 5 ? 10.0f : -10.0f;
        MoveBy(d);
        pixels += d;
        const float expected = std::fmax(std::fmin(pixels * PerPixel(), 0.5f), -0.5f);
        EXPECT_NEAR(Position().x, expected, 1e-4f) << "after " << pixels << " pixels";
        if (i == 4 || i == 5) {
            EXPECT_EQ(Position().x, 0.5f) << "held at min, the upper bound, until the pointer is back";
        }
    }
    EXPECT_EQ(Position().x, -0.5f) << "held at max, the lower bound";
    EXPECT_EQ(Position().y, 0.0f);
    EXPECT_EQ(Position().z, 0.0f);

    Lift();
    EXPECT_FALSE(stock->IsTouched());
    EXPECT_NEAR(Latch().LocalEulerAngles().z, 0.0f, 1e-3f) << "the latch goes back";
    script.MouseMove(at + glm::vec2(40.0f, 0.0f));
    Frames(2);
    EXPECT_EQ(Position().x, -0.5f) << "let go: the pointer no longer moves it";

    // Its collider went with it: a new press where it is now takes it again.
    Press();
    ASSERT_TRUE(stock->IsTouched());
    MoveBy(10.0f);
    EXPECT_NEAR(Position().x, -0.5f + 10.0f * PerPixel(), 1e-4f);
    Lift();
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, StockAtStep, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

class StockTest : public StockFixture {};

TEST_F(StockTest, OnlyAPressOnTheStockInSimulationOfARunningWorkshopTakesIt) {
    struct Case {
        const char* what;
        bool workshopRuns;
        Mode mode;
        bool blocked; // another collider in front of the stock
        bool takes;
    };
    const Case cases[] = {
        {"simulation", true, Mode::SIMULATION_MODE, false, true},
        {"no mode", true, Mode::NONE, false, true},
        {"inspect", true, Mode::INSPECT_MODE, false, false},
        {"build", true, Mode::BUILD_MODE, false, false},
        {"no workshop", false, Mode::SIMULATION_MODE, false, false},
        {"another part in front", true, Mode::SIMULATION_MODE, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stock->GetTransform().SetPosition({0, 0, 0});
        workshop->mode = c.mode;
        workshop->Owner().SetActive(c.workshopRuns);
        engine::SceneObject* cover = nullptr;
        if (c.blocked) {
            cover = &world.CreateObject("Cover");
            cover->GetTransform().SetPosition({0, 0, -1});
            cover->AddComponent<engine::BoxCollider>();
        }
        Frames(1);
        Press();
        EXPECT_EQ(stock->IsTouched(), c.takes);
        EXPECT_NEAR(Latch().LocalEulerAngles().z, c.takes ? 350.0f : 0.0f, 1e-3f);
        MoveBy(10.0f);
        EXPECT_NEAR(Position().x, c.takes ? 10.0f * PerPixel() : 0.0f, 1e-4f);
        Lift();
        if (cover) world.DestroyNow(*cover);
    }
}

TEST_F(StockTest, AStockHeldWhenTheWorkshopLeavesSimulationIsLetGo) {
    for (const char* leave : {"inspect", "build", "workshop gone"}) {
        SCOPED_TRACE(leave);
        stock->GetTransform().SetPosition({0, 0, 0});
        workshop->mode = Mode::SIMULATION_MODE;
        workshop->Owner().SetActive(true);
        Frames(1);
        Press();
        MoveBy(10.0f);
        ASSERT_TRUE(stock->IsTouched());
        if (std::string(leave) == "inspect") workshop->mode = Mode::INSPECT_MODE;
        else if (std::string(leave) == "build") workshop->mode = Mode::BUILD_MODE;
        else workshop->Owner().SetActive(false);
        MoveBy(10.0f);
        EXPECT_FALSE(stock->IsTouched());
        EXPECT_NEAR(Latch().LocalEulerAngles().z, 0.0f, 1e-3f) << "the latch goes back";
        // Simulation again with the finger still down and no new press: the stock stays.
        workshop->mode = Mode::SIMULATION_MODE;
        workshop->Owner().SetActive(true);
        MoveBy(10.0f);
        MoveBy(10.0f);
        EXPECT_NEAR(Position().x, 10.0f * PerPixel(), 1e-4f);
        Lift();
    }
}

TEST_F(StockTest, TheLatchSlidesOrTurnsPartOfTheWayTheShortWayRound) {
    struct Case {
        const char* what;
        bool slides;
        float factor, angle;
        float pressed, released; // local Euler z, or local y when it slides
    };
    const Case cases[] = {
        {"turns fully", false, 8.0f, 10.0f, 350.0f, 0.0f},
        {"turns further", false, 8.0f, 30.0f, 330.0f, 0.0f},
        // 0.379 of the way each time: to -3.79 and back to -3.79 x 0.621, not round the long way.
        {"turns part way", false, 1.0f, 10.0f, 360.0f - 3.79f, 360.0f - 3.79f * 0.621f},
        {"does not turn", false, 0.0f, 10.0f, 0.0f, 0.0f},
        {"slides", true, 8.0f, 10.0f, 0.06f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& o = world.CreateObject(std::string("Stock ") + c.what);
        o.GetTransform().SetPosition({0, 1, 0});
        o.AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.1f, 0.1f});
        engine::SceneObject& latch = world.CreateObject("Latch", &o);
        latch.GetTransform().SetLocalPosition({0, 0.1f, 0});
        auto* s = o.AddComponent<StockMove>();
        s->SetRange(-0.5f, 0.5f);
        s->stockButton = &latch.GetTransform();
        s->stockMovementLerbFactor = c.factor;
        s->stockRotAngle = c.angle;
        s->moveTypeButton = c.slides;
        s->SetButtonPositions({0, 0.1f, 0}, {0, 0.06f, 0});
        Frames(1);
        at = glm::vec2(camera->WorldToScreenPoint(o.GetTransform().Position()));
        script.TouchDown(0, at);
        Frames(1);
        ASSERT_TRUE(s->IsTouched());
        const auto read = [&] {
            return c.slides ? latch.GetTransform().LocalPosition().y : latch.GetTransform().LocalEulerAngles().z;
        };
        EXPECT_NEAR(std::fmod(read() + 360.0f, 360.0f), std::fmod(c.pressed + 360.0f, 360.0f), 1e-3f);
        Lift();
        EXPECT_NEAR(std::fmod(read() + 360.0f, 360.0f), std::fmod(c.released + 360.0f, 360.0f), 1e-3f);
        world.DestroyNow(o);
    }
}

// ---------------------------------------------------------------- designer data

struct StockDataCase {
    std::vector<const char*> files; // fields each file sets, read one file after the other
    std::vector<std::string> problems;
};

TEST(StockMoveData, MaxIsTheLowerBoundWhateverTheOrderAndTheFileThatSetsIt) {
    const StockDataCase cases[] = {
        {{R"({"min": 0.5, "max": -0.5})"}, {}},
        {{R"({"max": -0.5, "min": 0.5, "stockMovementLerbFactor": 4})"}, {}},
        {{R"({"min": 0.2, "max": 0.2})"}, {}}, // a stock that cannot move
        {{R"({"max": 0.5, "min": -0.5})"},
         {"max: max is the lower bound and must not be above min, got min -0.5, max 0.5"}},
        // The template is right; an override of one end in the scene makes the range empty.
        {{R"({"min": 0.5, "max": -0.5})", R"({"max": 0.6})"},
         {"max: max is the lower bound and must not be above min, got min 0.5, max 0.6"}},
        {{R"({"stockMovementLerbFactor": -1})"}, {"stockMovementLerbFactor: must not be below 0, got -1"}},
    };
    for (const StockDataCase& c : cases) {
        SCOPED_TRACE(c.files.back());
        engine::World world;
        engine::SceneObject& o = world.CreateObject("Stock");
        auto* stock = o.AddComponent<StockMove>();
        std::vector<std::string> problems;
        for (const char* file : c.files)
            for (std::string& problem : testing_support::ReadDesignerFields(*stock, engine::Json::parse(file)))
                problems.push_back(std::move(problem));
        EXPECT_EQ(problems, c.problems);
    }
}

} // namespace
