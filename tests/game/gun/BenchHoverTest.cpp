// The carbine on the bench under a desktop mouse: a part that can be worked glows and turns
// the pointer into a hand while the mouse is over it, a busy part does not, and the glow
// leaves the part's materials as they were. On the American rifle's bench, the dust cover (a
// gate, which reads as worked from creation on) glows only under the pointer, and a part that
// glows again after its materials changed glows over the new ones.
#include "BenchFixture.h"
#include "engine/render/RenderResources.h"
#include "game/gun/AmericanRiffle.h"
#include "game/gun/BulletGate.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/interaction/HoverHighlight.h"

namespace gun_test {
namespace {

// Moves a scripted mouse over the parts of a gun and checks three signs of the highlight together:
// the object it reports, the emission colour of the part's material and the cursor shape. Two
// fixtures do this, one on the carbine's bench and one on the American rifle's, and both switch
// the input to treat the mouse as a touch once the base fixture has loaded the scene. Pointing
// runs one frame, because the highlight answers as frames run, so the checks after it see the new
// state. Tests compare a renderer's materials before and after to show that a glow leaves nothing
// behind.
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
    // Looks at the red channel of the first material only. The tests take above 0.1 as lit and
    // below 0.01 as dark, so a half-faded glow passes as neither.
    static float Glow(const engine::MeshRenderer& r) { return r.SharedMaterials()[0]->GetColor("_EmissionColor").r; }
};

TEST_F(BenchHover, EachWorkablePartGlowsUnderThePointerWithAHand) {
    struct Case {
        const engine::SceneObject* touchable;
        const char* renderer; // one of the renderers that must light up
    };
    // The object that takes the touch and the renderer that shows the glow can be different
    // objects, so each case names both. Renderer paths are relative to "Gun/Carbine/".
    const Case cases[] = {{Bolt().touchableGO(), "BoltCarrier/BoltHandle/Knob"},
                          {Selector().touchableGO(), "Selector/Lever"},
                          {Trigger().touchableGo(), "TriggerPivot/Blade"},
                          {Holder().touchableGO(), "MagazineHolder/MagHandle/Magazine/MagazineBody"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        engine::MeshRenderer& r = Renderer(c.renderer);
        // Held as a copy of the list taken before the pointer arrives, to compare with once it has
        // left.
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
    // The press alone, before any movement, already puts the gun into LOADING.
    ASSERT_EQ(gun->CurrentMode(), GunMode::LOADING);
    finger.MouseMove(ScreenOf(Bolt().maxPosition()));
    Frames(3);
    EXPECT_EQ(hover->highlighted(), Bolt().touchableGO()) << "held back, the bolt still glows";
    EXPECT_EQ(Cursor(), engine::CursorShape::Hand);
    // Let go over the trigger: the bolt runs home, and until it rests the trigger takes no
    // grab and shows nothing.
    finger.MouseUp(0);
    // MouseUp runs no frame itself, so the release and the jump to the trigger reach the gun in
    // the same frame.
    Point(TouchPointOf(*Trigger().touchableGo()));
    // These two make sure the bolt is still running home; without them, an empty highlight could
    // not be put down to the trigger being busy.
    ASSERT_NE(gun->CurrentMode(), GunMode::NONE);
    ASSERT_FALSE(Trigger().enableInteraction());
    EXPECT_EQ(hover->highlighted(), nullptr);
    EXPECT_EQ(Cursor(), engine::CursorShape::Arrow);
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    // One more frame lets the highlight see the gun at rest. The mouse has not moved since, so the
    // glow appears because the trigger became free.
    Frames(1);
    EXPECT_EQ(hover->highlighted(), Trigger().touchableGo());
}

TEST_F(BenchHover, AFingerOnATouchScreenLightsNothingUntilItWorksAPart) {
    // Replaces the mouse emulation chosen in SetUp, so that this test runs as on a touch screen.
    engine::InputSystem::Of(World()).SetEmulation(engine::PointerEmulation::TouchToMouse);
    finger.MouseMove(TouchPointOf(*Selector().touchableGO()));
    Frames(2);
    EXPECT_EQ(hover->highlighted(), nullptr) << "no hover without a mouse";
    Down(*Bolt().touchableGO());
    // The finger stays down after the move, so the bolt is still held when the highlight is
    // checked.
    MoveWorld(Bolt().boltHandlePosition(), Bolt().maxPosition(), 3);
    EXPECT_EQ(hover->highlighted(), Bolt().touchableGO()) << "the part under the finger shows it is worked";
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }));
    Frames(1);
    EXPECT_EQ(hover->highlighted(), nullptr);
    EXPECT_EQ(Cursor(), engine::CursorShape::Arrow);
}

