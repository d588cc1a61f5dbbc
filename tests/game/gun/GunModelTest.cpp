// The catalogue guns' meshes against their templates, each on its own bench scene, as a table
// over the guns: every node of the gun's .glb sits where the template puts the object that shows
// it (so each moving part turns or slides about its own pivot), every renderer has a material
// per sub-mesh, the barrel runs from the chamber to the muzzle flash, the bolt closes on the
// chamber, the trigger stays in its guard, the gun rests on the bench and the parts a player
// works are finger-sized on screen. Then what only one gun has: the sniper's turning bolt
// handle, cheek riser and bipod legs; the shotgun's pump on its tube, its sliding trigger and
// the shell the reload pushes through the loading port.
#include <algorithm>
#include <string>
#include <vector>

#include "BenchFixture.h"
#include "GlbFile.h"
#include "engine/data/Properties.h"
#include "engine/math/Euler.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderResources.h"
#include "engine/anim/Animation.h"
#include "game/foundation/Rotations.h"
#include "game/gun/SimpleBulletProvider.h"
#include "game/interaction/MoveHandle.h"
#include "game/workshop/GunFraming.h"
#include "game/workshop/RotateController.h"

namespace gun_test {
namespace {

// One row of the table that drives the GunModel tests. The mesh, round and receiver strings are
// paths below the model child, which Part() completes: for "SR", "BottomMetal" becomes
// "Gun/SR/BottomMetal". The model string serves a third time, as the prefix of the gun's material
// names.
struct GunModelCase {
    const char* model;          // the .glb and the template's model child: "SR"
    const char* scene;          // its bench scene
    const char* boltMesh;       // the bolt body, below the model child
    const char* handleMesh;     // what the player grabs to work the bolt
    const char* guardMesh;      // the trigger's guard
    const char* triggerMesh;    // the trigger's blade
    const char* cartridge;      // the cartridge's template and .glb
    // The order matters here: firing must hide the last mesh and leave the first one showing, so
    // the shell's list starts with "Hull" and ends with "Crimp". The number of names must equal
    // the number of nodes in the cartridge's .glb.
    std::vector<std::string> cartridgeMeshes;
    // Serves as the expected size of the shown round, the spawned cartridge and its collider, and
    // as the least opening the bolt's stroke must leave.
    float cartridgeLength;
    const char* shownRound;     // a cartridge the gun shows (its meshes are the cartridge's)
    bool roundOnFeedPath;       // ... waiting at the feed path's start (a magazine's top round)
    const char* receiverMesh;   // what the bolt runs in
    // A lower bound, used both for the model's nodes and for the renderers found below "Gun". It
    // keeps a loop over the parts from passing because it found almost nothing.
    int minMeshes;
};

// GoogleTest prints a failing case's parameter with this operator, so a report reads "SR" instead
// of a dump of the struct's bytes. It has to stay in the struct's namespace to be found.
std::ostream& operator<<(std::ostream& out, const GunModelCase& c) { return out << c.model; }

const GunModelCase kSR{"SR", "bench_SR", "BoltCarrier/BoltHandle/Bolt", "BoltCarrier/BoltHandle/Handle",
                       "BottomMetal", "TriggerPivot/Blade", "Cartridge762", {"Case", "Head"}, 0.0711f,
                       "MagazineHolder/MagHandle/Magazine/DummyBullet", true, "Receiver", 16};
// The shell on show lies in the tube, not at the start of the feed path, hence the false. The
// sliding trigger is a mesh directly below the model child, where the sniper's blade hangs below a
// pivot.
const GunModelCase kSG{"SG", "bench_SG", "BoltCarrier/Pump/Bolt", "BoltCarrier/Pump/ForeEnd",
                       "TriggerGuard", "Trigger", "Shell12", {"Hull", "Base", "Crimp"}, 0.070f,
                       "Tube/LoadShell", false, "Receiver", 9};

// The bounds take in the meshes below the object as well: a shown round, whose meshes are its
// children, measures a whole cartridge. They are values taken at the moment of the call, so a part
// that has been moved must be measured again.
engine::Bounds WorldBounds(const engine::SceneObject& o) { return GunFraming::MeshBounds(o.GetTransform()); }

// Runs the same checks on each gun of the table. The tests mostly place parts directly and measure
// them at once, without running frames, so that no game logic moves a part between the two steps.
class GunModel : public ::testing::WithParamInterface<GunModelCase>, public BenchFixture {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, which is why the scene can
    // already be chosen from it here.
    GunModel() : BenchFixture(GetParam().scene, 1.0f / 30.0f, false) {}

