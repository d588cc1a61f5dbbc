/*
 * Builds toggles, a slider, an input field and a button in code and plays pointers, text and keys
 * against them, checking values, notifications and looks. The widgets sit on the fixture's 800 x
 * 600 overlay canvas, and Centre turns an offset from its middle into the screen point to touch.
 * Press, Move, Release and Tap step the world themselves, whereas submitted text and keys need a
 * Frame call before their effect is read. Listeners write to local lists, which lets a test check
 * the order of notifications and the absence of one.
 */
#include "UiTestWorld.h"

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine::testing_ui {
namespace {

using WidgetsTest = UiTestWorld;

// The three toggles are centred at x offsets -100, 0 and 100 and are 80 wide, so Centre({100, 0})
// touches the third and Centre() the second.
TEST_F(WidgetsTest, TogglesNotifyOnChangeAndGroupsKeepOneOn) {
    SceneObject& groupObject = Element("Modes", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100});
    auto* group = groupObject.AddComponent<ToggleGroup>();
    Toggle* toggles[3];
    std::vector<std::pair<int, bool>> changes;
    for (int i = 0; i < 3; ++i) {
        SceneObject& o = Panel(("T" + std::to_string(i)).c_str(), &groupObject, {-100.0f + 100 * i, 0}, {80, 80});
        // The check mark has an image of its own over the toggle's middle, so while it is shown a
        // tap there lands on the child and still has to reach the toggle.
        SceneObject& check = Panel("Check", &o, {0, 0}, {20, 20});
        toggles[i] = o.AddComponent<Toggle>();
        toggles[i]->SetCheckGraphic(check.GetComponent<UiImage>());
        toggles[i]->SetGroup(group);
        // The index is copied because the loop variable is gone when a toggle changes later; the
        // list is shared, so it records the order across all three.
        toggles[i]->OnValueChanged.Add([&changes, i](bool on) { changes.emplace_back(i, on); });
    }
    toggles[0]->SetIsOn(true);
    toggles[0]->SetIsOn(true); // no change, no notification
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_TRUE(toggles[0]->CheckGraphic()->Enabled());
    EXPECT_FALSE(toggles[1]->CheckGraphic()->Enabled());

    changes.clear();
    Tap(Centre({100, 0})); // the third
    // The order is part of the check: the toggle that was on reports off before the new one
    // reports on.
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, false}, {2, true}}));
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_FALSE(toggles[0]->CheckGraphic()->Enabled());

    changes.clear();
    Tap(Centre({100, 0})); // the last one on cannot be switched off
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(toggles[2]->IsOn());
    // With switching off allowed, the same tap that was refused above leaves the group with none
    // on.
    group->SetAllowSwitchOff(true);
    Tap(Centre({100, 0}));
    EXPECT_FALSE(group->AnyTogglesOn());

    // Alone, a toggle simply flips.
    toggles[1]->SetGroup(nullptr);
    // Switched on quietly after leaving the group, so the tap that follows has to turn it off with
    // no group to hold it on.
    toggles[1]->SetIsOnWithoutNotify(true);
    Tap(Centre());
    EXPECT_FALSE(toggles[1]->IsOn());
}

TEST_F(WidgetsTest, SliderClampsRoundsAndFollowsThePointer) {
    SceneObject& o = Panel("Slider", nullptr, {0, 0}, {200, 20});
    // Both areas stretch over the whole slider. The slider places the fill and the handle by
    // moving their anchors inside these areas, so an anchor of 0.75 means three quarters along.
    SceneObject& fillArea = Element("FillArea", &o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    SceneObject& fill = Element("Fill", &fillArea, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    SceneObject& handleArea = Element("HandleArea", &o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    SceneObject& handle = Element("Handle", &handleArea, {0, 0}, {0, 1}, {0, 0}, {10, 0});
    auto* slider = o.AddComponent<Slider>();
    slider->SetFillRect(&RectTransform::Of(fill));
    slider->SetHandleRect(&RectTransform::Of(handle));
    slider->SetMinValue(0.1f);
    slider->SetMaxValue(1.0f);
    std::vector<float> values;
    slider->OnValueChanged.Add([&](float v) { values.push_back(v); });

    // The order of the cases counts: -3 leaves the slider at its minimum of 0.1, so the NaN after
    // it lands on the value already held and adds no notification.
    struct Case {
        float set, expected;
    } cases[] = {{0.5f, 0.5f}, {5.0f, 1.0f}, {-3.0f, 0.1f}, {NAN, 0.1f}};
    for (const Case& c : cases) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.expected) << c.set;
    }
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f, 0.1f})); // NaN to 0.1 was no change

    // Pressing three quarters along sets the value there at once, and dragging follows.
    values.clear();
    // The slider spans x 300 to 500 and the press is at 450, so the share is (450 - 300) / 200 =
    // 0.75 and the value 0.1 + 0.9 * 0.75 = 0.775.
    Press(Centre({50, 0}));
    EXPECT_NEAR(slider->Value(), 0.1f + 0.9f * 0.75f, 1e-4f);
    EXPECT_NEAR(RectTransform::Of(fill).AnchorMax().x, 0.75f, 1e-4f);
    EXPECT_NEAR(RectTransform::Of(handle).AnchorMin().x, 0.75f, 1e-4f);
    Move(Centre({-300, 0})); // past the start: clamps
    Release(Centre({-300, 0}));
    EXPECT_FLOAT_EQ(slider->Value(), 0.1f);
    // One change for the press and one for the move; the release at the same point adds none.
    EXPECT_EQ(values.size(), 2u);

    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    slider->SetValue(6.6f);
    EXPECT_FLOAT_EQ(slider->Value(), 7.0f);
    slider->SetInteractable(false);
    // This press is at the left end, which would mean 0 if the slider still took input.
    Press(Centre({-100, 0}));
    Release(Centre({-100, 0}));
    EXPECT_FLOAT_EQ(slider->Value(), 7.0f);
}

