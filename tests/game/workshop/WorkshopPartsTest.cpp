// The workshop's parts on their own, in a bare world: the widgets, the automatic inspector's
// legs, the slideshow, and the UI manager's back stack and bottom strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTestWorld.h"
#include "game/workshop/AutoInspector.h"
#include "game/workshop/GunActivityUIManager.h"
#include "game/workshop/UiWidgets.h"

namespace {

using engine::PointerPhase;
using engine::SceneObject;

// Fixture for the whole suite. The base supplies the world, the canvas and the scripted pointer;
// nothing moves until a frame is run or an event is raised, so a test decides exactly when a part
// gets to act.
struct Parts : engine::testing_ui::UiTestWorld {
    // A button of type T filling a 200 x 80 panel at the screen centre.
    template <typename T>
    T* MakeButton(const char* name) {
        // The panel reaches 100 units to each side of the centre, so a point 300 to the right, as
        // the press test uses, is well off the button.
        SceneObject& o = Panel(name, nullptr, {0, 0}, {200, 80});
        return o.AddComponent<T>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

// ---------------------------------------------------------------- widgets

TEST_F(Parts, AToggleButtonRaisesOncePerChangeAndClicksAsItsAutoControlSays) {
    auto* toggle = MakeButton<ToggleButton>("Toggle");
    SceneObject& marker = world.CreateObject("On", &toggle->Owner());
    // The toggle keeps its state in this marker. Hiding it first makes the toggle start off; with
    // a visible marker the first SetIsOn(true) would be no change and raise nothing.
    marker.SetActive(false);
    toggle->SetCheckedGO(&marker);
    std::vector<std::string> log;
    toggle->ValueChanged.Add([&](ToggleButton*, bool on) { log.push_back(on ? "on" : "off"); });
    toggle->Clicked.Add([&](ToggleButton*) { log.push_back("clicked"); });
    toggle->SetIsOn(true);
    // Setting the value it already has must stay silent, which is why the log holds a single "on".
    toggle->SetIsOn(true);
    EXPECT_EQ(log, (std::vector<std::string>{"on"}));
    // With AutoControl still at its default, a tap flips the toggle first and raises Clicked
    // afterwards, so a click listener already sees the new state.
    Tap(Centre());
    EXPECT_EQ(log, (std::vector<std::string>{"on", "off", "clicked"}));
    EXPECT_FALSE(toggle->IsOn());
    toggle->AutoControl = false;
    Tap(Centre());
    EXPECT_EQ(log.back(), "clicked");
    EXPECT_FALSE(toggle->IsOn()) << "the owner decides";
    marker.SetActive(true); // the state lives in the marker: no event
    EXPECT_TRUE(toggle->IsOn());
    // The four entries are on, off, clicked, clicked. Showing the marker by hand changed IsOn
    // without adding a fifth.
    EXPECT_EQ(log.size(), 4u);
}

// Counts presses and releases separately, because a listener that starts something on press relies
// on getting exactly one release, however the press ends: a lift off the button, or the button
// being hidden.
TEST_F(Parts, APressButtonPairsEveryPressWithOneRelease) {
    auto* button = MakeButton<PressButton>("Fire");
    int downs = 0, ups = 0;
    button->onPointerDown.AddListener([&] { ++downs; });
    button->onPointerUp.AddListener([&] { ++ups; });
    Press(Centre());
    Move(Centre({300, 0})); // slides off the button: still held
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    Release(Centre({300, 0}));
    EXPECT_EQ(ups, 1);
    // Hidden under the finger: the release is reported then, and not again.
    Press(Centre());
    button->Owner().SetActive(false);
    EXPECT_EQ(ups, 2);
    // The real lift arrives after the release was already reported on hiding. No press is pending
    // any more, so the count stays at 2.
    Release(Centre());
    EXPECT_EQ(ups, 2);
    button->Owner().SetActive(true);
    button->SetInteractable(false);
    Tap(Centre());
    EXPECT_EQ(downs, 2) << "a button that is off takes no press";
    EXPECT_EQ(ups, 2);
}

TEST_F(Parts, AFollowButtonSitsOverItsTargetOnTheCanvas) {
    SceneObject& cameraObject = world.CreateObject("Camera");
    auto* camera = cameraObject.AddComponent<engine::Camera>();
    camera->SetIsMain(true);
    SceneObject& target = world.CreateObject("Target");
    auto* follower = MakeButton<FollowButton>("Marker");
    // The first frame runs without a target and only pins both anchors to the canvas corner. From
    // then on the anchored position is simply the canvas point in units from that corner.
    Frame();
    const auto& rect = engine::RectTransform::Of(follower->Owner());
    EXPECT_EQ(rect.AnchorMin(), glm::vec2(0.0f));
    EXPECT_EQ(rect.AnchorMax(), glm::vec2(0.0f));
    const glm::vec2 before = rect.AnchoredPosition();
    Frame();
    EXPECT_EQ(rect.AnchoredPosition(), before) << "without a target it stays";
    // The camera was left at its default pose, so a point on its forward axis lands in the middle
    // of the 800 x 600 canvas, at (400, 300).
    target.GetTransform().SetPosition({0.0f, 0.0f, 5.0f}); // straight ahead
    follower->SetTargetTransform(&target.GetTransform());
    Frame();
    EXPECT_LT(glm::length(rect.AnchoredPosition() - glm::vec2(400, 300)), 0.01f);
    // Viewport (0.25, 0.75) on the same canvas is 0.25 x 800 = 200 across and 0.75 x 600 = 450 up,
    // at depth 5.
    target.GetTransform().SetPosition(camera->ViewportToWorldPoint({0.25f, 0.75f, 5.0f}));
    Frame();
    EXPECT_LT(glm::length(rect.AnchoredPosition() - glm::vec2(200, 450)), 0.5f);
}

TEST_F(Parts, ATileFollowerSitsInFrontOfItsTileAfterLayoutAndWhileTheListScrolls) {
    SceneObject& tile = world.CreateObject("Tile");
    tile.GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    SceneObject& listA = world.CreateObject("ListA");
    SceneObject& listB = world.CreateObject("ListB");
    auto* scrollA = listA.AddComponent<engine::ScrollRect>();
    auto* scrollB = listB.AddComponent<engine::ScrollRect>();
    SceneObject& preview = world.CreateObject("Preview");
    // The preview stays inactive until the follower has both its tile and its list, so that
    // enabling it finds them set.
    preview.SetActive(false);
    auto* follower = preview.AddComponent<TileUIFollower>();
    follower->SetTarget(&tile.GetTransform());
    follower->SetScrollRect(scrollA);
    preview.SetActive(true);
    Frame();
    EXPECT_EQ(preview.GetTransform().Position(), glm::vec3(0.0f)) << "not before the layout has settled";
    Frame();
    // The follower keeps the tile's x and y and sits one unit nearer in z: a tile at (1, 2, 3)
    // puts the preview at (1, 2, 2).
    EXPECT_EQ(preview.GetTransform().Position(), glm::vec3(1.0f, 2.0f, 2.0f));
    tile.GetTransform().SetPosition({-1.0f, 0.5f, 3.0f});
    // No frame is run here. The scroll event alone has to move the preview, otherwise it would
    // trail the list while it scrolls.
    scrollA->OnValueChanged.Raise({0.0f, 0.5f});
    EXPECT_EQ(preview.GetTransform().Position(), glm::vec3(-1.0f, 0.5f, 2.0f));
    // Changing the list must drop the subscription to the first one as well as add the new one.
    // The two raises below tell these apart, since only the second may move the preview.
    follower->SetScrollRect(scrollB);
    tile.GetTransform().SetPosition({4.0f, 0.0f, 3.0f});
    scrollA->OnValueChanged.Raise({0.0f, 0.2f});
    EXPECT_EQ(preview.GetTransform().Position(), glm::vec3(-1.0f, 0.5f, 2.0f)) << "the old list is no longer heard";
    scrollB->OnValueChanged.Raise({0.0f, 0.2f});
    EXPECT_EQ(preview.GetTransform().Position(), glm::vec3(4.0f, 0.0f, 2.0f));
    follower->SetActive(false);
    EXPECT_FALSE(follower->active());
}

// ---------------------------------------------------------------- automatic inspector

struct Flight {
    // Points of all legs in the order they were reported: the way to the route, the route itself,
    // then the way home.
    std::vector<glm::vec3> reported;
    // A count and not a flag, so that a second completion call would show.
    int finished = 0;
};

// A route of `points` flown by a new inspector with constant curves of 1 at `speed`.
AutoInspector* Fly(engine::World& world, std::vector<glm::vec3> points, float speed, glm::vec3 start, glm::vec3 end,
                   Flight& flight) {
    // Builds the route as a parent object with one child per point, then starts the flight at
    // once. The callbacks keep a reference to `flight`, so the caller's Flight has to stay alive
    // for as long as frames are run.
    SceneObject& routeObject = world.CreateObject("Route");
    auto* route = routeObject.AddComponent<AutoInspectPoints>();
    std::vector<engine::Transform*> transforms;
    for (const glm::vec3& p : points) {
        SceneObject& point = world.CreateObject("P", &routeObject);
        point.GetTransform().SetPosition(p);
        transforms.push_back(&point.GetTransform());
    }
    route->SetPoints(transforms);
    route->SetSpeed(speed);
    auto* inspector = world.CreateObject("Inspector").AddComponent<AutoInspector>();
    // A single key gives the same value at every time, so the curves leave the speed as it is and
    // distances can be worked out as speed times time.
    const engine::Curve one({engine::Keyframe::Linear(0.0f, 1.0f)});
    inspector->beforeInspectCurve = inspector->inspectCurve = inspector->afterInspectCurve = one;
    inspector->Call(start, end, route, [&flight](const glm::vec3& p) { flight.reported.push_back(p); },
                    [&flight] { ++flight.finished; });
    return inspector;
}

TEST_F(Parts, AStraightLegStepsAtTheRouteSpeedAndJumpsTheLastTwentiethOfTheWay) {
    Flight flight;
    // The inspector destroys its object when done. A handle turns empty then, where a raw pointer
    // would be left dangling.
    const engine::Handle<AutoInspector> inspector(Fly(world, {{10, 0, 0}}, 2.0f, {0, 0, 0}, {10, 0, 0}, flight));
    Frames(300);
    // This has to hold before the scan below, which runs until it meets the end point and relies
    // on a finished flight having reported it.
    ASSERT_EQ(flight.finished, 1);
    EXPECT_FALSE(inspector) << "it destroys itself when the flight is over";
    // First leg: 2 units/s at 1/30 s a frame up to 9.5 units, then the end exactly.
    std::size_t firstAtEnd = 0;
    while (flight.reported[firstAtEnd] != glm::vec3(10, 0, 0)) ++firstAtEnd;
    // The last report before the jump. The leg steps until it has passed 95 percent of 10 units,
    // so this lies between 9.5 and 9.5 plus one step of 2/30, about 9.567.
    const float stepped = flight.reported[firstAtEnd - 1].x;
    EXPECT_GE(stepped, 9.5f);
    EXPECT_LT(stepped, 9.5f + 2.0f * kDt + 1e-4f);
    // 9.5 units at 2 units a second take 4.75 s; two frames of slack cover the rounding to whole
    // frames.
    EXPECT_NEAR(static_cast<float>(firstAtEnd) * kDt, 9.5f / 2.0f, 2.0f * kDt);
    for (std::size_t i = 1; i < firstAtEnd; ++i)
        EXPECT_NEAR(flight.reported[i].x - flight.reported[i - 1].x, 2.0f * kDt, 1e-4f);
    // Then the one-point route, ended at once on its point; then the way home, of length 0:
    // its start, and its end a frame later.
    EXPECT_EQ(flight.reported.back(), glm::vec3(10, 0, 0));
    // Indices 0 to firstAtEnd make firstAtEnd + 1 reports for the first leg, then one for the
    // route and two for the way home.
    EXPECT_EQ(flight.reported.size(), firstAtEnd + 1 + 1 + 2);
}

TEST_F(Parts, TheRouteLegFollowsEverySegmentAndEndsOnTheLastPoint) {
    Flight flight;
    const std::vector<glm::vec3> route{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 2}};
    Fly(world, route, 3.0f, {0, 0, 0}, {0, 0, 0}, flight);
    Frames(200);
    ASSERT_EQ(flight.finished, 1);
    // Every reported point of the route leg lies on one of its segments.
    const auto onRoute = [&](const glm::vec3& p) {
        for (std::size_t i = 0; i + 1 < route.size(); ++i) {
            const glm::vec3 a = route[i], b = route[i + 1];
            // Projects the point on the segment: t is 0 at a and 1 at b. For p = (1, 0.5, 0)
            // between (1, 0, 0) and (1, 1, 0), t is 0.5 and the distance to the projected point is
            // 0, so it counts as on the route.
            const float t = glm::dot(p - a, b - a) / glm::dot(b - a, b - a);
            if (t >= -1e-4f && t <= 1.0f + 1e-4f && glm::length(a + (b - a) * t - p) < 1e-4f) return true;
        }
        return false;
    };
    // Finds the first exact match, so the search ends where the route leg does and the way home,
    // which cuts straight across, is not held to the route.
    const auto last = std::find(flight.reported.begin(), flight.reported.end(), route.back());
    ASSERT_NE(last, flight.reported.end()) << "the last point is reported exactly";
    // The first two reports belong to the way to the route, which has length 0 here because the
    // start equals the first point.
    for (auto it = flight.reported.begin() + 2; it != last; ++it) EXPECT_TRUE(onRoute(*it)) << it->x << " " << it->y << " " << it->z;
    EXPECT_EQ(flight.reported.back(), glm::vec3(0, 0, 0)) << "home again";
}

TEST_F(Parts, AStalledCurveHoldsTheFlightUntilItIsStopped) {
    Flight flight;
    AutoInspector* inspector = Fly(world, {{5, 0, 0}}, 1.0f, {0, 0, 0}, {0, 0, 0}, flight);
    // The curve is replaced after Call but before a frame runs, and the flight has to read it as
    // it goes. A factor of 0 means no progress, so the first leg can never end.
    inspector->beforeInspectCurve = engine::Curve({engine::Keyframe::Linear(0.0f, 0.0f)});
    Frames(60);
    EXPECT_EQ(flight.finished, 0);
    EXPECT_TRUE(inspector->flying());
    // Stopping is not finishing: the completion callback must stay uncalled, also in the frames
    // that follow.
    inspector->StopAllRoutines();
    Frames(2);
    EXPECT_EQ(flight.finished, 0);
}

TEST_F(Parts, ASlideshowStartsOnOneOfItsPicturesAndCrossFadesInTurn) {
    SceneObject& showObject = world.CreateObject("Show", canvasObject);
    auto* empty = showObject.AddComponent<PreviewScript>();
    Frames(120);
    EXPECT_EQ(empty->currentGun(), 0) << "no pictures, nothing to show";
    std::vector<SceneObject*> pictures;
    for (const char* name : {"A", "B", "C"}) {
        SceneObject& p = Panel(name, nullptr, {0, 0}, {10, 10});
        pictures.push_back(&p);
    }
    SceneObject& other = world.CreateObject("Show2", canvasObject);
    auto* show = other.AddComponent<PreviewScript>();
    show->SetPictures(pictures);
    Frame();
    // The starting picture may be any of the three, so the test reads it and works out the rest
    // from it.
    const int first = show->currentGun();
    ASSERT_GE(first, 0);
    ASSERT_LT(first, 3);
    Frames(62); // a little over two seconds
    // The order wraps round: after picture 2 comes picture 0.
    EXPECT_EQ(show->currentGun(), (first + 1) % 3);
    Frames(31); // the fade of one second is over
    EXPECT_FALSE(pictures[first]->ActiveSelf());
    EXPECT_FLOAT_EQ(pictures[(first + 1) % 3]->GetComponent<engine::UiImage>()->GetColor().a, 1.0f);
}

// ---------------------------------------------------------------- back stack and bottom strip

// An undo step that writes its name when taken back.
std::shared_ptr<UndoCommand> Command(std::vector<std::string>* log, std::string name) {
    // The name is copied into the step, but the log is only pointed to, so the log must outlive
    // the back stack's use of it.
    return std::make_shared<UndoCommand>([log, name] { log->push_back(name); });
}

// Clear and Fill change `state` as well as writing to the log, because the manager asks each
// filler for its state when it picks one to clear and when it reports whether the strip is free.
class Filler : public engine::Component, public IBottomFiller {
public:
    BottomFillerState state = BottomFillerState::FILLED;
    std::vector<std::string>* log = nullptr;
    std::string name;
    BottomFillerState bottomFillerState() const override { return state; }
    void Clear() override {
        state = BottomFillerState::CLEARED;
        log->push_back("clear " + name);
    }
    void Fill() override {
        state = BottomFillerState::FILLED;
        log->push_back("fill " + name);
    }
};

class Explorer : public engine::Component, public IBottomClearable {};

TEST_F(Parts, TheBackStackUndoesTheLastCommandFirst) {
    auto* ui = world.CreateObject("UI").AddComponent<GunActivityUIManager>();
    std::vector<std::string> log;
    int finished = 0;
    EXPECT_FALSE(ui->Back(nullptr));
    ui->AddToBackStack(Command(&log, "colour"));
    // A null entry still takes a place in the stack. Back returns true for it but runs no
    // completion callback, which is why `finished` stays at 1 below.
    ui->AddToBackStack(nullptr);
    ui->AddToBackStack(Command(&log, "stock"));
    EXPECT_TRUE(ui->Back([&] { ++finished; }));
    EXPECT_TRUE(ui->Back([&] { ++finished; })) << "an empty entry is used up";
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(ui->Back(nullptr));
    EXPECT_FALSE(ui->Back(nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"stock", "colour"}));
}

TEST_F(Parts, ARequestForTheBottomStripClearsTheLastFilledFillerAndRefillsItAfterwards) {
    auto* ui = world.CreateObject("UI").AddComponent<GunActivityUIManager>();
    std::vector<std::string> log;
    SceneObject& o = world.CreateObject("Fillers");
    auto* a = o.AddComponent<Filler>();
    auto* b = o.AddComponent<Filler>();
    a->log = b->log = &log;
    a->name = "A";
    b->name = "B";
    auto* explorer = o.AddComponent<Explorer>();

    ui->RequestToClearBottom(explorer);
    explorer->OnCompleteUseBottomSpace.Raise();
    EXPECT_TRUE(log.empty()) << "no fillers: nothing subscribed";
    EXPECT_TRUE(ui->bottomCleared());

    ui->AddToBottomFillers(a);
    ui->AddToBottomFillers(b);
    // Adding A again neither counts twice nor moves it behind B, so B remains the last filler and
    // is the one cleared.
    ui->AddToBottomFillers(a);
    EXPECT_EQ(ui->BottomFillerCount(), 2u);
    EXPECT_FALSE(ui->bottomCleared());
    ui->RequestToClearBottom(explorer);
    EXPECT_EQ(log, (std::vector<std::string>{"clear B"}));
    EXPECT_FALSE(ui->bottomCleared()) << "A still fills it";
    explorer->OnCompleteUseBottomSpace.Raise();
    // The first raise refilled B and ended the subscription, so a repeated raise finds no listener
    // and writes no second "fill B".
    explorer->OnCompleteUseBottomSpace.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"clear B", "fill B"})) << "once";
    ui->RemoveFromBottomFillers(a);
    ui->RemoveFromBottomFillers(b);
    EXPECT_EQ(ui->BottomFillerCount(), 0u);
}

} // namespace
