// The shooting range played on its shipped scene, at 30 and 60 frames per second: the gun brought
// from the workshop in the hand rig, scoring by the part hit, targets timing out and being
// replaced, the magazine running dry and reloading, pausing, aiming through a scope, and the
// end of a stage: a win that pays its reward once and records the progress, and a loss.
#include "RangeFixture.h"

#include <algorithm>
#include <cmath>

#include "engine/persist/PreferenceStore.h"
#include "engine/ui/RectTransform.h"
#include "game/gun/Gun.h"
#include "game/range/ToTime.h"
#include "game/shell/AdsManager.h"
#include "game/shell/PersistentKeys.h"

using namespace range_test;
using State = GamePlay::LevelManager::State;

namespace {

// Runs a stage through RangeFixture: a case starts the range with a gun, steps frames, aims and
// fires, then checks the level manager, the targets and the texts on the panel. The fixture is
// built from the frame step, so waits given in seconds go through FramesFor and cover the same
// game time at both rates. The level manager belongs to the loaded scene, so a case that loads the
// range again must ask f.Manager() afresh. Targets and health bars that may vanish during a wait
// are held in an engine::Handle, which tests false once the object is gone.
class RangeScene : public ::testing::TestWithParam<float> {
protected:
    RangeFixture f{GetParam()};
};

// The limit of 0.02 lies between the two steps, 1/30 = 0.033 and 1/60 = 0.017, so each gets its
// own suffix. Two parameters with the same name would be refused by the test framework.
std::string StepName(const ::testing::TestParamInfo<float>& info) {
    return info.param > 0.02f ? "At30fps" : "At60fps";
}

TEST_P(RangeScene, TheBroughtGunIsHeldAndTheFirstStageStartsWithItsHelp) {
    f.Start(kSniper);
    auto* m = f.Manager();
    EXPECT_TRUE(m->IsGameLoaded());
    EXPECT_EQ(m->Level().LevelNo(), 1);
    // Loading and starting may use up some of the 45 s, so up to one second may be gone here.
    EXPECT_GT(m->TimeLeftToGameOver, 44.0f);
    EXPECT_LE(m->TimeLeftToGameOver, 45.0f);
    ASSERT_NE(m->Gun(), nullptr);
    EXPECT_EQ(m->Gun()->Owner().Name(), "Gun_3_0");
    // The gun sits in the hand rig, which sits in the player's holder, drawn by the weapon camera.
    EXPECT_TRUE(m->Gun()->Owner().GetTransform().IsChildOf(f.Hand().GetTransform()));
    EXPECT_EQ(f.Hand().Owner().Parent(), f.Find("Player/Pivot/GunHandHolder"));
    EXPECT_EQ(m->Gun()->Owner().Layer(), 10);
    EXPECT_EQ(f.Fps().MaxBullet, 5);
    f.Frames(1); // the panel fills in once it sees the stage loaded
    EXPECT_EQ(f.TextOf("UI/GamePlayPanel/AmmoPlate/Bullets"), "5/5");
    EXPECT_EQ(f.TextOf("UI/GamePlayPanel/StagePlate/Stage"), "Stage 1");
    // While the score is short of the goal only the goal stands in colour tags; the winning test
    // expects them around the score as well.
    EXPECT_EQ(f.TextOf("UI/GamePlayPanel/TopBar/Score"), "0 / <color=#00ffffff>60</color>");
    EXPECT_TRUE(f.Find("UI/Help")->ActiveSelf());
    EXPECT_FLOAT_EQ(f.Eye().FieldOfView(), 60.0f);
    // The first target always rises at a time-out point.
    Target* first = f.WaitForStandingTarget();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<TimeoutTarget*>(first), nullptr);
    f.Frames(1);
    // ToTime cuts to whole seconds, so the two sides are compared as the player reads them and not
    // as raw floats.
    EXPECT_EQ(f.TextOf("UI/GamePlayPanel/TopBar/Timer"), ToTime(m->TimeLeftToGameOver));
}

