#include "UiTestWorld.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "support/AllocationCounter.h"

namespace engine::testing_ui {
namespace {

using UiSteadyFrameTest = UiTestWorld;

// A scrolling strip of labelled buttons under a held finger: layout, events, scrolling,
// text and draw lists all run every frame, and none of it allocates once warmed up.
TEST_F(UiSteadyFrameTest, AllocatesNothing) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1280, 720});
    SceneObject& view = Panel("View", nullptr, {0, 0}, {600, 120});
    view.AddComponent<RectMask>();
    SceneObject& strip = Element("Strip", &view, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0.5f});
    auto* group = strip.AddComponent<HorizontalLayoutGroup>();
    group->SetSpacing(6);
    group->SetChildControlWidth(true);
    group->SetChildControlHeight(true);
    strip.AddComponent<ContentSizeFitter>()->SetHorizontalFit(FitMode::PreferredSize);
    int valueChanges = 0;
    auto* scroll = view.AddComponent<ScrollRect>();
    scroll->SetContent(&RectTransform::Of(strip));
    scroll->SetVertical(false);
    scroll->SetMovementType(MovementType::Unrestricted);
    scroll->OnValueChanged.Add([&](glm::vec2) { ++valueChanges; });
    for (int i = 0; i < 12; ++i) {
        SceneObject& tile = Panel("Tile", &strip, {0, 0}, {100, 100});
        tile.AddComponent<Button>();
        tile.AddComponent<LayoutElement>()->SetPreferredWidth(110);
        SceneObject& label = Element("Label", &tile, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        Text* text = label.AddComponent<Text>();
        text->SetText("Item <color=#ffff00ff>" + std::to_string(i) + "</color>");
        text->SetAlignment(TextAnchor::MiddleCenter);
    }
    // A finger drags the strip slowly to the left, one pixel a frame, then holds still.
    glm::vec2 finger = Centre();
    Press(finger);
    for (int i = 0; i < 20; ++i) Move(finger -= glm::vec2(2, 0));

    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (int i = 0; i < 60; ++i) {
        finger -= glm::vec2(1, 0);
        ui->SubmitPointer({0, finger, PointerPhase::Moved, {}});
        Frame();
    }
    testing_support::ArmAllocationCounter(false);
    EXPECT_EQ(testing_support::AllocationCount(), 0u);
    EXPECT_GE(valueChanges, 60); // it really scrolled every frame
    EXPECT_FALSE(ui->DrawLists().empty());
    EXPECT_GT(ui->DrawLists()[0].vertices.size(), 12u * 4u);
}

} // namespace
} // namespace engine::testing_ui
