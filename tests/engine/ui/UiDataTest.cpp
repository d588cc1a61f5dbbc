/*
 * Writes small JSON scenes to a temporary folder, loads them through DataLibrary and checks what
 * arrives in the World: component fields, references between objects, laid-out sizes and the
 * issues put in the LoadReport. Each test writes its index and its scene file, then runs LoadIndex
 * before BuildScene, which asks for the scene by the name listed in the index. The scene with good
 * values is also stepped and pressed, so the loaded button is checked by behaviour as well as by
 * its fields. The scene with bad values is judged by where each issue was reported.
 */
#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace engine {
namespace {

class UiDataTest : public ::testing::Test {
protected:
    // Runs before each test on the process-wide registry, which has to know the type names used in
    // the JSON before a scene is built. The screen matches the scene's reference resolution:
    // 1280/1280 and 720/720 are both 1, so the canvas scale is 1 whatever the width-or-height
    // blend.
    void SetUp() override {
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        RegisterUiComponents(ComponentRegistry::Global());
        Screen::SetSize(1280, 720);
    }
    // The library and the world are locals of the test body, so both are gone before their folder
    // is deleted.
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the library reads it. The subfolder must already exist, because ofstream does not
    // create directories.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    // The process id and the test name keep tests that run at the same time out of each other's
    // folders. The initialiser runs when the fixture is constructed, by which time the test
    // framework has set the current test.
    fs::path dir = fs::temp_directory_path() / ("bw-ui-data-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(UiDataTest, SceneBuildsAWorkingUiWithItsReferences) {
    Write("scenes.json", R"({"scenes": ["menu"]})");
    // References come in two forms: a path with a component type after a colon
    // (Canvas/Play:UiImage) and a bare path, where the field's own type picks the component. Some
    // point forward: the Slider names Canvas/Volume/Fill, which stands later in the text as its
    // child, so such a reference can be met only once the child exists.
    Write("scenes/menu.json", R"({"objects": [
      {"name": "EventSystem", "components": [{"type": "EventSystem", "fields": {"_dragThreshold": 12}}]},
      {"name": "Canvas", "components": [
         {"type": "Canvas", "fields": {"_sortingOrder": 3}},
         {"type": "CanvasScaler", "fields": {"_uiScaleMode": "ScaleWithScreenSize",
                                             "_referenceResolution": [1280, 720], "_matchWidthOrHeight": 0.5}}],
       "children": [
        {"name": "Play", "position": [0, 0, 2], "components": [
           {"type": "RectTransform", "fields": {"_anchorMin": [1, 0], "_anchorMax": [1, 0], "_pivot": [1, 0],
                                                 "_anchoredPosition": [-20, 20], "_sizeDelta": [200, 60]}},
           {"type": "UiImage", "fields": {"_color": "#336699ff"}},
           {"type": "Button", "fields": {"_targetGraphic": "Canvas/Play:UiImage",
                                         "_colors": {"pressedColor": [0.5, 0.5, 0.5], "fadeDuration": 0}}}],
         "children": [{"name": "Label", "components": [
           {"type": "RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}},
           {"type": "Text", "fields": {"_text": "Play", "_fontSize": 28, "_alignment": "MiddleCenter",
                                       "_fontStyle": "Bold", "_raycastTarget": false}}]}]},
        {"name": "Volume", "components": [
           {"type": "RectTransform", "fields": {"_sizeDelta": [300, 20]}},
           {"type": "UiImage"},
           {"type": "Slider", "fields": {"_minValue": 0, "_maxValue": 10, "_wholeNumbers": true, "_value": 3.4,
                                         "_fillRect": "Canvas/Volume/Fill"}}],
         "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "UiImage"}]}]},
        {"name": "List", "components": [
           {"type": "RectTransform", "fields": {"_sizeDelta": [400, 100], "_anchoredPosition": [0, -200]}},
           {"type": "RectMask"}, {"type": "UiImage"},
           {"type": "ScrollRect", "fields": {"_content": "Canvas/List/Strip", "_vertical": false,
                                             "_movementType": "Unrestricted", "_decelerationRate": 0.5}}],
         "children": [{"name": "Strip", "components": [
           {"type": "RectTransform", "fields": {"_anchorMin": [0, 0], "_anchorMax": [0, 1], "_pivot": [0, 0.5]}},
           {"type": "HorizontalLayoutGroup", "fields": {"_padding": {"left": 8, "right": 8}, "_spacing": 4}},
           {"type": "ContentSizeFitter", "fields": {"_horizontalFit": "PreferredSize"}}]}]},
        {"name": "Fade", "components": [{"type": "CanvasGroup", "fields": {"_alpha": 0.4}},
                                        {"type": "ToggleGroup"}],
         "children": [{"name": "Smoke", "components": [
           {"type": "RectTransform"}, {"type": "UiImage"},
           {"type": "Toggle", "fields": {"_isOn": true, "_group": "Canvas/Fade"}}]}]}]}]})");
    DataLibrary library(dir.string());
    LoadReport report;
    ASSERT_TRUE(library.LoadIndex(report));
    World world;
    world.MakeCurrent();
    UiSystem& ui = world.AddSystem<UiSystem>();
    // The message is evaluated only when the build fails, so the first issue is not read from an
    // empty list on success.
    ASSERT_TRUE(library.BuildScene(world, "menu", report)) << report.Issues()[0].ToString();
    // One frame runs before anything is read, because the sizes checked below come from layout and
    // not straight from the JSON.
    world.Step(1.0f / 30);

    SceneObject* play = world.FindObject("Canvas/Play");
    ASSERT_NE(play, nullptr);
    auto* button = play->GetComponent<Button>();
    EXPECT_EQ(button->TargetGraphic(), play->GetComponent<UiImage>());
    EXPECT_EQ(button->Colors().pressedColor, Color(0.5f, 0.5f, 0.5f));
    // The hex pairs are divided by 255: 33 is 51 and gives 0.2, 66 is 102 and gives 0.4, 99 is 153
    // and gives 0.6, ff gives 1.
    EXPECT_EQ(play->GetComponent<UiImage>()->GetColor(), Color(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(world.FindObject("Canvas")->GetComponent<Canvas>()->SortingOrder(), 3);
    EXPECT_EQ(EventSystem::CurrentOf(world)->DragThreshold(), 12);
    // The rectangle fields place the button; the pose only gives its depth.
    EXPECT_EQ(RectTransform::Of(*play).AnchoredPosition3D(), glm::vec3(-20, 20, 2));
    Text* label = world.FindObject("Canvas/Play/Label")->GetComponent<Text>();
    EXPECT_EQ(label->GetText(), "Play");
    EXPECT_EQ(label->GetFontStyle(), FontStyle::Bold);
    EXPECT_EQ(label->Alignment(), TextAnchor::MiddleCenter);
    // Anchors from 0 to 1 with a size delta of 0 make the label as large as its parent, the 200 x
    // 60 button.
    EXPECT_EQ(label->Rect().Size(), glm::vec2(200, 60));

    auto* slider = world.FindObject("Canvas/Volume")->GetComponent<Slider>();
    // The 3.4 in the data is rounded because the slider takes whole numbers.
    EXPECT_FLOAT_EQ(slider->Value(), 3.0f);
    // The fill's right anchor is the value's share of the range: (3 - 0) / (10 - 0) = 0.3.
    EXPECT_NEAR(slider->FillRect()->AnchorMax().x, 0.3f, 1e-6f);
    auto* scroll = world.FindObject("Canvas/List")->GetComponent<ScrollRect>();
    EXPECT_EQ(scroll->Content(), &RectTransform::Of(*world.FindObject("Canvas/List/Strip")));
    EXPECT_EQ(scroll->GetMovementType(), MovementType::Unrestricted);
    // Left and right padding add up to 8 + 8 = 16; the spacing of 4 counts only between children,
    // and there are none.
    EXPECT_FLOAT_EQ(scroll->Content()->Size().x, 16); // the fitter with no tiles: the padding
    auto* toggle = world.FindObject("Canvas/Fade/Smoke")->GetComponent<Toggle>();
    // The path names no component and the Fade object also holds a CanvasGroup, so the ToggleGroup
    // has to be found by type.
    EXPECT_EQ(toggle->Group(), world.FindObject("Canvas/Fade")->GetComponent<ToggleGroup>());
    EXPECT_TRUE(toggle->IsOn());

    // The button works: its lower-right corner is 20 units in from the screen's (scale 1 here).
    int clicks = 0;
    button->OnClick.Add([&] { ++clicks; });
    // The button is 200 x 60 with its lower-right corner at (1260, 20), so it covers x 1060 to
    // 1260 and y 20 to 80, and (1240, 40) is inside. Press and release each get a step of their
    // own.
    ui.SubmitPointer({0, {1280 - 40, 40}, PointerPhase::Began, {}});
    world.Step(1.0f / 30);
    ui.SubmitPointer({0, {1280 - 40, 40}, PointerPhase::Ended, {}});
    world.Step(1.0f / 30);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiDataTest, BadValuesAreReportedWithFileObjectAndField) {
    Write("scenes.json", R"({"scenes": ["bad"]})");
    // Seven fields on two objects are wrong in different ways: unknown enum names, numbers out of
    // range, a zero in a resolution and a reference to an object that does not exist. One bad
    // field must not hide the next, even on the same component.
    Write("scenes/bad.json", R"({"objects": [{"name": "Canvas", "components": [
      {"type": "Canvas", "fields": {"_renderMode": "Floating"}},
      {"type": "CanvasGroup", "fields": {"_alpha": 2}},
      {"type": "CanvasScaler", "fields": {"_referenceResolution": [0, 720], "_matchWidthOrHeight": -1}}],
      "children": [{"name": "Label", "components": [
        {"type": "Text", "fields": {"_fontSize": 0, "_alignment": "Centre"}},
        {"type": "Button", "fields": {"_targetGraphic": "Canvas/Nowhere"}}]}]}]})");
    DataLibrary library(dir.string());
    LoadReport report;
    ASSERT_TRUE(library.LoadIndex(report));
    World world;
    // The result is not asserted, since the report is what matters here; the lookup of Canvas at
    // the end therefore allows for null.
    library.BuildScene(world, "bad", report);
    std::vector<std::string> fields;
    for (const LoadIssue& issue : report.Issues()) {
        EXPECT_NE(issue.file.find("bad.json"), std::string::npos) << issue.ToString();
        // The issue's field already carries its component type, so the joined text reads like
        // "Canvas CanvasGroup._alpha".
        fields.push_back(issue.objectPath + " " + issue.field);
    }
    const std::vector<std::string> expected = {
        "Canvas Canvas._renderMode",        "Canvas CanvasGroup._alpha",
        "Canvas CanvasScaler._referenceResolution", "Canvas CanvasScaler._matchWidthOrHeight",
        "Canvas/Label Text._fontSize",      "Canvas/Label Text._alignment",
        "Canvas/Label Button._targetGraphic"};
    // Each entry is searched for by itself, so the order of the issues does not matter.
    for (const std::string& e : expected)
        EXPECT_NE(std::find(fields.begin(), fields.end(), e), fields.end()) << "missing: " << e;
    // Rejected values leave the defaults in place.
    if (SceneObject* canvas = world.FindObject("Canvas")) {
        EXPECT_FLOAT_EQ(canvas->GetComponent<CanvasGroup>()->Alpha(), 1.0f);
    }
}

} // namespace
} // namespace engine