TEST_P(RangeScene, AHeadShotAndABodyHitScoreTheirPartsAndOnlyTheHeadCountsAsSpecial) {
    f.Start(kShotgun);
    auto* m = f.Manager();
    Target* t = f.WaitForStandingTarget();
    ASSERT_NE(t, nullptr);
    f.ShootAt(RangeFixture::PartCentre(*t, "Head"));
    EXPECT_EQ(m->Score(), 10);
    EXPECT_EQ(m->ShootedTargets, 1);
    EXPECT_EQ(m->SpecialShotCount(SpecialShot::HeadShot), 1);
    EXPECT_EQ(t->CurrentState(), Target::State::Shooted);
    EXPECT_EQ(f.TextOf("UI/GamePlayPanel/AmmoPlate/Bullets"), std::to_string(f.Fps().MaxBullet - 1) + "/" +
                                                               std::to_string(f.Fps().MaxBullet));

    // The next target, low on the body: 3 points, no special shot.
    Target* next = nullptr;
    // The target already shot may still be listed, so it is skipped by address. The cap is in
    // frames here: 600 is 20 s at 30 frames per second and 10 s at 60.
    ASSERT_TRUE(f.RunUntil([&] {
        for (Target* s : f.StandingTargets())
            if (s != t) next = s;
        return next != nullptr;
    }, 600));
    f.ShootAt(RangeFixture::PartCentre(*next, "Body") - glm::vec3(0, 0.3f, 0));
    // The head gave 10 and this hit adds 3, so 13; the special shot count must stay where the
    // first shot left it.
    EXPECT_EQ(m->Score(), 13);
    EXPECT_EQ(m->ShootedTargets, 2);
    EXPECT_EQ(m->SpecialShotCount(SpecialShot::HeadShot), 1);
    EXPECT_EQ(m->SpecialShotCount(SpecialShot::Perfect), 0);
    EXPECT_EQ(f.TextOf("UI/GamePlayPanel/TopBar/Score"), "13 / <color=#00ffffff>60</color>");
}

TEST_P(RangeScene, AShotAtTheBermLeavesAHoleThatFacesTheShooter) {
    f.Start(kSniper);
    f.LookAt({0.5f, 1.2f, 26.0f});
    f.Frames(2);
    f.Press();
    engine::SceneObject* hole = nullptr;
    // Looks only one level below the scene's roots. That is enough because the hole's expected
    // parent, Range, is itself a root.
    for (engine::SceneObject* r : f.World().Roots())
        for (engine::SceneObject* c : r->Children())
            if (c->Name() == "BulletHole") hole = c;
    ASSERT_NE(hole, nullptr) << "the hole goes under the hit object's parent";
    EXPECT_EQ(hole->Parent(), f.Find("Range"));
    // Out of the surface, towards the player.
    EXPECT_LT(glm::dot(hole->GetTransform().Forward(), glm::vec3(0, 0, 1)), 0.0f);
    EXPECT_EQ(f.Manager()->Score(), 0);
}

TEST_P(RangeScene, AnUnshotTargetTimesOutAfterItsRiseAndIsReplaced) {
    f.Start(kSniper);
    Target* t = f.WaitForStandingTarget();
    ASSERT_NE(t, nullptr);
    // Once the target is destroyed t dangles, so the waits below ask the handle, taken while the
    // target still stands.
    const engine::Handle<Target> first(t);
    auto* timeout = dynamic_cast<TimeoutTarget*>(t);
    ASSERT_NE(timeout, nullptr);
    // TM_Basic keeps targets up 3 s once risen; the fall takes 0.4 s and the object goes 0.5 s later.
    f.Frames(f.FramesFor(2.8f));
    EXPECT_EQ(t->CurrentState(), Target::State::WakeUp);
    // The handle is tested before it is followed, as the target may already be gone. With the 2.8
    // s above, the fall has to begin between 2.8 and 3.3 s after the target was found standing.
    ASSERT_TRUE(f.RunUntil([&] { return !first || first->CurrentState() == Target::State::WakeDown; }, f.FramesFor(0.5f)));
    // Fall and removal take 0.4 + 0.5 = 0.9 s, so 1.2 s leaves some slack.
    ASSERT_TRUE(f.RunUntil([&] { return !first; }, f.FramesFor(1.2f)));
    EXPECT_EQ(f.Manager()->ShootedTargets, 0);
    EXPECT_NE(f.WaitForStandingTarget(f.FramesFor(3.0f)), nullptr) << "a replacement rises";
}