    const GunModelCase& Case() const { return GetParam(); }
    std::string Root() const { return std::string("Gun/") + Case().model + "/"; }
    // Throws instead of returning null, so callers can use the reference straight away. A renamed
    // or missing part ends that one test with the full path in the message.
    engine::SceneObject& Part(const std::string& path) {
        engine::SceneObject* o = World().FindObject(Root() + path);
        if (!o) throw std::runtime_error("no " + Root() + path);
        return *o;
    }
    // The bench top's surface height, from its collider (which catches thrown cases).
    float BenchSurface() {
        engine::SceneObject* top = World().FindObject("Workshop/BenchTop");
        const auto* box = top->GetComponent<engine::BoxCollider>();
        // The top face is half the box's height above its centre, worked out in the collider's own
        // space and then transformed, so the object's position and scale count. A box 0.04 high
        // centred on its origin gives the local point (0, 0.02, 0). This relies on the bench top
        // standing level.
        return top->GetTransform().TransformPoint(box->Center() + glm::vec3(0, box->Size().y * 0.5f, 0)).y;
    }
    engine::Transform& Handle() { return Bolt().touchableGO()->GetTransform(); }
    // Sets the position only, so a bolt handle that turns keeps its angle. The stop is named as a
    // child of BoltCarrier, such as "Bolt_Max".
    void PutBoltAt(const char* stop) { Handle().SetPosition(Part(std::string("BoltCarrier/") + stop).GetTransform().Position()); }
};

TEST_P(GunModel, EveryMeshNodeSitsWhereTheTemplateShowsIt) {
    ExpectTheModelMirrorsItsTemplate(World(), Case().model, std::string("Gun/") + Case().model, Case().minMeshes);
}

TEST_P(GunModel, EveryRendererHasAMaterialForEachSubMeshAndItsMaterialsAreTheGunsOwn) {
    std::vector<engine::MeshRenderer*> renderers;
    World().FindObject("Gun")->GetComponentsInChildren(renderers, true);
    // Must stop the test when it fails: with no renderers, the loop below would check nothing and
    // pass.
    ASSERT_GE(renderers.size(), static_cast<std::size_t>(Case().minMeshes));
    const std::string prefix = std::string(Case().model) + "_";
    for (const engine::MeshRenderer* r : renderers) {
        SCOPED_TRACE(r->Owner().Name());
        const auto* filter = r->Owner().GetComponent<engine::MeshFilter>();
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->GetMesh());
        EXPECT_EQ(r->SharedMaterials().size(), filter->GetMesh()->SubMeshes().size());
        // A gun's own meshes wear the gun's materials; its cartridges the shared ones.
        if (r->Owner().Parent() == &Part(Case().shownRound)) continue;
        for (const auto& m : r->SharedMaterials()) {
            ASSERT_TRUE(m);
            // rfind with start position 0 can match only at the very beginning, so the result is 0
            // exactly when the name starts with the prefix. "SR_Steel" gives 0, while
            // "Old_SR_Steel" gives npos.
            EXPECT_EQ(m->Name().rfind(prefix, 0), 0u) << m->Name();
        }
    }
}

TEST_P(GunModel, TheBarrelRunsFromTheChamberToTheMuzzleFlash) {
    const engine::Bounds barrel = WorldBounds(Part("Barrel"));
    // The gun lies muzzle to +x: the bore runs along world x.
    const glm::vec3 chamber = Part("BoltCarrier/Chamber_In").GetTransform().Position();
    // With the muzzle towards +x, the smallest x of the barrel is its breech end and the largest
    // its muzzle. Swapping Min and Max in these checks would compare the wrong ends.
    EXPECT_NEAR(barrel.Min().x, chamber.x, 0.003f) << "the barrel's breech is the chamber";
    EXPECT_NEAR(Part("MuzzleFX").GetTransform().Position().x, barrel.Max().x, 0.01f) << "the flash leaves the muzzle";
    EXPECT_NEAR(barrel.center.y, chamber.y, 0.001f) << "the bore runs through the chamber";
    EXPECT_NEAR(barrel.center.z, chamber.z, 0.001f);
    EXPECT_NEAR(Part("MuzzleFX").GetTransform().Position().y, chamber.y, 0.001f);
}

TEST_P(GunModel, TheBoltFaceClosesOnTheCaseHeadAndRunsInsideTheReceiver) {
    const engine::Bounds receiver = WorldBounds(Part(Case().receiverMesh));
    PutBoltAt("Bolt_Min");
    const engine::Bounds closed = WorldBounds(Part(Case().boltMesh));
    // The bolt face is the bolt's foremost point, its largest x, and it has to coincide with the
    // stop itself. The handle's origin therefore lies in the plane of the face, and the opening
    // can be measured from the stops further down.
    EXPECT_NEAR(closed.Max().x, Part("BoltCarrier/Bolt_Min").GetTransform().Position().x, 0.001f)
        << "closed, the bolt face meets the case head";
    EXPECT_NEAR(closed.center.y, Part("BoltCarrier/Chamber_In").GetTransform().Position().y, 0.002f);
    PutBoltAt("Bolt_Max");
    const engine::Bounds open = WorldBounds(Part(Case().boltMesh));
    EXPECT_NEAR(open.Max().x, Part("BoltCarrier/Bolt_Max").GetTransform().Position().x, 0.001f);
    EXPECT_GT(open.Max().x, receiver.Min().x + 0.02f) << "fully back, the bolt's face is still in the receiver";
    EXPECT_LT(closed.Max().x, receiver.Max().x + 0.001f);
    // Open, a cartridge fits between the bolt face and the chamber.
    const float opening = Part("BoltCarrier/Bolt_Min").GetTransform().Position().x - open.Max().x;
    // The opening runs from where the face stands when closed to where it stands when open. The
    // shotgun's travel of 0.09 leaves about 0.02 beyond its 0.070 shell.
    EXPECT_GT(opening, Case().cartridgeLength) << "the stroke clears a whole cartridge";
    // Size().x is the round's length only because the round lies along the bore, which is world x
    // here.
    EXPECT_NEAR(WorldBounds(Part(Case().shownRound)).Size().x, Case().cartridgeLength, 0.0015f)
        << "the cartridge shown is the real one";
}

TEST_P(GunModel, TheTriggerStaysInsideItsGuardFromRestToPulled) {
    const engine::Bounds guard = WorldBounds(Part(Case().guardMesh));
    TriggerHolder& trigger = Trigger();
    // Taken before the loop moves anything, because the sliding branch hands over a whole position
    // counted from rest, not a step from the last one.
    const glm::vec3 rest = trigger.triggerTransformRef()->Position();
    for (float f : {0.0f, 1.0f}) {
        SCOPED_TRACE(f);
        // Both kinds of trigger are driven by the same fraction f. A rotating one interpolates its
        // angle, so a range of 5 to 25 degrees gives 5 and then 25. A sliding one adds f times
        // MoveDirection(), whose length is the full travel and not 1.
        if (trigger.Rotate()) {
            const glm::vec2 range = trigger.minAndMaxLocalAngle();
            trigger.UpdateTheAngle(range.x + (range.y - range.x) * f);
        } else {
            trigger.UpdatePosition(rest + trigger.MoveDirection() * f);
        }
        // Ties the pose to the value the gun reads. If the part had not moved as asked, the bounds
        // below would be checked at the wrong end of the pull.
        EXPECT_NEAR(trigger.NormalizedTrigger(), f, 0.01f);
        const engine::Bounds blade = WorldBounds(Part(Case().triggerMesh));
        EXPECT_GT(blade.Min().x, guard.Min().x);
        EXPECT_LT(blade.Max().x, guard.Max().x);
        EXPECT_GT(blade.Min().y, guard.Min().y) << "the guard's bottom passes under the blade";
        EXPECT_LT(std::abs(blade.center.z - guard.center.z), 0.002f) << "in the middle of the guard";
    }
}

TEST_P(GunModel, TheGunRestsOnTheBenchTopInsideItsEdges) {
    const engine::Bounds gunBounds = GunFraming::MeshBounds(benchGun->GetTransform());
    const float surface = BenchSurface();
    // The lowest point of all the gun's meshes has to touch, so any part hanging lower than the
    // intended supports fails here, whichever part it is.
    EXPECT_NEAR(gunBounds.Min().y, surface, 0.001f) << "resting, not floating or sunk";
    const engine::Bounds bench = WorldBounds(*World().FindObject("Workshop/BenchTop"));
    // The height above came from the collider. This compares it with the drawn mesh, so that
    // things which land on the collider also look as if they lie on the wood.
    EXPECT_NEAR(bench.Max().y, surface, 0.001f) << "the collider is where the top is drawn";
    EXPECT_GT(gunBounds.Min().x, bench.Min().x);
    EXPECT_LT(gunBounds.Max().x, bench.Max().x);
    EXPECT_GT(gunBounds.Min().z, bench.Min().z);
    EXPECT_LT(gunBounds.Max().z, bench.Max().z);
    // The rear rests on the butt's toe.
    EXPECT_NEAR(WorldBounds(Part("Stock")).Min().y, surface, 0.001f);
    EXPECT_LT(WorldBounds(Part("Stock")).Min().x, gunBounds.Min().x + 0.02f) << "at the back of the stock";
}

TEST_P(GunModel, TheWorkedPartsAreFingerSizedAndAnswerTheirOwnTouch) {
    // Each gun has at least the bolt and the trigger. The holder's target joins when gun is set
    // and the handle's when the gun has one, so the list holds two to four parts.
    std::vector<engine::SceneObject*> parts{Bolt().touchableGO(), Trigger().touchableGo()};
    if (gun) parts.push_back(Holder().touchableGO());
    if (benchGun->GunHandle()) parts.push_back(benchGun->GunHandle()->touchableGO());
    for (const engine::SceneObject* part : parts) ExpectFingerSizedAndAnsweringItsOwnTouch(*part);
}

TEST_P(GunModel, CartridgeMeshesStandAtTheCartridgesOriginAndTheWaitingRoundOnTheFeedPath) {
    // Reads the nodes from the .glb itself and not from the loaded scene, so the offsets checked
    // are those stored in the file.
    const std::vector<GlbNode> nodes = GlbNodes(GlbJson(MeshesFolder() + "/" + Case().cartridge + ".glb"), Case().cartridge);
    ASSERT_EQ(nodes.size(), Case().cartridgeMeshes.size());
    for (const GlbNode& n : nodes) {
        // Every mesh of the cartridge must be modelled about one shared origin, without an offset
        // or a turn of its own. The parts then fit together when each is placed at the cartridge's
        // origin. The quaternion below is the identity, w first.
        EXPECT_LT(glm::length(n.position), 1e-6f) << n.path;
        EXPECT_LT(AngleBetween(n.rotation, glm::quat(1, 0, 0, 0)), 0.01f) << n.path;
    }
    engine::SceneObject& shown = Part(Case().shownRound);
    // Compares the mesh resources themselves, looked up by names such as "Cartridge762/Case". A
    // lookalike mesh of the same size would not pass.
    for (const std::string& mesh : Case().cartridgeMeshes)
        EXPECT_EQ(Part(std::string(Case().shownRound) + "/" + mesh).GetComponent<engine::MeshFilter>()->GetMesh(),
                  engine::RenderResources::GetMesh(std::string(Case().cartridge) + "/" + mesh));
    const glm::vec3 start = Part("BoltCarrier/Feed_Start").GetTransform().Position();
    // Only a magazine's top round waits here. The shotgun's shell rests inside the tube and has
    // its own test.
    if (Case().roundOnFeedPath) {
        EXPECT_LT(glm::distance(shown.GetTransform().Position(), start), 0.001f);
    }
    // A fresh round starts below the bore and rises to it only at the chamber's mouth.
    const glm::vec3 bore = Part("BoltCarrier/Chamber_In").GetTransform().Position();
    // The start is at least a centimetre below the bore while Feed_P2 is level with it, so the
    // climb is finished by that point of the path.
    EXPECT_LT(start.y, bore.y - 0.01f);
    EXPECT_NEAR(Part("BoltCarrier/Feed_P2").GetTransform().Position().y, bore.y, 1e-4f);
    // The bolt's cartridge template shows the model: its collider spans it from the head, and
    // firing hides the part that leaves (a bullet, or a shell's folded crimp).
    engine::LoadReport report;
    engine::SceneObject* spawned = host.Library().Instantiate(World(), Case().cartridge, nullptr, report);
    ASSERT_NE(spawned, nullptr);
    const auto* box = spawned->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // Size and centre together put the box's ends at 0 and at the full length: for 0.0711 the
    // centre is 0.03555. The origin is thus the cartridge's head, and the rest extends along local
    // +Z.
    EXPECT_NEAR(box->Size().z, Case().cartridgeLength, 0.0005f);
    EXPECT_NEAR(box->Center().z, Case().cartridgeLength / 2, 0.0005f);
    EXPECT_NEAR(GunFraming::MeshBounds(spawned->GetTransform()).Size().z, Case().cartridgeLength, 0.0015f);
    EXPECT_NE(spawned->Layer(), 0) << "never on the layer the range's shots stop at";
    auto* bullet = spawned->GetComponent<Bullet>();
    ASSERT_NE(bullet, nullptr);
    ASSERT_NE(bullet->BulletHead(), nullptr);
    EXPECT_EQ(bullet->BulletHead()->Name(), Case().cartridgeMeshes.back());
    // The hiding is expected at once, within this call, as no frame runs before the checks.
    bullet->SetShooted(true);
    EXPECT_FALSE(bullet->BulletHead()->ActiveSelf());
    EXPECT_TRUE(spawned->FindChild(Case().cartridgeMeshes.front())->ActiveSelf()) << "the case stays";
}

// No name generator is given, so the cases are numbered in this order: /0 is the sniper and /1 the
// shotgun. A new gun added at the end leaves existing test filters valid.
INSTANTIATE_TEST_SUITE_P(Guns, GunModel, ::testing::Values(kSR, kSG));

// ---- the sniper's own parts ----

class SniperModel : public BenchFixture {
protected:
    SniperModel() : BenchFixture("bench_SR") {}
    engine::SceneObject& Part(const std::string& path) {
        engine::SceneObject* o = World().FindObject("Gun/SR/" + path);
        if (!o) throw std::runtime_error("no Gun/SR/" + path);
        return *o;
    }
    // Reads a component's field by its property name. GoogleTest's ASSERT macros need a void
    // function, so a failed read is only recorded and the helper still returns. The NaN vector
    // keeps a field of the wrong shape from passing for a real angle, as zeros could.
    glm::vec3 ReadVec3(const engine::Component& c, const std::string& field) {
        engine::Json j;
        std::string error;
        EXPECT_TRUE(engine::ReadProperty(c, field, j, error)) << error;
        return j.is_array() && j.size() == 3 ? glm::vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>())
                                             : glm::vec3(std::nanf(""));
    }
    static constexpr float kDown = 10.0f, kUp = 95.0f; // the handle's local z angle, locked and turned up
    // The model's knob: its ball's centre in the handle's frame, its radius, and the widest
    // part of the scope behind the rings, the eyepiece (tools/models/sr.py).
    static constexpr glm::vec3 kBallCentre{0.041f, -0.041f, -0.162f};
    // These numbers are copies that nothing compares with the model, so a change to the knob or
    // the eyepiece has to be repeated here.
    static constexpr float kBallRadius = 0.0112f, kEyepieceRadius = 0.0208f;
};

