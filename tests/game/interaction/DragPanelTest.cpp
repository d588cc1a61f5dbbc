/*
 * Exercises three small interface pieces: a look panel that turns one finger's movement into a
 * smoothed delta, the margin that centres a tile in a viewport, and a button made from a collider.
 * The panel tests feed touches through a scripted input source but call the panel's pointer
 * handlers directly, so the pointer id given to Press has to match the touch to be followed. Input
 * changes are followed by a world step before the result is read.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/PointerEventData.h"
#include "game/foundation/CenterAligner.h"
#include "game/interaction/ColliderButton.h"
#include "game/interaction/DragPanel.h"

namespace {

constexpr float kDt = 1.0f / 30.0f;

// An otherwise empty world with a scripted touch source and one panel. Press and Release play the
// part of the event system, while positions come from the scripted touches.
struct DragPanelFixture : ::testing::Test {
    engine::World world;
    engine::ScriptedInputSource input;
    DragPanel* panel = nullptr;
    void SetUp() override {
        auto& in = engine::InputSystem::Of(world);
        in.SetSource(&input);
        in.SetEmulation(engine::PointerEmulation::TouchToMouse);
        panel = world.CreateObject("Look").AddComponent<DragPanel>();
    }
    void Press(int pointer) {
        engine::PointerEventData e;
        e.pointerId = pointer;
        panel->OnPointerDown(e);
    }
    void Release(int pointer) {
        engine::PointerEventData e;
        e.pointerId = pointer;
        panel->OnPointerUp(e);
    }
};

TEST_F(DragPanelFixture, FingerDragGivesASmoothedDeltaWithYInvertedThatDiesAway) {
    input.TouchDown(0, {100, 100});
    world.Step(kDt);
    Press(0);
    for (int i = 0; i < 3; ++i) {
        input.TouchMove(0, {100.0f + 10.0f * (i + 1), 100.0f + 10.0f * (i + 1)});
        world.Step(kDt);
    }
    const glm::vec2 d = panel->Delta();
    // Only the signs are checked, since smoothing makes the size depend on the earlier samples.
    // The finger moves 10 pixels right and 10 up in each of the three steps.
    EXPECT_GT(d.x, 0.0f);
    EXPECT_LT(d.y, 0.0f); // dragging up looks down the screen's y
    Release(0);
    for (int i = 0; i < 10; ++i) world.Step(kDt);
    EXPECT_EQ(panel->Delta(), glm::vec2(0.0f));
}

TEST_F(DragPanelFixture, SecondFingerUpDoesNotEndTheDragAndDisableClearsHistory) {
    Press(0);
    // The drag belongs to pointer 0, which pressed, so the release of pointer 1 must not end it.
    Release(1);
    EXPECT_TRUE(panel->Dragging());
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_FALSE(panel->Buffer().empty());
    panel->SetEnabled(false);
    EXPECT_FALSE(panel->Dragging());
    EXPECT_TRUE(panel->Buffer().empty());
}

TEST_F(DragPanelFixture, SamplesThePressingFingerWhateverItsPlaceInTheTouchList) {
    // Finger 1 presses the panel beside finger 0; then finger 0 lifts, so finger 1 is first in
    // the list, and a third finger comes down after it.
    input.TouchDown(0, {100, 100});
    input.TouchDown(1, {500, 100});
    world.Step(kDt);
    Press(1);
    input.TouchUp(0);
    world.Step(kDt);
    world.Step(kDt);
    input.TouchMove(1, {510, 105});
    world.Step(kDt);
    // The newest sample is the pixel movement times 0.1 with y inverted: (10, 5) becomes (1,
    // -0.5).
    EXPECT_EQ(panel->Buffer().back(), glm::vec2(1.0f, -0.5f)) << "finger 1 moved (10, 5)";

    input.TouchDown(2, {900, 100});
    world.Step(kDt);
    input.TouchMove(2, {950, 150});
    world.Step(kDt);
    // Had finger 2 been sampled by mistake, its movement of (50, 50) would show here as (5, -5).
    EXPECT_EQ(panel->Buffer().back(), glm::vec2(0.0f)) << "finger 2 moved, finger 1 held still";
    input.TouchMove(1, {500, 125});
    world.Step(kDt);
    // From (510, 105) to (500, 125) is (-10, 20) pixels, which gives (-1, -2).
    EXPECT_EQ(panel->Buffer().back(), glm::vec2(-1.0f, -2.0f));

    // A pressing finger that is no longer listed gives no movement.
    input.TouchUp(1);
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_TRUE(panel->Dragging()); // the panel has not heard the release
    EXPECT_EQ(panel->Buffer().back(), glm::vec2(0.0f));
}

TEST_F(DragPanelFixture, SensitivityIsRelativeToTheDesignerValue) {
    const glm::vec2 designer = panel->MouseLookSensitivity();
    panel->UpdateSensitivity(0.5f);
    panel->UpdateSensitivity(0.5f);
    // The value is an offset from the designer's setting and does not add up: 0.5 given twice is
    // still 0.5 above it.
    EXPECT_EQ(panel->MouseLookSensitivity(), designer + glm::vec2(0.5f));
    // Zero is ignored. It does not bring the designer's setting back.
    panel->UpdateSensitivity(0.0f);
    EXPECT_EQ(panel->MouseLookSensitivity(), designer + glm::vec2(0.5f));
}

TEST(CenterAlignerTest, MarginTable) {
    const struct {
        float viewport, tile;
        // Half the space left over plus 5: (800 - 200) / 2 + 5 = 305. For 801 the 305.5 comes out
        // as 305, and a tile wider than its viewport gives a negative margin, (100 - 300) / 2 + 5
        // = -95.
        int margin;
    } cases[] = {{800, 200, 305}, {801, 200, 305}, {100, 300, -95}, {0, 0, 5}};
    for (const auto& c : cases) EXPECT_EQ(CenterAligner::MarginFor(c.viewport, c.tile), c.margin) << c.viewport;
}

TEST(ColliderButtonTest, ClickNeedsPressAndReleaseOnTheCollider) {
    // Makes (640, 360) the middle of the screen, where the box straight ahead of the camera is
    // hit; (50, 50) misses it.
    engine::Screen::SetSize(1280, 720);
    engine::World world;
    engine::ScriptedInputSource input;
    auto& in = engine::InputSystem::Of(world);
    in.SetSource(&input);
    in.SetEmulation(engine::PointerEmulation::TouchToMouse);
    auto& cam = world.CreateObject("Camera");
    cam.AddComponent<engine::Camera>()->SetIsMain(true);
    auto& box = world.CreateObject("Box");
    box.GetTransform().SetPosition({0, 0, 5});
    box.AddComponent<engine::BoxCollider>();
    auto* button = box.AddComponent<ColliderButton>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    world.Step(kDt);

    const glm::vec2 centre(640, 360), aside(50, 50);
    struct Case {
        glm::vec2 down, up;
        // Press and release must both land on the box; dragging off it or onto it gives no click.
        int clicks;
    } cases[] = {{centre, centre, 1}, {centre, aside, 0}, {aside, centre, 0}};
    for (const auto& c : cases) {
        // The button and the world are shared by the cases, so the count starts afresh for each.
        clicks = 0;
        input.TouchDown(0, c.down);
        world.Step(kDt);
        input.TouchMove(0, c.up);
        world.Step(kDt);
        input.TouchUp(0);
        world.Step(kDt);
        world.Step(kDt);
        EXPECT_EQ(clicks, c.clicks) << c.down.x << " -> " << c.up.x;
    }
}

} // namespace