TEST_P(RangeScene, AnEmptyMagazineDryFiresAndTheHandReloadsByItself) {
    f.Start(kSniper);
    f.LookAt({0.0f, 1.0f, 26.0f});
    // Five shots spread from x = 0 to 0.8 use up exactly the sniper's five rounds, so the next
    // pull finds the magazine empty.
    for (int i = 0; i < 5; ++i) f.ShootAt({0.2f * i, 1.0f, 26.0f});
    EXPECT_EQ(f.Fps().CurrentBullet, 0);
    EXPECT_EQ(f.TextOf("UI/GamePlayPanel/AmmoPlate/Bullets"), "0/5");
    f.ShootAt({0.0f, 1.5f, 26.0f}); // dry: the auto reload starts
    ASSERT_TRUE(f.RunUntil([&] { return f.Hand().Reloading; }, 10));
    f.Press(); // ignored while reloading
    ASSERT_TRUE(f.RunUntil([&] { return !f.Hand().Reloading; }, f.FramesFor(3.0f)));
    EXPECT_EQ(f.Fps().CurrentBullet, 5);
    EXPECT_EQ(f.TextOf("UI/GamePlayPanel/AmmoPlate/Bullets"), "5/5");
}

TEST_P(RangeScene, TheReloadButtonLowersTheSightsFirstAndRefillsAPartlyEmptyMagazine) {
    f.Start(kShotgun);
    const int max = f.Fps().MaxBullet;
    for (int i = 0; i < 3; ++i) f.ShootAt({0.3f * i, 1.0f, 26.0f});
    EXPECT_EQ(f.Fps().CurrentBullet, max - 3);
    ASSERT_TRUE(f.Hand().TryStartAiming());
    f.Frames(f.FramesFor(0.5f));
    std::vector<bool> aimEvents;
    // Subscribed only after the gun has had time to come up, so the list holds just what the
    // reload causes: a single false as the sights go down.
    f.Hand().AimStateChanged.Add([&](bool a) { aimEvents.push_back(a); });
    f.Panel().OnClickReload();
    // Reloading is already set when the click returns, before a frame has run, and from then on a
    // new request to aim is refused.
    EXPECT_TRUE(f.Hand().Reloading);
    EXPECT_FALSE(f.Hand().TryStartAiming()) << "no aiming while reloading";
    // The limit is longer than the one in the dry-fire test because the sights have to come down
    // here as well.
    ASSERT_TRUE(f.RunUntil([&] { return !f.Hand().Reloading; }, f.FramesFor(3.5f)));
    EXPECT_EQ(aimEvents, std::vector<bool>{false});
    EXPECT_EQ(f.Fps().CurrentBullet, max);
    EXPECT_EQ(f.TextOf("UI/GamePlayPanel/AmmoPlate/Bullets"), std::to_string(max) + "/" + std::to_string(max));
    f.Panel().OnClickReload(); // full: nothing
    EXPECT_FALSE(f.Hand().Reloading);
}

TEST_P(RangeScene, AimingBlendsToTheSightsFieldOfViewAndTheScopeNarrowsIt) {
    const struct {
        const char* gun;
        float aimed;
        bool orthographicWeapon;
        bool scopeView; // the round sight picture instead of the plain aim
    } cases[] = {{kSniper, 12.0f, true, true}, {kShotgun, 45.0f, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gun);
        // Each gun plays in a fixture of its own, so the field of view and panel state left by one
        // cannot reach the next. The member f is never started in this test.
        RangeFixture g(GetParam());
        g.Start(c.gun);
        engine::Camera* weapon = g.Find("Player/Pivot/Weapon Camera")->GetComponent<engine::Camera>();
        engine::SceneObject* scope = g.Find("UI/Scope/View");
        engine::SceneObject* crosshair = g.Find("UI/GamePlayPanel/Crosshair");
        ASSERT_TRUE(scope && crosshair);
        ASSERT_TRUE(g.Hand().TryStartAiming());
        // A second request is refused while the first still holds, so callers can't start the
        // blend twice.
        EXPECT_FALSE(g.Hand().TryStartAiming());
        g.Frames(2);
        EXPECT_FALSE(scope->ActiveSelf()) << "not while the gun is still coming up";
        g.Frames(g.FramesFor(0.6f));
        EXPECT_NEAR(g.Eye().FieldOfView(), c.aimed, 0.01f);
        EXPECT_EQ(weapon->Orthographic(), c.orthographicWeapon);
        EXPECT_EQ(scope->ActiveSelf(), c.scopeView);
        EXPECT_EQ(crosshair->ActiveSelf(), !c.scopeView) << "the reticle takes the crosshair's place";
        EXPECT_TRUE(g.Find("UI/GamePlayPanel/Aim/On")->ActiveSelf()) << "the aim button shows the state";
        ASSERT_TRUE(g.Hand().TryStopAiming());
        // The weapon camera leaves orthographic mode within the call itself, while the scope's
        // picture needs the next frame and the aiming state lasts until the gun is down. The
        // checks keep that order.
        EXPECT_FALSE(weapon->Orthographic());
        EXPECT_TRUE(g.Hand().Aiming()) << "aiming until the gun is down";
        g.Frames(1);
        EXPECT_FALSE(scope->ActiveSelf()) << "put away as the gun starts down";
        EXPECT_TRUE(crosshair->ActiveSelf());
        g.Frames(g.FramesFor(0.8f));
        EXPECT_FALSE(g.Hand().Aiming());
        EXPECT_NEAR(g.Eye().FieldOfView(), 60.0f, 0.01f);
        EXPECT_FALSE(g.Find("UI/GamePlayPanel/Aim/On")->ActiveSelf());
        EXPECT_FALSE(scope->ActiveSelf());
    }
}

