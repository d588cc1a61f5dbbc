// Saving builds in a process killed at random moments. The writer saves the fixture gun into
// the build slots of two guns, one save per frame as the build list does it: rename the gun
// to the slot's name, SaveAndRestore::Save(), store the slot list with the slot's new name,
// and let the frame end put both on disk. After every kill the store must load with each
// slot holding exactly its old build or its new one, and its slot name from the same save.
#include "StorageFixture.h"

#include "../shell/KillTestSupport.h"
#include "game/shell/PrefManagerSim.h"

#include <array>
#include <chrono>
#include <map>

namespace {

constexpr int kGuns = 2;
constexpr int kSlotsPerGun = 3;
constexpr int kSlots = kGuns * kSlotsPerGun;

std::string GunId(int slot) { return std::to_string(slot / kSlotsPerGun); }
int Index(int slot) { return slot % kSlotsPerGun; }
std::string SlotName(int slot) { return "Gun_" + GunId(slot) + "_" + std::to_string(Index(slot)); }
std::string BuildName(std::uint32_t op) { return "build " + std::to_string(op); }
// Which slot save number `op` goes to: scattered, so kills land on every slot.
int SlotOf(std::uint32_t op) { return static_cast<int>((op * 2654435761u) >> 16) % kSlots; }

using BuildSaveKill = storage_test::StorageFixture;

TEST_F(BuildSaveKill, EverySlotHoldsItsOldOrItsNewBuildAfterAKill) {
    constexpr int kKills = 220;
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    std::uniform_int_distribution<int> waitOps(2, 5); // announced before the kill may land: one or more done

    engine::SceneObject& gun = MakeGun();
    gun.GetComponent<Database::SaveAndRestore>()->Init();
    std::map<std::pair<int, std::uint32_t>, std::string> expected;
    auto expectedText = [&](int slot, std::uint32_t op) -> const std::string& {
        auto [it, added] = expected.try_emplace({slot, op});
        if (added) it->second = VariantText(op, SlotName(slot));
        return it->second;
    };

    std::array<std::optional<std::uint32_t>, kSlots> committed; // the last save of each slot on disk
    std::uint32_t nextOp = 0;
    int slotsChecked = 0, losses = 0, mixed = 0, inFlight = 0;
    const auto start = std::chrono::steady_clock::now();

    for (int round = 0; round < kKills; ++round) {
        engine::PreferenceStore::CloseCurrent(); // the writer opens the store from disk
        const std::uint32_t first = nextOp;
        auto last = kill_test::RunAndKill(
            [&](const kill_test::Announce& announce) {
                for (std::uint32_t op = first;; ++op) {
                    announce(op);
                    const int slot = SlotOf(op);
                    Variant(gun, op);
                    gun.SetName(SlotName(slot));
                    gun.GetComponent<Database::SaveAndRestore>()->Save();
                    auto builds = PrefManagerSim::GetSavedGunBuilds(GunId(slot))
                                      .value_or(std::vector<GunBuild>(kSlotsPerGun));
                    builds.at(static_cast<std::size_t>(Index(slot))).name = BuildName(op);
                    PrefManagerSim::SaveGunBuilds(GunId(slot), builds);
                    NextFrame(); // the frame ends: the preference flush writes both at once
                }
            },
            waitOps(rng), delayUs(rng));
        ASSERT_TRUE(last) << "round " << round;
        for (std::uint32_t op = nextOp; op < *last; ++op) committed[static_cast<std::size_t>(SlotOf(op))] = op;
        const int flightSlot = SlotOf(*last);

        engine::PreferenceStore::CloseCurrent();
        warnings.clear();
        for (const auto& p : Prefs().LoadProblems()) ADD_FAILURE() << "round " << round << ": " << p;
        bool advanced = false;
        for (int slot = 0; slot < kSlots; ++slot) {
            ++slotsChecked;
            const std::optional<std::uint32_t> before = committed[static_cast<std::size_t>(slot)];
            const std::optional<std::uint32_t> after = slot == flightSlot ? last : before;
            const std::string text = Prefs().GetString("save_object" + SlotName(slot), "");
            if (text.empty()) {
                if (before) {
                    ++losses;
                    ADD_FAILURE() << "round " << round << ": " << SlotName(slot) << " lost its build " << *before;
                }
                continue;
            }
            std::vector<std::string> problems;
            auto record = Database::SaveGameObjectJson::FromJson(text, problems);
            if (!record || !problems.empty()) {
                ++losses;
                ADD_FAILURE() << "round " << round << ": " << SlotName(slot) << " is unreadable: "
                              << ::testing::PrintToString(problems);
                continue;
            }
            std::optional<std::uint32_t> found;
            for (auto candidate : {before, after})
                if (candidate && record->ToJson() == expectedText(slot, *candidate)) found = candidate;
            const auto builds = PrefManagerSim::GetSavedGunBuilds(GunId(slot));
            const std::string slotName =
                builds ? builds->at(static_cast<std::size_t>(Index(slot))).name : std::string("(no slot list)");
            if (!found || slotName != BuildName(*found)) {
                ++mixed;
                ADD_FAILURE() << "round " << round << ": " << SlotName(slot) << " holds neither build "
                              << (before ? std::to_string(*before) : "(none)") << " nor "
                              << (after ? std::to_string(*after) : "(none)") << " whole; its slot is named "
                              << slotName;
                continue;
            }
            if (slot == flightSlot) advanced = *found == *last;
        }
        EXPECT_TRUE(warnings.empty()) << "round " << round << ": " << warnings.front();
        if (advanced)
            committed[static_cast<std::size_t>(flightSlot)] = *last;
        else
            ++inFlight;
        nextOp = advanced ? *last + 1 : *last;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("build save kill test: %d kills (%d with a save in flight), %u saves committed, %d slots checked, "
                "%d losses, %d mixed, %.1f s\n",
                kKills, inFlight, nextOp, slotsChecked, losses, mixed, seconds);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(mixed, 0);
    EXPECT_GE(nextOp, static_cast<std::uint32_t>(kKills));

    // What survived is what a restart of the game loads: every slot's gun shows its last build.
    World().DestroyNow(gun);
    for (int slot = 0; slot < kSlots; ++slot) {
        const auto op = committed[static_cast<std::size_t>(slot)];
        if (!op) continue;
        engine::SceneObject& restored = MakeGun(SlotName(slot));
        restored.GetComponent<Database::SaveAndRestore>()->Init();
        EXPECT_EQ(storage_test::SnapshotText(restored), expectedText(slot, *op)) << SlotName(slot);
        World().DestroyNow(restored);
    }
}

} // namespace
