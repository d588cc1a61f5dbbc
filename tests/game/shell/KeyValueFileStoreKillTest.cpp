// Kills a process that writes and deletes keys of the key-value file store at random
// moments; after every kill the store must load with each key holding its old or new value.
#include "engine/persist/PreferenceStore.h"
#include "game/shell/KeyValueFileStore.h"
#include "KillTestSupport.h"
#include "support/TempFolder.h"

#include <chrono>
#include <map>

namespace {

using State = std::map<std::string, std::string>;
constexpr int kKeys = 40;
constexpr int kMaxLines = 8; // small files, so kills also land while new files are being made

// 17 and 40 share no factor, so 40 operations in a row name 40 different keys in scattered order:
// operations 0, 1, 2 and 3 give keys 0, 17, 34 and 11.
std::string KeyOf(std::uint32_t op) { return "key " + std::to_string(op * 17 % kKeys); }
bool IsDelete(std::uint32_t op) { return op % 4 == 3; }

void Apply(std::uint32_t op, KeyValueFileStore& store) {
    if (IsDelete(op))
        store.DeleteKey(KeyOf(op));
    else
        store.SetString(KeyOf(op), "value " + std::to_string(op));
}
// The same operation on a plain map. Each operation follows from its number alone, so the test can
// replay what the killed process did; this overload and the one for the store must change
// together.
void Apply(std::uint32_t op, State& state) {
    if (IsDelete(op))
        state.erase(KeyOf(op));
    else
        state[KeyOf(op)] = "value " + std::to_string(op);
}

struct Loaded {
    State state;
    std::vector<std::string> problems;
};
// Opens the folder with new objects, as a restarted game would, and with the same line limit as
// the writer.
Loaded Load(const std::filesystem::path& dir) {
    engine::PreferenceStore prefs(dir / engine::PreferenceStore::kFileName);
    KeyValueFileStore store(kMaxLines);
    store.Init(dir, prefs);
    return {store.Snapshot(), store.LoadProblems()};
}

} // namespace

TEST(KeyValueFileStoreKill, EveryKeyHoldsItsOldOrNewValueAfterAKill) {
    testing_support::TempFolder dir;
    constexpr int kKills = 220;
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    std::uniform_int_distribution<int> waitOps(2, 5); // announced before the kill may land: one or more done

    State model;
    // The first operation not yet known to be on the disk; the next round starts from it.
    std::uint32_t nextOp = 0;
    int keysChecked = 0, losses = 0, torn = 0, inFlight = 0, unexpectedProblems = 0;
    const auto start = std::chrono::steady_clock::now();

    for (int round = 0; round < kKills; ++round) {
        const std::uint32_t first = nextOp;
        auto last = kill_test::RunAndKill(
            [&](const kill_test::Announce& announce) {
                engine::PreferenceStore prefs(dir / engine::PreferenceStore::kFileName);
                KeyValueFileStore store(kMaxLines);
                store.Init(dir.Path(), prefs);
                // The bound is only there to end the loop in principle; the kill is meant to come
                // long before it. Announcing comes before applying, so every operation before the
                // last announced one has returned, and only the last is in doubt.
                for (std::uint32_t op = first; op < first + 1000000; ++op) {
                    announce(op);
                    Apply(op, store);
                }
            },
            waitOps(rng), delayUs(rng));

        // Builds the two states the disk may hold. With nextOp 10 and a last announcement of 13,
        // before contains operations 10 to 12 and after contains 13 as well. If nothing was
        // announced, both equal the model.
        State before = model;
        if (last)
            for (std::uint32_t op = nextOp; op < *last; ++op) Apply(op, before);
        State after = before;
        if (last) Apply(*last, after);

        Loaded disk = Load(dir.Path());
        for (const auto& p : disk.problems)
            // A kill before a new file's first write leaves it listed but missing; a file whose
            // keys were all deleted is empty.
            if (p.find("listed in file_path but missing") == std::string::npos &&
                p.find("empty, no keys in it") == std::string::npos) {
                ++unexpectedProblems;
                ADD_FAILURE() << "round " << round << ": " << p;
            }
        // These compare the state as a whole, while the loop also checks each key alone. One
        // operation changes one key at most, so before and after differ in no more than that key.
        bool isBefore = true, isAfter = true;
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = "key " + std::to_string(i);
            auto find = [&](const State& s) -> std::optional<std::string> {
                auto it = s.find(key);
                return it == s.end() ? std::nullopt : std::optional<std::string>(it->second);
            };
            // An absent key is an empty optional, so a deleted key that comes back and a written
            // key that disappears both count as differences.
            const auto got = find(disk.state), wantBefore = find(before), wantAfter = find(after);
            ++keysChecked;
            isBefore = isBefore && got == wantBefore;
            isAfter = isAfter && got == wantAfter;
            if (got != wantBefore && got != wantAfter) {
                ++losses;
                ADD_FAILURE() << "round " << round << ": " << key << " = " << got.value_or("(absent)")
                              << ", expected " << wantBefore.value_or("(absent)") << " or "
                              << wantAfter.value_or("(absent)");
            }
        }
        if (!isBefore && !isAfter) ++torn;
        // An operation that changes nothing leaves before and after equal and therefore counts as
        // done.
        const bool advanced = last && isAfter;
        if (last && !advanced) ++inFlight;
        // The model follows what the disk really holds. If operation 13 did not arrive, the next
        // round begins with 13 again; if it did, with 14.
        model = advanced ? after : before;
        if (last) nextOp = advanced ? *last + 1 : *last;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Loaded end = Load(dir.Path());
    std::printf("key-value store kill test: %d kills (%d with a change in flight), %u operations committed, "
                "%d keys checked, %d losses, %d torn states, %d unexpected load problems, %.1f s\n",
                kKills, inFlight, nextOp, keysChecked, losses, torn, unexpectedProblems, seconds);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(torn, 0);
    // Guards against a run that proves nothing: on average, at least one operation per kill must
    // have reached the disk.
    EXPECT_GE(nextOp, static_cast<std::uint32_t>(kKills));
    EXPECT_EQ(end.state, model);
}
