// PositionerDependObject: the muzzle effects follow the active muzzle attachment, and each gun
// keeps its own silencer flag, written only by the positioners below it: a workshop gun, a
// preview copy of it and a gun without positioners never see one another's attachment. Also
// which entry applies when, and the checks of its designer list.
#include <map>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "BenchFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/data/Instantiate.h"
#include "engine/fx/ParticleSystem.h"
#include "game/foundation/EnableEventEmitter.h"
#include "game/gun/PositionerDependObject.h"
#include "support/DesignerFields.h"

namespace gun_test {
namespace {

using PositionerEntry = PositionerDependObject::EventEmitterGoAndTargetTransform;

// A muzzle slot fitted to a carbine: two alternatives with an emitter and a tip each, and a
// positioner on the carbine's MuzzleFX listing both.
struct MuzzleSlot {
    engine::SceneObject* bare = nullptr;
    engine::SceneObject* suppressor = nullptr;
    engine::SceneObject* fx = nullptr;
    engine::Transform& Tip(engine::SceneObject* alternative) const { return alternative->FindChild("Tip")->GetTransform(); }
};

class SilencerFlag : public BenchFixture {
protected:
    MuzzleSlot FitMuzzle(Gun& g, bool suppressed) {
        engine::SceneObject* carbine = g.Owner().FindChild("Carbine");
        MuzzleSlot slot;
        slot.fx = carbine->FindChild("MuzzleFX");
        engine::SceneObject& folder = World().CreateObject("Muzzle", carbine);
        auto alternative = [&](const char* name, float length, bool active) {
            engine::SceneObject& o = World().CreateObject(name, &folder);
            o.SetActive(active);
            o.AddComponent<EnableEventEmitter>();
            World().CreateObject("Tip", &o).GetTransform().SetLocalPosition({0, 0, length});
            return &o;
        };
        slot.bare = alternative("Bare", 0.02f, !suppressed);
        slot.suppressor = alternative("Suppressor", 0.15f, suppressed);
        // Set up while inactive, so that the positioner starts with its entries.
        slot.fx->SetActive(false);
        auto* positioner = slot.fx->AddComponent<PositionerDependObject>();
        positioner->SetEntries({{slot.bare->GetComponent<EnableEventEmitter>(), &slot.Tip(slot.bare), false},
                                {slot.suppressor->GetComponent<EnableEventEmitter>(), &slot.Tip(slot.suppressor), true}});
        slot.fx->SetActive(true);
        return slot;
    }
    // Another carbine, far below the bench so that no touch meets it.
    Gun& Copy(const std::string& name, float depth) {
        engine::SceneObject* root =
            engine::Instantiate(engine::TemplateRef{"Carbine"}, {0, -depth, 0}, glm::quat(1, 0, 0, 0));
        EXPECT_NE(root, nullptr);
        root->SetName(name);
        return *root->GetComponent<Gun>();
    }
    static int Flashes(Gun& g) {
        return g.Owner().Find("Carbine/MuzzleFX/Flash")->GetComponent<engine::ParticleSystem>()->PlayCount();
    }
    // Shot sounds of one gun, by clip.
    int Plays(const Gun& g, const std::string& clip) {
        const std::string prefix = g.Owner().Path() + "/";
        int n = 0;
        for (const auto& p : engine::AudioSystem::Of(World()).Silent()->Plays())
            n += p.clip == clip && p.source.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    void Effects(Gun& g) {
        g.PlayMuzzleFlashAtShootIfCan();
        g.PlaySoundAtShootIfCan();
    }
};

TEST_F(SilencerFlag, EachGunReadsOnlyTheAttachmentOfItsOwnPositioners) {
    const MuzzleSlot workshop = FitMuzzle(*gun, false);
    Gun& preview = Copy("Preview", 50.0f);
    const MuzzleSlot previewSlot = FitMuzzle(preview, true);
    Gun& plain = Copy("Plain", 60.0f);
    EXPECT_FALSE(gun->IsSilencer());
    EXPECT_TRUE(preview.IsSilencer());
    EXPECT_FALSE(plain.IsSilencer()) << "a gun without positioners keeps its own flag";
    EXPECT_LT(glm::distance(workshop.fx->GetTransform().Position(), workshop.Tip(workshop.bare).Position()), 1e-6f);

    // The workshop gun's shot, after the preview fitted its suppressor: flash and plain report.
    RackBolt();
    gun->ShootContinues();
    ASSERT_EQ(events.Count("shot"), 1);
    EXPECT_EQ(Flashes(*gun), 1);
    EXPECT_EQ(Plays(*gun, "shot_rifle"), 1);
    EXPECT_EQ(Plays(*gun, "shot_silenced"), 0);
    Effects(preview);
    EXPECT_EQ(Flashes(preview), 0);
    EXPECT_EQ(Plays(preview, "shot_silenced"), 1);
    Effects(plain);
    EXPECT_EQ(Flashes(plain), 1);
    EXPECT_EQ(Plays(plain, "shot_rifle"), 1);

    // Swapping attachments on one gun moves its effects and flips its flag only.
    workshop.bare->SetActive(false);
    workshop.suppressor->SetActive(true);
    EXPECT_TRUE(gun->IsSilencer());
    EXPECT_LT(glm::distance(workshop.fx->GetTransform().Position(), workshop.Tip(workshop.suppressor).Position()),
              1e-6f);
    previewSlot.suppressor->SetActive(false);
    previewSlot.bare->SetActive(true);
    EXPECT_FALSE(preview.IsSilencer());
    EXPECT_TRUE(gun->IsSilencer());
    EXPECT_FALSE(plain.IsSilencer());

    ASSERT_TRUE(RunUntil([&] { return Bolt().loaded(); }));
    gun->ShootContinues();
    ASSERT_EQ(events.Count("shot"), 2);
    EXPECT_EQ(Flashes(*gun), 1) << "no flash through the suppressor";
    EXPECT_EQ(Plays(*gun, "shot_silenced"), 1);

    // A gun made after a silenced one starts without a silencer.
    EXPECT_FALSE(Copy("Later", 70.0f).IsSilencer());
}

// ---------------------------------------------------------------- which entry applies when

// A gun root with a muzzle folder of alternatives A, B, C (listed, in that order) and D (not
// listed), each with a tip at its own x, and the effects object FX with the positioner.
class PositionerRules : public ::testing::Test {
protected:
    engine::World world;
    Gun* owner = nullptr;
    engine::SceneObject* fx = nullptr;
    PositionerDependObject* positioner = nullptr;
    std::map<std::string, engine::SceneObject*> alt;

