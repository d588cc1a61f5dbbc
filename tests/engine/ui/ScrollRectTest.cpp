#include "UiTestWorld.h"

#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

#include <cmath>

namespace engine::testing_ui {
namespace {

// A horizontal list: a 400 x 100 viewport at the screen centre and a 1000-unit content
// anchored at the viewport's left edge (content x 0 shows its left end).
class ScrollRectTest : public UiTestWorld {
protected:
    void SetUp() override {
        UiTestWorld::SetUp();
        view = &Panel("View", nullptr, {0, 0}, {400, 100});
        view->AddComponent<RectMask>();
        content = &RectTransform::Of(Element("Content", view, {0, 0}, {0, 1}, {0, 0}, {1000, 0}, {0, 0.5f}));
        scroll = view->AddComponent<ScrollRect>();
        scroll->SetContent(content);
        scroll->SetVertical(false);
        scroll->OnValueChanged.Add([this](glm::vec2 n) { changes.push_back(n.x); });
        Frame();
    }
    float X() const { return content->AnchoredPosition().x; }
    // Drags from the view's centre by `dx` in `steps` frames, then releases.
    void Fling(float dx, int steps) {
        Press(Centre());
        for (int i = 1; i <= steps; ++i) Move(Centre({dx * float(i) / float(steps), 0}));
        Release(Centre({dx, 0}));
    }

    SceneObject* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<float> changes;
};

TEST_F(ScrollRectTest, InertiaCarriesTheFlingAndDecays) {
    Fling(-150, 5);
    // The content followed the finger, then already coasted in the frame it was let go.
    EXPECT_LT(X(), -150.0f);
    const float v0 = scroll->Velocity().x;
    EXPECT_LT(v0, -500.0f); // about 150 units in 5 frames at 30 per second
    const float x0 = X();
    Frame();
    const float v1 = scroll->Velocity().x;
    EXPECT_NEAR(v1, v0 * std::pow(0.135f, kDt), std::abs(v0) * 1e-3f);
    EXPECT_NEAR(X(), x0 + v1 * kDt, 1e-2f);
    for (int i = 0; i < 200 && scroll->Velocity().x != 0.0f; ++i) Frame();
    EXPECT_EQ(scroll->Velocity().x, 0.0f); // came to rest
    EXPECT_LT(X(), -150.0f);
    EXPECT_GE(X(), -600.0f); // within the content (elastic by default)

    // Without inertia the content stops where it is released.
    scroll->SetInertia(false);
    const float before = X();
    Fling(20, 2);
    Frame();
    EXPECT_NEAR(X(), before + 20, 1e-3f);
}

TEST_F(ScrollRectTest, MovementTypesAtTheEnds) {
    struct Case {
        MovementType type;
        bool stretches;  // goes past the end while dragging
        bool comesBack;  // returns inside after release
    } cases[] = {{MovementType::Elastic, true, true},
                 {MovementType::Clamped, false, true},
                 {MovementType::Unrestricted, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        scroll->SetMovementType(c.type);
        scroll->SetInertia(false);
        scroll->SetContentPosition({0, 0});
        Press(Centre());
        Move(Centre({60, 0}));
        Move(Centre({120, 0})); // pulls the left end 120 units into the view
        const float pulled = X();
        if (c.type == MovementType::Elastic) {
            EXPECT_GT(pulled, 0.0f);
            EXPECT_LT(pulled, 120.0f); // the rubber band gives less than the pull
        } else if (c.type == MovementType::Clamped) {
            EXPECT_FLOAT_EQ(pulled, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(pulled, 120.0f);
        }
        (void)c.stretches;
        Release(Centre({120, 0}));
        for (int i = 0; i < 60; ++i) Frame();
        if (c.comesBack)
            EXPECT_NEAR(X(), 0.0f, 0.01f);
        else
            EXPECT_FLOAT_EQ(X(), 120.0f);
    }
}

TEST_F(ScrollRectTest, ElasticReturnSettlesInAboutTheElasticityTime) {
    scroll->SetElasticity(0.1f);
    scroll->SetContentPosition({-700, 0}); // 100 past the right end (furthest is -600)
    Frame();
    EXPECT_GT(X(), -700.0f);
    for (int i = 0; i < 15; ++i) Frame(); // half a second: well past the settling time
    EXPECT_NEAR(X(), -600.0f, 0.5f);
    EXPECT_EQ(scroll->Velocity().x, 0.0f);
}

TEST_F(ScrollRectTest, NormalisedPositionAndValueChanged) {
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition().x, 0.0f);
    scroll->SetHorizontalNormalizedPosition(1.0f);
    EXPECT_NEAR(X(), -600.0f, 1e-3f);
    scroll->SetHorizontalNormalizedPosition(0.25f);
    EXPECT_NEAR(X(), -150.0f, 1e-3f);
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.25f, 1e-5f);
    Frame();
    ASSERT_EQ(changes.size(), 1u); // raised once, in the late step after the move
    EXPECT_NEAR(changes.back(), 0.25f, 1e-5f);

    // Code moving the content directly is reported too; a still frame is not.
    content->SetAnchoredPosition({-300, 0});
    Frame();
    Frame();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes.back(), 0.5f, 1e-5f);

    // A disabled view does not report; the move is reported once it is enabled again.
    scroll->SetEnabled(false);
    content->SetAnchoredPosition({-360, 0});
    Frame();
    EXPECT_EQ(changes.size(), 2u);
    scroll->SetEnabled(true);
    Frame();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_NEAR(changes.back(), 0.6f, 1e-5f);

    // StopMovement ends inertia at once.
    Fling(-100, 4);
    scroll->StopMovement();
    const float at = X();
    Frame();
    EXPECT_FLOAT_EQ(X(), at);
}

TEST_F(ScrollRectTest, WheelScrollsAHorizontalList) {
    scroll->SetScrollSensitivity(10);
    scroll->SetMovementType(MovementType::Clamped);
    ui->SubmitPointer({kMousePointerId, Centre(), PointerPhase::Hover, {0, -1}}); // towards the user
    Frame();
    EXPECT_FLOAT_EQ(X(), -10.0f); // later content comes into view
    ui->SubmitPointer({kMousePointerId, Centre(), PointerPhase::Hover, {0, 3}});
    Frame();
    EXPECT_FLOAT_EQ(X(), 0.0f); // clamped at the start
    ui->SubmitPointer({kMousePointerId, {5, 5}, PointerPhase::Hover, {0, -1}}); // not over the list
    Frame();
    EXPECT_FLOAT_EQ(X(), 0.0f);
}

TEST_F(ScrollRectTest, ContentSmallerThanTheViewSitsByItsPivot) {
    content->SetSizeDelta({100, 0});
    scroll->SetMovementType(MovementType::Clamped);
    scroll->SetContentPosition({50, 0});
    Frame();
    EXPECT_NEAR(X(), 0.0f, 1e-3f); // a left pivot keeps it at the left edge
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition().x, 0.0f);
}

} // namespace
} // namespace engine::testing_ui
