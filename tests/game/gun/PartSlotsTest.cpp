// The catalogue guns' part slots on their benches, as a table over the slots: each slot is a
// folder of items under the gun's model child, named as the customisation names them; the
// default item is the only one shown; every item is made of the gun's own meshes, and shown
// alone it sits on the gun and leaves the gun resting on the bench. Then what only one slot
// has: the pistol's red dot riding on the slide, the muzzle effects at each muzzle item's tip,
// and the rifle's long handguard keeping the line of sight of the short one.
#include <string>
#include <vector>

#include "BenchFixture.h"
#include "CatalogueGuns.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderResources.h"
#include "game/workshop/GunFraming.h"

namespace gun_test {
namespace {

// One row drives the whole fixture. The model name is used three times: in the bench's name
// ("bench_P9"), in the scene path ("Gun/P9") and as the prefix of the mesh names.
struct PartSlot {
    const char* model;             // the gun's model child and .glb: "P9"
    bool magazineGun;              // the bench starts a magazine gun (the shotgun's is a tube gun)
    // This may be a nested path such as "Sight/Scope/Mount", because it is simply joined into the
    // scene path. The item that holds a nested slot should be the shown one of its own slot, as
    // Scope is.
    const char* slot;              // the slot's folder below the model child
    // The order counts twice: the front item is taken as the default, and for slots other than
    // Muzzle the list must match the order of the folder's children.
    std::vector<std::string> items; // its items, the default first
};

// GoogleTest prints the parameter with this operator, so a failure names the gun and slot instead
// of dumping bytes.
std::ostream& operator<<(std::ostream& out, const PartSlot& s) { return out << s.model << "/" << s.slot; }

const PartSlot kSlots[] = {
    {"P9", true, "Sight", {"Iron", "RedDot"}},
    {"AK", true, "Muzzle", {"Brake", "Bare", "Suppressor"}},
    {"AR", true, "Handguard", {"Short", "Long"}},
    {"SR", true, "Sight", {"Scope", "Iron"}},
    {"SR", true, "Sight/Scope/Mount", {"Low", "High"}},
    {"SG", false, "Stock", {"Full", "Pistol grip"}},
};

class PartSlots : public ::testing::WithParamInterface<PartSlot>, public BenchFixture {
protected:
    PartSlots() : BenchFixture(std::string("bench_") + GetParam().model, 1.0f / 30.0f, GetParam().magazineGun) {}

