// Every scene of the game, headless at 30 frames per second: the time from nothing to the
// first frame of "Main" (reading the data index, building the scene, one frame), the time of
// a switch to each scene, and the game plus engine logic of a steady frame in each, with its
// heap allocations. The busiest moments are replays (bench/moments.json): a replay brings a
// scene to the moment (a gun firing on, targets moving) and the frames after it are timed; a
// moment may give the preference store's contents to start from ("preferences", e.g. the
// selected gun). Every game starts from an empty persistent-data folder of its own.
// Peak resident memory is reported with each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/data/LoadReport.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/Replay.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/render/Screen.h"
#include "game/Register.h"
#include "support/AllocationCounter.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr int kWarmFrames = 90;

std::string DataDir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return engine::FindDefaultDataDir(ec ? nullptr : self.c_str());
}

double PeakResidentMiB() {
#if defined(__linux__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
#else
    return 0.0;
#endif
}

// A fresh persistent-data folder for each game, so a benchmark never reads or writes the
// player's own; `preferences` (the preference store's file, or empty) is put in it first.
struct FreshDataFolder {
    std::filesystem::path folder;
    explicit FreshDataFolder(const std::string& preferences) {
        static int count = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("boltworks-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (!preferences.empty()) std::ofstream(folder / engine::PreferenceStore::kFileName) << preferences;
        ::setenv("BOLTWORKS_DATA_DIR", folder.c_str(), 1);
    }
    ~FreshDataFolder() {
        engine::PreferenceStore::CloseCurrent();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// A headless game with scripted input, as the --headless runs have it.
struct Game {
    FreshDataFolder data;
    engine::HeadlessHost host{DataDir(), kStep};
    engine::ScriptedInputSource input;
    bool booted = false;
    explicit Game(const std::string& preferences = "") : data(preferences) {
        engine::Screen::SetSize(1280, 720);
        game::RegisterGameComponents();
        booted = host.Boot();
        if (!booted) return;
        engine::InputSystem& system = engine::InputSystem::Of(host.GetWorld());
        system.SetSource(&input);
        system.SetEmulation(engine::PointerEmulation::TouchToMouse);
    }
};

// Times `frames` steady frames of whatever `game` is showing, with their allocations.
void TimeSteadyFrames(benchmark::State& state, Game& game) {
    game.host.RunFrames(kWarmFrames);
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (auto _ : state) game.host.RunFrames(1);
    testing_support::ArmAllocationCounter(false);
    state.counters["allocations_per_frame"] =
        static_cast<double>(testing_support::AllocationCount()) / static_cast<double>(state.iterations());
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}

void BM_StartToFirstFrameOfMain(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Game game;
        if (!game.booted || !game.host.LoadScene("Main")) {
            state.SkipWithError("\"Main\" does not load");
            return;
        }
        game.host.RunFrames(1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_StartToFirstFrameOfMain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A switch from "Main" to the scene, until its first frame has run.
void BM_SceneSwitch(benchmark::State& state, const std::string& scene) {
    Game game;
    if (!game.booted || !game.host.LoadScene("Main")) {
        state.SkipWithError("\"Main\" does not load");
        return;
    }
    for (auto _ : state) {
        if (!game.host.LoadScene(scene)) {
            state.SkipWithError("the scene does not load");
            return;
        }
        game.host.RunFrames(1);
        state.PauseTiming();
        game.host.LoadScene("Main");
        state.ResumeTiming();
    }
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}

void BM_SteadyFrame(benchmark::State& state, const std::string& scene) {
    Game game;
    if (!game.booted || !game.host.LoadScene(scene)) {
        state.SkipWithError("the scene does not load");
        return;
    }
    TimeSteadyFrames(state, game);
}

// Plays the moment's replay into its scene, then times the frames after it.
void BM_BusyMoment(benchmark::State& state, const std::string& scene, const std::string& replayPath,
                   const std::string& preferences) {
    Game game(preferences);
    if (!game.booted || !game.host.LoadScene(scene)) {
        state.SkipWithError("the scene does not load");
        return;
    }
    engine::LoadReport report;
    auto replay = engine::Replay::Load(replayPath, report);
    if (!replay) {
        state.SkipWithError(("the replay does not read: " + replayPath).c_str());
        return;
    }
    engine::ScriptedReplayInput feed(game.input);
    engine::World& world = game.host.GetWorld();
    while (replay->BeforeFrame(world, feed)) world.Step(kStep);
    if (!replay->Failures().Ok()) {
        state.SkipWithError(("the replay stopped: " + replay->Failures().Issues()[0].ToString()).c_str());
        return;
    }
    TimeSteadyFrames(state, game);
}

// Registers one benchmark per scene of the scene list and per moment of bench/moments.json.
const bool kRegistered = [] {
    const std::string data = DataDir();
    nlohmann::json scenes, moments;
    std::ifstream(data + "/scenes.json") >> scenes;
    if (!scenes.is_object() || !scenes["scenes"].is_array()) return false;
    for (const auto& name : scenes["scenes"]) {
        if (!name.is_string()) continue;
        const std::string scene = name.get<std::string>();
        benchmark::RegisterBenchmark(("BM_SceneSwitch/" + scene).c_str(), BM_SceneSwitch, scene)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("BM_SteadyFrame/" + scene).c_str(), BM_SteadyFrame, scene)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(300);
    }
    const std::filesystem::path source = std::filesystem::path(BOLTWORKS_SOURCE_DIR);
    std::ifstream in(source / "bench" / "moments.json");
    if (!in) return true;
    moments = nlohmann::json::parse(in, nullptr, false);
    if (!moments.is_array()) return true;
    for (const auto& m : moments) {
        if (!m.is_object() || !m.contains("name") || !m.contains("scene") || !m.contains("replay")) continue;
        const std::string replay = (source / m["replay"].get<std::string>()).string();
        const std::string preferences = m.contains("preferences") ? m["preferences"].dump() : std::string();
        benchmark::RegisterBenchmark(("BM_BusyMoment/" + m["name"].get<std::string>()).c_str(), BM_BusyMoment,
                                     m["scene"].get<std::string>(), replay, preferences)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(300);
    }
    return true;
}();

} // namespace