TEST_P(RangeScene, TheScopesSightPictureStaysRoundAndMeetsTheDarkBarsInAnyWindow) {
    // Landscape and portrait: the lens is as large as the shorter side allows, centred, and the
    // bars close the rest of the screen.
    RangeFixture g(GetParam());
    g.Start(kSniper);
    ASSERT_TRUE(g.Hand().TryStartAiming());
    g.Frames(g.FramesFor(0.6f));
    ASSERT_TRUE(g.Find("UI/Scope/View")->ActiveSelf());
    for (const glm::ivec2 screen : {glm::ivec2(1280, 720), glm::ivec2(800, 1280)}) {
        SCOPED_TRACE(screen.x);
        // The layout follows the new size only as frames run, so the sizes are read after two of
        // them.
        engine::Screen::SetSize(screen.x, screen.y);
        g.Frames(2);
        // Sizes are read in canvas units, not window pixels, which is why the checks below compare
        // them with the canvas itself and use the window only for its shape.
        auto rect = [&](const char* path) { return g.Find(path)->GetComponent<engine::RectTransform>()->Size(); };
        const glm::vec2 whole = rect("UI/Scope");
        const glm::vec2 lens = rect("UI/Scope/View/Sight");
        const float side = std::min(whole.x, whole.y);
        EXPECT_EQ(whole.x < whole.y, screen.x < screen.y) << "the canvas follows the window's shape";
        EXPECT_NEAR(lens.x, lens.y, 0.01f) << "round";
        EXPECT_NEAR(lens.x, side * 0.98f, 0.5f) << "the scene's fill of the shorter side";
        // The two side bars and the lens must together span the width. On a canvas of 1280 by 720
        // the lens is 705.6 wide, so each side bar needs at least 287.2; the top and bottom bars
        // need 7.2 each.
        EXPECT_GE(rect("UI/Scope/View/Left").x * 2.0f + lens.x, whole.x);
        EXPECT_GE(rect("UI/Scope/View/Top").y * 2.0f + lens.y, whole.y);
    }
    // The screen size is static and outlives the fixture, so the landscape size is put back for
    // the tests that follow.
    engine::Screen::SetSize(1280, 720);
}

TEST_P(RangeScene, PausingStopsTheTimerAndTheTargetsAndResumingGoesOn) {
    f.Start(kSniper);
    f.Frames(10);
    f.Panel().OnPauseButtonClick();
    EXPECT_TRUE(f.Find("UI/PausePanel")->ActiveSelf());
    const float left = f.Manager()->TimeLeftToGameOver;
    // Sixty frames are 2 s or 1 s of game time by the step, far more than the float comparison
    // would let through if the timer still ran.
    f.Frames(60);
    EXPECT_FLOAT_EQ(f.Manager()->TimeLeftToGameOver, left);
    f.Find("UI/PausePanel")->GetComponent<PausePannelScript>()->ResumeBtn();
    EXPECT_FALSE(f.Find("UI/PausePanel")->ActiveSelf());
    f.Frames(10);
    // Only the ten frames after resuming are taken off, 0.333 s at 30 frames per second and 0.167
    // s at 60; the paused time is not caught up.
    EXPECT_NEAR(f.Manager()->TimeLeftToGameOver, left - 10 * f.Step(), 1e-3f);
}