TEST_F(SniperModel, TheBoltHandleTurnsUpAboutTheBoreAndClearsTheScope) {
    engine::Transform& handle = Bolt().touchableGO()->GetTransform();
    // Stops the test if the handle starts elsewhere, because the rising heights below are compared
    // with this pose.
    ASSERT_NEAR(handle.LocalEulerAngles().z, kDown, 0.01f) << "it starts down, locked";
    const engine::Bounds boltDown = WorldBounds(Part("BoltCarrier/BoltHandle/Bolt"));
    const engine::Bounds knobDown = WorldBounds(Part("BoltCarrier/BoltHandle/Handle"));
    const glm::vec3 bore = Part("BoltCarrier/Chamber_In").GetTransform().Position();
    EXPECT_LT(knobDown.center.y, bore.y - 0.01f) << "locked, the knob hangs below the bore";

    // The turning detector's reference: up is the world's up, so a drag up turns the handle up.
    EXPECT_GT(Part("BoltCarrier/Bolt_RotRef").GetTransform().Up().y, 0.999f);
    float last = knobDown.center.y;
    // Each angle must lift the knob above the one before, which also pins the direction of the
    // turn. For a turn about z alone, the ball's height over the bore is 0.041 sin a - 0.041 cos
    // a: about -0.033 at 10 degrees, -0.015 at 30, +0.015 at 60 and +0.044 at 95.
    for (float angle : {30.0f, 60.0f, kUp}) {
        SCOPED_TRACE(angle);
        const glm::vec3 e = handle.LocalEulerAngles();
        handle.SetLocalEulerAngles({e.x, e.y, angle});
        const engine::Bounds bolt = WorldBounds(Part("BoltCarrier/BoltHandle/Bolt"));
        // Only y and z are compared, the plane across the bore. A bolt modelled off its pivot
        // would swing round it and shift its centre here.
        EXPECT_LT(glm::distance(glm::vec2(bolt.center.y, bolt.center.z), glm::vec2(boltDown.center.y, boltDown.center.z)),
                  0.0005f) << "the bolt turns about its own axis, the bore";
        const engine::Bounds knob = WorldBounds(Part("BoltCarrier/BoltHandle/Handle"));
        EXPECT_GT(knob.center.y, last) << "a larger angle lifts the handle";
        last = knob.center.y;
    }
    EXPECT_GT(last, bore.y + 0.01f) << "up, the knob stands above the bore";
    // Up and pulled back along its slot, the knob passes beside the scope's eyepiece and behind
    // its rear ring, on either mount.
    const glm::vec3 home = handle.Position();
    struct Mount {
        const char* item;
        const char* tube;
        const char* rings;
    };
    // The handle is still turned up to kUp from the loop above, and the clearance is meant for
    // that pose. One mount is switched on and the other off before anything is measured.
    for (const Mount& m : {Mount{"Low", "ScopeTube", "ScopeRings"}, Mount{"High", "HighScopeTube", "HighRings"}}) {
        SCOPED_TRACE(m.item);
        for (const char* item : {"Low", "High"})
            Part(std::string("Sight/Scope/Mount/") + item).SetActive(std::string(item) == m.item);
        const std::string at = std::string("Sight/Scope/Mount/") + m.item + "/";
        const engine::Bounds tube = WorldBounds(Part(at + m.tube));
        const engine::Bounds rings = WorldBounds(Part(at + m.rings));
        for (const char* stop : {"BoltCarrier/Bolt_Min", "BoltCarrier/Bolt_Max"}) {
            SCOPED_TRACE(stop);
            handle.SetPosition(Part(stop).GetTransform().Position());
            const engine::Bounds arm = WorldBounds(Part("BoltCarrier/BoltHandle/Handle"));
            // The handle's front edge against the rings' rear edge: smaller x is further back.
            EXPECT_LT(arm.Max().x, rings.Min().x);
            const glm::vec3 ball = handle.TransformPoint(kBallCentre);
            const glm::vec2 offAxis(ball.y - tube.center.y, ball.z - tube.center.z);
            // Measured from the ball's centre and radius, since a box round the slanting arm would
            // be larger than the ball. Distance along the scope is left out, so the ball must
            // clear the eyepiece wherever it stands. With 0.0208 + 0.003 + 0.0112, the centre has
            // to be more than 0.035 from the scope's axis.
            EXPECT_GT(glm::length(offAxis) - kBallRadius, kEyepieceRadius + 0.003f) << "beside the eyepiece";
        }
        handle.SetPosition(home);
    }
}

