/*
 * Plays seeded random input against the headless game for a set wall-clock time. For each action a
 * generator makes a short list of JSON steps, a writer puts them on disk, and the replay parser
 * then drives the world with them frame by frame; writing before playing means the action that
 * brings the game down is already in the file. The generator aims at the controls on screen, so
 * its steps depend on the state of the game as well as on the seed. Process memory is sampled at
 * each scene load and reported in the JSON line printed at the end.
 */
#include "app/Soak.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/Replay.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#if defined(__linux__)
#include <unistd.h>
#endif

namespace app {

namespace {

using json = nlohmann::json;

// SplitMix64: the same numbers from the same seed on every platform and library, unlike the
// standard distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    // The state moves on by a fixed odd step, wrapping at 64 bits, so it passes through all 2^64
    // values before repeating. The shifts and multiplications mix the bits of a copy, not the
    // state itself.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included.
    int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    // Chance(70) holds for rolls 1 to 70 out of 100; 0 never holds and 100 always does.
    bool Chance(int percent) { return Between(1, 100) <= percent; }

private:
    std::uint64_t state_;
};

// Resident memory of this process in bytes (0 where it cannot be read).
long long ResidentBytes() {
#if defined(__linux__)
    // statm counts in pages and its second field is the resident size: 5000 pages of 4096 bytes
    // give 20480000.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long long size = 0, resident = 0;
    const int read = std::fscanf(f, "%lld %lld", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * static_cast<long long>(sysconf(_SC_PAGESIZE)) : 0;
#else
    return 0;
#endif
}

// Rounds to whole pixels, halves away from zero, so 10.5 becomes 11.
json Point(glm::vec2 p) { return json::array({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))}); }

// The centres of the buttons, toggles, sliders and fields a player could press right now.
std::vector<glm::vec2> PressableUi(glm::ivec2 screen) {
    std::vector<glm::vec2> out;
    for (engine::Selectable* s : engine::Selectable::AllSelectables()) {
        if (!s->IsActiveAndEnabled() || !s->IsInteractable()) continue;
        const auto* rect = s->Owner().GetComponent<engine::RectTransform>();
        glm::vec2 centre;
        // Without a canvas or a screen position there is no point to press, so the control is
        // passed over.
        if (!rect || !rect->FindCanvas() || !rect->ScreenPointOf({0.5f, 0.5f}, centre)) continue;
        // Pixels run from 0 to size - 1, so a centre exactly at the width or height is outside.
        if (centre.x < 0 || centre.y < 0 || centre.x >= screen.x || centre.y >= screen.y) continue;
        out.push_back(centre);
    }
    return out;
}

// Turns random numbers into replay steps. How many numbers an action draws depends on its branch
// and on the controls present, so adding, removing or reordering a draw changes everything after
// it for the same seed.
class Generator {
public:
    // A sceneJumpEvery below 1 is raised to 1, which makes every action a jump when there are
    // scenes and keeps the range given to Between valid.
    Generator(std::uint64_t seed, glm::ivec2 screen, std::vector<std::string> scenes, int sceneJumpEvery)
        : rng_(seed), screen_(screen), scenes_(std::move(scenes)), jumpEvery_(std::max(1, sceneJumpEvery)) {}