TEST_F(WidgetsTest, InputFieldEditsWhenPressedAndEndsOnReturnOrAPressElsewhere) {
    SceneObject& o = Panel("Name", nullptr, {0, 0}, {200, 30});
    SceneObject& label = Element("Text", &o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    SceneObject& hint = Element("Placeholder", &o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* field = o.AddComponent<InputField>();
    field->SetTextComponent(label.AddComponent<Text>());
    field->SetPlaceholder(hint.AddComponent<Text>());
    field->SetCharacterLimit(6);
    std::vector<std::string> changed, ended;
    field->OnValueChanged.Add([&](const std::string& t) { changed.push_back(t); });
    field->OnEndEdit.Add([&](const std::string& t) { ended.push_back(t); });

    ui->SubmitText("ignored"); // not editing yet
    Frame();
    EXPECT_EQ(field->GetText(), "");
    EXPECT_TRUE(field->Placeholder()->Enabled());

    Tap(Centre());
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(ui->WantsTextInput());
    // The two escaped bytes are one UTF-8 character, so this is four characters in five bytes. The
    // second text arrives in the same frame and only its first two characters fit under the limit
    // of six.
    ui->SubmitText("Gun\xC3\xA9");
    ui->SubmitText(" long name");
    Frame();
    EXPECT_EQ(field->GetText(), "Gun\xC3\xA9 l"); // six characters
    // The three keys remove the l, the space and the accented letter, the last of which must lose
    // both its bytes at once.
    ui->SubmitKey(UiKey::Backspace);
    ui->SubmitKey(UiKey::Backspace);
    ui->SubmitKey(UiKey::Backspace);
    Frame();
    EXPECT_EQ(field->GetText(), "Gun");
    // Only the first three characters are compared, because a caret may follow them while the
    // field is being edited.
    EXPECT_EQ(field->TextComponent()->GetText().substr(0, 3), "Gun");
    ui->SubmitKey(UiKey::Return);
    Frame();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Gun"}));
    EXPECT_EQ(field->TextComponent()->GetText(), "Gun"); // no caret once done

    Tap(Centre());
    // The field covers x 300 to 500 and y 285 to 315, so (5, 5) is well outside; the press there
    // ends the edit and brings the second end notification.
    Tap({5, 5}); // elsewhere
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_FALSE(ui->WantsTextInput());

    field->SetContentType(ContentType::IntegerNumber);
    // The letter and the point are dropped while the leading minus stays, which leaves five
    // characters, within the limit of six.
    field->SetText("-12a3.4");
    EXPECT_EQ(field->GetText(), "-1234");
    field->SetTextWithoutNotify("77");
    // The last recorded change is still the earlier one, as the quiet setter told no listener.
    EXPECT_EQ(changed.back(), "-1234");
    field->SetInteractable(false);
    Tap(Centre());
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(WidgetsTest, ButtonTintsItsGraphicForHoverPressAndDisabled) {
    SceneObject& o = Panel("Ok", nullptr, {0, 0}, {100, 40});
    auto* button = o.AddComponent<Button>();
    ColorBlock colors;
    // Without a fade the tint jumps to its target, so exact colours can be compared right after
    // each event.
    colors.fadeDuration = 0.0f;
    colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
    colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    colors.disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};
    button->SetColors(colors);
    UiImage* image = o.GetComponent<UiImage>();
    EXPECT_EQ(image->Tint(), glm::vec4(1.0f));
    Pointer(PointerPhase::Hover, Centre(), kMousePointerId);
    EXPECT_EQ(button->CurrentSelectionState(), SelectionState::Highlighted);
    EXPECT_EQ(image->Tint(), glm::vec4(0.9f, 0.9f, 0.9f, 1));
    Pointer(PointerPhase::Began, Centre(), kMousePointerId);
    EXPECT_EQ(image->Tint(), glm::vec4(0.5f, 0.5f, 0.5f, 1));
    Pointer(PointerPhase::Ended, Centre(), kMousePointerId);
    // The mouse still rests on the button after the release, so it has to move away before the
    // normal tint returns.
    Pointer(PointerPhase::Hover, {5, 5}, kMousePointerId);
    EXPECT_EQ(image->Tint(), glm::vec4(1.0f));
    button->SetInteractable(false);
    Frame();
    EXPECT_EQ(image->Tint(), glm::vec4(0.5f, 0.5f, 0.5f, 0.5f));

    // With a fade the tint blends over real time.
    colors.fadeDuration = 0.2f;
    button->SetColors(colors);
    button->SetInteractable(true);
    Frame();
    // One frame is 1/30 s, a sixth of the 0.2 s fade, so alpha must be strictly between the
    // disabled 0.5 and the full 1. Ten more frames add a third of a second, which is enough to
    // finish.
    const float a = image->Tint().a;
    EXPECT_GT(a, 0.5f);
    EXPECT_LT(a, 1.0f);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(image->Tint(), glm::vec4(1.0f));
}

} // namespace
} // namespace engine::testing_ui
