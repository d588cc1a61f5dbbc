/*
 * Checks the interaction handles by raising drag events by hand and watching what the handle
 * reports and how its part moves. Handles are built through their declared data fields, so reading
 * the fields and finding objects by path are exercised as well. Each handle is given a provider
 * and then enabled; after that a Start on its touchable object, Move deltas and an End drive it.
 * The common base class logs grabs and releases, and the fixtures derived from it add a part that
 * slides on a rail or one that turns.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/data/Fields.h"
#include "engine/math/Euler.h"
#include "game/interaction/Handle.h"
#include "game/interaction/MoveHandle.h"
#include "game/interaction/RotateHandle.h"
#include "InteractionFixture.h"

namespace {

using interaction_test::HandDrivenProvider;
using interaction_test::InteractionFixture;
using interaction_test::UnitsPerPixel;

class HandleTest : public InteractionFixture {
protected:
    // Filled by the listeners that MakeHandle attaches, in the order the events are raised.
    std::vector<std::string> log;

    // Builds an object with a handle the way a data file does: designer fields first (paths
    // from the given roots), then its lifecycle calls.
    template <typename H>
    H* MakeHandle(const std::string& ownerName, const engine::Json& fields,
                  std::initializer_list<engine::SceneObject*> roots) {
        // The component is added, read and linked inside this bracket, so its fields are complete
        // before EndConstruction.
        world.BeginConstruction();
        H* h = world.CreateObject(ownerName).AddComponent<H>();
        engine::FieldList list;
        engine::FieldSet<H> set(list);
        H::DeclareFields(set);
        engine::LoadReport report;
        engine::FieldReader reader(report, "test.json", nullptr);
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const engine::FieldEntry* field = list.Find(it.key());
            // An unknown key fails the test without stopping it, hence the second check before the
            // entry is used.
            if (!field) ADD_FAILURE() << "no field " << it.key();
            if (field) field->read(h, it.value(), reader);
        }
        // Object paths are resolved only now, after the fields have been read. A path such as
        // "Part/Touch" begins at a root registered here under its own name, so the caller must
        // pass each root that its paths start from.
        engine::ReferenceScope scope;
        for (engine::SceneObject* root : roots) scope.AddRoot(root->Name(), root);
        reader.RunFixups(scope);
        for (const auto& issue : report.Issues()) ADD_FAILURE() << issue.ToString();
        world.EndConstruction();
        h->OnInteractionStart.Add([this](IInteractable*) { log.push_back("grab"); });
        h->OnInteractionEnd.Add([this](IInteractable*) { log.push_back("release"); });
        return h;
    }
};

TEST_F(HandleTest, PlainHandleReportsGrabAndReleaseOfItsOwnObjectWhileEnabled) {
    engine::SceneObject& part = world.CreateObject("Part");
    engine::SceneObject& touch = Box("Touch", {0, 0, 0}, 0, &part);
    Handle* handle =
        MakeHandle<Handle>("Gun", {{"handleGo", "Part"}, {"touchableGO", "Part/Touch"}}, {&part});
    handle->SetInteractionProvider(&provider);

    // Raised on the right object, so that only the disabled state can keep the log empty.
    provider.Start(&touch);
    provider.End();
    EXPECT_TRUE(log.empty()) << "a new handle is disabled";

    handle->SetEnableInteraction(true);
    // Part is the parent of the touchable and the handle's own handleGo, yet touching it is no
    // grab.
    provider.Start(&part);
    provider.End();
    EXPECT_TRUE(log.empty()) << "only the touchable object counts";
    provider.Start(&touch);
    EXPECT_TRUE(handle->isInInteraction());
    provider.End();
    // This second End finds no interaction open and must not log another "release".
    provider.End();
    EXPECT_EQ(log, (std::vector<std::string>{"grab", "release"}));

    // Changing providers must drop the old subscription as well as make the new one: the single
    // listener moves from `provider` to `other`. `other` is a local that goes away before the
    // world does, so the handle has to let go of it first.
    HandDrivenProvider other;
    handle->SetInteractionProvider(&other);
    EXPECT_EQ(provider.OnDragStart.ListenerCount(), 0u);
    EXPECT_EQ(other.OnDragStart.ListenerCount(), 1u);
    world.DestroyNow(*handle);
    EXPECT_EQ(other.OnDragStart.ListenerCount(), 0u) << "a destroyed handle leaves its provider";
}

// A part resting at x = 0 on a rail that runs from x = 0 to x = 2. Members are initialised in the
// order declared, so `part` must stay above `touch`, which becomes its child.
class MoveHandleTest : public HandleTest {
protected:
    engine::SceneObject& rail = world.CreateObject("Rail");
    engine::SceneObject& part = world.CreateObject("Part");
    engine::SceneObject& touch = Box("Touch", {0, 0, 0}, 0, &part);
    MoveHandle* handle = nullptr;
    // At a depth of 10 this is 2 * 10 * tan(30 degrees) / 720, about 0.016 world units per pixel.
    float unit = UnitsPerPixel(interaction_test::kCameraDistance);

    // The stops must exist before MakeHandle runs, because it looks up "Rail/Min" and "Rail/Max"
    // straight away.
    void SetUp() override {
        world.CreateObject("Min", &rail).GetTransform().SetPosition({0, 0, 0});
        world.CreateObject("Max", &rail).GetTransform().SetPosition({2, 0, 0});
        handle = MakeHandle<MoveHandle>("Slider",
                                        {{"handleGo", "Part"}, {"touchableGO", "Part/Touch"}, {"_minPoint", "Rail/Min"},
                                         {"_maxPoint", "Rail/Max"}, {"moveDirection", "RIGHT"}},
                                        {&part, &rail});
        handle->SetInteractionProvider(&provider);
        handle->SetEnableInteraction(true);
    }
    float X() const { return part.GetTransform().Position().x; }
};

TEST_F(MoveHandleTest, PartFollowsTheFingerBetweenItsStops) {
    // The provider and the enabled state set on the handle in SetUp must have been passed on to
    // its detector.
    ASSERT_NE(handle->linearInteractionDetector(), nullptr);
    EXPECT_EQ(handle->linearInteractionDetector()->interactionProvider(), &provider);
    EXPECT_TRUE(handle->linearInteractionDetector()->enableInteraction());

    provider.Start(&touch);
    provider.Move({50, 0});
    EXPECT_NEAR(X(), 50 * unit, 1e-4f);
    // The part stands at about 0.8, and 200 more pixels would take it to about 4, so it is held at
    // 2.
    provider.Move({200, 30}); // past the far stop; the vertical part of the motion plays no part
    EXPECT_NEAR(X(), 2.0f, 1e-5f);
    // sqrt(2 * 2 + 10 * 10) is about 10.2, which makes 100 pixels worth about 1.64 and brings the
    // part back to about 0.36. Moving back at once shows that the overshoot past the stop is not
    // stored up.
    provider.Move({-100, 0}); // the depth is the camera's distance to the touchable, now off-axis
    EXPECT_NEAR(X(), 2.0f - 100 * UnitsPerPixel(glm::length(glm::vec3(2, 0, 10))), 1e-4f);
    provider.Move({-400, 0}); // past the near stop
    EXPECT_NEAR(X(), 0.0f, 1e-5f);
    provider.End();
    EXPECT_EQ(log, (std::vector<std::string>{"grab", "release"}));
}

TEST_F(MoveHandleTest, MotionOffTheSegmentsLineIsIgnored) {
    // Starting halfway along the rail leaves room on both sides, so neither stop could hide an
    // unwanted movement.
    part.GetTransform().SetPosition({1, 0, 0});
    touch.GetTransform().SetEulerAngles({0, 0, 90}); // the touchable's RIGHT now points up
    provider.Start(&touch);
    provider.Move({0, 40});
    EXPECT_NEAR(X(), 1.0f, 1e-6f);
    EXPECT_NEAR(part.GetTransform().Position().y, 0.0f, 1e-6f);
    provider.End();
}

TEST_F(MoveHandleTest, DisabledHandleDoesNotMove) {
    handle->SetEnableInteraction(false);
    EXPECT_FALSE(handle->linearInteractionDetector()->enableInteraction());
    provider.Start(&touch);
    provider.Move({50, 0});
    provider.End();
    EXPECT_NEAR(X(), 0.0f, 1e-6f);
    EXPECT_TRUE(log.empty());
}

class RotateHandleTest : public HandleTest {
protected:
    engine::SceneObject& part = world.CreateObject("Part");
    engine::SceneObject& touch = Box("Touch", {0, 0, 0}, 0, &part);
    // Built while the members are initialised, so `part` and `touch` must be declared above it for
    // their paths to resolve. The two triples are the end rotations: a flip takes the part from
    // yaw 0 to yaw 90.
    RotateHandle* handle = MakeHandle<RotateHandle>("Gun",
                                                    {{"handleGo", "Part"},
                                                     {"touchableGO", "Part/Touch"},
                                                     {"_minRot_maxRot", {{0, 0, 0}, {0, 90, 0}}},
                                                     {"_direction", "UP"}},
                                                    {&part});

    void SetUp() override {
        handle->SetInteractionProvider(&provider);
        handle->SetEnableInteraction(true);
        // A flip takes its first step within the touch itself, before another frame runs, so a
        // frame time must already be set.
        world.Step(interaction_test::kDt); // frame time 1/30 s from here on
    }
    void Touch() {
        provider.Start(&touch);
        provider.End();
    }
    float Yaw() const { return part.GetTransform().LocalEulerAngles().y; }
};

TEST_F(RotateHandleTest, EachTouchFlipsThePartAndATouchDuringAFlipIsIgnored) {
    ASSERT_NE(handle->AngularInteractionDetector(), nullptr);
    EXPECT_EQ(handle->AngularInteractionDetector()->pivotTrans(), &part.GetTransform());
    Touch();
    EXPECT_TRUE(handle->flipping());
    EXPECT_NEAR(Yaw(), 200.0f / 30.0f, 1e-2f); // first step inside the touch
    // At about 6.67 degrees a step, 90 degrees take 13.5 steps: three more frames leave the flip
    // under way, and the twenty after the second touch are enough to finish it.
    Frames(3);
    Touch(); // mid-flip: ignored
    Frames(20);
    EXPECT_NEAR(Yaw(), 90.0f, 1e-3f);
    EXPECT_TRUE(handle->isRotated());
    EXPECT_FALSE(handle->flipping());
    EXPECT_EQ(log, (std::vector<std::string>{"grab", "release", "grab", "release"})) << "grabs are still reported";

    // With the flip finished a touch counts again, and this one turns the part back from 90 to 0.
    Touch();
    Frames(20);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
    EXPECT_FALSE(handle->isRotated());
}

TEST_F(RotateHandleTest, DestroyedMidFlipItLeavesThePartWhereItWas) {
    Touch();
    Frames(3);
    // Taken mid-flip; twenty more frames would complete the turn if anything were still driving
    // the part.
    const float yaw = Yaw();
    world.DestroyNow(*handle);
    Frames(20);
    EXPECT_NEAR(Yaw(), yaw, 1e-4f);
}

TEST_F(RotateHandleTest, DetectorIsSetOnceAndNeverToNone) {
    auto first = handle->AngularInteractionDetector();
    auto another = std::make_shared<AngularInteractionDetector>(&part.GetTransform(), TransformDirection::UP, &touch,
                                                                &provider, nullptr);
    // The handle already has a detector, so a second one and a null one are both refused, and the
    // first stays in place.
    EXPECT_THROW(handle->SetAngularInteractionDetector(another), std::logic_error);
    EXPECT_THROW(handle->SetAngularInteractionDetector(nullptr), std::logic_error);
    EXPECT_EQ(handle->AngularInteractionDetector(), first);
}

TEST_F(RotateHandleTest, TwoRotationsAreRequiredInData) {
    engine::FieldList list;
    engine::FieldSet<RotateHandle> set(list);
    RotateHandle::DeclareFields(set);
    engine::LoadReport report;
    engine::FieldReader reader(report, "data/templates/Pump.json", nullptr);
    // Gives the object path and field name that stand in the message between the reader's file
    // name and the error text.
    engine::FieldReader::Location at(reader, "Pump/Lever", "RotateHandle._minRot_maxRot");
    // One triple where two are needed: the read returns false and files a single issue, whose
    // closing "got 1" is the number of triples found.
    EXPECT_FALSE(list.Find("_minRot_maxRot")->read(handle, engine::Json::parse("[[0, 0, 0]]"), reader));
    ASSERT_EQ(report.Issues().size(), 1u);
    EXPECT_EQ(report.Issues()[0].ToString(),
              "data/templates/Pump.json: Pump/Lever: RotateHandle._minRot_maxRot: expected two Euler-angle triples "
              "[[x, y, z], [x, y, z]], got 1");
}

} // namespace
