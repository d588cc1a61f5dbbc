// DesktopHost: the game in a window. One SDL window with an OpenGL 3.3 core context, the
// mouse, touch screen and keyboard as input (the left button is touch 0, the wheel a
// pinch, Escape the back key), sound through OpenAL, and a frame loop paced by vsync (or
// by sleeping to 60 frames per second where vsync is refused). Losing focus or going to
// the background pauses the game.
#pragma once

#include <string>

namespace engine {

struct DesktopHostOptions {
    std::string dataDir;
    std::string scene = "Main";
    int width = 1280, height = 720;
    // --screenshot FILE --frame N: step N frames at a fixed 1/30 s step, draw and save the last, exit.
    std::string screenshot;
    int screenshotFrame = 1;
    // --bench-frames N: draw N frames, print the median and 99th-percentile frame time, exit.
    int benchFrames = 0;
    // --render-scale S: the 3D scene's scale for this run, 0 automatic; below 0, the player's
    // setting ("render.scale"), except that screenshots and replays draw at 1.
    float renderScale = -1.0f;
    // --frames N: run N frames, then exit (0: until the window closes).
    int frames = 0;
    // A replay to play in the window (fixed frame step), and where the trace goes.
    std::string replay;
};

// Runs until the window closes (or the options say otherwise); returns the exit code.
int RunDesktop(const DesktopHostOptions& options);

} // namespace engine
