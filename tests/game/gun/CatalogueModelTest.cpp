// The catalogue guns' meshes against their templates, each on its own bench: every node of
// the gun's .glb sits where the template puts the object that shows it, every renderer has a
// material per sub-mesh, the parts line up with the mechanism's markers (the barrel at the
// chamber, the handle pulled along the bore, the trigger back in its guard, the magazine in
// its well), turning parts pivot inside themselves, the gun rests on the bench top and fills
// the view, and the parts a player works are finger-sized and answer their own touch.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "BenchFixture.h"
#include "CatalogueGuns.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderResources.h"
#include "engine/render/Screen.h"

namespace gun_test {
namespace {

// Checks one catalogue gun as it lies on its bench, by measuring world boxes around its meshes
// against the positions of its markers and mechanism parts. The expected figures and the part
// paths come from the gun's row in the table, the mechanism from the fixture's accessors. Most
// tests measure the gun as it starts. Two pose it first: one opens the dust cover, the other turns
// the trigger's pivot to both ends of its travel.
class CatalogueModel : public BenchFixture, public ::testing::WithParamInterface<CatalogueGun> {
protected:
    CatalogueModel() : BenchFixture(GetParam().Scene(), 1.0f / 30.0f) {}

    const CatalogueGun& G() const { return GetParam(); }
    // Takes a path below the model child, so "Barrel" on the P9 looks up "Gun/P9/Barrel". It
    // throws when nothing is found, which lets callers use the reference unchecked and fails the
    // test with the missing path in its message.
    engine::SceneObject& Part(const std::string& path) {
        engine::SceneObject* o = World().FindObject("Gun/" + G().code + "/" + path);
        if (!o) throw std::runtime_error("no Gun/" + G().code + "/" + path);
        return *o;
    }
    // A gun without a selector gives three entries instead of four. The first three are not
    // checked for null here, so the caller has to do it.
    std::vector<engine::SceneObject*> Touchables() {
        std::vector<engine::SceneObject*> out = {Bolt().touchableGO(), Trigger().touchableGo(), Holder().touchableGO()};
        if (const SafetySwitch* selector = gun->MSafetySwitchDetails().safetySwitch.Get())
            out.push_back(selector->touchableGO());
        return out;
    }
};

// The cover has to be opened before the comparison, since it compares the scene as it stands. Guns
// with no DustCover skip that step.
TEST_P(CatalogueModel, EveryMeshNodeSitsWhereTheTemplateShowsIt) {
    // The model shows the American rifle's dust cover open; the gun starts with it shut.
    if (engine::SceneObject* cover = World().FindObject("Gun/" + G().code + "/DustCover"))
        if (auto* gate = cover->GetComponent<BulletGate>()) gate->SetOpen(true);
    ExpectTheModelMirrorsItsTemplate(World(), G().code, "Gun/" + G().code, G().minMeshes);
}

TEST_P(CatalogueModel, TheRoundAtTheLipsIsTheGunsOwnCartridgeOnTheFeedPath) {
    // A fatal failure inside this helper ends only the helper; the checks below still run.
    ExpectCartridgeAtItsOrigin(G().cartridge);
    const engine::SceneObject* dummy = Mag().DummyBullet();
    ASSERT_NE(dummy, nullptr);
    for (const char* part : {"Case", "Head"}) {
        const engine::SceneObject* o = World().FindObject("Gun/" + G().code + "/MagazineHolder/MagHandle/Magazine/DummyBullet/" + part);
        ASSERT_NE(o, nullptr) << part;
        // Both meshes are named by cartridge and part, such as "Cartridge9mm/Case", so a dummy
        // round showing another calibre fails here.
        EXPECT_EQ(o->GetComponent<engine::MeshFilter>()->GetMesh(), engine::RenderResources::GetMesh(G().cartridge + "/" + part));
    }
    const engine::Transform* start = Bolt().loadDetails().bottomPoint();
    ASSERT_NE(start, nullptr);
    EXPECT_LT(glm::distance(dummy->GetTransform().Position(), start->Position()), 0.001f)
        << "the round at the lips is where the feed path starts";
    // The distance check alone would pass a round that lies in the right place but points the
    // wrong way.
    EXPECT_LT(TurnDegrees(dummy->GetTransform().Rotation(), start->Rotation()), 0.5f);
    // Nothing has been chambered yet, so the count is still the full magazine.
    EXPECT_EQ(Mag().currentBullets(), G().rounds);
}

TEST_P(CatalogueModel, EveryRendererHasAMaterialForEachSubMesh) {
    std::vector<engine::MeshRenderer*> renderers;
    World().FindObject("Gun")->GetComponentsInChildren(renderers, true);
    // The floor on the count keeps the loop below from passing on an empty or half-built gun.
    ASSERT_GE(static_cast<int>(renderers.size()), G().minMeshes);
    for (const engine::MeshRenderer* r : renderers) {
        const auto* filter = r->Owner().GetComponent<engine::MeshFilter>();
        ASSERT_NE(filter, nullptr) << r->Owner().Name();
        ASSERT_TRUE(filter->GetMesh()) << r->Owner().Name();
        EXPECT_EQ(r->SharedMaterials().size(), filter->GetMesh()->SubMeshes().size()) << r->Owner().Name();
        // Equal counts are not enough: a slot can exist and still hold no material.
        for (const auto& m : r->SharedMaterials()) EXPECT_TRUE(m) << r->Owner().Name() << ": a material is missing";
    }
}

TEST_P(CatalogueModel, TheBarrelStartsAtTheChamberAndTheFlashLeavesItsMuzzle) {
    const engine::Bounds barrel = MeshBox(Part(G().barrel));
    // Every gun lies muzzle to +x: the bore runs along world x.
    const glm::vec3 chamber = Bolt().loadDetails().innerBulletPoint.Get()->Position();
    // With the muzzle towards +x, the breech is the barrel's lowest x and the muzzle its highest.
    EXPECT_NEAR(barrel.Min().x, chamber.x, 0.002f) << "the barrel's breech is the chamber";
    EXPECT_NEAR(Part("MuzzleFX").GetTransform().Position().x, MeshBox(Part(G().muzzle)).Max().x, 0.01f)
        << "the flash leaves the muzzle";
    // On the P9 the muzzle mesh is the barrel itself, so the two ends are equal and the small
    // slack covers rounding. On the AK the brake has to reach at least as far as the barrel.
    EXPECT_GE(MeshBox(Part(G().muzzle)).Max().x, barrel.Max().x - 1e-4f);
    EXPECT_NEAR(Part("MuzzleFX").GetTransform().Position().y, chamber.y, 0.001f) << "on the bore's line";
    EXPECT_NEAR(Bolt().minPosition().y, chamber.y, 0.001f) << "the bolt closes on the bore's line";
}

TEST_P(CatalogueModel, TheHandleIsPulledStraightBackAlongTheBore) {
    const glm::vec3 closed = Bolt().minPosition();
    const glm::vec3 open = Bolt().maxPosition();
    // The difference is signed: the P9 must give +0.045, and a slide that opened towards the
    // muzzle would give -0.045 and fail.
    EXPECT_NEAR(closed.x - open.x, G().travel, 1e-4f) << "its whole travel, towards the stock";
    EXPECT_NEAR(open.y, closed.y, 1e-4f);
    EXPECT_NEAR(open.z, closed.z, 1e-4f);
    EXPECT_LT(glm::distance(Bolt().boltHandlePosition(), closed), 1e-5f) << "it starts closed";
    EXPECT_EQ(Bolt().returnDetails().lockedIfNoBullet, G().holdsOpen);
    EXPECT_TRUE(Bolt().Validate().empty());
}

TEST_P(CatalogueModel, APullTurnsTheTriggerBackInsideItsGuard) {
    const engine::Bounds guard = MeshBox(Part(G().guard));
    // The touch object's parent is what turns, so the angles are set there and the box is taken
    // around everything below it.
    engine::Transform& pivot = *Trigger().touchableGo()->GetTransform().Parent();
    const glm::vec3 rest = pivot.LocalEulerAngles();
    const glm::vec2 travel = Trigger().minAndMaxLocalAngle();
    float restCentre = 0.0f;
    // The rest angle must come first, because the second pass compares the blade with the centre
    // stored by the first.
    for (float angle : {travel.x, travel.y}) {
        SCOPED_TRACE(angle);
        // Only the x angle is swept; y and z keep their starting values so the blade stays in its
        // own plane.
        pivot.SetLocalEulerAngles({angle, rest.y, rest.z});
        const engine::Bounds blade = MeshBox(pivot.Owner());
        EXPECT_GT(blade.Min().x, guard.Min().x);
        EXPECT_LT(blade.Max().x, guard.Max().x);
        EXPECT_GT(blade.Min().y, guard.Min().y);
        EXPECT_GT(blade.Min().z, guard.Min().z - 0.002f);
        EXPECT_LT(blade.Max().z, guard.Max().z + 0.002f);
        if (angle == travel.x) {
            restCentre = blade.center.x;
        } else {
            // Back is towards the stock, which is -x, so the pulled blade's centre must lie at
            // least 2 mm lower in x.
            EXPECT_LT(blade.center.x, restCentre - 0.002f) << "pulled, the blade is further back";
        }
    }
}

TEST_P(CatalogueModel, TheMagazineSitsInItsWell) {
    const engine::Bounds well = MeshBox(Part(G().frame));
    const engine::Bounds mag = MeshBox(Part("MagazineHolder/MagHandle/Magazine"));
    // The boxes must overlap by more than 1 cm in height; a magazine merely touching the underside
    // of the frame fails.
    EXPECT_GT(mag.Max().y, well.Min().y + 0.01f) << "its top is inside the gun";
    const glm::vec3 top = Part("MagazineHolder").GetTransform().Position();
    EXPECT_GT(top.x, well.Min().x) << "the magazine's top is under the well";
    EXPECT_LT(top.x, well.Max().x);
    EXPECT_GT(mag.Min().z, well.Min().z) << "and no wider than it";
    EXPECT_LT(mag.Max().z, well.Max().z);
    // The magazine handle starts on its original point, and leaves down its path.
    const engine::Transform& handle = *Holder().magazineHandleRef();
    // Local positions can be compared only while the handle and Mag_Orig hang from the same
    // parent.
    EXPECT_LT(glm::distance(handle.LocalPosition(), Part("MagazineHolder/Mag_Orig").GetTransform().LocalPosition()), 1e-6f);
    // The end of the path must lie more than 8 cm below the seated handle.
    EXPECT_LT(Part("MagazineHolder/Mag_Max").GetTransform().Position().y, handle.Position().y - 0.08f);
}

TEST_P(CatalogueModel, TurningPartsPivotInsideThemselvesAndTheirMarkersShareThePivot) {
    for (const auto& [part, markers] : G().hinges) {
        SCOPED_TRACE(part);
        engine::SceneObject& o = Part(part);
        const engine::Bounds b = MeshBox(o);
        const glm::vec3 pivot = o.GetTransform().Position();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(pivot[axis], b.Min()[axis] - 0.001f) << "axis " << axis;
            EXPECT_LE(pivot[axis], b.Max()[axis] + 0.001f) << "axis " << axis;
        }
        ASSERT_FALSE(markers.empty());
        // Markers are siblings of their part, so they take its parent path, slash included:
        // "MagazineHolder/MagButton" gives "MagazineHolder/", and plain "Hammer" gives an empty
        // prefix.
        const std::string parent = part.find('/') == std::string::npos ? "" : part.substr(0, part.rfind('/') + 1);
        for (const std::string& m : markers) {
            const engine::Transform& marker = Part(parent + m).GetTransform();
            // A position is a rotation alone; a marker set off from the pivot would shift the part
            // as well as turn it.
            EXPECT_LT(glm::distance(marker.Position(), pivot), 1e-5f) << m;
        }
        EXPECT_LT(TurnDegrees(Part(parent + markers.front()).GetTransform().LocalRotation(),
                                 o.GetTransform().LocalRotation()),
                  0.01f)
            << "it starts at its first position";
        if (markers.size() > 1) {
            // The first and last markers are compared, so for the AK's selector this is Sel_Lock
            // against Sel_Semi.
            EXPECT_GT(TurnDegrees(Part(parent + markers.front()).GetTransform().LocalRotation(),
                                     Part(parent + markers.back()).GetTransform().LocalRotation()),
                      5.0f)
                << "its positions differ";
        }
    }
}

TEST_P(CatalogueModel, SlidingPartsStartAtTheirFirstEndAndTheirEndsLineUpAlongTheBore) {
    // The P9 and the AK list no sliding parts, so for them the loop has nothing to check.
    for (const auto& [part, markers] : G().slides) {
        SCOPED_TRACE(part);
        const glm::vec3 at = Part(part).GetTransform().Position();
        const std::string parent = part.find('/') == std::string::npos ? "" : part.substr(0, part.rfind('/') + 1);
        // Calling front() on an empty list is undefined, so this has to stop the test first.
        ASSERT_FALSE(markers.empty());
        EXPECT_LT(glm::distance(Part(parent + markers.front()).GetTransform().Position(), at), 1e-5f) << "it starts there";
        for (const std::string& m : markers) {
            const glm::vec3 end = Part(parent + m).GetTransform().Position();
            // Only height and side are held to the part's own; x is left free because that is the
            // way the part slides.
            EXPECT_NEAR(end.y, at.y, 1e-4f) << m;
            EXPECT_NEAR(end.z, at.z, 1e-4f) << m;
        }
        EXPECT_GT(MeshBox(Part(part)).Size().x, 0.005f) << "it shows a mesh";
    }
}

TEST_P(CatalogueModel, TheGunRestsOnTheBenchTopAndFillsTheView) {
    const engine::Bounds body = GunFraming::MeshBounds(gun->GetTransform());
    engine::SceneObject* top = World().FindObject("Workshop/BenchTop");
    ASSERT_NE(top, nullptr);
    const auto* box = top->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The centre of the collider's top face, worked out in the bench top's local space and then
    // taken to the world, so the object's own position, turn and scale are counted.
    const glm::vec3 surface = top->GetTransform().TransformPoint(box->Center() + glm::vec3(0, box->Size().y * 0.5f, 0));
    EXPECT_NEAR(body.Min().y, surface.y, 0.001f) << "resting, not floating or sunk";
    const engine::Bounds bench = MeshBox(*top);
    EXPECT_GT(body.Min().x, bench.Min().x);
    EXPECT_LT(body.Max().x, bench.Max().x);
    EXPECT_GT(body.Min().z, bench.Min().z);
    EXPECT_LT(body.Max().z, bench.Max().z);
    // From the side the gun spans about 60 % of the width.
    float lo = 1e9f, hi = -1e9f;
    // The three low bits of i choose the high or low side on x, y and z: i = 5 is binary 101, so
    // high x, low y, high z. All eight corners are projected because in a perspective view the
    // outermost on screen may be a near or a far one.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? body.Max().x : body.Min().x, (i & 2) ? body.Max().y : body.Min().y,
                               (i & 4) ? body.Max().z : body.Min().z);
        lo = std::min(lo, ScreenOf(corner).x);
        hi = std::max(hi, ScreenOf(corner).x);
    }
    // A span of 1152 pixels on a screen 1920 wide gives 0.6, inside the limits below.
    const float share = (hi - lo) / static_cast<float>(engine::Screen::Width());
    EXPECT_GT(share, 0.5f);
    EXPECT_LT(share, 0.75f);
}

TEST_P(CatalogueModel, TheWorkedPartsAreFingerSizedAndAnswerTheirOwnTouch) {
    for (const engine::SceneObject* part : Touchables()) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->Layer(), 8) << part->Name() << " is on the Touch layer";
        ExpectFingerSizedAndAnsweringItsOwnTouch(*part);
    }
}

// Each gun becomes its own test instance, named by its code. Googletest needs these names to be
// unique and made of letters, digits or underscores, so a new row's code must be too.
INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueModel, ::testing::ValuesIn(CatalogueGuns()),
                         [](const ::testing::TestParamInfo<CatalogueGun>& info) { return CatalogueGunName(info.param); });

} // namespace
} // namespace gun_test