    // The steps of the next action; each starts and ends with every finger up.
    json Next() {
        json steps = json::array();
        // Shares out the actions in percent: 40 taps aimed at a control, 10 taps anywhere, 22
        // drags, 5 pinches, 13 keys and 10 waits. A scene jump, on average one action in
        // jumpEvery_, goes first and leaves the roll unused.
        const int roll = rng_.Between(1, 100);
        if (!scenes_.empty() && rng_.Between(1, jumpEvery_) == 1) {
            steps.push_back({{"scene", NextJump()}});
            steps.push_back({{"wait", rng_.Between(1, 30)}});
        } else if (roll <= 40) {
            Tap(steps, OnUiOrAnywhere());
        } else if (roll <= 50) {
            Tap(steps, Anywhere());
        } else if (roll <= 72) {
            Drag(steps);
        } else if (roll <= 77) {
            Pinch(steps);
        } else if (roll <= 90) {
            Key(steps);
        } else {
            steps.push_back({{"wait", rng_.Between(1, 60)}});
        }
        return steps;
    }

private:
    // Jumps go through the scene list in a shuffled order, reshuffled each round, so a short
    // run still reaches every scene.
    const std::string& NextJump() {
        // Starts a round with a Fisher-Yates shuffle, swapping each place from the last down with
        // one at or before it. The caller has checked that the list is not empty; otherwise size()
        // - 1 would wrap.
        if (jumpAt_ == 0)
            for (std::size_t i = scenes_.size() - 1; i > 0; --i)
                std::swap(scenes_[i], scenes_[static_cast<std::size_t>(rng_.Between(0, static_cast<int>(i)))]);
        const std::string& name = scenes_[jumpAt_];
        // With 3 scenes the index goes 0, 1, 2, 0, and the return to 0 brings the next shuffle.
        // The last scene of one round can be the first of the next.
        jumpAt_ = (jumpAt_ + 1) % scenes_.size();
        return name;
    }
    glm::vec2 Anywhere() {
        // Braces fix the order of the draws, x before y. As function arguments the order would be
        // up to the compiler, and one seed could give different points.
        return {static_cast<float>(rng_.Between(0, screen_.x - 1)), static_cast<float>(rng_.Between(0, screen_.y - 1))};
    }
    glm::vec2 OnUiOrAnywhere() {
        const auto targets = PressableUi(screen_);
        if (targets.empty()) return Anywhere();
        const glm::vec2 jitter{static_cast<float>(rng_.Between(-6, 6)), static_cast<float>(rng_.Between(-6, 6))};
        return targets[static_cast<std::size_t>(rng_.Between(0, static_cast<int>(targets.size()) - 1))] + jitter;
    }
    void Tap(json& steps, glm::vec2 at) {
        steps.push_back({{"down", Point(at)}});
        // A hold of 0 adds no wait step, so up follows down directly.
        if (const int hold = rng_.Between(0, 3)) steps.push_back({{"wait", hold}});
        steps.push_back({{"up", true}});
        steps.push_back({{"wait", rng_.Between(1, 20)}});
    }
    void Drag(json& steps) {
        // Half of the drags start on a control (sliders, strips, scroll views), the rest anywhere
        // (the gun's parts, the camera, the look panel).
        const glm::vec2 from = rng_.Chance(50) ? OnUiOrAnywhere() : Anywhere();
        steps.push_back({{"down", Point(from)}});
        const int legs = rng_.Between(1, 3);
        // The finger stays down through all the legs, so a drag can change direction up to twice.
        for (int i = 0; i < legs; ++i) steps.push_back({{"move", Point(Anywhere())}, {"frames", rng_.Between(1, 30)}});
        steps.push_back({{"up", true}});
        steps.push_back({{"wait", rng_.Between(0, 10)}});
    }
    void Pinch(json& steps) {
        const glm::vec2 centre = Anywhere();
        // Both are half the distance between the fingers, since each finger sits that far from the
        // centre.
        const float from = static_cast<float>(rng_.Between(20, 200)), to = static_cast<float>(rng_.Between(20, 400));
        steps.push_back({{"down", Point(centre - glm::vec2(from, 0))}, {"finger", 0}});
        steps.push_back({{"down", Point(centre + glm::vec2(from, 0))}, {"finger", 1}});
        const int frames = rng_.Between(2, 12);
        for (int i = 1; i <= frames; ++i) {
            // Moves evenly from the first half-gap to the last: 100 to 200 in 4 moves gives 125,
            // 150, 175 and 200. Counting from 1 leaves out the start, where the fingers already
            // are.
            const float half = from + (to - from) * static_cast<float>(i) / static_cast<float>(frames);
            steps.push_back({{"move", Point(centre - glm::vec2(half, 0))}, {"finger", 0}});
            steps.push_back({{"move", Point(centre + glm::vec2(half, 0))}, {"finger", 1}});
        }
        steps.push_back({{"up", true}, {"finger", 1}});
        steps.push_back({{"up", true}, {"finger", 0}});
    }
    void Key(json& steps) {
        static constexpr const char* kPressed[] = {"Escape", "Return", "Space", "Tab", "Backspace",
                                                   "LeftArrow", "RightArrow", "UpArrow", "DownArrow", "R"};
        static constexpr const char* kHeld[] = {"Z", "X", "LeftShift", "Space"};
        if (rng_.Chance(70)) {
            steps.push_back({{"key", kPressed[rng_.Between(0, static_cast<int>(std::size(kPressed)) - 1)]}});
        } else {
            const char* key = kHeld[rng_.Between(0, static_cast<int>(std::size(kHeld)) - 1)];
            // The matching keyUp is in the same action, so no key stays held into the next one.
            steps.push_back({{"keyDown", key}});
            steps.push_back({{"wait", rng_.Between(1, 45)}});
            steps.push_back({{"keyUp", key}});
        }
        steps.push_back({{"wait", rng_.Between(0, 10)}});
    }