// The screen rectangle an object's box collider covers: (min, max) in pixels.
std::pair<glm::vec2, glm::vec2> ScreenRect(const engine::Camera& eye, const engine::SceneObject& o) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    const auto* box = o.GetComponent<engine::BoxCollider>();
    for (int i = 0; box && i < 8; ++i) {
        // The three bits of i choose the corner's signs: i = 5 gives (+0.5, -0.5, +0.5). All eight
        // are projected, because after the object's turn and the perspective any of them may be
        // the outermost on screen.
        const glm::vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        const glm::vec2 s(eye.WorldToScreenPoint(o.GetTransform().TransformPoint(box->Center() + corner * box->Size())));
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return {lo, hi};
}

TEST_F(SniperModel, TheTriggerKnobAndMagazineAreSeparateTouchTargetsBeforeAndAfterTheBoltIsWorked) {
    engine::SceneObject& knob = *Bolt().touchableGO();
    engine::SceneObject& trigger = *Trigger().touchableGo();
    engine::SceneObject& magazine = *Holder().touchableGO();
    // Two targets are apart when a gap of a few pixels separates their rectangles one way.
    auto expectApart = [&](const engine::SceneObject& a, const engine::SceneObject& b) {
        const auto [aLo, aHi] = ScreenRect(Eye(), a);
        const auto [bLo, bHi] = ScreenRect(Eye(), b);
        // The largest of the four signed distances between facing edges. If a spans 100 to 140 in
        // x and b 145 to 180, the value is at least 5 even when they share the same heights.
        // Rectangles that overlap make all four negative.
        const float gap = std::max({bLo.x - aHi.x, aLo.x - bHi.x, bLo.y - aHi.y, aLo.y - bHi.y});
        EXPECT_GE(gap, 2.0f) << a.Name() << " " << aLo.x << "," << aLo.y << " .. " << aHi.x << "," << aHi.y << "; "
                             << b.Name() << " " << bLo.x << "," << bLo.y << " .. " << bHi.x << "," << bHi.y;
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        expectApart(knob, trigger);
        expectApart(trigger, magazine);
        for (const engine::SceneObject* part : {&knob, &trigger, &magazine}) ExpectFingerSizedAndAnsweringItsOwnTouch(*part);
    };
    check("at rest");
    // Up, back, forward and down again by the finger, as the hand replay works it.
    Down(knob);
    // The order follows the mechanism: turned up, pulled back, pushed forward, turned down. The
    // return moves are longer than the outward ones, 130 against 110 pixels and 140 against 100,
    // so the handle is pressed against its stops and does not end just short of them.
    Move({0.0f, 100.0f}, 5);
    Move({-110.0f, 0.0f}, 6);
    Move({130.0f, 0.0f}, 6);
    Move({0.0f, -140.0f}, 5);
    Up();
    Frames(30);
    // The second check is only meaningful with the bolt locked again, so a handle left up ends the
    // test here.
    ASSERT_NEAR(knob.GetTransform().LocalEulerAngles().z, kDown, 0.5f) << "locked again";
    check("after the bolt is worked");
    // Pressed at its middle and pulled 40 pixels towards the stock, the trigger turns past its
    // firing point: the middle stands far enough above the pivot for a sideways pull to turn it.
    Down(trigger);
    Move({-40.0f, 0.0f}, 4);
    // Has to be read before the finger lifts, while the trigger is still held back.
    EXPECT_GT(Trigger().NormalizedTrigger(), Trigger().minShootActivateNormalized());
    Up();
}

