#include <gtest/gtest.h>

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
