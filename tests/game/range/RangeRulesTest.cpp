// The range's rules on their own: the look bounds (the yaw arc may wrap through 0), the score
// text, the first-person data a build selects, target health and time-outs, the target
// manager's draws, the guns' shot pacing, and the calls made in the wrong state.
#include "RangeFixture.h"

#include <deque>
#include <stdexcept>

#include "engine/data/Instantiate.h"
#include "game/gun/Gun.h"
#include "game/interaction/DragPanel.h"

using namespace range_test;

namespace {

TEST(PlayerLook, YawStaysOnItsArcAndWrapsThroughZero) {
    const struct {
        float yaw, dx, start, end, expected;
    } cases[] = {
        {350, 100, 300, 60, 60},   // stops at the end of a wrapping arc
        {350, -100, 300, 60, -60}, // ... and at its start (300, read as -60)
        {10, 20, 300, 60, 30},     // across 0 without a stop
        {320, 30, 320, 40, -10},  // 350, on the start side
        {100, 0, 320, 40, 40},     // in the forbidden arc, nearer the end: pulled to the end
        {250, 0, 320, 40, -40},    // nearer the start: pulled to the start
        {10, 0, 30, 120, 30},      // a plain arc pulls a yaw below it up at once
        {100, 50, 30, 120, 120},
        {-10, 0, 320, 40, -10},    // a negative reading (350) comes back on the start side
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(PlayerController::NextYaw(c.yaw, c.dx, c.start, c.end), c.expected)
            << c.yaw << " + " << c.dx << " in (" << c.start << ", " << c.end << ")";
}

TEST(PlayerLook, PitchIsReadInMinus180To180AndClamped) {
    const struct {
        float pitch, dy, expected;
    } cases[] = {
        {0, 10, 10}, {0, 30, 15}, {350, 0, -10}, {340, -20, -25}, {359.7f, 0, -0.3f}, {10, 400, 15}, {180, 0, 15},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PlayerController::NextPitch(c.pitch, c.dy, -25, 15), c.expected, 1e-4f) << c.pitch << " + " << c.dy;
}

TEST(ScoreText, TheScoreIsColouredOnceItReachesThePointsNeeded) {
    const struct {
        int score;
        float needed;
        const char* text;
    } cases[] = {
        {99, 100, "99 / <color=#00ffffff>100</color>"},
        {100, 100, "<color=#00ffffff>100</color> / <color=#00ffffff>100</color>"},
        {3, 12.5f, "3 / <color=#00ffffff>12.5</color>"},
        {0, 0, "<color=#00ffffff>0</color> / <color=#00ffffff>0</color>"},
    };
    for (const auto& c : cases) EXPECT_EQ(GamePlay::GamePlayPanel::ScoreText(c.score, c.needed), c.text);
}

// A booted data folder with a world of hand-made objects (no scene).
class RangeRules : public ::testing::Test {
protected:
    RangeFixture f{1.0f / 30.0f};
    std::deque<float> draws; // the manager's next draws; 0.5 once they run out

    void SetUp() override {
        game::RegisterGameComponents();
        ASSERT_TRUE(f.host.Boot());
        ASSERT_TRUE(f.host.LoadScene("sandbox"));
    }
    // TM_Moving (5 time-out points, 2 tracks) with the tuning and the points asked for, its draws scripted.
    TargetManagerScript& Manager(int timeOutPoints, int movePoints, int max, float moveChance = 0.5f) {
        engine::SceneObject* root = engine::Instantiate(engine::TemplateRef{"TM_Moving"});
        auto* tm = root->GetComponent<TargetManagerScript>();
        TargetSettings s;
        s._maxTargetsAtATime = max;
        s._selectableProForMove = moveChance;
        s._timeOutForTarget = 3.0f;
        s._speedOfTarget = 1.5f;
        tm->SetTargetSettings(s);
        tm->random01 = [this] {
            if (draws.empty()) return 0.5f;
            const float r = draws.front();
            draws.pop_front();
            return r;
        };
        std::vector<engine::SceneObject*> drop;
        int popups = 0, tracks = 0;
        for (engine::SceneObject* c : root->Children()) {
            if (c->GetComponent<TimeOutTargetSpawnnerPoint>() && popups++ >= timeOutPoints) drop.push_back(c);
            if (c->GetComponent<MoveTargetSpawnnerPoint>() && tracks++ >= movePoints) drop.push_back(c);
        }
        for (engine::SceneObject* c : drop) f.World().DestroyNow(*c);
        tm->Init();
        return *tm;
    }
    std::vector<Target*> Live() {
        std::vector<Target*> all;
        for (engine::SceneObject* r : f.World().Roots()) r->GetComponentsInChildren(all, true);
        std::erase_if(all, [](Target* t) { return t->Owner().IsBeingDestroyed(); });
        return all;
    }
};

TEST_F(RangeRules, TheFirstTargetOfAStageNeverMoves) {
    TargetManagerScript& onlyTracks = Manager(0, 2, 3, 1.0f);
    onlyTracks.StartCreating();
    EXPECT_EQ(onlyTracks.LiveTargets(), 0) << "no time-out point, no first target";
    f.World().DestroyNow(onlyTracks.Owner());

    TargetManagerScript& tm = Manager(5, 2, 3, 1.0f);
    tm.StartCreating();
    ASSERT_EQ(tm.LiveTargets(), 1);
    EXPECT_NE(dynamic_cast<TimeoutTarget*>(Live().front()), nullptr);
}

TEST_F(RangeRules, MovePointsArePickedByTheirChanceAndNeverAsAFallback) {
    const struct {
        float chance, r;
        int timeOut, move;
        bool moving; // a move point chosen
        bool any;
    } cases[] = {
        {0.0f, 0.0f, 2, 2, true, true},  // r = 0 is within a chance of 0
        {0.0f, 0.01f, 2, 2, false, true},
        {1.0f, 1.0f, 2, 2, true, true},
        {0.35f, 0.36f, 2, 2, false, true},
        {1.0f, 0.2f, 0, 2, true, true},
        {0.3f, 0.5f, 0, 2, false, false}, // no time-out point free, the track is not used instead
    };
    for (const auto& c : cases) {
        TargetManagerScript& tm = Manager(c.timeOut, c.move, 4, c.chance);
        draws = {c.r, 0.0f};
        SpawnPoint* p = tm.GetRandomSpawnPoint(true);
        EXPECT_EQ(p != nullptr, c.any) << c.chance << " " << c.r;
        if (p) {
            EXPECT_EQ(dynamic_cast<MoveTargetSpawnnerPoint*>(p) != nullptr, c.moving) << c.chance << " " << c.r;
        }
        f.World().DestroyNow(tm.Owner());
    }
}

TEST_F(RangeRules, AReplacementIsLikelierTheFewerAreUpAndNoneComesAfterStopping) {
    // max 3, two still up when one goes down: replaced with probability 1/3.
    const struct {
        float r;
        bool replaced;
    } cases[] = {{0.33f, true}, {0.34f, false}};
    for (const auto& c : cases) {
        TargetManagerScript& tm = Manager(5, 0, 3);
        tm.StartCreating();
        draws = {0.99f, 0.0f, 0.5f}; // a batch of 1 .. max - live - 1 = 1
        tm.InstantiateTarget(2, false);
        ASSERT_EQ(tm.LiveTargets(), 3);
        draws = {c.r, 0.0f, 0.0f};
        Live().front()->OnCompleteWakeDownAnim();
        EXPECT_EQ(tm.LiveTargets(), 2);
        f.Frames(f.FramesFor(0.6f));
        EXPECT_EQ(tm.LiveTargets(), c.replaced ? 3 : 2) << c.r;
        tm.StopCreating();
        for (Target* t : Live()) f.World().DestroyNow(t->Owner());
        f.World().DestroyNow(tm.Owner());
    }
    // None up: always replaced, unless stopped before the delay runs out.
    TargetManagerScript& tm = Manager(5, 0, 3);
    tm.StartCreating();
    Live().front()->OnCompleteWakeDownAnim();
    tm.StopCreating();
    f.Frames(f.FramesFor(1.0f));
    EXPECT_EQ(tm.LiveTargets(), 0);
}

struct BarLog : IHealthBar {
    std::vector<float> shown;
    bool dead = false;
    void Init(const glm::vec3&, float h) override { shown.push_back(h); }
    void UpdateHealth(const glm::vec3&, float h) override {
        if (shown.empty() || shown.back() != h) shown.push_back(h);
    }
    void OnDead() override { dead = true; }
};
struct BarMaker : IHealthBarManager {
    BarLog bar;
    IHealthBar* GetNewHealthBar() override { return &bar; }
};

TEST_F(RangeRules, ATargetWithHealthFallsOnTheHitThatEmptiesItAndItsBarFollows) {
    BarMaker maker;
    Target::healthBarManagerOverride = &maker;
    auto* t = engine::InstantiateAs<TimeoutTarget>(engine::TemplateRef{"T_Popup"});
    t->SetHaveHealth(true);
    t->SetMaxHealth(10.0f);
    f.Frames(1);
    Part* body = t->Owner().Find("Plate/Body")->GetComponent<Part>();
    body->SetPoints(4.0f, PartType::Other);
    std::vector<std::string> log;
    t->Damaged.Add([&](Target*, Part*) { log.push_back("damaged"); });
    t->Died.Add([&](Target*, Part* p) { log.push_back(p == body ? "died by body" : "died"); });
    for (int i = 0; i < 3; ++i) {
        body->Damage(body->GetTransform(), {});
        f.Frames(1);
    }
    body->Damage(body->GetTransform(), {}); // inactive once down: a late hit is ignored too
    Target::healthBarManagerOverride = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"damaged", "damaged", "damaged", "died by body"}));
    ASSERT_GE(maker.bar.shown.size(), 3u);
    EXPECT_FLOAT_EQ(maker.bar.shown[0], 1.0f);
    EXPECT_FLOAT_EQ(maker.bar.shown[1], 0.6f);
    EXPECT_FLOAT_EQ(maker.bar.shown[2], 0.2f);
    EXPECT_TRUE(maker.bar.dead);
    EXPECT_FALSE(body->Active());
    EXPECT_EQ(t->CurrentState(), Target::State::Shooted);
}

