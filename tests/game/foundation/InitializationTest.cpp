#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/foundation/IComponentBase.h"
#include "game/foundation/InilizeHandler.h"
#include "game/foundation/Singleton.h"

namespace {

constexpr float kDt = 1.0f / 30.0f;

// Finishes `frames` frames after Init() (0: inside Init) and records the frame of each step.
struct Part : engine::Component, IInitializable<> {
    int frames = 0;
    std::vector<std::string>* log = nullptr;
    std::string name;
    int initCalls = 0;
    bool done = false;

    bool Initialized() const override { return done; }
    void Init() override {
        ++initCalls;
        if (log) log->push_back(name + " init@" + std::to_string(GetWorld().GetTime().frameCount));
        // Finishing inside Init() lets a waiting sequence go on in the same frame; with frames
        // above 0 the routine sets the flag later.
        if (frames == 0) {
            Finish();
            return;
        }
        StartRoutine(Later());
    }
    engine::Task Later() {
        for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
        Finish();
    }
    void Finish() {
        done = true;
        if (log) log->push_back(name + " done@" + std::to_string(GetWorld().GetTime().frameCount));
    }
};

// Stands in for a component with work of its own between the two lists. Unlike Part it writes to
// log without a null check, so log has to be set before Init().
struct Gunlike : IComponentBase {
    int ownFrames = 0;
    std::vector<std::string>* log = nullptr;
    int initMeRuns = 0;

    // Has to be called before Init(), which starts walking the lists.
    void SetLists(std::vector<engine::Handle<IInitializable<>>> earlier,
                  std::vector<engine::Handle<IInitializable<>>> later) {
        _earlierInitializables = std::move(earlier);
        _laterInitializables = std::move(later);
    }

protected:
    engine::Task InitMe() override {
        ++initMeRuns;
        log->push_back("own start@" + std::to_string(GetWorld().GetTime().frameCount));
        for (int i = 0; i < ownFrames; ++i) co_await engine::NextFrame();
        log->push_back("own end@" + std::to_string(GetWorld().GetTime().frameCount));
    }
};

struct InitTest : ::testing::Test {
    engine::World world;
    std::vector<std::string> log;