TEST_F(SniperModel, TheKnobStandsOutOfTheRightSideAllAlongItsSlot) {
    const engine::Bounds receiver = WorldBounds(Part("Receiver"));
    engine::Transform& handle = Bolt().touchableGO()->GetTransform();
    for (const char* stop : {"BoltCarrier/Bolt_Min", "BoltCarrier/Bolt_Max"}) {
        SCOPED_TRACE(stop);
        handle.SetPosition(Part(stop).GetTransform().Position());
        const engine::Bounds knob = WorldBounds(Part("BoltCarrier/BoltHandle/Handle"));
        EXPECT_LT(knob.Min().z, receiver.Min().z - 0.01f) << "towards the camera, out of the right side";
        // Limits the knob to the rear third of the receiver. The closed stop is the demanding one,
        // as pulling the bolt back only moves the knob to smaller x.
        EXPECT_LT(knob.center.x, receiver.Min().x + receiver.Size().x / 3.0f) << "at the rear of the action";
    }
}

TEST_F(SniperModel, TheCheekRiserSlidesStraightUpOnItsPostsAndTheFingerRaisesIt) {
    auto* riser = dynamic_cast<MoveHandle*>(benchGun->GunHandle());
    ASSERT_NE(riser, nullptr) << "the cheek riser is the gun's handle";
    engine::Transform& part = *riser->handleGo();
    EXPECT_LT(glm::distance(part.Position(), riser->minPoint()->Position()), 1e-5f) << "it starts seated";
    const glm::vec3 travel = riser->maxPoint()->Position() - riser->minPoint()->Position();
    EXPECT_NEAR(glm::length(travel), 0.025f, 1e-4f);
    EXPECT_GT(glm::normalize(travel).y, 0.9999f) << "straight up, along the riser's own up";
    EXPECT_GT(part.Up().y, 0.9999f);
    const engine::Bounds stock = WorldBounds(Part("Stock"));
    const engine::Bounds seated = WorldBounds(Part("CheekRiser"));
    EXPECT_GT(seated.Min().x, stock.Min().x) << "over the butt";
    // The posts have to reach more than 0.03 below the seat because the riser climbs 0.025. That
    // leaves the 0.005 still demanded of them once it is raised.
    EXPECT_LT(seated.Min().y, riser->minPoint()->Position().y - 0.03f) << "its posts reach down into the stock";

    const glm::vec3 from = part.Position();
    Down(*riser->touchableGO());
    EXPECT_EQ(benchGun->CurrentMode(), GunMode::OTHER);
    // Drags twice the 0.025 travel on purpose, so that the riser has to be held at its upper stop
    // and does not simply end where the finger does.
    MoveWorld(from, from + glm::vec3(0, 0.05f, 0), 5);
    Up();
    EXPECT_LT(glm::distance(part.Position(), riser->maxPoint()->Position()), 0.001f) << "stops at the top";
    const engine::Bounds raised = WorldBounds(Part("CheekRiser"));
    EXPECT_NEAR(raised.Max().y - seated.Max().y, 0.025f, 0.001f);
    EXPECT_LT(raised.Min().y, riser->minPoint()->Position().y - 0.005f) << "still held by its posts";
    // Taking hold put the gun in OTHER mode. It must come back to NONE after the release.
    ASSERT_TRUE(RunUntil([&] { return benchGun->CurrentMode() == GunMode::NONE; }, 30));
}

