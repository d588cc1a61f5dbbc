// Kills a writer process at random moments and checks that the preference store on disk
// always holds a whole state: the one before the change in flight or the one after it.
#include "engine/persist/PreferenceStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

using namespace engine;

namespace {

using Value = std::variant<int, float, std::string>;
using State = std::map<std::string, Value>;

// Operation k of the writer's endless sequence: set one of 13 keys to a value of some type, or delete it.
void Apply(std::uint32_t k, PreferenceStore& prefs) {
    const std::string key = "k" + std::to_string(k * 7 % 13);
    switch (k % 5 == 4 ? 3 : k % 3) {
    case 0: prefs.SetInt(key, static_cast<int>(k)); break;
    case 1: prefs.SetFloat(key, static_cast<float>(k) + 0.5f); break;
    case 2: prefs.SetString(key, "v" + std::to_string(k)); break;
    default: prefs.DeleteKey(key); break;
    }
}
void Apply(std::uint32_t k, State& state) {
    const std::string key = "k" + std::to_string(k * 7 % 13);
    switch (k % 5 == 4 ? 3 : k % 3) {
    case 0: state[key] = static_cast<int>(k); break;
    case 1: state[key] = static_cast<float>(k) + 0.5f; break;
    case 2: state[key] = "v" + std::to_string(k); break;
    default: state.erase(key); break;
    }
}

// The stored value with its stored type (each typed getter gives a sentinel default for other types).
std::optional<Value> Read(const PreferenceStore& prefs, const std::string& key) {
    if (!prefs.HasKey(key)) return std::nullopt;
    if (std::string s = prefs.GetString(key, "\x01"); s != "\x01") return s;
    if (int i = prefs.GetInt(key, INT32_MIN); i != INT32_MIN) return i;
    return prefs.GetFloat(key, -1e30f);
}

[[noreturn]] void RunWriter(const std::filesystem::path& file, std::uint32_t firstOp, int progressFd) {
    PreferenceStore prefs(file);
    for (std::uint32_t k = firstOp; k < firstOp + 1000000; ++k) {
        // Announce the operation before it starts: the parent then knows which one may be in flight.
        if (write(progressFd, &k, sizeof k) != sizeof k) _exit(3);
        Apply(k, prefs);
        prefs.Flush();
    }
    _exit(0);
}

} // namespace

TEST(PreferenceStoreKill, EveryKeyHoldsItsOldOrNewValueAfterAKill) {
    testing_support::TempFolder dir;
    const auto file = dir / PreferenceStore::kFileName;
    constexpr int kKills = 250;
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    std::uniform_int_distribution<int> waitOps(2, 5); // announced before the kill may land: one or more done

    State model;
    std::uint32_t nextOp = 0;
    int keysChecked = 0, losses = 0, wholeStateMismatches = 0, opsDone = 0, killsInFlight = 0;
    const auto start = std::chrono::steady_clock::now();

    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunWriter(file, nextOp, fds[1]);
        }
        close(fds[1]);
        std::optional<std::uint32_t> last;
        std::uint32_t k;
        // Progress in every round whatever the machine's speed, then a kill at a random moment.
        for (int seen = 0, wait = waitOps(rng); seen < wait && read(fds[0], &k, sizeof k) == sizeof k; ++seen) last = k;
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself in round " << round;

        while (read(fds[0], &k, sizeof k) == sizeof k) last = k;
        close(fds[0]);

        State before = model;
        if (last)
            for (std::uint32_t op = nextOp; op < *last; ++op) Apply(op, before);
        State after = before;
        if (last) Apply(*last, after);

        PreferenceStore disk(file);
        ASSERT_TRUE(disk.LoadProblems().empty()) << disk.LoadProblems()[0];
        std::map<std::string, int> keys;
        for (const auto& s : {before, after})
            for (const auto& [key, v] : s) keys[key];
        for (int i = 0; i < 13; ++i) keys["k" + std::to_string(i)];
        bool matchesBefore = true, matchesAfter = true;
        for (const auto& [key, unused] : keys) {
            auto b = before.find(key), a = after.find(key);
            std::optional<Value> wantB = b == before.end() ? std::nullopt : std::optional<Value>(b->second);
            std::optional<Value> wantA = a == after.end() ? std::nullopt : std::optional<Value>(a->second);
            std::optional<Value> got = Read(disk, key);
            ++keysChecked;
            if (got != wantB) matchesBefore = false;
            if (got != wantA) matchesAfter = false;
            if (got != wantB && got != wantA) {
                ++losses;
                ADD_FAILURE() << "round " << round << ": key " << key << " holds neither its old nor its new value";
            }
        }
        if (!matchesBefore && !matchesAfter) ++wholeStateMismatches;
        const bool advanced = matchesAfter && last;
        if (last && !advanced) ++killsInFlight; // killed while its last change was not yet on disk
        model = advanced ? after : before;
        if (last) nextOp = advanced ? *last + 1 : *last;
        opsDone = static_cast<int>(nextOp);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("preference store kill test: %d kills (%d with a change in flight), %d operations committed, "
                "%d keys checked, %d losses, %d torn states, %.1f s\n",
                kKills, killsInFlight, opsDone, keysChecked, losses, wholeStateMismatches, seconds);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(wholeStateMismatches, 0);
    EXPECT_GE(opsDone, kKills) << "every round commits at least one operation";
}
