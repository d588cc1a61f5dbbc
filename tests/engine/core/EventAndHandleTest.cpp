#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace {

struct Listener {
    int hits = 0;
    void Hit() { ++hits; }
    void Other() {}
};

TEST(EventTest, SnapshotRaiseDuplicatesAndRemoval) {
    engine::Event<> ev;
    Listener a, b;
    ev.Add(&a, &Listener::Hit);
    ev.Add(&a, &Listener::Hit);
    ev.Raise();
    EXPECT_EQ(a.hits, 2); // added twice, called twice
    ev.Remove(&a, &Listener::Hit);
    ev.Raise();
    EXPECT_EQ(a.hits, 3); // one occurrence removed
    ev.Remove(&a, &Listener::Other); // absent: no-op
    ev.Remove(&b, &Listener::Hit);
    EXPECT_EQ(ev.ListenerCount(), 1u);

    // A handler that removes itself and adds another during a raise.
    engine::Event<int> ev2;
    std::vector<int> seen;
    engine::EventToken self;
    self = ev2.Add([&](int v) {
        seen.push_back(v);
        ev2.Remove(self);
        ev2.Add([&](int w) { seen.push_back(100 + w); });
    });
    ev2.Add([&](int v) { seen.push_back(10 + v); });
    ev2.Raise(1);
    ev2.Raise(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 11, 12, 102}));
}

// Each raise, nested ones too, calls what was subscribed when it started.
TEST(EventTest, NestedRaisesEachCallWhatWasSubscribedWhenTheyStarted) {
    engine::Event<int> ev;
    std::vector<std::string> seen;
    auto record = [&](const char* who) {
        return [&seen, who](int depth) { seen.push_back(std::string(who) + "@" + std::to_string(depth)); };
    };
    engine::EventToken third;
    ev.Add([&](int depth) {
        if (depth != 0) return;
        ev.Remove(third);      // still called by this raise, not by the nested one
        ev.Add(record("4"));   // called by the nested raise, not by this one
        ev.Raise(1);
    });
    ev.Add(record("2"));
    third = ev.Add(record("3"));
    ev.Raise(0);
    ev.Raise(5);
    EXPECT_EQ(seen, (std::vector<std::string>{"2@1", "4@1", "2@0", "3@0", "2@5", "4@5"}));
    EXPECT_EQ(ev.ListenerCount(), 3u);
}

TEST(EventTest, ThrowingHandlerDoesNotStopTheRaiseAndSnapshotCopiesTheList) {
    engine::Event<> ev;
    int after = 0;
    ev.Add([] { throw std::runtime_error("x"); });
    ev.Add([&] { ++after; });
    ev.Raise();
    EXPECT_EQ(after, 1);
    auto captured = ev.Snapshot();
    ev.Clear();
    EXPECT_FALSE(ev.HasListeners());
    captured();
    EXPECT_EQ(after, 2);
}

struct Subscriber : engine::Component {
    inline static int heard = 0;
    int own = 0;
    void Hear(int) {
        ++heard;
        ++own; // touches the subscriber's memory, so a call on a freed one shows under ASan
    }
};

// Subscribers destroyed without unsubscribing are skipped from the moment their destruction
// starts, and dropped; the live ones keep working by identity.
TEST(EventTest, SubscriptionOfADestroyedObjectIsSkippedAndDropped) {
    engine::World world;
    engine::Event<int> ev;
    auto* kept = world.CreateObject("Kept").AddComponent<Subscriber>();
    auto& gone = world.CreateObject("Gone");
    auto* goneSubscriber = gone.AddComponent<Subscriber>();
    auto& killedMidRaise = world.CreateObject("KilledMidRaise");
    auto* laterSubscriber = killedMidRaise.AddComponent<Subscriber>();
    engine::Event<bool> toggle; // a scene object as the target
    toggle.Add(&gone, &engine::SceneObject::SetActive);

    ev.Add(kept, &Subscriber::Hear);
    ev.Add(goneSubscriber, &Subscriber::Hear);
    ev.Add([&world, h = engine::Handle<engine::SceneObject>(&killedMidRaise)](int) {
        if (h) world.DestroyNow(*h);
    });
    ev.Add(laterSubscriber, &Subscriber::Hear);
    auto snapshot = ev.Snapshot();
    world.DestroyNow(gone);
    world.Step(0.1f); // the memory of "Gone" is released

    Subscriber::heard = 0;
    ev.Raise(1);
    EXPECT_EQ(Subscriber::heard, 1); // "KilledMidRaise" is destroyed by an earlier handler of this raise
    EXPECT_EQ(ev.ListenerCount(), 2u);
    world.Step(0.1f);
    snapshot(2);
    toggle.Raise(false);
    EXPECT_EQ(Subscriber::heard, 2);
    EXPECT_EQ(kept->own, 2);
    EXPECT_FALSE(toggle.HasListeners());
    ev.Remove(kept, &Subscriber::Hear);
    EXPECT_EQ(ev.ListenerCount(), 1u);
}

struct Thing : engine::Component {
    inline static engine::Handle<Thing> Instance;
    void OnCreated() override { Instance = this; }
};

TEST(HandleTest, ReadsEmptyOnceTheTargetIsDestroyedAndSurvivesSlotReuse) {
    engine::World world;
    auto& o = world.CreateObject("A");
    o.AddComponent<Thing>();
    ASSERT_TRUE(Thing::Instance);
    engine::Handle<engine::SceneObject> objectHandle(&o);
    engine::Handle<engine::Transform> transformHandle(&o.GetTransform());
    world.DestroyNow(o);
    EXPECT_FALSE(Thing::Instance);
    EXPECT_FALSE(objectHandle);
    EXPECT_FALSE(transformHandle);
    world.Step(0.1f); // memory released; slots reused by new objects
    for (int i = 0; i < 10; ++i) world.CreateObject("B").AddComponent<Thing>();
    EXPECT_FALSE(objectHandle);
    EXPECT_EQ(objectHandle.Get(), nullptr);
}

} // namespace
