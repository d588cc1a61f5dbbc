/*
 * Checks how interaction detectors turn a provider's drag into linear moves or signed turns. A
 * detector must be enabled to hear drag starts, claims a drag that begins on its own touchable
 * object, and listens to movement until that drag ends. The tests play the hand by calling Start,
 * Move and End on the provider, then look at the recorded events and at the provider's listener
 * counts, which show a subscription left behind or made twice. The angular tests also supply a
 * pointer position, which has to agree with the movement reported.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "game/interaction/AngularInteractionDetector.h"
#include "game/interaction/LinerInteractionDetector.h"
#include "game/interaction/MultiLinerInteractionDetector.h"
#include "InteractionFixture.h"

namespace {

using interaction_test::HandDrivenProvider;
using interaction_test::InteractionFixture;
using interaction_test::UnitsPerPixel;

// Gives the angular detector a pointer position that the test sets by hand. The default is the
// middle of a 1280 by 720 screen.
struct FixedPointer : IMousePointerProvider {
    glm::vec2 position{640, 360};
    glm::vec2 mousePosition() const override { return position; }
};

// Two boxes and a linear detector on the first of them. The detector is left disabled, so a test
// has to enable it before a drag can be claimed. Member order matters: the detector's initializer
// uses bolt, and the world and provider come from the base class.
class DetectorTest : public InteractionFixture {
protected:
    engine::SceneObject& bolt = Box("Bolt", {0, 0, 0});
    engine::SceneObject& other = Box("Other", {3, 0, 0});
    std::unique_ptr<LinerInteractionDetector> linear =
        std::make_unique<LinerInteractionDetector>(TransformDirection::RIGHT, &bolt, &provider);
    std::vector<glm::vec3> moves;
    std::vector<std::string> log;

    void SetUp() override {
        linear->OnDetectLinearMove.Add([this](glm::vec3 m) { moves.push_back(m); });
        // The event must pass the detector itself as its argument; another pointer would put "?"
        // in the log and fail the comparisons with "start".
        linear->OnInteractionStart.Add([this](IInteractable* i) { log.push_back(i == linear.get() ? "start" : "?"); });
        linear->OnInteractionEnd.Add([this](IInteractable*) { log.push_back("end"); });
    }
};

TEST_F(DetectorTest, ClaimsOnlyDragsOnItsOwnObjectOnceEnabled) {
    provider.Start(&bolt);
    provider.Move({10, 0});
    EXPECT_TRUE(log.empty()) << "a new detector reacts to nothing";
    provider.End();

    linear->SetEnableInteraction(true);
    linear->SetEnableInteraction(true);
    EXPECT_EQ(provider.OnDragStart.ListenerCount(), 1u) << "enabling twice subscribes once";

    provider.Start(&other);
    // A drag that begins on no object at all must be ignored just like one on another object.
    provider.Start(nullptr);
    provider.Move({10, 0});
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(moves.empty());

    provider.Start(&bolt);
    provider.Start(&bolt); // a second start during the interaction
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(linear->isInInteraction());
    provider.End();
    // The second end finds no interaction open, so the log still holds a single "end".
    provider.End();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(provider.OnDrag.ListenerCount(), 0u) << "movement is heard only during a claimed drag";

    linear->SetEnableInteraction(false);
    linear->SetEnableInteraction(false);
    EXPECT_EQ(provider.OnDragStart.ListenerCount(), 0u);
}

TEST_F(DetectorTest, LinearMotionIsTheFingersWorldMotionAlongTheDirection) {
    linear->SetEnableInteraction(true);
    provider.Start(&bolt);
    // World units covered by one pixel at the camera's distance from the box, which turns the
    // pixel deltas below into expected world moves.
    const float unit = UnitsPerPixel(interaction_test::kCameraDistance);
    const struct {
        glm::vec2 delta;
        glm::vec3 move;
    } cases[] = {
        {{10, 0}, {10 * unit, 0, 0}},
        {{-4, 7}, {-4 * unit, 0, 0}},
        {{0, 25}, {0, 0, 0}},  // straight across the detection direction
    };
    for (const auto& c : cases) {
        moves.clear();
        provider.Move(c.delta);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_NEAR(moves[0].x, c.move.x, 1e-4f);
        EXPECT_NEAR(glm::length(moves[0] - c.move), 0.0f, 1e-4f);
    }
    moves.clear();
    // 0.002 and 0.001 squared add up to 0.000005. Below the threshold no event is raised at all,
    // unlike the sideways drag above, which reports a zero move.
    provider.Move({0.002f, 0.001f}); // squared length below 0.00001
    EXPECT_TRUE(moves.empty());

    // Turned while the drag is still open, which shows that the direction is read from the
    // transform at each step and not kept from the start. The finger's motion along world X now
    // has no part along it.
    bolt.GetTransform().SetEulerAngles({0, 90, 0}); // RIGHT now points along world -Z
    provider.Move({10, 0});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(glm::length(moves[0]), 0.0f, 1e-4f);
    EXPECT_NEAR(linear->detectDirection().z, -1.0f, 1e-5f);
}

TEST_F(DetectorTest, ProviderChangesOnlyBetweenInteractions) {
    HandDrivenProvider second;
    linear->SetEnableInteraction(true);
    linear->SetInteractionProvider(&provider);
    EXPECT_EQ(provider.OnDragStart.ListenerCount(), 1u) << "the same provider again keeps one subscription";

    provider.Start(&bolt);
    // Changing the provider and disposing are refused with the same error during an interaction,
    // and the old provider must still be in place afterwards.
    for (auto change : {std::function<void()>([&] { linear->SetInteractionProvider(&second); }),
                        std::function<void()>([&] { linear->Dispose(); })}) {
        try {
            change();
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Interaction provider cannot be changed when in interaction");
        }
        EXPECT_EQ(linear->interactionProvider(), &provider);
    }

    linear->SetEnableInteraction(false); // disabling mid-drag still delivers the rest of it
    provider.Move({10, 0});
    EXPECT_EQ(moves.size(), 1u);
    provider.End();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "end"}));

    // Enabled again so that the subscription can be seen moving from the old provider to the new
    // one.
    linear->SetEnableInteraction(true);
    linear->SetInteractionProvider(&second);
    EXPECT_EQ(provider.OnDragStart.ListenerCount(), 0u);
    EXPECT_EQ(second.OnDragStart.ListenerCount(), 1u);
    // Besides being checked, this is needed: second is a local and goes out of scope before the
    // fixture's detector is destroyed.
    linear->Dispose();
    EXPECT_EQ(second.OnDragStart.ListenerCount(), 0u);
    EXPECT_EQ(linear->interactionProvider(), nullptr);
}

TEST_F(DetectorTest, DestroyingADetectorMidDragLetsGoOfEverything) {
    linear->SetEnableInteraction(true);
    provider.Start(&bolt);
    // Dispose throws in this state, so destruction must take another path. An exception leaving a
    // destructor that is noexcept, as they are by default, would end the program instead of
    // failing the test.
    EXPECT_NO_THROW(linear.reset());
    EXPECT_EQ(provider.OnDragStart.ListenerCount(), 0u);
    EXPECT_EQ(provider.OnDrag.ListenerCount(), 0u);
    EXPECT_EQ(provider.OnDragEnd.ListenerCount(), 0u);
    // A listener left behind would now be called on a destroyed detector.
    provider.Move({3, 0});
    provider.End();
}

TEST_F(DetectorTest, TargetTransformDefaultsToTheTouchableAndComesBackWhenTheChosenOneGoes) {
    EXPECT_EQ(linear->targetTransform(), &bolt.GetTransform());
    engine::SceneObject& pivot = world.CreateObject("Pivot");
    linear->SetTargetTransform(&pivot.GetTransform());
    EXPECT_EQ(linear->targetTransform(), &pivot.GetTransform());
    // The chosen target is destroyed under the detector, which must fall back to the touchable's
    // transform rather than keep a dangling pointer.
    world.DestroyNow(pivot);
    EXPECT_EQ(linear->targetTransform(), &bolt.GetTransform());
}

TEST_F(DetectorTest, MultiLinearAsksItsDirectionAtEveryStep) {
    glm::vec3 direction(0, 1, 0);
    MultiLinerInteractionDetector multi(&bolt, &provider, [&] { return direction; });
    std::vector<glm::vec3> got;
    multi.OnDetectMove.Add([&](glm::vec3 m) { got.push_back(m); });
    multi.SetEnableInteraction(true);
    provider.Start(&bolt);
    provider.Move({0, 10});
    // The callback captures this variable by reference, so the change takes effect within the same
    // drag: the same upward move counts in full along Y, then as zero along X.
    direction = glm::vec3(1, 0, 0);
    provider.Move({0, 10});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].y, 10 * UnitsPerPixel(interaction_test::kCameraDistance), 1e-4f);
    EXPECT_NEAR(glm::length(got[1]), 0.0f, 1e-4f);
    provider.End();
}

// Adds an angular detector that turns about a separate pivot while bolt remains the object to
// touch. SetUp already starts the drag, so tests begin with it claimed. The linear detector stays
// disabled and takes no part.
class AngularTest : public DetectorTest {
protected:
    FixedPointer pointer;
    engine::SceneObject& pivot = world.CreateObject("TriggerPivot");
    std::unique_ptr<AngularInteractionDetector> angular;
    std::vector<float> turns;

    void SetUp() override {
        DetectorTest::SetUp();
        // Axis FORWARD of an unrotated pivot: world +Z, the camera's view direction.
        angular = std::make_unique<AngularInteractionDetector>(&pivot.GetTransform(), TransformDirection::FORWARD,
                                                               &bolt, &provider, &pointer);
        angular->OnDetectRotate.Add([this](float d) { turns.push_back(d); });
        angular->SetEnableInteraction(true);
        provider.Start(&bolt);
    }
    // Moves the pointer to `to` and reports the step.
    void PointerTo(glm::vec2 to) {
        const glm::vec2 delta = to - pointer.position;
        // The position is updated before the move is raised, so a listener finds the new position
        // together with the delta that led to it. The delta has to be taken first, while the old
        // position is still there.
        pointer.position = to;
        provider.Move(delta);
    }
};

TEST_F(AngularTest, TurnsAboutThePivotWithASignAndIgnoresRadialMotion) {
    EXPECT_EQ(angular->targetTransform(), &pivot.GetTransform());
    const glm::vec2 centre = ScreenOf({0, 0, 0});
    // Set directly, without a move, so that jumping to the starting point reports no turn.
    pointer.position = centre + glm::vec2(100, 0);
    PointerTo(centre + glm::vec2(200, 0)); // straight away from the pivot
    PointerTo(centre + glm::vec2(150, 0)); // and back towards it
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_NEAR(turns[0], 0.0f, 1e-2f);
    EXPECT_NEAR(turns[1], 0.0f, 1e-2f);

    // A quarter turn from screen right to screen up, in four steps, then back the same way.
    turns.clear();
    std::vector<glm::vec2> path;
    for (int i = 0; i <= 4; ++i) {
        const float a = glm::radians(22.5f * i);
        path.push_back(centre + 150.0f * glm::vec2(std::cos(a), std::sin(a)));
    }
    pointer.position = path[0];
    for (std::size_t i = 1; i < path.size(); ++i) PointerTo(path[i]);
    // The decrement sits in the condition, so this visits points 3, 2, 1 and 0: four steps back
    // after four out. Step i and step 7 - i therefore cover the same segment in opposite
    // directions.
    for (std::size_t i = path.size() - 1; i-- > 0;) PointerTo(path[i]);
    ASSERT_EQ(turns.size(), 8u);
    float forward = 0.0f;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(turns[i], -turns[7 - i], 1e-3f) << "the path backwards reports the opposite signs";
        forward += turns[i];
    }
    // The size is checked apart from the sign: four steps of 22.5 degrees add up to 90, and the
    // next check settles the direction.
    EXPECT_NEAR(std::fabs(forward), 90.0f, 0.5f);
    // From screen right to screen up the cross product of the offsets points along +Z, the axis.
    EXPECT_GT(forward, 0.0f);
}

} // namespace
