#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/interaction/InteractableGroup.h"

namespace {

struct Part : IInteractable {
    std::string name;
    bool enabled = true;
    // Counts the calls, since `enabled` alone could not tell one call from two with the same
    // value.
    int sets = 0;
    explicit Part(std::string n) : name(std::move(n)) {}
    IInteractionProvider* interactionProvider() const override { return nullptr; }
    void SetInteractionProvider(IInteractionProvider*) override {}
    bool isInInteraction() const override { return false; }
    bool enableInteraction() const override { return enabled; }
    void SetEnableInteraction(bool value) override {
        enabled = value;
        ++sets;
    }
    void Grab() { OnInteractionStart.Raise(this); }
    void Release() { OnInteractionEnd.Raise(this); }
};

// A member that is also a component, so the world can destroy it while a group still lists it.
struct PartComponent : engine::Component, Part {
    PartComponent() : Part("component") {}
};

struct GroupTest : ::testing::Test {
    Part a{"a"}, b{"b"}, c{"c"};
    // Declared after its members, so it is destroyed before them and can still unsubscribe.
    InteractableGroup group{{&a, &b, &c}};
    std::vector<std::string> relayed;

    GroupTest() {
        // The cast holds because the members of this group are all Part objects.
        group.OnInteractionStart.Add([this](IInteractable* i) { relayed.push_back("start " + static_cast<Part*>(i)->name); });
        group.OnInteractionEnd.Add([this](IInteractable* i) { relayed.push_back("end " + static_cast<Part*>(i)->name); });
    }
};

TEST_F(GroupTest, RelaysItsMembersGrabsAndStopsForRemovedOnes) {
    b.Grab();
    b.Release();
    EXPECT_EQ(relayed, (std::vector<std::string>{"start b", "end b"}));
    EXPECT_TRUE(group.Remove(&b));
    EXPECT_FALSE(group.Remove(&b));
    b.Grab();
    EXPECT_EQ(relayed.size(), 2u);
    EXPECT_EQ(group.Count(), 2);
    EXPECT_FALSE(group.Contains(&b));

    // A null member is ignored and leaves the count at 2.
    group.Add(nullptr);
    EXPECT_EQ(group.Count(), 2);
    group.Clear();
    a.Grab();
    EXPECT_EQ(relayed.size(), 2u);
    EXPECT_EQ(group.Count(), 0);
}

TEST_F(GroupTest, SetInteractableSkipsTheExceptionsAndEachDuplicate) {
    group.Add(&b); // listed twice
    // The list is now a, b, c, b, but b is set once; a is left out and not called at all.
    group.SetInteractable(false, {&a});
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.sets, 0);
    EXPECT_FALSE(b.enabled);
    EXPECT_EQ(b.sets, 1);
    EXPECT_FALSE(c.enabled);
    group.SetInteractable(true);
    EXPECT_TRUE(b.enabled);
    EXPECT_TRUE(c.enabled);

    std::vector<IInteractable*> enumerated;
    for (const auto& member : group) enumerated.push_back(member.Get());
    EXPECT_EQ(enumerated, (std::vector<IInteractable*>{&a, &b, &c, &b}));

    // Index 1 is where copying starts, so the four members fill slots 1 to 4 of the five.
    IInteractable* copy[5] = {};
    group.CopyTo(copy, 1);
    EXPECT_EQ(copy[1], &a);
    EXPECT_EQ(copy[4], &b);
}

TEST(GroupLifetimeTest, DestroyedComponentMembersReadAsNoneAndAGoneGroupLeavesItsMembers) {
    engine::World world;
    auto* part = world.CreateObject("Bolt").AddComponent<PartComponent>();
    Part plain("plain");
    {
        InteractableGroup group({part, &plain});
        world.DestroyNow(part->Owner());
        // The destroyed member keeps its slot and reads as null, so the others do not shift.
        EXPECT_EQ(group.Members(), (std::vector<IInteractable*>{nullptr, &plain}));
        group.SetInteractable(false); // the destroyed member is skipped
        EXPECT_FALSE(plain.enabled);
    }
    // The group's scope has closed and `plain` lives on, so the group must have removed its
    // listener from it.
    EXPECT_FALSE(plain.OnInteractionStart.HasListeners());
}

} // namespace