TEST_F(SniperModel, TheBoltPulledBackClearsTheCheekRiserEvenRaised) {
    auto* riser = dynamic_cast<MoveHandle*>(benchGun->GunHandle());
    ASSERT_NE(riser, nullptr);
    Bolt().touchableGO()->GetTransform().SetPosition(Bolt().maxPosition());
    // The bolt is measured once, fully back, where its rear end comes closest to the comb. Only
    // the riser moves in the loop.
    const engine::Bounds bolt = WorldBounds(Part("BoltCarrier/BoltHandle/Bolt"));
    for (const engine::Transform* stop : {riser->minPoint(), riser->maxPoint()}) {
        riser->handleGo()->SetPosition(stop->Position());
        const engine::Bounds comb = WorldBounds(Part("CheekRiser"));
        EXPECT_GT(bolt.Min().x, comb.Max().x + 0.003f) << "the bolt's shroud stops short of the comb";
    }
    riser->handleGo()->SetPosition(riser->minPoint()->Position());
}

TEST_F(SniperModel, TheBipodLegsStandOnTheBenchAndFoldForwardUnderTheForeEnd) {
    const engine::Bounds butt = WorldBounds(Part("Stock"));
    const engine::Bounds fore = WorldBounds(Part("Barrel"));
    for (const char* leg : {"Bipod/LegL", "Bipod/LegR"}) {
        SCOPED_TRACE(leg);
        engine::SceneObject& o = Part(leg);
        const auto* turn = o.GetComponent<RotateController>();
        ASSERT_NE(turn, nullptr);
        const glm::vec3 start = ReadVec3(*turn, "startRot");
        const glm::vec3 end = ReadVec3(*turn, "endRot");
        // Compares rotations and not the three angles, as different angle triples can describe the
        // same turn.
        EXPECT_LT(AngleBetween(o.GetTransform().LocalRotation(), engine::EulerToQuat(start)), 0.01f)
            << "the first tap turns from the pose it starts in";
        const engine::Bounds standing = WorldBounds(o);
        EXPECT_NEAR(standing.Min().y, butt.Min().y, 0.001f) << "the feet and the butt's toe on one level";
        // The barrel's smallest x is its breech, so the leg stands at least 0.25 ahead of the
        // chamber.
        EXPECT_GT(standing.center.x, fore.Min().x + 0.25f) << "under the fore-end, far ahead of the grip";
        o.GetTransform().SetLocalRotation(engine::EulerToQuat(end));
        const engine::Bounds folded = WorldBounds(o);
        EXPECT_GT(folded.Max().x, standing.Max().x + 0.06f) << "folded forward";
        EXPECT_GT(folded.Min().y, standing.Min().y + 0.07f) << "and up off the bench";
        EXPECT_LT(folded.Max().y, fore.center.y) << "below the barrel";
        // Stands the leg up again, since the comparison of the two legs after the loop is meant
        // for the standing pose.
        o.GetTransform().SetLocalRotation(engine::EulerToQuat(start));
    }
    // The camera looks along +z, so the larger z is the side away from the player.
    EXPECT_GT(WorldBounds(Part("Bipod/LegL")).center.z, WorldBounds(Part("Bipod/LegR")).center.z)
        << "the left leg on the far side";
}

