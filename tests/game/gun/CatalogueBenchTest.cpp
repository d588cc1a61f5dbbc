// Each catalogue gun on its own bench, worked by a scripted finger at 30 and at 60 frames per
// second: racking chambers one of its own cartridges, one pull of the trigger fires one shot
// and throws the case, and the magazine pulled down its path drops, comes back full and is
// seated by the reload clip.
#include <string>
#include <tuple>

#include "BenchFixture.h"
#include "CatalogueGuns.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderResources.h"

namespace gun_test {
namespace {

using CatalogueBenchRun = std::tuple<CatalogueGun, int>; // the gun, frames per second

class CatalogueBench : public BenchFixture, public ::testing::WithParamInterface<CatalogueBenchRun> {
protected:
    CatalogueBench() : BenchFixture(std::get<0>(GetParam()).Scene(), 1.0f / static_cast<float>(std::get<1>(GetParam()))) {}

    const CatalogueGun& G() const { return std::get<0>(GetParam()); }
    int Fps() const { return std::get<1>(GetParam()); }
    int Seconds(float s) const { return static_cast<int>(s * static_cast<float>(Fps()) + 0.5f); }
    int Plays(const std::string& clip) {
        int n = 0;
        for (const auto& p : engine::AudioSystem::Of(World()).Silent()->Plays()) n += p.clip == clip ? 1 : 0;
        return n;
    }
    // Taps the selector until it stands at `mode` (at most once round).
    void SelectMode(SafetySwitch::SafetyMode mode) {
        for (int i = 0; i < 3 && Selector().safetyMode() != mode; ++i) TapSelector();
        ASSERT_EQ(Selector().safetyMode(), mode);
    }
};

TEST_P(CatalogueBench, RacksFiresOneShotAndDropsTheMagazine) {
    ASSERT_EQ(Rounds(), G().rounds);
    ASSERT_FALSE(Bolt().loaded());

    // Racking chambers a cartridge of the gun's own calibre.
    RackBolt();
    ASSERT_TRUE(Bolt().loaded());
    EXPECT_EQ(Rounds(), G().rounds - 1);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode LOADING", "chambered", "mode NONE"}));
    const Bullet* round = Bolt().currentBullet();
    ASSERT_NE(round, nullptr);
    const engine::SceneObject* caseObject = round->Owner().FindChild("Case");
    ASSERT_NE(caseObject, nullptr);
    EXPECT_EQ(caseObject->GetComponent<engine::MeshFilter>()->GetMesh(),
              engine::RenderResources::GetMesh(G().cartridge + "/Case"));
    EXPECT_LT(glm::distance(round->GetTransform().Position(), Bolt().loadDetails().innerBulletPoint.Get()->Position()),
              0.001f)
        << "seated in the chamber";

    // One pull, held for a second, fires one shot from the single-shot position.
    if (G().singleShot != SafetySwitch::SafetyMode::LOCK) SelectMode(G().singleShot);
    ASSERT_TRUE(gun->CanShoot());
    events.Clear();
    PullTrigger();
    Frames(Seconds(1.0f));
    EXPECT_EQ(events.Count("shot"), 1);
    EXPECT_EQ(events.Count("thrown case"), 1) << "the case is thrown out of the port";
    EXPECT_EQ(events.Count("chambered"), 1) << "and the next round chambered";
    EXPECT_TRUE(Bolt().loaded());
    EXPECT_EQ(Rounds(), G().rounds - 2);
    ReleaseTrigger();
    EXPECT_FLOAT_EQ(Bolt().normalized(), 0.0f) << "the bolt is home again";

    // The magazine pulled past its drop point falls, a full one comes back and is seated.
    events.Clear();
    MagazineHolder& holder = Holder();
    const glm::vec3 seat = holder.magazineHandleRef()->Position();
    Down(*holder.touchableGO());
    ASSERT_EQ(gun->CurrentMode(), GunMode::RELOADING);
    MoveWorld(seat, seat + glm::vec3(0, -0.2f, 0), Seconds(0.15f));
    EXPECT_TRUE(holder.ableToDropMagazine()) << "pulled down its path past the drop point";
    Up();
    ASSERT_TRUE(RunUntil([&] { return gun->CurrentMode() == GunMode::NONE; }, Seconds(10.0f)));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"mode RELOADING", "magazine out", "magazine in", "reload start",
                                                      "mode NONE", "reload finish"}));
    EXPECT_EQ(Rounds(), G().rounds);
    EXPECT_LT(glm::distance(holder.magazineHandleRef()->Position(), seat), 0.001f) << "the reload clip seats it";
    EXPECT_EQ(Plays("mag_drop"), 1);
    EXPECT_TRUE(Bolt().loaded()) << "the chambered round stays";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueBench,
                         ::testing::Combine(::testing::ValuesIn(CatalogueGuns()), ::testing::Values(30, 60)),
                         [](const ::testing::TestParamInfo<CatalogueBenchRun>& info) {
                             return CatalogueGunName(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param)) + "fps";
                         });

} // namespace
} // namespace gun_test
