/*
 * Feeds pointers to the UI and checks which components hear about them, and in what order.
 * Listener components append "Object:event" to one log in the fixture, which a test empties with
 * Take() and compares with the expected sequence. Pointers arrive through the fixture helpers,
 * through SubmitPointer followed by Frame(), or from a scripted source behind the input system.
 * Hits depend on canvas order, drawing order, masks and groups; the event then goes to the hit
 * object or to a parent that handles it.
 */
#include "UiTestWorld.h"

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"

#include <string>
#include <vector>

namespace engine::testing_ui {
namespace {

using Log_ = std::vector<std::string>;

// Writes down the object that handled the event, which may be a parent of the one that was hit.
// The log pointer has to be set before the first event, which Listen() does.
struct Clicks : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
    Log_* log = nullptr;
    void Note(const char* what) { log->push_back(Owner().Name() + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
};

// Kept apart from Clicks so that a hover test's log holds enter and exit events alone.
struct Hover : Component, IPointerEnterHandler, IPointerExitHandler {
    Log_* log = nullptr;
    void OnPointerEnter(PointerEventData&) override { log->push_back(Owner().Name() + ":enter"); }
    void OnPointerExit(PointerEventData&) override { log->push_back(Owner().Name() + ":exit"); }
};

// Records the pointer position along with the log entry, so entry i of positions belongs to the
// i-th drag event since the component was added. Take() does not clear positions.
struct Drags : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    Log_* log = nullptr;
    std::vector<glm::vec2> positions;
    void OnBeginDrag(PointerEventData& d) override { log->push_back(Owner().Name() + ":begin"), positions.push_back(d.position); }
    void OnDrag(PointerEventData& d) override { log->push_back(Owner().Name() + ":drag"), positions.push_back(d.position); }
    void OnEndDrag(PointerEventData& d) override { log->push_back(Owner().Name() + ":end"), positions.push_back(d.position); }
};

class EventRoutingTest : public UiTestWorld {
protected:
    // Adds a listener and connects it to the fixture's log in one step. T needs a public log
    // member of type Log_*.
    template <typename T>
    T& Listen(SceneObject& o) {
        T* t = o.AddComponent<T>();
        t->log = &log;
        return *t;
    }
    // Swapping leaves the shared log empty but in place, so the listeners' pointers stay good and
    // the next Take() returns just the events that came after this one.
    Log_ Take() {
        Log_ out;
        out.swap(log);
        return out;
    }
    // Listeners keep the address of this vector, so its contents may change but the object may not
    // be replaced.
    Log_ log;
};

TEST_F(EventRoutingTest, TheTopmostElementTakesThePointerAndEventsBubbleToTheirHandler) {
    SceneObject& back = Panel("Back", nullptr, {0, 0}, {200, 200});
    SceneObject& front = Panel("Front", nullptr, {50, 0}, {200, 200}); // drawn later: on top
    SceneObject& icon = Panel("Icon", &front, {0, 0}, {20, 20});      // no handlers of its own
    Listen<Clicks>(back);
    Listen<Clicks>(front);
    (void)icon;

    // Back covers -100..100 and Front -50..150 around the centre, so 20 lies on both and -80 on
    // Back alone.
    Tap(Centre({20, 0})); // where both overlap
    EXPECT_EQ(Take(), (Log_{"Front:down", "Front:up", "Front:click"}));
    Tap(Centre({-80, 0})); // only the back one
    EXPECT_EQ(Take(), (Log_{"Back:down", "Back:up", "Back:click"}));
    Tap(Centre({50, 0})); // the icon: its parent handles the events
    EXPECT_EQ(Take(), (Log_{"Front:down", "Front:up", "Front:click"}));

    // A graphic that is not a raycast target lets the pointer through.
    front.GetComponent<UiImage>()->SetRaycastTarget(false);
    icon.GetComponent<UiImage>()->SetRaycastTarget(false);
    Tap(Centre({20, 0}));
    EXPECT_EQ(Take(), (Log_{"Back:down", "Back:up", "Back:click"}));
}

TEST_F(EventRoutingTest, CanvasGroupsSortingOrderAndInvisiblePanels) {
    SceneObject& back = Panel("Back", nullptr, {0, 0}, {200, 200});
    SceneObject& front = Panel("Front", nullptr, {0, 0}, {200, 200});
    Listen<Clicks>(back);
    Listen<Clicks>(front);
    auto* group = front.AddComponent<CanvasGroup>();

    group->SetAlpha(0.0f); // invisible still catches pointers
    Tap(Centre());
    // The first entry is enough to tell who won the press; Take() throws away the up and click
    // that follow.
    EXPECT_EQ(Take().front(), "Front:down");
    group->SetBlocksRaycasts(false); // a group that does not block: the pointer passes through
    Tap(Centre());
    EXPECT_EQ(Take().front(), "Back:down");

    // A second canvas sorted below the first: its panel loses even though it is newer.
    SceneObject& lowObject = world.CreateObject("Low");
    // The large panel covers Back completely, so the canvas order alone decides who gets the
    // pointer here.
    lowObject.AddComponent<Canvas>()->SetSortingOrder(-1);
    SceneObject& low = Panel("LowPanel", &lowObject, {0, 0}, {600, 600});
    Listen<Clicks>(low);
    Tap(Centre());
    EXPECT_EQ(Take().front(), "Back:down");
    // Raising the same canvas above the first flips the result without touching the panels.
    lowObject.GetComponent<Canvas>()->SetSortingOrder(1);
    Tap(Centre());
    EXPECT_EQ(Take().front(), "LowPanel:down");
}

TEST_F(EventRoutingTest, OverUiReflectsThisFramesFingers) {
    Panel("Button", nullptr, {0, 0}, {100, 100});
    // Finger 3 lands on the button and finger 5 in the lower-left corner, far from it, so the
    // answers have to be kept per finger.
    ui->SubmitPointer({3, Centre(), PointerPhase::Began, {}});
    ui->SubmitPointer({5, {10, 10}, PointerPhase::Began, {}});
    Frame();
    EXPECT_TRUE(ui->IsPointerOverUi(3));
    EXPECT_TRUE(IsPointerOverUi(3)); // through the query the input layer uses
    EXPECT_FALSE(ui->IsPointerOverUi(5));
    EXPECT_FALSE(ui->IsPointerOverUi(7)); // no such finger
    // The lifted finger is still answered for in the frame it lifts, and not after.
    ui->SubmitPointer({3, Centre(), PointerPhase::Ended, {}});
    ui->SubmitPointer({5, {10, 10}, PointerPhase::Stationary, {}});
    Frame();
    EXPECT_TRUE(ui->IsPointerOverUi(3));
    // Finger 3 is not submitted this time, so its answer from the previous frame must be gone.
    ui->SubmitPointer({5, {10, 10}, PointerPhase::Ended, {}});
    Frame();
    EXPECT_FALSE(ui->IsPointerOverUi(3));
    // The mouse pointer was not submitted in this test, and an unknown id answers false.
    EXPECT_FALSE(EventSystem::Current()->IsPointerOverUi(kMousePointerId));
}

TEST_F(EventRoutingTest, FingersComeFromTheInputSystemAndAnswerInTheFrameTheyLand) {
    SceneObject& o = Panel("Fire", nullptr, {0, 0}, {100, 100});
    auto* button = o.AddComponent<Button>();
    int clicks = 0;
    button->OnClick.Add([&] { ++clicks; });
    ScriptedInputSource source;
    // The source is handed over by pointer and has to outlive the frames below.
    InputSystem::Of(world).SetSource(&source);

    // Something that runs in the frame, as the game's touch reader does, sees this frame's answer.
    struct Reader : Component {
        std::vector<int> seen;
        // Packs two answers into one number: 1 for finger 0 and 2 for the mouse pointer id, so 3
        // means over UI under both ids.
        void OnFrame() override { seen.push_back(engine::IsPointerOverUi(0) + 2 * engine::IsPointerOverUi(kMousePointerId)); }
    };
    auto* reader = world.CreateObject("Reader").AddComponent<Reader>();
    source.TouchDown(0, Centre());
    Frame();
    source.TouchUp(0);
    Frame();
    Frame();
    // The corner is off the button: a finger that is down but not over UI has to give 0, the same
    // as no finger.
    source.TouchDown(0, {5, 5});
    Frame();
    // The click comes from the first touch; the second goes down elsewhere and adds none.
    EXPECT_EQ(clicks, 1);
    // Pressed on the button: over UI as finger 0 and as the pointer, also in the frame it lifts.
    EXPECT_EQ(reader->seen, (std::vector<int>{3, 3, 0, 0}));
}

TEST_F(EventRoutingTest, DragThatLeavesTheElementStaysWithItAndEndsWithoutAClick) {
    SceneObject& pad = Panel("Pad", nullptr, {0, 0}, {100, 100});
    Listen<Clicks>(pad);
    Drags& drags = Listen<Drags>(pad);

    Press(Centre());
    // The offset is measured from the press. 4 pixels stay silent, while the 30 of the next move
    // pass the threshold and give a begin and a drag in one frame.
    Move(Centre({4, 0})); // under the 10 px threshold: no drag yet
    EXPECT_EQ(Take(), (Log_{"Pad:down"}));
    Move(Centre({30, 0}));
    Move(Centre({200, 0})); // off the pad
    Move(Centre({200, 0})); // not moving: no drag event
    // The release is at a new position, so it brings a last drag to 250 before up and end.
    Release(Centre({250, 0}));
    // The three drags are those to 30, 200 and 250. There is no click after the up, since a drag
    // had begun.
    EXPECT_EQ(Take(), (Log_{"Pad:begin", "Pad:drag", "Pad:drag", "Pad:drag", "Pad:up", "Pad:end"}));
    EXPECT_EQ(drags.positions.back(), Centre({250, 0}));

    // Moving a little and releasing over it is still a click.
    Press(Centre());
    // (3, 3) is about 4.2 pixels from the press, still under the threshold.
    Move(Centre({3, 3}));
    Release(Centre({3, 3}));
    EXPECT_EQ(Take(), (Log_{"Pad:down", "Pad:up", "Pad:click"}));
    // Released elsewhere without dragging: up, no click.
    Press(Centre());
    // The jump comes together with the release, so no drag begins in spite of the distance; the up
    // still goes to the pad that was pressed.
    Release({5, 5});
    EXPECT_EQ(Take(), (Log_{"Pad:down", "Pad:up"}));
}

TEST_F(EventRoutingTest, DraggingAListUnderATileCancelsTheTilesClick) {
    SceneObject& list = Panel("List", nullptr, {0, 0}, {400, 100});
    SceneObject& tile = Panel("Tile", &list, {0, 0}, {80, 80});
    // The tile has no drag handler and the list no click handler, so a single press has to serve
    // two objects.
    Listen<Drags>(list);
    Listen<Clicks>(tile);
    Press(Centre());
    Move(Centre({-40, 0}));
    Move(Centre({-60, 0}));
    Release(Centre({-60, 0}));
    // When the list takes the drag, the tile gets its up at once, between begin and the first
    // drag, and no click. The release is where the last move ended, so it adds no drag, just the
    // end.
    EXPECT_EQ(Take(), (Log_{"Tile:down", "List:begin", "Tile:up", "List:drag", "List:drag", "List:end"}));
}

TEST_F(EventRoutingTest, TwoFingersWorkTwoElementsAtOnce) {
    SceneObject& fire = Panel("Fire", nullptr, {-200, 0}, {100, 100});
    SceneObject& look = Panel("Look", nullptr, {150, 0}, {300, 300});
    Listen<Clicks>(fire);
    Listen<Drags>(look);
    ui->SubmitPointer({0, Centre({-200, 0}), PointerPhase::Began, {}});
    ui->SubmitPointer({1, Centre({150, 0}), PointerPhase::Began, {}});
    Frame();
    // A finger that rests is still submitted, as Stationary, in the frames while it is down.
    ui->SubmitPointer({0, Centre({-200, 0}), PointerPhase::Stationary, {}});
    ui->SubmitPointer({1, Centre({180, 20}), PointerPhase::Moved, {}});
    Frame();
    ui->SubmitPointer({0, Centre({-200, 0}), PointerPhase::Ended, {}});
    ui->SubmitPointer({1, Centre({180, 20}), PointerPhase::Ended, {}});
    Frame();
    // Within a frame the events follow the order of submission: in the last one finger 0's up and
    // click come before finger 1's end. Look has no click listener, so its down and up leave no
    // entry.
    EXPECT_EQ(Take(), (Log_{"Fire:down", "Look:begin", "Look:drag", "Fire:up", "Fire:click", "Look:end"}));
}

TEST_F(EventRoutingTest, MouseHoverEntersAndExitsDownToTheCommonParent) {
    SceneObject& bar = Panel("Bar", nullptr, {0, 0}, {400, 100});
    SceneObject& left = Panel("Left", &bar, {-100, 0}, {100, 100});
    SceneObject& right = Panel("Right", &bar, {100, 0}, {100, 100});
    Listen<Hover>(bar);
    Listen<Hover>(left);
    Listen<Hover>(right);
    Pointer(PointerPhase::Hover, Centre({-100, 0}), kMousePointerId);
    // Entering goes from the hit element outwards to its parent.
    EXPECT_EQ(Take(), (Log_{"Left:enter", "Bar:enter"}));
    EXPECT_TRUE(ui->IsPointerOverUi(kMousePointerId));
    Pointer(PointerPhase::Hover, Centre({100, 0}), kMousePointerId);
    // Bar is a parent of both, so it stays entered and hears nothing when the pointer crosses from
    // one child to the other.
    EXPECT_EQ(Take(), (Log_{"Left:exit", "Right:enter"}));
    Pointer(PointerPhase::Hover, {5, 5}, kMousePointerId);
    // Leaving for empty screen exits the innermost element first, then its parent.
    EXPECT_EQ(Take(), (Log_{"Right:exit", "Bar:exit"}));
    EXPECT_FALSE(ui->IsPointerOverUi(kMousePointerId));
}

TEST_F(EventRoutingTest, MasksClipHitsAndAThrowingHandlerIsLogged) {
    SceneObject& viewport = Element("Viewport", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    viewport.AddComponent<RectMask>();
    // In x the item spans 0..200 and the viewport -50..50 around the centre, so 120 hits the item
    // outside the mask and 30 lies inside both.
    SceneObject& item = Panel("Item", &viewport, {100, 0}, {200, 50}); // half outside the mask
    struct Thrower : Component, IPointerDownHandler {
        int calls = 0;
        void OnPointerDown(PointerEventData&) override {
            ++calls;
            throw std::runtime_error("bad handler");
        }
    };
    auto* thrower = item.AddComponent<Thrower>();
    int errors = 0;
    // Counts an error only if it carries both the exception's text and the name of the object, so
    // a message that does not say where it came from would fail the test.
    Log::SetSink([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Error && m.find("bad handler") != std::string_view::npos &&
            m.find("Item") != std::string_view::npos)
            ++errors;
    });
    Tap(Centre({120, 0})); // on the item, but outside the viewport
    EXPECT_EQ(thrower->calls, 0);
    Tap(Centre({30, 0}));
    // The second tap shows that an exception does not stop later events from reaching the same
    // handler.
    Tap(Centre({30, 0}));
    // The sink refers to the local counter, so it has to be removed before the test returns.
    Log::SetSink({});
    EXPECT_EQ(thrower->calls, 2);
    EXPECT_EQ(errors, 2);
}

TEST_F(EventRoutingTest, ButtonClicksOnlyWhenInteractable) {
    SceneObject& o = Panel("Ok", nullptr, {0, 0}, {100, 40});
    auto* button = o.AddComponent<Button>();
    int clicks = 0;
    button->OnClick.Add([&] { ++clicks; });
    Tap(Centre());
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    Tap(Centre());
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(true);
    // The group sits on the canvas object above the button, and the button's own flag is on again,
    // so what blocks the next tap is inherited.
    auto* group = canvasObject->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Tap(Centre());
    EXPECT_EQ(clicks, 1);
    group->SetInteractable(true);
    // Removing every listener really removes them all.
    button->OnClick.Clear();
    button->OnClick.Add([&] { clicks += 10; });
    Tap(Centre());
    // 1 + 10. If the first listener had survived Clear(), the count would be 12.
    EXPECT_EQ(clicks, 11);
}

} // namespace
} // namespace engine::testing_ui