// Plays the stage by shooting each standing target in the head until the points are reached.
void PlayToTheTarget(RangeFixture& f) {
    auto* m = f.Manager();
    // At 10 points a head shot the first stage's 60 points take six hits. The state is tested too,
    // so the loop also stops if the time runs out first.
    while (m->CurrentState() == State::Playing && m->Score() < m->Level().PointsNeededToCompleteLevel()) {
        if (f.Fps().CurrentBullet == 0) {
            f.Hand().Reload();
            // A failed ASSERT leaves only this helper, not the test that called it, so callers
            // still check the score or the state afterwards.
            ASSERT_TRUE(f.RunUntil([&] { return !f.Hand().Reloading; }, f.FramesFor(3.5f)));
        }
        Target* t = f.WaitForStandingTarget(f.FramesFor(5.0f));
        ASSERT_NE(t, nullptr);
        f.ShootAt(RangeFixture::PartCentre(*t, "Head"));
    }
}

TEST_P(RangeScene, WinningAStagePaysItsRewardOnceRecordsProgressAndOffersTheNext) {
    f.Start(kShotgun);
    auto* m = f.Manager();
    // Coins and the advertisement counter are noted before play, so the checks measure the change
    // and don't depend on starting values.
    const int coins = ResourceManager::Coins();
    const int adsLeft = AdsManager::GameOverLeftToShowAds();
    std::vector<bool> overs;
    int wonEvents = 0;
    // Both events are static and their listeners hold references to locals of this test, so the
    // tokens are kept to remove them before it ends. GameOver carries whether the stage was won;
    // OnGameOver carries nothing and is raised for a win only, as the losing test shows.
    const auto t1 = GamePlay::LevelManager::GameOver.Add([&](bool w) { overs.push_back(w); });
    const auto t2 = GamePlay::LevelManager::OnGameOver.Add([&] { ++wonEvents; });
    PlayToTheTarget(f);
    EXPECT_GE(m->Score(), 60);
    EXPECT_GT(m->SpecialShotCount(SpecialShot::HeadShot), 0);
    EXPECT_EQ(f.TextOf("UI/GamePlayPanel/TopBar/Score"),
              "<color=#00ffffff>" + std::to_string(m->Score()) + "</color> / <color=#00ffffff>60</color>");
    // The stage runs to its end: 45 s of game time, never below 0.
    ASSERT_TRUE(f.RunUntil([&] { return m->CurrentState() == State::Over; }, f.FramesFor(46.0f)));
    // Exact equality holds because the time is clamped to 0; a plain subtraction of the last step
    // would leave a small remainder.
    EXPECT_EQ(m->TimeLeftToGameOver, 0.0f);
    EXPECT_EQ(overs, std::vector<bool>{true});
    EXPECT_EQ(wonEvents, 1);
    EXPECT_EQ(AdsManager::GameOverLeftToShowAds(), adsLeft - 1) << "a won stage counts towards the next interstitial";
    EXPECT_EQ(m->RewardedCoins, 150);
    EXPECT_EQ(ResourceManager::Coins(), coins + 150);
    // Progress is stored under a key of its own for each gun: this one for the shotgun, Lvl_3 for
    // the sniper in the losing test. The value 1 is the stage just won, so the next visit starts
    // stage 2.
    EXPECT_EQ(engine::PreferenceStore::Current().GetInt("Lvl_4"), 1);
    EXPECT_EQ(f.Controller().DragPanel(), nullptr) << "the view freezes";
    EXPECT_FALSE(f.Targets().IsCreating());
    EXPECT_TRUE(f.Find("UI/GameOverPanel")->ActiveSelf());
    EXPECT_EQ(f.TextOf("UI/GameOverPanel/Box/Reward/Value"), "150");
    EXPECT_TRUE(f.Find("UI/GameOverPanel/Box/Reward")->ActiveSelf());
    EXPECT_EQ(f.TextOf("UI/GameOverPanel/Box/HeadRow/Value"), std::to_string(m->SpecialShotCount(SpecialShot::HeadShot)));
    EXPECT_TRUE(f.Find("UI/GameOverPanel/Box/NextOrTryAgain")->ActiveSelf());
    EXPECT_EQ(f.TextOf("UI/GameOverPanel/Box/NextOrTryAgain/Label"), "Next Stage");
    // Taken off before the replay below, whose second win would otherwise be added to these lists.
    GamePlay::LevelManager::GameOver.Remove(t1);
    GamePlay::LevelManager::OnGameOver.Remove(t2);

    // The next visit plays stage 2; replaying stage 1 and winning pays nothing more.
    f.Reload();
    // The reload replaced the level manager, so m must not be used from here on.
    EXPECT_EQ(f.Manager()->Level().LevelNo(), 2);
    // Names the gun and stage for the coming load, so it has to run before LoadScene; without the
    // explicit 1 the stored progress would open stage 2.
    RangeFixture::Bring(kShotgun, 1);
    ASSERT_TRUE(f.host.LoadScene("ShootingRange"));
    ASSERT_TRUE(f.RunUntil([&] { return f.Manager() && f.Manager()->CurrentState() == State::Playing; }, 20));
    PlayToTheTarget(f);
    ASSERT_TRUE(f.RunUntil([&] { return f.Manager()->CurrentState() == State::Over; }, f.FramesFor(46.0f)));
    // The stage was already recorded as won, so the reward is 0, the coins stay at 150 above the
    // start and the stored progress stays 1.
    EXPECT_EQ(f.Manager()->RewardedCoins, 0);
    EXPECT_EQ(ResourceManager::Coins(), coins + 150);
    EXPECT_EQ(engine::PreferenceStore::Current().GetInt("Lvl_4"), 1);
    EXPECT_FALSE(f.Find("UI/GameOverPanel/Box/Reward")->ActiveSelf());
}

