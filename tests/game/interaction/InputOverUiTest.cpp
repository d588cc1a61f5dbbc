/*
 * Runs the UI system and the InputController in one world and sends both the same scripted
 * touches. Two equal gestures are made, one on a button and one beside it, and counters for clicks
 * and drag starts show which side took each. The second gesture also proves that drags do work in
 * this setup, so the zero after the first is the button's doing.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "game/interaction/InputController.h"

namespace {

// A touch that lands on a button works the button and starts no drag; one beside it drags.
TEST(InputOverUiTest, TouchOnAButtonStartsNoDrag) {
    engine::Screen::SetSize(800, 600);
    engine::World world;
    world.MakeCurrent();
    engine::ScriptedInputSource input;
    auto& in = engine::InputSystem::Of(world);
    in.SetSource(&input);
    in.SetEmulation(engine::PointerEmulation::TouchToMouse);
    world.AddSystem<engine::UiSystem>();
    world.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    auto& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& buttonObject = world.CreateObject("Fire", &canvas);
    // Centred on the 800 by 600 screen, the button covers x 300 to 500 and y 250 to 350. The first
    // gesture runs from x = 400 to 405 and stays on it throughout.
    engine::RectTransform::Of(buttonObject).SetData({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
    buttonObject.AddComponent<engine::UiImage>();
    auto* button = buttonObject.AddComponent<engine::Button>();
    int clicks = 0;
    button->OnClick.Add([&] { ++clicks; });
    world.CreateObject("Camera").AddComponent<engine::Camera>()->SetIsMain(true);
    world.CreateObject("Input").AddComponent<InputController>();
    world.Step(1 / 30.0f);

    int drags = 0;
    auto token = InputController::_OnDragStart.Add([&](engine::SceneObject*) { ++drags; });
    auto gesture = [&](glm::vec2 at) {
        input.TouchDown(0, at);
        world.Step(1 / 30.0f);
        for (int i = 1; i <= 5; ++i) {
            input.TouchMove(0, at + glm::vec2(0, 0) + glm::vec2(static_cast<float>(i), 0.0f));
            world.Step(1 / 30.0f);
        }
        input.TouchUp(0);
        world.Step(1 / 30.0f);
        // The first step after the lift still lists the touch as ended; this one clears it for the
        // next gesture.
        world.Step(1 / 30.0f);
    };
    gesture({400, 300}); // on the button
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(clicks, 1);
    gesture({50, 50}); // beside it
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(clicks, 1);
    // The event is static and the listener refers to the local `drags`, so it must be removed
    // before the test returns.
    InputController::_OnDragStart.Remove(token);
}

} // namespace