TEST_F(RangeRules, TimeOutAndTrackStartOnlyOnceTheRiseIsOver) {
    for (float step : {1.0f / 30.0f, 1.0f / 60.0f}) {
        RangeFixture g(step);
        game::RegisterGameComponents();
        ASSERT_TRUE(g.host.Boot());
        ASSERT_TRUE(g.host.LoadScene("sandbox"));
        auto* popup = engine::InstantiateAs<TimeoutTarget>(engine::TemplateRef{"T_Popup"});
        popup->SetTimeOut(1.0f);
        auto* mover = engine::InstantiateAs<MoveTarget>(engine::TemplateRef{"T_Mover"});
        mover->EndPoint = {3.0f, 0.0f, 0.0f};
        mover->SetSpeed(2.0f);
        g.Frames(g.FramesFor(0.3f));
        EXPECT_TRUE(popup->Animating());
        EXPECT_FLOAT_EQ(popup->TimeOut(), 1.0f) << "no countdown while rising";
        EXPECT_EQ(mover->GetTransform().Position(), glm::vec3(0.0f)) << "no move while rising";
        g.Frames(g.FramesFor(0.2f));
        EXPECT_FALSE(popup->Animating());
        g.Frames(g.FramesFor(0.9f));
        EXPECT_EQ(popup->CurrentState(), Target::State::WakeUp);
        g.Frames(g.FramesFor(0.2f));
        EXPECT_EQ(popup->CurrentState(), Target::State::WakeDown);
        // 3 units at 2 per second after the rise; within 0.1 squared of the end it goes down.
        EXPECT_EQ(mover->CurrentState(), Target::State::WakeUp);
        g.Frames(g.FramesFor(0.3f));
        EXPECT_EQ(mover->CurrentState(), Target::State::WakeDown);
        EXPECT_LE(mover->GetTransform().Position().x, 3.0f);
    }
}