// ---- the shotgun's own parts ----

class ShotgunModel : public BenchFixture {
protected:
    // The reload test turns its frame count into seconds with the same 1/30, so the two have to
    // change together.
    ShotgunModel() : BenchFixture("bench_SG", 1.0f / 30.0f, false) {}
    engine::SceneObject& Part(const std::string& path) {
        engine::SceneObject* o = World().FindObject("Gun/SG/" + path);
        if (!o) throw std::runtime_error("no Gun/SG/" + path);
        return *o;
    }
    // The model's tube and barrel (tools/models/sg.py) and a 12-gauge shell's rim.
    static constexpr float kTubeRadius = 0.0127f, kBarrelRadius = 0.0105f, kRimRadius = 0.01135f;
    void PumpAt(const char* stop) {
        Bolt().touchableGO()->GetTransform().SetPosition(Part(std::string("BoltCarrier/") + stop).GetTransform().Position());
    }
};

TEST_F(ShotgunModel, ThePumpSlidesOnTheTubeBetweenTheReceiverAndTheBenchRest) {
    const engine::Bounds receiver = WorldBounds(Part("Receiver"));
    const engine::Bounds tube = WorldBounds(Part("Tube"));
    const engine::Bounds barrel = WorldBounds(Part("Barrel"));
    const glm::vec3 contact = World().FindObject("Rest/Contact")->GetTransform().Position();
    EXPECT_NEAR(glm::distance(Bolt().minPosition(), Bolt().maxPosition()), 0.09f, 1e-4f) << "the pump's travel";
    const glm::vec3 axis = Part("Tube").GetTransform().Position(); // on the tube's axis, at its mouth
    // The barrel's underside, found from the bore's height and the barrel's radius. The tube's
    // top, its axis plus its own radius, must stay below it.
    const float barrelBottom = Part("BoltCarrier/Chamber_In").GetTransform().Position().y - kBarrelRadius;
    EXPECT_LT(axis.y + kTubeRadius, barrelBottom) << "the tube lies under the barrel";
    EXPECT_GT(tube.Max().x, barrel.Max().x - 0.06f) << "nearly to the muzzle";
    EXPECT_GT(tube.Size().x, 6 * 0.070f) << "and holds six shells";
    float forward = 0.0f;
    for (const char* stop : {"Bolt_Min", "Bolt_Max"}) {
        SCOPED_TRACE(stop);
        PumpAt(stop);
        const engine::Bounds fore = WorldBounds(Part("BoltCarrier/Pump/ForeEnd"));
        // Zero means not recorded yet. The loop visits Bolt_Min first, so this keeps the rear edge
        // of the fore-end at its forward stop.
        if (forward == 0.0f) forward = fore.Min().x;
        EXPECT_GT(fore.Min().x, receiver.Max().x) << "it stops short of the receiver";
        EXPECT_LT(fore.Max().x, tube.Max().x) << "it never leaves the tube";
        // Reaching past the tube's radius below, above and on both sides is how the bounds show
        // that the fore-end surrounds the tube.
        EXPECT_LT(fore.Min().y, axis.y - kTubeRadius);
        EXPECT_GT(fore.Max().y, axis.y + kTubeRadius) << "round the tube";
        EXPECT_LT(fore.Min().z, axis.z - kTubeRadius);
        EXPECT_GT(fore.Max().z, axis.z + kTubeRadius);
        // It lies in the rest's cradle whichever end of its stroke it is at.
        EXPECT_NEAR(fore.Min().y, contact.y, 0.001f);
        // The contact must lie 0.02 inside both ends at both stops. As the pump travels 0.09, the
        // fore-end has to be longer than 0.09 + 2 * 0.02 = 0.13.
        EXPECT_GT(contact.x, fore.Min().x + 0.02f);
        EXPECT_LT(contact.x, fore.Max().x - 0.02f);
        const engine::Bounds bolt = WorldBounds(Part("BoltCarrier/Pump/Bolt"));
        EXPECT_GT(bolt.Min().x, receiver.Min().x) << "the bolt stays in the receiver";
        // The action bars reach from the fore-end into the receiver.
        const engine::Bounds bars = WorldBounds(Part("BoltCarrier/Pump/ActionBars"));
        EXPECT_LT(bars.Min().x, receiver.Max().x);
        EXPECT_GT(bars.Max().x, fore.Min().x);
    }
    // The pump is still at Bolt_Max after the loop, so the difference from the recorded edge is
    // the whole stroke.
    EXPECT_NEAR(forward - WorldBounds(Part("BoltCarrier/Pump/ForeEnd")).Min().x, 0.09f, 1e-4f)
        << "the fore-end moves with the bolt";
    const engine::Bounds rest = WorldBounds(*World().FindObject("Rest"));
    EXPECT_NEAR(rest.Min().y, WorldBounds(*World().FindObject("Workshop/BenchTop")).Max().y, 0.001f)
        << "the rest stands on the bench";
}

