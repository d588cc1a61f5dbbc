// The carbine's meshes against its template, on the bench: every node of Carbine.glb sits where
// the template puts the object that shows it (so each moving part turns about its own pivot),
// every renderer has a material per sub-mesh, the parts line up with the mechanism's markers,
// the gun rests on the bench top, and the parts a player works are finger-sized on screen.
#include <algorithm>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "BenchFixture.h"
#include "GlbFile.h"
#include "engine/math/Euler.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderResources.h"
#include "game/foundation/Rotations.h"
#include "game/workshop/GunFraming.h"

namespace gun_test {
namespace {

class CarbineModel : public BenchFixture {
protected:
    engine::SceneObject& Part(const std::string& path) {
        engine::SceneObject* o = World().FindObject("Gun/Carbine/" + path);
        if (!o) throw std::runtime_error("no Gun/Carbine/" + path);
        return *o;
    }
    static engine::Bounds WorldBounds(const engine::SceneObject& o) {
        return GunFraming::MeshBounds(o.GetTransform());
    }
};

TEST_F(CarbineModel, EveryMeshNodeSitsWhereTheTemplateShowsIt) {
    ExpectTheModelMirrorsItsTemplate(World(), "Carbine", "Gun/Carbine", 15);
}

TEST_F(CarbineModel, CartridgeMeshesStandAtTheCartridgesOrigin) {
    const std::vector<GlbNode> nodes = GlbNodes(GlbJson(MeshesFolder() + "/Cartridge556.glb"), "Cartridge556");
    ASSERT_EQ(nodes.size(), 2u);
    for (const GlbNode& n : nodes) {
        EXPECT_LT(glm::length(n.position), 1e-6f) << n.path;
        EXPECT_LT(AngleBetween(n.rotation, glm::quat(1, 0, 0, 0)), 0.01f) << n.path;
    }
    // The round at the magazine's lips shows the same two meshes, its base on the feed path's start.
    engine::SceneObject& dummy = Part("MagazineHolder/MagHandle/Magazine/DummyBullet");
    EXPECT_EQ(Part("MagazineHolder/MagHandle/Magazine/DummyBullet/Case").GetComponent<engine::MeshFilter>()->GetMesh(),
              engine::RenderResources::GetMesh("Cartridge556/Case"));
    EXPECT_LT(glm::distance(dummy.GetTransform().Position(), Part("BoltCarrier/Feed_Start").GetTransform().Position()),
              0.001f);
}

TEST_F(CarbineModel, EveryRendererHasAMaterialForEachSubMesh) {
    std::vector<engine::MeshRenderer*> renderers;
    for (const char* root : {"Gun", "Workshop"}) World().FindObject(root)->GetComponentsInChildren(renderers, true);
    ASSERT_GT(renderers.size(), 20u);
    for (const engine::MeshRenderer* r : renderers) {
        const auto* filter = r->Owner().GetComponent<engine::MeshFilter>();
        ASSERT_NE(filter, nullptr) << r->Owner().Name();
        ASSERT_TRUE(filter->GetMesh()) << r->Owner().Name();
        EXPECT_EQ(r->SharedMaterials().size(), filter->GetMesh()->SubMeshes().size()) << r->Owner().Name();
    }
}

TEST_F(CarbineModel, PartsLineUpWithTheMechanism) {
    const engine::Bounds receiver = WorldBounds(Part("Receiver"));
    const engine::Bounds barrel = WorldBounds(Part("Barrel"));
    // The gun lies muzzle to +x: the bore runs along world x.
    const glm::vec3 chamber = Part("BoltCarrier/Chamber_In").GetTransform().Position();
    EXPECT_NEAR(barrel.Min().x, chamber.x, 0.002f) << "the barrel's breech is the chamber";
    EXPECT_NEAR(Part("MuzzleFX").GetTransform().Position().x, barrel.Max().x, 0.01f) << "the flash leaves the muzzle";
    EXPECT_NEAR(barrel.center.y, chamber.y, 0.001f) << "the bore runs through the chamber";

    // The knob stands out of the receiver's right side (towards the camera, -z) all along its slot.
    engine::SceneObject& knob = Part("BoltCarrier/BoltHandle/Knob");
    engine::Transform& handle = Bolt().touchableGO()->GetTransform();
    for (const char* stop : {"BoltCarrier/Bolt_Min", "BoltCarrier/Bolt_Max"}) {
        SCOPED_TRACE(stop);
        handle.SetPosition(Part(stop).GetTransform().Position());
        const engine::Bounds k = WorldBounds(knob);
        EXPECT_LT(k.Min().z, receiver.Min().z - 0.008f);
        EXPECT_GT(k.Min().x, receiver.Min().x);
        EXPECT_LT(k.Max().x, receiver.Max().x);
        const engine::Bounds bolt = WorldBounds(Part("BoltCarrier/BoltHandle/Bolt"));
        EXPECT_GT(bolt.Min().x, receiver.Min().x) << "the bolt stays inside the receiver";
    }
    handle.SetPosition(Part("BoltCarrier/Bolt_Min").GetTransform().Position());
    const engine::Bounds face = WorldBounds(Part("BoltCarrier/BoltHandle/Bolt"));
    EXPECT_NEAR(face.Max().x, Part("BoltCarrier/Bolt_Min").GetTransform().Position().x, 0.001f)
        << "closed, the bolt face meets the case head";

    // The trigger stays inside its guard from rest to fully pulled.
    const engine::Bounds guard = WorldBounds(Part("TriggerGuard"));
    engine::Transform& pivot = Part("TriggerPivot").GetTransform();
    for (float angle : {4.0f, 16.0f}) {
        SCOPED_TRACE(angle);
        const glm::vec3 e = pivot.LocalEulerAngles();
        pivot.SetLocalEulerAngles({angle, e.y, e.z});
        const engine::Bounds blade = WorldBounds(Part("TriggerPivot/Blade"));
        EXPECT_GT(blade.Min().x, guard.Min().x);
        EXPECT_LT(blade.Max().x, guard.Max().x);
        EXPECT_GT(blade.Min().y, guard.Min().y);
    }

    // The magazine's top is inside the receiver's well.
    const engine::Bounds mag = WorldBounds(Part("MagazineHolder/MagHandle/Magazine/MagazineBody"));
    EXPECT_GT(mag.Max().y, receiver.Min().y + 0.01f);
    EXPECT_GT(mag.Min().x, receiver.Min().x);
    EXPECT_LT(mag.Max().x, receiver.Max().x);
}

TEST_F(CarbineModel, TheGunRestsOnTheBenchTop) {
    const engine::Bounds rifle = GunFraming::MeshBounds(gun->GetTransform());
    engine::SceneObject* top = World().FindObject("Workshop/BenchTop");
    ASSERT_NE(top, nullptr);
    const auto* box = top->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr) << "the bench top catches thrown cases";
    const glm::vec3 surface = top->GetTransform().TransformPoint(box->Center() + glm::vec3(0, box->Size().y * 0.5f, 0));
    EXPECT_NEAR(rifle.Min().y, surface.y, 0.001f) << "resting, not floating or sunk";
    const engine::Bounds bench = WorldBounds(*top);
    EXPECT_NEAR(bench.Max().y, surface.y, 0.001f) << "the collider is where the top is drawn";
    EXPECT_GT(rifle.Min().x, bench.Min().x);
    EXPECT_LT(rifle.Max().x, bench.Max().x);
    EXPECT_GT(rifle.Min().z, bench.Min().z);
    EXPECT_LT(rifle.Max().z, bench.Max().z);
    ASSERT_NE(World().FindObject("Workshop/Floor")->GetComponent<engine::BoxCollider>(), nullptr);
}

TEST_F(CarbineModel, TheWorkedPartsAreFingerSizedAndAnswerTheirOwnTouch) {
    for (const engine::SceneObject* part : {Bolt().touchableGO(), Selector().touchableGO(), Trigger().touchableGo()})
        ExpectFingerSizedAndAnsweringItsOwnTouch(*part);
}

} // namespace
} // namespace gun_test