TEST(RangeCalls, CallsInTheWrongStateAreRefusedAndChangeNothing) {
    RangeFixture f(1.0f / 30.0f);
    f.Start(kShotgun);
    auto* m = f.Manager();
    EXPECT_THROW(m->SetIsGameLoaded(false), std::logic_error);
    EXPECT_TRUE(m->IsGameLoaded());
    EXPECT_NO_THROW(m->SetIsGameLoaded(true));
    GunHand* hand = &f.Hand();
    EXPECT_THROW(m->Player()->SetGunHand(hand), std::logic_error);
    EXPECT_THROW(m->Player()->SetGunHand(nullptr), std::logic_error);
    EXPECT_EQ(m->Player()->GunHand(), hand);
    FPSGun* gun = &f.Fps();
    EXPECT_THROW(hand->SetFPSGun(gun), std::logic_error);
    EXPECT_EQ(hand->FPSGun(), gun);
    EXPECT_THROW(gun->Reload(), std::logic_error) << "a full magazine";
    gun->StartAttacking();
    EXPECT_THROW(gun->Reload(), std::logic_error) << "while firing";
    gun->StopAttacking();
    EXPECT_THROW(gun->SetGun(nullptr), std::logic_error);
    EXPECT_THROW(f.Panel().SetPlayer(m->Player()), std::logic_error);
    EXPECT_THROW(f.Panel().SetGunHand(hand), std::logic_error);

    auto* unset = f.Find("LevelManager")->AddComponent<SingleFireFPSGun>();
    try {
        unset->Init();
        ADD_FAILURE() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Gun Should be set before initialize");
    }
    EXPECT_FALSE(unset->Initialized());
    // Another drag panel type, or none, freezes the view.
    struct OtherPanel : IDragPanel {
        glm::vec2 Delta() const override { return {5, 5}; }
    } other;
    f.Controller().SetDragPanel(&other);
    EXPECT_EQ(f.Controller().DragPanel(), nullptr);
}