TEST_P(RangeScene, RunningOutOfTimeShortOfThePointsLosesAndOffersATryAgain) {
    f.Start(kSniper);
    auto* m = f.Manager();
    int wonEvents = 0;
    const auto token = GamePlay::LevelManager::OnGameOver.Add([&] { ++wonEvents; });
    // The frame the accumulated time reaches 45 s ends the stage.
    const int frames = f.FramesFor(45.0f);
    // At 30 frames per second 45 s are 1350 frames, so this stops at 1347 and the wait below
    // allows six more. The window absorbs the rounding of many summed float steps, yet catches an
    // end that comes early or late.
    f.Frames(frames - 3);
    EXPECT_EQ(m->CurrentState(), State::Playing);
    ASSERT_TRUE(f.RunUntil([&] { return m->CurrentState() == State::Over; }, 6));
    EXPECT_EQ(m->TimeLeftToGameOver, 0.0f);
    EXPECT_EQ(wonEvents, 0);
    EXPECT_EQ(m->RewardedCoins, 0);
    // A key that was never written also reads as 0, so this holds whether or not a loss stores
    // anything.
    EXPECT_EQ(engine::PreferenceStore::Current().GetInt("Lvl_3"), 0);
    EXPECT_TRUE(f.Find("UI/GameOverPanel/Box/NextOrTryAgain")->ActiveSelf());
    EXPECT_EQ(f.TextOf("UI/GameOverPanel/Box/NextOrTryAgain/Label"), "Try Again!");
    EXPECT_EQ(f.TextOf("UI/GameOverPanel/Box/Result"), "Out of Time");
    // Frames go on after the end, and the clamped time must not slip below 0.
    f.Frames(30);
    EXPECT_EQ(m->TimeLeftToGameOver, 0.0f);
    GamePlay::LevelManager::OnGameOver.Remove(token);
    f.Find("UI/GameOverPanel")->GetComponent<GameOverPanel>()->OnClickNextOrTryAgain();
    // The old manager may still answer for some frames after the click, so the wait is for a
    // different one that has loaded. By then m may be destroyed; it is compared as an address and
    // never followed.
    ASSERT_TRUE(f.RunUntil([&] { return f.Manager() && f.Manager() != m && f.Manager()->IsGameLoaded(); }, f.FramesFor(6.0f)));
    EXPECT_EQ(f.Manager()->Level().LevelNo(), 1) << "a loss plays the same stage again";
}

