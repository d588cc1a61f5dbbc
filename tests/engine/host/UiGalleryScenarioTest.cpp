// Scenario: the shipped "ui-gallery" scene, booted by the headless host at a landscape and a
// portrait screen. A scripted finger clicks buttons, drags sliders and a list, and flips
// toggles, aiming at where the scaled layout put each widget.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/ComponentRegistry.h"
#include "engine/host/EngineComponents.h"
#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "support/SourceDir.h"

namespace {

using engine::SceneObject;

class UiGalleryScenario : public ::testing::TestWithParam<glm::ivec2> {
protected:
    engine::ScriptedInputSource finger;
    std::unique_ptr<engine::HeadlessHost> host;

    void SetUp() override {
        engine::Screen::SetSize(GetParam().x, GetParam().y);
        engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        host = std::make_unique<engine::HeadlessHost>((testing_support::SourceDir() / "data").string());
        ASSERT_TRUE(host->Boot());
        ASSERT_TRUE(host->LoadScene("ui-gallery"));
        engine::InputSystem::Of(host->GetWorld()).SetSource(&finger);
        host->RunFrames(1); // lays the gallery out for this screen
    }
    void TearDown() override {
        host.reset();
        engine::Screen::SetSize(1280, 720);
    }

    SceneObject& Find(const std::string& path) {
        SceneObject* o = host->GetWorld().FindObject("Canvas/Gallery/" + path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return *o;
    }
    template <typename T>
    T& Widget(const std::string& path) {
        T* c = Find(path).GetComponent<T>();
        if (!c) ADD_FAILURE() << path << " has no such widget";
        return *c;
    }
    // A point of an element's rectangle on the screen, `at` from its lower-left (0) to upper-right (1) corner.
    glm::vec2 ScreenPoint(const std::string& path, glm::vec2 at = {0.5f, 0.5f}) {
        glm::vec3 corners[4];
        engine::RectTransform::Of(Find(path)).GetWorldCorners(corners);
        const glm::vec2 lo(corners[0]), hi(corners[2]);
        return lo + (hi - lo) * at; // overlay canvases: world space is screen pixels
    }
    void Tap(glm::vec2 p) {
        finger.TouchDown(0, p);
        host->RunFrames(1);
        finger.TouchUp(0);
        host->RunFrames(1);
    }
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 6) {
        finger.TouchDown(0, from);
        host->RunFrames(1);
        for (int i = 1; i <= steps; ++i) {
            finger.TouchMove(0, from + (to - from) * (float(i) / float(steps)));
            host->RunFrames(1);
        }
        finger.TouchUp(0);
        host->RunFrames(1);
    }
};

TEST_P(UiGalleryScenario, ButtonsClickUnlessLocked) {
    int fired = 0, locked = 0;
    Widget<engine::Button>("Row2/Buttons/Body/Row/Fire").OnClick.Add([&] { ++fired; });
    Widget<engine::Button>("Row2/Buttons/Body/Row2/Locked").OnClick.Add([&] { ++locked; });
    Tap(ScreenPoint("Row2/Buttons/Body/Row/Fire"));
    EXPECT_EQ(fired, 1);
    Tap(ScreenPoint("Row2/Buttons/Body/Row/Fire", {0.95f, 0.1f})); // near its corner
    EXPECT_EQ(fired, 2);
    // A press that slides off the button before lifting is no click.
    Drag(ScreenPoint("Row2/Buttons/Body/Row/Fire"), ScreenPoint("Row2/Buttons/Title"));
    EXPECT_EQ(fired, 2);
    Tap(ScreenPoint("Row2/Buttons/Body/Row2/Locked"));
    EXPECT_EQ(locked, 0) << "not interactable";
}

TEST_P(UiGalleryScenario, SlidersFollowTheFinger) {
    auto& volume = Widget<engine::Slider>("Row2/Sliders/Body/Volume");
    EXPECT_FLOAT_EQ(volume.Value(), 0.65f);
    std::vector<float> changes;
    volume.OnValueChanged.Add([&](float v) { changes.push_back(v); });
    // The handle travels along its slide area: 0 at its left end, 1 at its right.
    const std::string area = "Row2/Sliders/Body/Volume/HandleArea";
    Drag(ScreenPoint(area, {0.1f, 0.5f}), ScreenPoint(area, {0.9f, 0.5f}));
    EXPECT_NEAR(volume.Value(), 0.9f, 0.01f);
    ASSERT_GE(changes.size(), 2u) << "raised while dragging";
    EXPECT_NEAR(changes.front(), 0.1f, 0.01f) << "the press itself moves the handle";
    EXPECT_FLOAT_EQ(changes.back(), volume.Value());
    // Dragging past the end stops at the maximum.
    Drag(ScreenPoint(area, {0.5f, 0.5f}), ScreenPoint(area, {1.3f, 0.5f}));
    EXPECT_FLOAT_EQ(volume.Value(), 1.0f);

    auto& rounds = Widget<engine::Slider>("Row2/Sliders/Body/Rounds");
    Drag(ScreenPoint("Row2/Sliders/Body/Rounds/HandleArea", {0.7f, 0.5f}),
         ScreenPoint("Row2/Sliders/Body/Rounds/HandleArea", {0.33f, 0.5f}));
    EXPECT_FLOAT_EQ(rounds.Value(), 3.0f) << "whole numbers from 0 to 10";

    auto& height = Widget<engine::Slider>("Row2/Sliders/Body/Height");
    Drag(ScreenPoint("Row2/Sliders/Body/Height/HandleArea", {0.5f, 0.4f}),
         ScreenPoint("Row2/Sliders/Body/Height/HandleArea", {0.5f, 0.75f}));
    EXPECT_NEAR(height.Value(), 0.75f, 0.01f) << "the vertical slider grows upwards";
}

TEST_P(UiGalleryScenario, TogglesFlipAndTheGroupKeepsOneOn) {
    auto& single = Widget<engine::Toggle>("Row2/Toggles/Body/Modes/Single");
    auto& burst = Widget<engine::Toggle>("Row2/Toggles/Body/Modes/Burst");
    auto& automatic = Widget<engine::Toggle>("Row2/Toggles/Body/Modes/Auto");
    auto& sound = Widget<engine::Toggle>("Row2/Toggles/Body/Options/Sound");
    ASSERT_TRUE(burst.IsOn());
    ASSERT_FALSE(single.IsOn());
    EXPECT_TRUE(burst.CheckGraphic()->Enabled()) << "its check mark shows";

    Tap(ScreenPoint("Row2/Toggles/Body/Modes/Single/Label")); // the label is part of the toggle
    EXPECT_TRUE(single.IsOn());
    EXPECT_FALSE(burst.IsOn());
    EXPECT_FALSE(automatic.IsOn());
    EXPECT_FALSE(burst.CheckGraphic()->Enabled());
    EXPECT_TRUE(single.CheckGraphic()->Enabled());
    Tap(ScreenPoint("Row2/Toggles/Body/Modes/Single/Box"));
    EXPECT_TRUE(single.IsOn()) << "the group does not allow switching the last one off";
    Tap(ScreenPoint("Row2/Toggles/Body/Modes/Auto/Box"));
    EXPECT_TRUE(automatic.IsOn());
    EXPECT_FALSE(single.IsOn());

    ASSERT_TRUE(sound.IsOn());
    Tap(ScreenPoint("Row2/Toggles/Body/Options/Sound/Box"));
    EXPECT_FALSE(sound.IsOn()) << "a toggle outside the group switches off";
    EXPECT_TRUE(automatic.IsOn());
}

TEST_P(UiGalleryScenario, TheListScrollsUnderAFingerAndTheMaskKeepsItsItemsInside) {
    auto& list = Widget<engine::ScrollRect>("Row3/VerticalScroll/Body/View");
    const std::string view = "Row3/VerticalScroll/Body/View/Viewport";
    EXPECT_FLOAT_EQ(list.ContentPosition().y, 0.0f);
    // A slow upward drag of 60 pixels carries the content with it.
    const glm::vec2 from = ScreenPoint(view, {0.5f, 0.3f});
    Drag(from, from + glm::vec2(0, 60), 12);
    const float scale = engine::Screen::Width() > engine::Screen::Height() ? 1.0f : 800.0f / 960.0f; // the canvas's
    EXPECT_GT(list.ContentPosition().y, 40.0f / scale);
    // The first item now lies above the viewport: the mask keeps pointers from reaching it there.
    const glm::vec2 item = ScreenPoint(view + "/Content/Item1");
    ASSERT_GT(item.y, ScreenPoint(view, {0.5f, 1.0f}).y);
    SceneObject* hit = engine::UiSystem::Of(host->GetWorld())->Raycast(host->GetWorld(), item);
    for (SceneObject* o = hit; o; o = o->Parent()) EXPECT_NE(o->Name(), "Item1");
    EXPECT_EQ(engine::UiSystem::Of(host->GetWorld())->Raycast(host->GetWorld(), ScreenPoint(view + "/Content/Item4")),
              &Find(view + "/Content/Item4"))
        << "an item inside the viewport is hit";
}

INSTANTIATE_TEST_SUITE_P(Screens, UiGalleryScenario, ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(800, 1280)),
                         [](const auto& info) { return info.param.x > info.param.y ? "Landscape" : "Portrait"; });

} // namespace
