/*
 * Runs the game in a window, from setup to exit code. The window, renderer and data library are
 * made first and outlive the world, which lives in an inner block with the input sources, the
 * optional replay and the systems. Each pass of the loop drains SDL events, settles the time step,
 * lets a replay inject its input, steps the world once and swaps the buffers. The options bend
 * this one loop: screenshot and replay runs use a fixed step, and screenshot, benchmark and
 * frame-limited runs stop at lastFrame. Failures found on the way end up in the returned exit
 * code.
 */
#include "engine/host/DesktopHost.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/host/Replay.h"
#include "engine/host/PlatformFolders.h"
#include "engine/host/SdlInputSource.h"
#include "engine/host/SdlPlatform.h"
#include "engine/host/Trace.h"
#include "engine/host/desktop/DesktopWindow.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/persist/PreferenceFlushSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/DynamicResolution.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/services/Services.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// The counters are unsigned, so `from` must not be later than `to`, or the difference wraps to a
// huge value.
double Seconds(Uint64 from, Uint64 to) {
    return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Nearest-rank percentile; the values are taken by copy because they get sorted. For 100 values, p
// = 0.99 gives 0.99 * 99 + 0.5 = 98.51, so index 98, the second largest. An empty list gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace

int RunDesktop(const DesktopHostOptions& options) {
    DesktopWindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    // Measuring or capturing wants every frame drawn as fast as it comes.
    windowOptions.vsync = options.benchFrames == 0 && options.screenshot.empty();
    std::string error;
    auto window = DesktopWindow::Open(windowOptions, error);
    if (!window) {
        std::fprintf(stderr, "boltworks: cannot open a window: %s\n", error.c_str());
        std::fprintf(stderr, "boltworks: without a display, use xvfb-run -a -s \"-screen 0 1280x720x24\" or --headless\n");
        return 1;
    }
    auto backend = CreateGlRenderBackend(error);
    if (!backend) {
        std::fprintf(stderr, "boltworks: no OpenGL 3.3 renderer: %s\n", error.c_str());
        return 1;
    }
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    // Installed before LoadPreferences(), so that the persistent-data folder has its platform
    // default by the time settings are read.
    InstallPlatformDataFolder();
    RenderSettings::LoadPreferences(); // shadows and anti-aliasing, as the player last set them
    window->UpdateScreen();

    DataLibrary library(options.dataDir);
    library.MakeCurrent();
    LoadReport report;
    const bool indexOk = library.LoadIndex(report);
    // Logged before the result is looked at, so that problems which do not stop the load are still
    // seen.
    report.LogAll();
    if (!indexOk) return 1;

    int exitCode = 0;
    {
        // The inner block makes the world go before the library, the backend and the window. The
        // render system is given a reference to the backend, so the backend must outlive it.
        World world;
        world.MakeCurrent();
        library.Install(world);
        auto* sdlWindow = static_cast<SDL_Window*>(window->NativeWindow());
        SdlInputSource deviceInput(sdlWindow);
        Services::SetPlatform(std::make_unique<SdlPlatform>(sdlWindow));
        // As a destructor this also runs on the early returns below, so the platform never keeps a
        // pointer to a closed window.
        struct PlatformReset { // the window goes with this scope; so does the platform that drives it
            ~PlatformReset() { Services::SetPlatform(std::make_unique<LocalPlatform>()); }
        } platformReset;
        ScriptedInputSource scriptedInput;
        std::unique_ptr<Replay> replay;
        if (!options.replay.empty()) {
            LoadReport replayReport;
            replay = Replay::Load(options.replay, replayReport);
            if (!replay) {
                replayReport.LogAll();
                return 1;
            }
        }
        InputSystem& input = InputSystem::Of(world);
        // With a replay the input system reads the scripted source; real device events are still
        // fed to deviceInput, but it is not the source in use.
        input.SetSource(replay ? static_cast<IInputSource*>(&scriptedInput) : &deviceInput);
        // A replay acts through touches, so these are mirrored to the mouse; live play goes the
        // other way and turns the mouse into touches.
        input.SetEmulation(replay ? PointerEmulation::TouchToMouse : PointerEmulation::MouseToTouch);
        AudioSystem& audio = world.AddSystem<AudioSystem>(MakeDeviceAudioBackend());
        // With --trace, every sound started goes into the trace: what the player heard.
        audio.Played.Add([](const AudioPlayRecord& r) {
            if (Trace::IsOpen()) Trace::Emit("sound", {{"clip", r.clip}, {"source", r.source}});
        });
        PhysicsWorld::Of(world);
        AnimationSystem::Of(world);
        UiSystem& ui = world.AddSystem<UiSystem>();
        FontLibrary::AddSearchDirectory(std::filesystem::path(options.dataDir) / "fonts");
        RenderSystem& render = world.AddSystem<RenderSystem>(*backend);
        bool textInput = false;
        world.AddSystem<PreferenceFlushSystem>();

        if (!world.LoadScene(options.scene)) return 1;
        // Done after the scene has loaded, because Check() looks up the script's targets among the
        // scene's objects.
        if (replay) {
            LoadReport replayReport;
            if (!replay->Check(world, replayReport)) {
                replayReport.LogAll();
                return 1;
            }
        }

        // With a fixed step the simulated time depends on the frame count and not on the speed of
        // the machine.
        const bool fixedStep = !options.screenshot.empty() || replay;
        // The 3D scene's scale: screenshots and replays (the pictures tests compare) draw at 1
        // unless the run names one; otherwise the player's setting, 0 being automatic.
        const float scaleSetting = options.renderScale >= 0.0f ? options.renderScale
                                   : fixedStep                 ? 1.0f
                                                               : RenderSettings::RenderScale();
        // Both the option and the player's setting use 0 for automatic, so a renderScale of -1 in
        // a live run with a setting of 0 ends up here as automatic.
        const bool automaticScale = scaleSetting == 0.0f;
        DynamicResolution dynamicResolution;
        render.SetSceneScale(automaticScale ? dynamicResolution.Scale() : scaleSetting);
        if (!options.screenshot.empty() && !automaticScale) render.SetCaptureScale(scaleSetting);
        // A screenshot takes precedence over a benchmark, and a benchmark over the plain frame
        // limit. A result of 0 means no limit.
        const int lastFrame = !options.screenshot.empty() ? std::max(1, options.screenshotFrame)
                              : options.benchFrames > 0   ? options.benchFrames
                                                          : options.frames;
        std::vector<double> frameTimes;
        std::clock_t benchCpuStart = 0; // processor time of every thread (the software renderer's too)
        // A negative count is raised to 0 first, since converting it to size_t would ask for an
        // enormous buffer.
        frameTimes.reserve(static_cast<std::size_t>(std::max(0, options.benchFrames)));
        ScriptedReplayInput replayFeed(scriptedInput);
        Uint64 last = SDL_GetPerformanceCounter();
        bool running = true, paused = false;
        int frame = 0;
        while (running) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_APP_WILLENTERBACKGROUND:
                    // The assignment inside the call changes the flag and tells the world
                    // together, and the test before it keeps a repeated event from pausing twice.
                    if (!paused) world.SetAppPaused(paused = true);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    if (paused) world.SetAppPaused(paused = false);
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        world.SetAppFocused(false);
                        // Fixed-step and benchmark runs carry on without focus; otherwise an
                        // unattended run would sit paused and never reach its last frame.
                        if (!paused && !fixedStep && options.benchFrames == 0) world.SetAppPaused(paused = true);
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        world.SetAppFocused(true);
                        if (paused) world.SetAppPaused(paused = false);
                    } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        window->UpdateScreen();
                    }
                    break;
                case SDL_TEXTINPUT: ui.SubmitText(e.text.text); break;
                default: deviceInput.Feed(e); break;
                }
            }
            if (!running) break;
            const Uint64 now = SDL_GetPerformanceCounter();
            double dt = Seconds(last, now);
            // Updated on paused passes too, so the time spent paused is not handed to the first
            // frame after resuming.
            last = now;
            // While paused the loop only polls events, about 20 times a second. The world is not
            // stepped, and no frame is counted.
            if (paused) {
                SDL_Delay(50);
                continue;
            }
            if (ui.WantsTextInput() != textInput) { // the on-screen keyboard, where there is one
                // SDL is called only when the wish changes, not on every frame.
                textInput = !textInput;
                if (textInput)
                    SDL_StartTextInput();
                else
                    SDL_StopTextInput();
            }
            // False means that the script has ended or failed; Failures() is looked at after the
            // loop to tell the two apart.
            if (replay && !replay->BeforeFrame(world, replayFeed)) break;
            if (fixedStep) dt = replay ? replay->FrameStep() : 1.0 / 30.0;
            // For example, a live frame that took 3 seconds advances the world by 0.1 s.
            dt = std::clamp(dt, 0.0, 0.1); // a stall does not become a leap

            ++frame;
            const bool capture = !options.screenshot.empty() && frame == lastFrame;
            // A screenshot run draws only the frame it saves: the frames before it are stepped
            // at the same fixed step, so the picture is the same, at a fraction of the time.
            const bool draw = options.screenshot.empty() || capture;
            render.SetDrawing(draw);
            // The callback holds references to locals such as exitCode and window, so it must not
            // be called after this function has returned.
            if (capture)
                render.RequestScreenshot(options.screenshot, 1, [&](bool ok, const std::string& why) {
                    if (ok) {
                        std::printf("screenshot: %s (%dx%d)\n", options.screenshot.c_str(), window->DrawableWidth(),
                                    window->DrawableHeight());
                    } else {
                        std::fprintf(stderr, "boltworks: screenshot failed: %s\n", why.c_str());
                        exitCode = 1;
                    }
                });
            const Uint64 start = SDL_GetPerformanceCounter();
            // Started at the first frame, so loading does not count towards the processor time per
            // frame.
            if (frame == 1) benchCpuStart = std::clock();
            world.Step(static_cast<float>(dt));
            window->SetCursor(input.Cursor());
            if (draw) window->SwapBuffers();
            const double frameSeconds = Seconds(start, SDL_GetPerformanceCounter());
            if (options.benchFrames > 0) frameTimes.push_back(frameSeconds * 1000.0);
            // Automatic scale: the frame's time from its start to the buffers swapped (with
            // vsync that includes the wait for the display, so a paced frame reads as the budget).
            if (automaticScale && draw) render.SetSceneScale(dynamicResolution.AddFrame(frameSeconds));
            // The frame that reaches the limit is still stepped and measured in full.
            if (lastFrame > 0 && frame >= lastFrame) running = false;
            // The game's target frame rate caps the loop; without vsync it is 60 at most.
            const int target = Services::Platform().TargetFrameRate();
            if ((target > 0 || !window->VsyncOn()) && !fixedStep && options.benchFrames == 0) {
                // Measured from `now`, so event handling counts as time spent. With a target of 30
                // and 12 ms spent, 21.3 ms remain, cut to a 21 ms delay. A target of 120 is held
                // to 60. With vsync on and no target there is no delay.
                const double period = 1.0 / (target > 0 ? std::min(target, 60) : 60);
                const double spent = Seconds(now, SDL_GetPerformanceCounter());
                if (spent < period) SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
            }
        }
        if (replay && !replay->Failures().Ok()) {
            replay->Failures().LogAll();
            exitCode = 1;
        }
        if (options.benchFrames > 0) {
            std::printf("bench-frames: %zu frames at %dx%d: median %.2f ms, p99 %.2f ms\n", frameTimes.size(),
                        window->DrawableWidth(), window->DrawableHeight(), Percentile(frameTimes, 0.5),
                        Percentile(frameTimes, 0.99));
            // Less sensitive to other work on the machine than the wall-clock figures.
            const double cpuMs = 1000.0 * static_cast<double>(std::clock() - benchCpuStart) / CLOCKS_PER_SEC;
            std::printf("bench-frames: processor time %.2f ms a frame, all threads\n",
                        frameTimes.empty() ? 0.0 : cpuMs / static_cast<double>(frameTimes.size()));
            const RenderStats& stats = backend->Stats();
            std::printf("bench-frames: last frame: %d draw calls, %zu triangles (shadow map: %d calls, %zu triangles)\n",
                        stats.drawCalls, stats.triangles, stats.shadowDrawCalls, stats.shadowTriangles);
            if (automaticScale) {
                // The index of the first frame after the last scale change: 300 frames with 250
                // since the change gives 50, and the figures below cover the last 250. The floor
                // at 0 keeps the iterator inside the vector.
                const auto settled = static_cast<std::size_t>(
                    std::max(0LL, static_cast<long long>(frameTimes.size()) - dynamicResolution.FramesSinceChange()));
                const std::vector<double> after(frameTimes.begin() + static_cast<std::ptrdiff_t>(settled), frameTimes.end());
                std::printf("bench-frames: render scale %.2f (automatic), settled at frame %zu; frames after it: %.2f ms median, %.2f ms p99\n",
                            render.SceneScale(), settled, Percentile(after, 0.5), Percentile(after, 0.99));
            } else
                std::printf("bench-frames: render scale %.2f (fixed)\n", render.SceneScale());
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage); // ru_maxrss is in kilobytes on Linux
            std::printf("bench-frames: peak resident memory %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
        }
    }
    return exitCode;
}

} // namespace engine
