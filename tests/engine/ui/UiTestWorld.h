// A test world with the UI system, an event system, an overlay canvas the size of the
// screen, and helpers to build elements and play pointers frame by frame.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

namespace engine::testing_ui {

class UiTestWorld : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 30.0f;

    void SetUp() override {
        FontLibrary::AddSearchDirectory(testing_support::SourceDir() / "data" / "fonts");
        Screen::SetSize(800, 600);
        world.MakeCurrent();
        ui = &world.AddSystem<UiSystem>();
        world.CreateObject("EventSystem").AddComponent<EventSystem>();
        canvasObject = &world.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    // An element under `parent` (the canvas when null) with the given rectangle.
    SceneObject& Element(const char* name, SceneObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                         glm::vec2 position, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f}) {
        SceneObject& o = world.CreateObject(name, parent ? parent : canvasObject);
        RectTransform::Of(o).SetData({anchorMin, anchorMax, pivot, position, size});
        return o;
    }
    // A centred element with a plain image that catches pointers.
    SceneObject& Panel(const char* name, SceneObject* parent, glm::vec2 position, glm::vec2 size) {
        SceneObject& o = Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        o.AddComponent<UiImage>();
        return o;
    }

    void Frame() { world.Step(kDt); }
    void Pointer(PointerPhase phase, glm::vec2 p, int id = 0) {
        ui->SubmitPointer({id, p, phase, glm::vec2(0.0f)});
        Frame();
    }
    void Press(glm::vec2 p, int id = 0) { Pointer(PointerPhase::Began, p, id); }
    void Move(glm::vec2 p, int id = 0) { Pointer(PointerPhase::Moved, p, id); }
    void Release(glm::vec2 p, int id = 0) { Pointer(PointerPhase::Ended, p, id); }
    void Tap(glm::vec2 p, int id = 0) {
        Press(p, id);
        Release(p, id);
    }
    // The screen centre, where a centred element at anchored position `offset` is.
    static glm::vec2 Centre(glm::vec2 offset = {0, 0}) { return glm::vec2(400, 300) + offset; }

    World world;
    UiSystem* ui = nullptr;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace engine::testing_ui