class ArBenchHover : public BenchFixture {
protected:
    ArBenchHover() : BenchFixture("bench_AR") {}
    HoverHighlight* hover = nullptr;
    // The renderer is on a child of the gate: the highlight reports the gate, while the glow is
    // read from this child.
    engine::MeshRenderer* cover = nullptr;

    void SetUp() override {
        BenchFixture::SetUp();
        engine::InputSystem::Of(World()).SetEmulation(engine::PointerEmulation::MouseToTouch);
        hover = benchGun->Owner().GetComponent<HoverHighlight>();
        ASSERT_NE(hover, nullptr);
        cover = World().FindObject("Gun/AR/DustCover/Cover")->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(cover, nullptr);
    }
    void Point(glm::vec2 at) {
        finger.MouseMove(at);
        Frames(1);
    }
    engine::SceneObject& Gate() { return *World().FindObject("Gun/AR/DustCover"); }
    static float Glow(const engine::MeshRenderer& r) { return r.SharedMaterials()[0]->GetColor("_EmissionColor").r; }
};

TEST_F(ArBenchHover, TheShutDustCoverWearsItsOwnMaterialUntilThePointerIsOverIt) {
    const auto own = cover->SharedMaterials();
    // A part being worked keeps its glow, as the held bolt does on the carbine. A gate that reads
    // as worked all the time would therefore glow for good if that reading alone decided it, and
    // this check keeps the test about that case.
    ASSERT_TRUE(Gate().GetComponent<BulletGate>()->isInInteraction()) << "a gate reads as worked from creation on";
    Point({640.0f, 650.0f});
    // Extra frames catch a glow that would come up later than the first frame after the move.
    Frames(2);
    EXPECT_EQ(hover->highlighted(), nullptr);
    EXPECT_EQ(cover->SharedMaterials(), own);
    EXPECT_LT(Glow(*cover), 0.01f);
    Point(TouchPointOf(Gate()));
    EXPECT_EQ(hover->highlighted(), &Gate());
    EXPECT_GT(Glow(*cover), 0.1f);
    Point({640.0f, 650.0f});
    EXPECT_EQ(cover->SharedMaterials(), own);
}

TEST_F(ArBenchHover, AHeldChargingHandleGlowsAndTheCoverDoesNot) {
    engine::SceneObject& tee = *Bolt().touchableGO();
    Point(TouchPointOf(tee));
    finger.MouseDown(0);
    Frames(1);
    // The touch point is worked out again from where the handle is now, then shifted 40 pixels to
    // the left to pull it.
    finger.MouseMove(TouchPointOf(tee) + glm::vec2(-40.0f, 0.0f));
    Frames(3);
    EXPECT_EQ(hover->highlighted(), &tee);
    // The gate reads as worked at the same time as the handle, yet only the handle may light up.
    EXPECT_LT(Glow(*cover), 0.01f);
    finger.MouseUp(0);
    Frames(1);
}

TEST_F(ArBenchHover, AGlowAfterAMaterialChangeLightsTheNewMaterial) {
    // A first glow on the old material comes before the change, so anything the highlight kept
    // from it would show up as a wrong material later.
    Point(TouchPointOf(Gate()));
    ASSERT_GT(Glow(*cover), 0.1f);
    // The pointer leaves before the swap, so the new material replaces the cover's own one and not
    // a glowing copy.
    Point({640.0f, 650.0f});
    const auto camo = engine::RenderResources::GetMaterial("AR_Polymer");
    ASSERT_TRUE(camo);
    cover->SetSharedMaterials({camo});
    Point(TouchPointOf(Gate()));
    ASSERT_EQ(hover->highlighted(), &Gate());
    // The glow must not be written into the material itself, which is fetched by name and may be
    // used elsewhere. The matching texture then shows which material the copy was made from.
    EXPECT_NE(cover->SharedMaterials()[0], camo) << "a glowing copy";
    EXPECT_EQ(cover->SharedMaterials()[0]->GetTexture("_MainTex"), camo->GetTexture("_MainTex")) << "of the new material";
    Point({640.0f, 650.0f});
    // Leaving has to bring back the new material, not the one the cover wore at the first glow.
    EXPECT_EQ(cover->SharedMaterials()[0], camo);
}

} // namespace
} // namespace gun_test