    Rng rng_;
    glm::ivec2 screen_;
    std::vector<std::string> scenes_;
    std::size_t jumpAt_ = 0;
    int jumpEvery_;
};

// The played replay, kept a whole script on disk after every action: the closing brackets are
// written and then overwritten by the next steps, so a crash leaves a script that plays.
class ReplayWriter {
public:
    ReplayWriter(const std::string& path, glm::ivec2 screen, float frameStep) : file_(std::fopen(path.c_str(), "w")) {
        if (!file_) return;
        const json head = {{"screen", {screen.x, screen.y}}, {"frameStep", frameStep}};
        std::string text = head.dump();
        // Without its last brace the object can take "steps" as one more member; Close writes the
        // "]}" that ends both.
        text.pop_back(); // the closing brace
        std::fprintf(file_, "%s,\"steps\":[", text.c_str());
        Close();
    }
    ~ReplayWriter() {
        if (file_) std::fclose(file_);
    }
    bool Ok() const { return file_ != nullptr; }
    void Append(const json& steps) {
        if (!file_) return;
        for (const json& step : steps) {
            // The comma goes before each step except the first, as the number of steps is not
            // known ahead.
            std::fprintf(file_, "%s\n%s", first_ ? "" : ",", step.dump().c_str());
            first_ = false;
        }
        Close();
    }

private:
    // Flushes the ending to the system, then moves back over its 4 characters so the next Append
    // starts on top of them. The offset has to change with the string. A step is longer than the
    // ending it overwrites, so nothing of the old one is left behind.
    void Close() {
        std::fputs("\n]}\n", file_);
        std::fflush(file_);
        std::fseek(file_, -4, SEEK_CUR);
    }
    std::FILE* file_;
    bool first_ = true;
};

} // namespace