TEST(RangeShots, SinglePressesFasterThanTheFireRateFireOnceAndContinuousFireEndsByItself) {
    for (float step : {1.0f / 30.0f, 1.0f / 60.0f}) {
        SCOPED_TRACE(step);
        RangeFixture f(step);
        f.Start(kShotgun);
        FPSGun& single = f.Fps();
        const int max = single.MaxBullet;
        f.LookAt({0, 1, 26});
        f.Frames(3);
        single.StartAttacking();
        single.StopAttacking();
        f.Frames(std::max(1, f.FramesFor(0.05f)));
        single.StartAttacking(); // 0.05 s later, within the 0.1 s fire rate
        single.StopAttacking();
        EXPECT_EQ(single.CurrentBullet, max - 1);

        // The same gun as an automatic: one shot per fire rate while held, then one dry shot and let go.
        auto* automatic = f.Manager()->Gun()->Owner().AddComponent<ContinuesFPSGun>();
        automatic->SetGun(f.Manager()->Gun());
        automatic->Init();
        int shots = 0, dry = 0;
        automatic->Shooted.Add([&] { ++shots; });
        automatic->DryShooted.Add([&] { ++dry; });
        const float rate = automatic->FireRate();
        automatic->StartAttacking();
        f.Frames(f.FramesFor(rate * 2.5f));
        EXPECT_GE(shots, 3) << "the first shot at once, then one per " << rate << " s";
        EXPECT_LE(shots, 4);
        f.Frames(f.FramesFor(rate * max + 0.5f));
        EXPECT_EQ(shots, max);
        EXPECT_EQ(dry, 1);
        EXPECT_FALSE(automatic->Attacking());
    }
}