TEST_P(RangeScene, AnArmouredTargetTakesHitsUntilItsHealthIsGoneAndShowsItsBar) {
    f.Start(kShotgun, 3);
    auto* m = f.Manager();
    EXPECT_EQ(m->Level().LevelNo(), 3);
    EXPECT_FALSE(f.Find("UI/Help")->ActiveSelf()) << "help shows on stages 1 and 2 only";
    // Wait for a standing target with health (TM_Armoured: 12).
    Target* armoured = nullptr;
    // Plain and armoured targets rise mixed, so the wait runs up to 30 s until one with health
    // stands.
    ASSERT_TRUE(f.RunUntil([&] {
        for (Target* t : f.StandingTargets())
            if (t->HaveHealth()) armoured = t;
        return armoured != nullptr;
    }, f.FramesFor(30.0f)));
    const engine::Handle<Target> handle(armoured);
    EXPECT_FLOAT_EQ(armoured->MaxHealth(), 12.0f);
    const int before = m->Score();
    const int downBefore = m->ShootedTargets;
    // The aim point is worked out anew for each shot, so it follows the target if it moves between
    // shots.
    for (int i = 0; i < 3; ++i) f.ShootAt(RangeFixture::PartCentre(*armoured, "Body") - glm::vec3(0, 0.3f, 0));
    ASSERT_TRUE(handle);
    // A hit takes as much health as the points it scores: 12 - 3 * 3 = 3 is left, and the target
    // stays up.
    EXPECT_FLOAT_EQ(armoured->Health(), 3.0f);
    EXPECT_EQ(armoured->CurrentState(), Target::State::WakeUp);
    f.Frames(1);
    HealthBarScript* bar = f.Find("UI/HealthBars")->GetComponentInChildren<HealthBarScript>();
    ASSERT_NE(bar, nullptr);
    // The bar shows health as a share of the maximum, here 3 / 12 = 0.25.
    EXPECT_NEAR(bar->Shown(), 0.25f, 1e-4f);
    f.ShootAt(RangeFixture::PartCentre(*armoured, "Head"));
    EXPECT_EQ(armoured->CurrentState(), Target::State::Shooted);
    // The last head shot scores its full 10 though only 3 health was left, so the stage gains 9 +
    // 10 = 19 points.
    EXPECT_EQ(m->Score(), before + 3 * 3 + 10);
    EXPECT_EQ(m->ShootedTargets, downBefore + 1) << "counted once, however many hits";
    // The bar fades out with its target and goes.
    const engine::Handle<HealthBarScript> gone(bar);
    ASSERT_TRUE(f.RunUntil([&] { return !gone; }, f.FramesFor(4.0f)));
}

TEST_P(RangeScene, AHealthBarFadesOutThreeSecondsAfterItsLastChange) {
    f.Start(kShotgun, 3);
    Target* armoured = nullptr;
    // The filter on TimeOut picks a target that stays up longer than the bar's 3 s; with a shorter
    // one the bar could go because its target went.
    ASSERT_TRUE(f.RunUntil([&] {
        for (Target* t : f.StandingTargets())
            if (auto* p = dynamic_cast<TimeoutTarget*>(t); p && p->HaveHealth() && p->TimeOut() > 3.4f) armoured = t;
        return armoured != nullptr;
    }, f.FramesFor(30.0f)));
    f.LookAt(RangeFixture::PartCentre(*armoured, "Body") - glm::vec3(0, 0.3f, 0));
    // One frame before the press and one after it keep the hit close to the moment the target was
    // found, as its time is already running.
    f.Frames(1);
    f.Press(); // the first shot of the stage is never held back
    f.Frames(1);
    HealthBarScript* bar = f.Find("UI/HealthBars")->GetComponentInChildren<HealthBarScript>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsHidden());
    // TM_Armoured keeps a target up 3.5 s: the bar starts fading 3 s after the hit, before it goes down.
    f.Frames(f.FramesFor(2.8f));
    EXPECT_FALSE(bar->IsHidden());
    f.Frames(f.FramesFor(0.3f));
    // The target still stands at this point, about 3.1 s after the hit and short of its 3.5 s, so
    // the bar can only have hidden through its own timer.
    ASSERT_EQ(armoured->CurrentState(), Target::State::WakeUp);
    EXPECT_TRUE(bar->IsHidden());
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, RangeScene, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f), StepName);

} // namespace