    engine::SceneObject& Alternative(engine::SceneObject& folder, const std::string& name, float x, bool active) {
        engine::SceneObject& o = world.CreateObject(name, &folder);
        o.SetActive(active);
        o.AddComponent<EnableEventEmitter>();
        world.CreateObject("Tip", &o).GetTransform().SetPosition({x, 0.1f, 0.5f});
        alt[name] = &o;
        return o;
    }
    PositionerEntry EntryOf(const std::string& name, bool silencer) {
        return {alt[name]->GetComponent<EnableEventEmitter>(), &alt[name]->FindChild("Tip")->GetTransform(), silencer};
    }
    void Build(engine::SceneObject* gunRoot, const std::string& activeOnes) {
        engine::SceneObject& root = gunRoot ? *gunRoot : world.CreateObject("NoGun");
        engine::SceneObject& folder = world.CreateObject("Muzzle", &root);
        int i = 0;
        for (const char* name : {"A", "B", "C", "D"})
            Alternative(folder, name, static_cast<float>(++i), activeOnes.find(name) != std::string::npos);
        fx = &world.CreateObject("FX", &root);
        fx->SetActive(false);
        positioner = fx->AddComponent<PositionerDependObject>();
        positioner->SetEntries({EntryOf("A", true), EntryOf("B", false), EntryOf("C", true)});
        fx->SetActive(true);
    }
    // The x of the tip FX stands at (1 for A ... 3 for C), 0 when it stands at none.
    float At() const {
        const glm::vec3 p = fx->GetTransform().Position();
        return p.y == 0.1f && p.z == 0.5f ? p.x : 0.0f;
    }
};

TEST_F(PositionerRules, TheFirstActiveEntryAppliesOnEnableThenEachAlternativeThatBecomesActive) {
    engine::SceneObject& root = world.CreateObject("Gun");
    owner = root.AddComponent<Gun>();
    owner->SetIsSilencer(true);
    Build(&root, "BC"); // A inactive: B is the first active entry
    EXPECT_EQ(At(), 2.0f);
    EXPECT_FALSE(owner->IsSilencer());

    alt["A"]->SetActive(true);
    EXPECT_EQ(At(), 1.0f);
    EXPECT_TRUE(owner->IsSilencer());

    alt["D"]->SetActive(true); // no entry: nothing changes
    EXPECT_EQ(At(), 1.0f);
    EXPECT_TRUE(owner->IsSilencer());

    // Disabled, it stops listening; enabled again, it applies the first active entry.
    positioner->SetEnabled(false);
    alt["A"]->SetActive(false);
    alt["C"]->SetActive(false);
    alt["C"]->SetActive(true);
    EXPECT_EQ(At(), 1.0f);
    EXPECT_TRUE(owner->IsSilencer());
    positioner->SetEnabled(true);
    EXPECT_EQ(At(), 2.0f);
    EXPECT_FALSE(owner->IsSilencer());

    // An alternative that is gone leaves the others working.
    world.DestroyNow(*alt["B"]);
    alt["C"]->SetActive(false);
    alt["C"]->SetActive(true);
    EXPECT_EQ(At(), 3.0f);
    EXPECT_TRUE(owner->IsSilencer());
}

TEST_F(PositionerRules, WithoutAGunAboveOnlyTheObjectMovesAndNoActiveEntryLeavesItInPlace) {
    Build(nullptr, "");
    EXPECT_EQ(At(), 0.0f) << "nothing active: it stays";
    alt["C"]->SetActive(true);
    EXPECT_EQ(At(), 3.0f);
}

// ---------------------------------------------------------------- designer list

struct ListCase {
    const char* json;
    std::vector<std::string> problems; // "field: message"
};

TEST(PositionerData, EveryEntryNeedsItsEmitterAndItsPointAndTheListAnEntry) {
    const ListCase cases[] = {
        {R"([{"eventEmitter": "Gun/Muzzle/A", "targetTransform": "Gun/Muzzle/A/Tip", "isSilencer": true}])", {}},
        {"[]", {"eventEmitterGoAndTargets: needs an entry for every alternative of the slot, got none"}},
        {R"([{"eventEmitter": "Gun/Muzzle/A", "isSilencer": true}, {"eventEmitter": null, "targetTransform": "Gun/Muzzle/A/Tip"}])",
         {"eventEmitterGoAndTargets[0].targetTransform: is required",
          "eventEmitterGoAndTargets[1].eventEmitter: is required"}},
        {R"([{"eventEmitter": "Gun/Muzzle", "targetTransform": "Gun/Muzzle/A/Tip"}])",
         {"eventEmitterGoAndTargets[0].eventEmitter: \"Gun/Muzzle\" has no component of the field's type"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.json);
        engine::World world;
        engine::SceneObject& root = world.CreateObject("Gun");
        engine::SceneObject& folder = world.CreateObject("Muzzle", &root);
        engine::SceneObject& a = world.CreateObject("A", &folder);
        a.AddComponent<EnableEventEmitter>();
        world.CreateObject("Tip", &a);
        engine::SceneObject& fx = world.CreateObject("FX", &root);
        fx.SetActive(false);
        auto* positioner = fx.AddComponent<PositionerDependObject>();

        const std::vector<std::string> problems = testing_support::ReadDesignerFields(
            *positioner, engine::Json::parse(std::string(R"({"eventEmitterGoAndTargets": )") + c.json + "}"), {&root});
        EXPECT_EQ(problems, c.problems);
    }
}

} // namespace
} // namespace gun_test