    const PartSlot& S() const { return GetParam(); }
    engine::SceneObject& Part(const std::string& path) {
        engine::SceneObject* o = World().FindObject(std::string("Gun/") + S().model + "/" + path);
        // A wrong name in the table ends the test with the full path in the message, where a null
        // pointer would only crash.
        if (!o) throw std::runtime_error(std::string("no Gun/") + S().model + "/" + path);
        return *o;
    }
    engine::SceneObject& Slot() { return Part(S().slot); }
    engine::SceneObject& Item(const std::string& name) { return Part(std::string(S().slot) + "/" + name); }
    void Show(const std::string& item) {
        // Every item is set, not just the wanted one, so the result does not depend on what was
        // shown before. A name missing from the list would hide them all.
        for (const std::string& name : S().items) Item(name).SetActive(name == item);
    }
    float BenchSurface() {
        engine::SceneObject* top = World().FindObject("Workshop/BenchTop");
        const auto* box = top->GetComponent<engine::BoxCollider>();
        // The middle of the box's top face is worked out in the bench top's own space and then
        // taken to the world, so the height stays right if the bench top is moved or scaled.
        return top->GetTransform().TransformPoint(box->Center() + glm::vec3(0, box->Size().y * 0.5f, 0)).y;
    }
};

TEST_P(PartSlots, TheDefaultItemAloneIsShownAndEveryItemIsMadeOfTheGunsOwnMeshes) {
    std::vector<std::string> children;
    for (const engine::SceneObject* c : Slot().Children()) children.push_back(c->Name());
    if (std::string(S().slot) != "Muzzle") {
        EXPECT_EQ(children, S().items) << "the slot's folder holds its items and nothing else";
    }
    for (const std::string& name : S().items) {
        SCOPED_TRACE(name);
        engine::SceneObject& item = Item(name);
        // The item's own flag is tested, so the answer does not depend on whether something above
        // it is hidden.
        EXPECT_EQ(item.ActiveSelf(), name == S().items.front()) << "only the default item is shown";
        std::vector<engine::MeshFilter*> filters;
        // The flag asks for inactive objects as well; the items other than the default are hidden
        // and would otherwise seem to have no mesh.
        item.GetComponentsInChildren(filters, true);
        ASSERT_FALSE(filters.empty()) << "the item has a mesh";
        for (const engine::MeshFilter* f : filters) {
            ASSERT_TRUE(f->GetMesh()) << f->Owner().Name();
            // The pointers themselves are compared, so an equal copy does not pass. The node
            // RibbedHandguard of the AR, for instance, must use the mesh kept as
            // "AR/RibbedHandguard".
            EXPECT_EQ(f->GetMesh(), engine::RenderResources::GetMesh(std::string(S().model) + "/" + f->Owner().Name()))
                << "the mesh of the model's node of the same name";
        }
    }
}

TEST_P(PartSlots, EachItemShownAloneSitsOnTheGunAndTheGunStillRestsOnTheBench) {
    const float surface = BenchSurface();
    for (const std::string& name : S().items) {
        SCOPED_TRACE(name);
        Show(name);
        // The rest of the gun, without the slot.
        Slot().SetActive(false);
        // With the slot left on, the item would be part of this box and the overlap test below
        // would pass wherever it sat.
        const engine::Bounds rest = MeshBox(*benchGun->Owner().FindChild(S().model));
        Slot().SetActive(true);
        const engine::Bounds item = MeshBox(Item(name));
        // Two boxes meet only if they overlap on all three axes, so a gap on one is enough to
        // fail. The 1 mm margin lets faces that just touch pass, while an item 2 mm clear of the
        // gun does not.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LT(item.Min()[axis], rest.Max()[axis] + 0.001f) << "axis " << axis << ": it touches the gun";
            EXPECT_GT(item.Max()[axis], rest.Min()[axis] - 0.001f) << "axis " << axis;
        }
        // The box is taken again with the item on, because an item that hangs lower than the rest
        // changes the gun's lowest point and the gun must be set at a new height.
        const engine::Bounds whole = MeshBox(benchGun->Owner());
        EXPECT_NEAR(whole.Min().y, surface, 0.001f) << "the gun rests on the bench, not floating or sunk";
    }
    Show(S().items.front());
}

INSTANTIATE_TEST_SUITE_P(Guns, PartSlots, ::testing::ValuesIn(kSlots));

// ---- what one slot has ----

class PistolSightSlot : public BenchFixture {
protected:
    PistolSightSlot() : BenchFixture("bench_P9") {}
};

TEST_F(PistolSightSlot, TheRedDotRidesOnTheSlideWhereTheRearSightWas) {
    engine::SceneObject& iron = *World().FindObject("Gun/P9/Sight/Iron");
    engine::SceneObject& dot = *World().FindObject("Gun/P9/Sight/RedDot");
    const engine::Bounds rearSight = MeshBox(iron);
    iron.SetActive(false);
    dot.SetActive(true);
    const engine::Bounds closed = MeshBox(dot);
    const engine::Bounds slide = MeshBox(*World().FindObject("Gun/P9/BoltCarrier/Slide/SlideBody"));
    EXPECT_NEAR(closed.Min().y, slide.Max().y, 0.001f) << "on the slide's top";
    // The muzzle is towards +x. The red dot may begin at most 5 mm ahead of the rear sight's back
    // edge and must end beyond its front, yet not overhang the back of the slide.
    EXPECT_LT(closed.Min().x, rearSight.Min().x + 0.005f) << "over the rear sight's place";
    EXPECT_GT(closed.Max().x, rearSight.Max().x);
    EXPECT_GT(closed.Min().x, slide.Min().x);
    // Pulled back by the finger, the slide carries the sight with it.
    Down(*Bolt().touchableGO());
    MoveWorld(Bolt().boltHandlePosition(), Bolt().maxPosition(), 6);
    // The slide moves back towards -x, so the closed position minus the present one gives a
    // positive distance.
    const float travel = Bolt().minPosition().x - Bolt().boltHandlePosition().x;
    // Without a real movement the next check would compare zero with zero and pass for a sight
    // that stays put.
    ASSERT_GT(travel, 0.03f);
    EXPECT_NEAR(closed.center.x - MeshBox(dot).center.x, travel, 0.001f);
    Up();
    ASSERT_TRUE(RunUntil([&] { return benchGun->CurrentMode() == GunMode::NONE; }));
    EXPECT_NEAR(MeshBox(dot).center.x, closed.center.x, 0.001f) << "and back home with it";
}

class RifleMuzzleSlot : public BenchFixture {
protected:
    RifleMuzzleSlot() : BenchFixture("bench_AK") {}
};

TEST_F(RifleMuzzleSlot, TheMuzzleEffectsStandAtTheFrontOfEachItemOnTheBore) {
    // Only the height and the sideways position of this point are used, as the line of the bore
    // along x.
    const glm::vec3 bore = Bolt().loadDetails().innerBulletPoint.Get()->Position();
    engine::SceneObject& fx = *World().FindObject("Gun/AK/MuzzleFX");
    const char* items[] = {"Brake", "Bare", "Suppressor"};
    for (const char* name : items) {
        SCOPED_TRACE(name);
        for (const char* other : items) World().FindObject(std::string("Gun/AK/Muzzle/") + other)->SetActive(other == name);
        engine::SceneObject& item = *World().FindObject(std::string("Gun/AK/Muzzle/") + name);
        const engine::Bounds b = MeshBox(item);
        const glm::vec3 tip = item.FindChild("Tip")->GetTransform().Position();
        // No frame is run after the swap, so the effects have to move as soon as an item is shown.
        EXPECT_LT(glm::distance(fx.GetTransform().Position(), tip), 1e-4f) << "the effects follow the shown item";
        EXPECT_NEAR(tip.x, b.Max().x, 0.006f) << "just ahead of its front face";
        // Together with the line above, this puts the tip in front of the face by more than
        // nothing and at most 6 mm; inside the item the flash would start within the metal.
        EXPECT_GT(tip.x, b.Max().x);
        EXPECT_NEAR(b.center.y, bore.y, 0.001f) << "round the bore";
        EXPECT_NEAR(b.center.z, bore.z, 0.001f);
        EXPECT_EQ(benchGun->IsSilencer(), std::string(name) == "Suppressor");
    }
    const float bare = MeshBox(*World().FindObject("Gun/AK/Muzzle/Bare")).Size().x;
    const float can = MeshBox(*World().FindObject("Gun/AK/Muzzle/Suppressor")).Size().x;
    EXPECT_LT(bare, 0.03f) << "a short thread protector";
    EXPECT_GT(can, 0.15f) << "a long can";
}

class RifleHandguardSlot : public BenchFixture {
protected:
    RifleHandguardSlot() : BenchFixture("bench_AR") {}
};

TEST_F(RifleHandguardSlot, TheLongHandguardReachesFurtherAndKeepsTheLineOfSight) {
    engine::SceneObject& shortItem = *World().FindObject("Gun/AR/Handguard/Short");
    engine::SceneObject& longItem = *World().FindObject("Gun/AR/Handguard/Long");
    // Each item is measured while it is the one shown, so the short one comes before the swap and
    // the long one after it.
    const engine::Bounds shortGuard = MeshBox(*World().FindObject("Gun/AR/Handguard/Short/RibbedHandguard"));
    const engine::Bounds shortSight = MeshBox(*World().FindObject("Gun/AR/Handguard/Short/FrontSight"));
    shortItem.SetActive(false);
    longItem.SetActive(true);
    const engine::Bounds longGuard = MeshBox(*World().FindObject("Gun/AR/Handguard/Long/FreeFloatHandguard"));
    const engine::Bounds longSight = MeshBox(*World().FindObject("Gun/AR/Handguard/Long/FoldingFrontSight"));
    // This and the next two checks fix the guard's length: its front lies at least 50 mm past the
    // short item's sight but behind the flash hider, and its rear within 10 mm of the short
    // guard's.
    EXPECT_GT(longGuard.Max().x, shortSight.Max().x + 0.05f) << "past where the front sight base stands";
    EXPECT_LT(longGuard.Max().x, MeshBox(*World().FindObject("Gun/AR/FlashHider")).Min().x) << "short of the muzzle";
    EXPECT_NEAR(longGuard.Min().x, shortGuard.Min().x, 0.01f) << "both start at the upper";
    EXPECT_NEAR(longSight.Max().y, shortSight.Max().y, 0.001f) << "the front sight's top on the same line of sight";
    const engine::Bounds rail = MeshBox(*World().FindObject("Gun/AR/UpperReceiver"));
    EXPECT_NEAR(longGuard.Max().y, rail.Max().y, 0.0005f) << "its rail runs on level with the upper's";
}

} // namespace
} // namespace gun_test