    Part* MakePart(const std::string& name, int frames) {
        auto* p = world.CreateObject(name).AddComponent<Part>();
        p->name = name;
        p->frames = frames;
        p->log = &log;
        return p;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
};

TEST_F(InitTest, ComponentBaseRunsEarlierThenOwnThenLaterAcrossFrames) {
    Part* a = MakePart("a", 2);
    Part* b = MakePart("b", 0);
    Part* c = MakePart("c", 1);
    auto* gun = world.CreateObject("Gun").AddComponent<Gunlike>();
    gun->log = &log;
    gun->ownFrames = 1;
    gun->SetLists({a, b}, {c});

    // Part a starts in frame 0 and finishes in frame 2, but the driver sees that only in frame 3.
    // There b starts and finishes at once, so the gun's own work begins in frame 3 too. Its one
    // frame ends in frame 4, where c starts, and c is done in frame 5.
    gun->Init();
    Frames(6);
    // The driver reads a's flag once per frame; in frame 2 it looks before a's own routine finishes.
    EXPECT_EQ(log, (std::vector<std::string>{"a init@0", "a done@2", "b init@3", "b done@3", "own start@3",
                                             "own end@4", "c init@4", "c done@5"}));
    EXPECT_TRUE(gun->Initialized());
}

TEST_F(InitTest, EmptyListsFinishInTheFrameOwnWorkEndsAndSynchronousWorkCostsNoFrame) {
    auto* gun = world.CreateObject("Gun").AddComponent<Gunlike>();
    gun->log = &log;
    gun->ownFrames = 2;
    gun->Init();
    // The own work takes two frames, so one is not enough. Being finished after exactly two shows
    // that the empty lists add no frame.
    Frames(1);
    EXPECT_FALSE(gun->Initialized());
    Frames(1);
    EXPECT_TRUE(gun->Initialized());

    auto* handler = world.CreateObject("Handler").AddComponent<InilizeHandler>();
    // CUSTOM keeps the handler from starting by itself, so the Init() call below is what runs the
    // list.
    handler->initTime = InilizeHandler::InitMethod::CUSTOM;
    handler->initializables = {MakePart("x", 0), MakePart("y", 0)};
    handler->Init();
    EXPECT_TRUE(handler->Initialized()); // within the Init call
}

TEST_F(InitTest, ComponentBaseInitialisesOnceAndSkipsDestroyedEntries) {
    Part* gone = MakePart("gone", 0);
    Part* slow = MakePart("slow", 1);
    auto* gun = world.CreateObject("Gun").AddComponent<Gunlike>();
    gun->log = &log;
    gun->SetLists({gone, slow}, {});
    // Leaves a dead handle at the head of the list. The sequence has to skip it, since a destroyed
    // part will never report that it is done.
    world.DestroyNow(gone->Owner());

    gun->Init();
    gun->Init(); // while the sequence runs
    Frames(2);
    ASSERT_TRUE(gun->Initialized());
    gun->Init(); // after it finished
    // Extra frames, so that a wrongly started second run would have time to show up in the counts.
    Frames(2);
    EXPECT_EQ(gun->initMeRuns, 1);
    EXPECT_EQ(slow->initCalls, 1);
}

TEST_F(InitTest, DisablingTheHostStopsTheSequenceForGood) {
    Part* never = MakePart("never", 1000);
    auto* gun = world.CreateObject("Gun").AddComponent<Gunlike>();
    gun->log = &log;
    gun->SetLists({never}, {});
    gun->Init();
    Frames(1);
    // Disabling the component ends its running routine. Its own work has not started yet, so
    // initMeRuns must stay 0 even though the awaited part finishes on the next line.
    gun->SetEnabled(false);
    never->Finish(); // would let the sequence go on, but nobody waits any more
    Frames(3);
    EXPECT_FALSE(gun->Initialized());
    EXPECT_EQ(gun->initMeRuns, 0);
}

TEST_F(InitTest, HandlerStartsAtTheTimeItsDesignerChose) {
    struct Case {
        InilizeHandler::InitMethod method;
        bool afterCreation, afterFirstFrame;
    } cases[] = {
        {InilizeHandler::InitMethod::AWAKE, true, true},
        {InilizeHandler::InitMethod::START, false, true},
        {InilizeHandler::InitMethod::CUSTOM, false, false},
    };
    for (const Case& c : cases) {
        Part* p = MakePart("p", 0);
        // Built inside a construction scope, as a scene file builds it: fields first, then lifecycle.
        world.BeginConstruction();
        auto* handler = world.CreateObject("Handler").AddComponent<InilizeHandler>();
        handler->initTime = c.method;
        handler->initializables = {p};
        world.EndConstruction();
        // The part needs no frames, so an AWAKE handler is already finished when the construction
        // scope closes. START waits for the first frame, and CUSTOM for the explicit call below.
        EXPECT_EQ(handler->Initialized(), c.afterCreation) << static_cast<int>(c.method);
        Frames(1);
        EXPECT_EQ(handler->Initialized(), c.afterFirstFrame) << static_cast<int>(c.method);
        EXPECT_EQ(p->initCalls, c.afterFirstFrame ? 1 : 0);
        // For CUSTOM the first call does the work and the second finds it done; for AWAKE and
        // START both come too late. The part's count is 1 in each case.
        handler->Init();
        handler->Init();
        EXPECT_TRUE(handler->Initialized());
        EXPECT_EQ(p->initCalls, 1) << "a finished handler does nothing on Init()";
    }
}

struct Manager : Singleton<Manager> {
    std::vector<std::string> scenes;
    void OnSceneChanged(const engine::SceneInfo& scene, engine::LoadSceneMode) override {
        scenes.push_back(scene.name);
    }
};

TEST_F(InitTest, SecondSingletonDestroysItsObjectAndTheFirstHearsSceneLoads) {
    world.SetSceneList({"One", "Two"});
    // Builds a new Managers object for every scene, so loading the second scene brings a rival for
    // the first instance.
    world.SetSceneBuilder([](engine::World& w, const std::string& name, std::string&) {
        w.CreateObject("Managers").AddComponent<Manager>();
        w.CreateObject("Level " + name);
        return true;
    });
    ASSERT_TRUE(world.LoadScene("One"));
    Manager* first = Manager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->scenes, (std::vector<std::string>{"One"}));

    ASSERT_TRUE(world.LoadScene("Two"));
    // Gives the rival's object a frame to be removed before the managers are counted.
    Frames(1);
    EXPECT_EQ(Manager::Instance(), first);
    EXPECT_EQ(first->scenes, (std::vector<std::string>{"One", "Two"}));
    int managers = 0;
    for (engine::SceneObject* root : world.Roots()) managers += root->GetComponent<Manager>() ? 1 : 0;
    EXPECT_EQ(managers, 1);
    EXPECT_NE(world.FindObject("Level Two"), nullptr);

    // Destroying the surviving instance must also clear Instance(), or callers would be left with
    // a dangling pointer.
    world.DestroyNow(first->Owner());
    EXPECT_EQ(Manager::Instance(), nullptr);
}

} // namespace