TEST_F(ShotgunModel, TheTriggerSlidesStraightBackAlongTheScreensAxis) {
    TriggerHolder& trigger = Trigger();
    EXPECT_FALSE(trigger.Rotate());
    const glm::vec3 pull = trigger.MoveDirection();
    EXPECT_NEAR(glm::length(pull), 0.008f, 1e-5f);
    // With a length of 0.008, an x below -0.0079 leaves at most about 9 degrees between the pull
    // and the screen's axis. A level drag therefore moves the trigger almost fully.
    EXPECT_LT(pull.x, -0.0079f) << "backwards, towards the stock: along the screen's x";
    EXPECT_LT(glm::distance(trigger.triggerTransformRef()->Position(), Part("Trig_Min").GetTransform().Position()), 1e-6f)
        << "it starts at rest";
    // Pulled by the finger, it slides to its stop and the gun fires there.
    Bolt().touchableGO()->GetTransform().SetPosition(Bolt().minPosition());
    PullTrigger();
    EXPECT_NEAR(trigger.NormalizedTrigger(), 1.0f, 0.01f);
    ReleaseTrigger();
    EXPECT_NEAR(trigger.NormalizedTrigger(), 0.0f, 0.01f) << "and springs back";
}

TEST_F(ShotgunModel, TheReloadPushesAShellUpThroughTheLoadingPortIntoTheTube) {
    const engine::Bounds receiver = WorldBounds(Part("Receiver"));
    const engine::Bounds tube = WorldBounds(Part("Tube"));
    engine::Animation* player = benchGun->MAnimation();
    ASSERT_NE(player, nullptr);
    const engine::ClipPtr clip = benchGun->MReloadDetails().reloadClip;
    ASSERT_TRUE(clip);
    EXPECT_GE(clip->length, 0.9f) << "the shell goes in at 0.65 s";
    engine::SceneObject& shell = Part("Tube/LoadShell");
    const glm::vec3 axis = Part("Tube").GetTransform().Position();
    // Inside means that the rim fits the bore of the tube and the shell lies between its ends. The
    // rim allows the centre to be off the axis by 0.0127 + 0.0001 - 0.01135 = 0.00145 at most.
    auto inTube = [&] {
        const engine::Bounds b = WorldBounds(shell);
        const float off = glm::length(glm::vec2(b.center.y - axis.y, b.center.z - axis.z));
        return off + kRimRadius <= kTubeRadius + 1e-4f && b.Min().x >= tube.Min().x && b.Max().x <= tube.Max().x;
    };
    EXPECT_TRUE(inTube()) << "out of sight at rest";
    player->AddClip(clip, clip->name);
    player->Play(clip->name);
    // The expectations about the rising shell sit inside a condition on time and height. These
    // flags show that both phases were really seen, where otherwise a clip that does nothing could
    // pass.
    bool below = false, rising = false;
    // Forty frames of 1/30 s are about 1.33 s. The clip must finish within them, or the
    // IsPlaying() check after the loop fails.
    for (int i = 0; i < 40 && player->IsPlaying(); ++i) {
        Frames(1);
        const engine::Bounds b = WorldBounds(shell);
        const float t = static_cast<float>(i + 1) / 30.0f;
        if (t < 0.4f && b.Max().y < receiver.Min().y) below = true;
        // At this frame step the window holds the frames 16 to 19, from 0.533 s to 0.633 s, just
        // before the shell goes in.
        if (t > 0.5f && t < 0.65f && b.center.y > receiver.Min().y) {
            rising = true;
            EXPECT_LT(b.Min().x, receiver.Max().x) << "in the receiver, under the bolt";
            EXPECT_LT(std::abs(b.center.z - tube.center.z), 0.001f) << "in line with the tube";
        }
    }
    EXPECT_TRUE(below) << "it is first held under the loading port";
    EXPECT_TRUE(rising);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(inTube()) << "and ends inside the tube";
}

TEST_F(ShotgunModel, TheTubeIsTheGunsSupplyAndItsMouthIsTheFeedPathsStart) {
    auto* tube = Part("Tube").GetComponent<SimpleBulletProvider>();
    ASSERT_NE(tube, nullptr);
    // The same object, not just an equal one: the supply the gun draws from is the tube that the
    // reload fills.
    EXPECT_EQ(benchGun->BulletProvideHolder()->bulletProvider(), tube);
    EXPECT_EQ(tube->maxBullets(), 6);
    EXPECT_EQ(tube->maxReloadableBullet(), 2);
    // A shell leaving the tube lies on its axis, its front at the tube's rear end.
    const engine::Transform& start = Part("BoltCarrier/Feed_Start").GetTransform();
    const engine::Transform& mouth = Part("Tube").GetTransform();
    EXPECT_NEAR(start.Position().y, mouth.Position().y, 1e-4f);
    EXPECT_NEAR(start.Position().z, mouth.Position().z, 1e-4f);
    // Feed_Start is where the shell's head lies, so adding the shell's length of 0.070 gives its
    // front end. That must meet the tube's rear to within 6 mm.
    EXPECT_NEAR(start.Position().x + 0.070f, WorldBounds(Part("Tube")).Min().x, 0.006f);
    EXPECT_NEAR(Part("Tube/LoadPoint").GetTransform().Position().x, WorldBounds(Part("Tube")).Min().x, 0.003f)
        << "shells are loaded at the tube's mouth";
}

} // namespace
} // namespace gun_test
