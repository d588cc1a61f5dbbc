// The carbine on the bench under a desktop mouse: a part that can be worked glows and turns
// the pointer into a hand while the mouse is over it, a busy part does not, and the glow
// leaves the part's materials as they were.
#include "BenchFixture.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/interaction/HoverHighlight.h"

namespace gun_test {
namespace {

class BenchHover : public BenchFixture {
protected:
    HoverHighlight* hover = nullptr;

    void SetUp() override {
        BenchFixture::SetUp();
        engine::InputSystem::Of(World()).SetEmulation(engine::PointerEmulation::MouseToTouch);
        hover = gun->Owner().GetComponent<HoverHighlight>();
        ASSERT_NE(hover, nullptr);
    }
    void Point(glm::vec2 at) {
        finger.MouseMove(at);
        Frames(1);
    }
    engine::CursorShape Cursor() { return engine::InputSystem::Of(World()).Cursor(); }
    engine::MeshRenderer& Renderer(const std::string& path) {
        return *World().FindObject("Gun/Carbine/" + path)->GetComponent<engine::MeshRenderer>();
    }
    static float Glow(const engine::MeshRenderer& r) { return r.SharedMaterials()[0]->GetColor("_EmissionColor").r; }
};

TEST_F(BenchHover, EachWorkablePartGlowsUnderThePointerWithAHand) {
    struct Case {
        const engine::SceneObject* touchable;
        const char* renderer; // one of the renderers that must light up
    };
    const Case cases[] = {{Bolt().touchableGO(), "BoltCarrier/BoltHandle/Knob"},
                          {Selector().touchableGO(), "Selector/Lever"},
                          {Trigger().touchableGo(), "TriggerPivot/Blade"},
                          {Holder().touchableGO(), "MagazineHolder/MagHandle/Magazine/MagazineBody"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        engine::MeshRenderer& r = Renderer(c.renderer);
        const auto before = r.SharedMaterials();
        Point(TouchPointOf(*c.touchable));
        EXPECT_EQ(hover->highlighted(), c.touchable);
        EXPECT_GT(Glow(r), 0.1f);
        EXPECT_EQ(Cursor(), engine::CursorShape::Hand);
        Point({640.0f, 650.0f}); // the bench top in front of the gun
        EXPECT_EQ(hover->highlighted(), nullptr);
        EXPECT_EQ(Cursor(), engine::CursorShape::Arrow);
        EXPECT_EQ(r.SharedMaterials(), before) << "the part's own materials are back";
        EXPECT_LT(Glow(r), 0.01f);
    }
}

TEST_F(BenchHover, APartBeingWorkedKeepsItsGlowAndABusyPartHasNone) {
    const glm::vec2 knob = TouchPointOf(*Bolt().touchableGO());
    Point(knob);
    finger.MouseDown(0);
    Frames(1);
    ASSERT_EQ(gun->CurrentMode(), GunMode::LOADING);
    finger.MouseMove(ScreenOf(Bolt().maxPosition()));
    Frames(3);
    EXPECT_EQ(hover->highlighted(), Bolt().touchableGO()) << "held back, the bolt still glows";
    EXPECT_EQ(Cursor(), engine::CursorShape::Hand);
    // Let go over the trigger: the bolt runs home, and until it rests the trigger takes no
    // grab and shows nothing.
    finger.MouseUp(0);
    Point(TouchPointOf(*Trigger().touchableGo()));
    ASSERT_NE(gun->CurrentMode(), GunMode::NONE);
    ASSERT_FALSE(Trigger().enableInteraction());
    EXPECT_EQ(hover->highlighted(), nullptr);
    EXPECT_EQ(Cursor(), engine::CursorShape::Arrow);
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    Frames(1);
    EXPECT_EQ(hover->highlighted(), Trigger().touchableGo());
}

TEST_F(BenchHover, AFingerOnATouchScreenLightsNothingUntilItWorksAPart) {
    engine::InputSystem::Of(World()).SetEmulation(engine::PointerEmulation::TouchToMouse);
    finger.MouseMove(TouchPointOf(*Selector().touchableGO()));
    Frames(2);
    EXPECT_EQ(hover->highlighted(), nullptr) << "no hover without a mouse";
    Down(*Bolt().touchableGO());
    MoveWorld(Bolt().boltHandlePosition(), Bolt().maxPosition(), 3);
    EXPECT_EQ(hover->highlighted(), Bolt().touchableGO()) << "the part under the finger shows it is worked";
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    Frames(1);
    EXPECT_EQ(hover->highlighted(), nullptr);
    EXPECT_EQ(Cursor(), engine::CursorShape::Arrow);
}

} // namespace
} // namespace gun_test