TEST(RangeFpsData, TheFirstMatchingBuildEntryWinsAndTheProvidersHandAlwaysComes) {
    RangeFixture f(1.0f / 30.0f);
    f.Start(kSniper);
    Gun& gun = *f.Manager()->Gun();
    auto* provider = gun.Owner().GetComponent<BuildBaseGunFpsDataProvider>();
    ASSERT_NE(provider, nullptr) << "the range gives a gun without first-person data its own";
    EXPECT_EQ(BuildBaseGunFpsDataProvider::SelectedId({{}, "SR/Sight", ""}, gun.Owner()), "SR/Sight/Scope");
    EXPECT_FLOAT_EQ(SelectedGunFpsData(gun).zoomFieldOfView, 12.0f);
    EXPECT_EQ(SelectedGunFpsData(gun).hand.Get(), &f.Hand());
    // Iron sights chosen instead: no entry matches, the default comes, with the same hand.
    gun.Owner().Find("SR/Sight/Scope")->SetActive(false);
    gun.Owner().Find("SR/Sight/Iron")->SetActive(true);
    EXPECT_FLOAT_EQ(SelectedGunFpsData(gun).zoomFieldOfView, 45.0f);
    EXPECT_EQ(SelectedGunFpsData(gun).hand.Get(), &f.Hand());
    // Entries in order: a non-satisfied state, then an always-matching entry that hides the rest.
    using P = BuildBaseGunFpsDataProvider;
    P::ConditionAndData notIron, always, never;
    notIron.nonSatisfyBuildStates = {{{}, "SR/Sight", "SR/Sight/Iron"}};
    notIron.data.zoomFieldOfView = 20.0f;
    always.data.zoomFieldOfView = 30.0f;
    never.data.zoomFieldOfView = 40.0f;
    GunFpsData fallback;
    fallback.zoomFieldOfView = 50.0f;
    provider->Set(&f.Hand(), fallback, {notIron, always, never});
    EXPECT_FLOAT_EQ(SelectedGunFpsData(gun).zoomFieldOfView, 30.0f);
    gun.Owner().Find("SR/Sight/Iron")->SetActive(false);
    EXPECT_FLOAT_EQ(SelectedGunFpsData(gun).zoomFieldOfView, 20.0f) << "nothing chosen is not iron";
    provider->Set(&f.Hand(), fallback, {});
    EXPECT_FLOAT_EQ(SelectedGunFpsData(gun).zoomFieldOfView, 50.0f);
}

} // namespace

namespace {

TEST(RangeUntimed, AnUntimedStageShowsNoTimerAndNeverEndsByItself) {
    RangeFixture f(1.0f / 30.0f);
    // Stage 1 of the shotgun made untimed, as a free-practice stage would be.
    setenv("BOLTWORKS_DATA_DIR", f.dir.Path().c_str(), 1);
    engine::PreferenceStore::CloseCurrent();
    engine::Services::Reset();
    game::RegisterGameComponents();
    ASSERT_TRUE(f.host.Boot());
    ASSERT_TRUE(f.host.LoadScene("SelectionScene"));
    RangeFixture::Bring(kShotgun, 1);
    GameManager::MShootingRangeLoadDetails.level->_mGamePlaySettings._noTime = true;
    ASSERT_TRUE(f.host.LoadScene("ShootingRange"));
    ASSERT_TRUE(f.RunUntil([&] { return f.Manager() && f.Manager()->IsGameLoaded(); }, 20));
    f.Frames(2);
    EXPECT_FALSE(f.Manager()->IsTimerMode());
    EXPECT_FALSE(f.Panel().IsTimerMode());
    EXPECT_FALSE(f.Find("UI/GamePlayPanel/TopBar/Timer")->ActiveSelf());
    f.Frames(f.FramesFor(60.0f));
    EXPECT_EQ(f.Manager()->CurrentState(), GamePlay::LevelManager::State::Playing);
    EXPECT_EQ(f.Manager()->TimeLeftToGameOver, -1.0f);
}

} // namespace
