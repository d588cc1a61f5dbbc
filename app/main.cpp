// boltworks: the game's executable. Parses the command line and runs a host.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DataCheck.h"
#include "app/Soak.h"
#include "engine/core/Log.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HeadlessHost.h"
#include "engine/host/Replay.h"
#include "engine/host/Trace.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Screen.h"
#include "game/Register.h"

namespace {

void PrintIssues(const engine::LoadReport& report) {
    for (const auto& issue : report.Issues()) std::fprintf(stderr, "%s\n", issue.ToString().c_str());
}

// Closes the trace however the run ends, so its last lines are on disk.
struct TraceCloser {
    ~TraceCloser() { engine::Trace::Close(); }
};

int RunHeadless(const app::Options& options) {
    std::unique_ptr<engine::Replay> replay;
    if (!options.replay.empty()) {
        engine::LoadReport report;
        replay = engine::Replay::Load(options.replay, report);
        if (!replay) {
            PrintIssues(report);
            return 1;
        }
        engine::Screen::SetSize(replay->ScreenSize().x, replay->ScreenSize().y);
    }
    if (!options.trace.empty() && !engine::Trace::Open(options.trace)) {
        std::fprintf(stderr, "boltworks: cannot write the trace to %s\n", options.trace.c_str());
        return 1;
    }
    TraceCloser closeTrace;
    const float step = replay ? replay->FrameStep() : options.frameStep;
    engine::HeadlessHost host(options.dataDir, step);
    if (!host.Boot()) return 1;
    engine::World& world = host.GetWorld();
    engine::ScriptedInputSource input;
    engine::InputSystem& inputSystem = engine::InputSystem::Of(world);
    inputSystem.SetSource(&input);
    inputSystem.SetEmulation(engine::PointerEmulation::TouchToMouse);

    const std::string scene = options.scene.empty() ? "Main" : options.scene;
    if (!host.LoadScene(scene)) return 1;
    int frames = 0;
    if (replay) {
        engine::LoadReport report;
        if (!replay->Check(world, report)) {
            PrintIssues(report);
            return 1;
        }
        engine::ScriptedReplayInput feed(input);
        while (replay->BeforeFrame(world, feed)) {
            world.Step(step);
            ++frames;
        }
        if (!replay->Failures().Ok()) {
            PrintIssues(replay->Failures());
            return 1;
        }
        if (options.frames > 0) host.RunFrames(options.frames);
    } else {
        frames = options.frames < 0 ? 1 : options.frames;
        host.RunFrames(frames);
    }
    engine::Log::Info("ran " + std::to_string(frames) + " frame(s) of \"" + scene + "\"");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::Options options;
    std::string error;
    if (!app::ParseCommandLine(args, options, error)) {
        std::fprintf(stderr, "boltworks: %s\n\n%s", error.c_str(), app::UsageText());
        return 2;
    }
    if (options.help) {
        std::printf("%s", app::UsageText());
        return 0;
    }
    if (options.dataDir.empty()) options.dataDir = engine::FindDefaultDataDir(argv[0]);
    game::RegisterGameComponents();

    if (options.checkData) return app::RunDataCheck(options.dataDir);
    if (options.soakSeconds > 0) {
        app::SoakOptions soak;
        soak.seconds = options.soakSeconds;
        soak.seed = options.seedGiven
                        ? options.seed
                        : static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count());
        soak.replayOut = options.soakReplay.empty() ? "soak-" + std::to_string(soak.seed) + ".json" : options.soakReplay;
        soak.dataDir = options.dataDir;
        if (!options.scene.empty()) soak.scene = options.scene;
        if (!options.trace.empty() && !engine::Trace::Open(options.trace)) {
            std::fprintf(stderr, "boltworks: cannot write the trace to %s\n", options.trace.c_str());
            return 1;
        }
        TraceCloser closeTrace;
        return app::RunSoak(soak);
    }
    if (options.headless) return RunHeadless(options);
    engine::DesktopHostOptions desktop;
    desktop.dataDir = options.dataDir;
    if (!options.scene.empty()) desktop.scene = options.scene;
    desktop.screenshot = options.screenshot;
    desktop.screenshotFrame = options.frame;
    desktop.benchFrames = options.benchFrames;
    desktop.renderScale = options.renderScale;
    if (options.windowWidth > 0) {
        desktop.width = options.windowWidth;
        desktop.height = options.windowHeight;
    }
    desktop.frames = options.frames > 0 ? options.frames : 0;
    desktop.replay = options.replay;
    if (!options.trace.empty() && !engine::Trace::Open(options.trace)) {
        std::fprintf(stderr, "boltworks: cannot write the trace to %s\n", options.trace.c_str());
        return 1;
    }
    const int code = engine::RunDesktop(desktop);
    engine::Trace::Close();
    return code;
}