int RunSoak(const SoakOptions& options) {
    constexpr float kStep = 1.0f / 30.0f;
    const glm::ivec2 screen{1280, 720};
    // Flushed before the game boots, so a later crash still leaves the seed and the replay's path
    // in the output.
    std::printf("soak: seed %llu, replay %s\n", static_cast<unsigned long long>(options.seed), options.replayOut.c_str());
    std::fflush(stdout);

    engine::Screen::SetSize(screen.x, screen.y);
    engine::HeadlessHost host(options.dataDir, kStep);
    if (!host.Boot()) return 1;
    engine::World& world = host.GetWorld();
    engine::ScriptedInputSource input;
    engine::InputSystem& inputSystem = engine::InputSystem::Of(world);
    inputSystem.SetSource(&input);
    inputSystem.SetEmulation(engine::PointerEmulation::TouchToMouse);

    // Resident memory at each scene load. The first visit to a scene fills caches (meshes,
    // textures, sounds), so growth is judged from the first load after every scene of the list
    // has been seen, and never before the tenth load.
    constexpr int kMinWarmUpLoads = 10;
    std::vector<long long> rssAtLoad;
    std::map<std::string, int> loadsOf;
    std::size_t warmAt = 0; // index into rssAtLoad of the first load after the warm-up; 0: not yet
    const std::size_t sceneCount = world.SceneList().size();
    // Subscribed before LoadScene below, so the first load is sampled too.
    const engine::EventToken loaded = engine::World::SceneLoaded.Add([&](const engine::SceneInfo& scene, engine::LoadSceneMode) {
        rssAtLoad.push_back(ResidentBytes());
        ++loadsOf[scene.name];
        // If 4 scenes have all been seen by the 7th load, the count must still pass 10, so the
        // 11th load sets warmAt to 10. Index 0 cannot qualify, which leaves 0 free to mean "not
        // yet".
        if (warmAt == 0 && loadsOf.size() >= sceneCount && static_cast<int>(rssAtLoad.size()) > kMinWarmUpLoads)
            warmAt = rssAtLoad.size() - 1;
    });
    // SceneLoaded is static and the handler refers to locals of this function, so it must be
    // removed on each return. Declared after those locals, this object is destroyed before them.
    struct Unsubscribe {
        engine::EventToken token;
        ~Unsubscribe() { engine::World::SceneLoaded.Remove(token); }
    } unsubscribe{loaded};

    if (!host.LoadScene(options.scene)) return 1;
    ReplayWriter writer(options.replayOut, screen, kStep);
    if (!writer.Ok()) {
        std::fprintf(stderr, "boltworks: cannot write the soak's replay to %s\n", options.replayOut.c_str());
        return 1;
    }

    Generator generator(options.seed, screen, world.SceneList(), options.sceneJumpEvery);
    engine::ScriptedReplayInput feed(input);
    const auto start = std::chrono::steady_clock::now();
    long long actions = 0, frames = 0;
    // The clock is read only between actions, so the last action runs to its end. The number of
    // actions depends on the machine's speed, even with the same seed.
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < options.seconds) {
        const json steps = generator.Next();
        writer.Append(steps);
        engine::LoadReport report;
        // The same steps that were just written, wrapped in a script of their own; the input feed
        // is shared by all these scripts.
        auto replay = engine::Replay::Parse(json{{"frameStep", kStep}, {"steps", steps}}, options.replayOut, report);
        if (!replay) {
            for (const auto& issue : report.Issues()) std::fprintf(stderr, "%s\n", issue.ToString().c_str());
            return 1;
        }
        while (replay->BeforeFrame(world, feed)) {
            world.Step(kStep);
            ++frames;
        }
        // A failure during play ends the soak with 1 and without the summary line.
        if (!replay->Failures().Ok()) {
            for (const auto& issue : replay->Failures().Issues()) std::fprintf(stderr, "%s\n", issue.ToString().c_str());
            return 1;
        }
        ++actions;
    }

    long long warm = 0, peak = 0;
    std::vector<long long> every50;
    // Both figures stay 0 if the warm-up never ended. Otherwise the range starts at the load at
    // warmAt, so it is not empty and peak is at least warm.
    if (warmAt > 0) {
        warm = rssAtLoad[warmAt];
        peak = *std::max_element(rssAtLoad.begin() + static_cast<std::ptrdiff_t>(warmAt), rssAtLoad.end());
    }
    // Takes loads 0, 50, 100 and so on: 120 loads give 3 figures.
    for (std::size_t i = 0; i < rssAtLoad.size(); i += 50) every50.push_back(rssAtLoad[i]);
    // As an index, warmAt is also the number of loads before the first one judged. Growth is only
    // reported, as rssMaxAfterWarmUp against rssAfterWarmUp; it does not change the exit code.
    const json summary = {{"seed", options.seed},
                          {"seconds", options.seconds},
                          {"actions", actions},
                          {"frames", frames},
                          {"sceneLoads", rssAtLoad.size()},
                          {"rssFirstLoad", rssAtLoad.empty() ? 0 : rssAtLoad.front()},
                          {"warmUpLoads", warmAt},
                          {"rssAfterWarmUp", warm},
                          {"rssMaxAfterWarmUp", peak},
                          {"rssLastLoad", rssAtLoad.empty() ? 0 : rssAtLoad.back()},
                          {"rssEvery50Loads", every50},
                          {"loadsOf", loadsOf}};
    std::printf("soak: %s\n", summary.dump().c_str());
    return 0;
}

} // namespace app
