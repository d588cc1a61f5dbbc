// DesktopWindow: the SDL window with its OpenGL 3.3 core context.
//
// Open() makes the window (resizable, high-DPI aware), creates the context, makes it current
// and turns vsync on when asked (falling back to no vsync when the driver refuses). The
// drawable size is in real pixels, which on a high-DPI display is more than the window's
// size in points; UpdateScreen() copies it into engine::Screen. The frame loop (event
// polling, drawing, SwapBuffers) belongs to the desktop host.
#pragma once

#include <memory>
#include <string>

#include "engine/input/InputSystem.h"

namespace engine {

struct DesktopWindowOptions {
    std::string title = "Boltworks";
    int width = 1280; // in points
    int height = 720;
    bool vsync = true;
    bool resizable = true;
    bool highDpi = true;
    bool hidden = false; // for off-screen work (tests, screenshots)
};

class DesktopWindow {
public:
    // nullptr with the reason in `error` when there is no display or no OpenGL 3.3 core context.
    static std::unique_ptr<DesktopWindow> Open(const DesktopWindowOptions& options, std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    void SwapBuffers();
    void MakeCurrent();
    // Size of the GL surface in pixels, and of the window in points.
    int DrawableWidth() const;
    int DrawableHeight() const;
    int Width() const;
    int Height() const;
    // Pixels per inch of the window's display (96 when unknown), scaled by drawable/points.
    float Dpi() const;
    bool VsyncOn() const { return vsync_; }
    // Sets engine::Screen to the drawable size and density.
    void UpdateScreen() const;
    // The SDL_Window*, for the host's event handling.
    void* NativeWindow() const { return window_; }
    // Shows the system's pointer of that shape over the window (nothing when it already does).
    void SetCursor(CursorShape shape);

private:
    DesktopWindow() = default;
    void* window_ = nullptr;  // SDL_Window*
    void* context_ = nullptr; // SDL_GLContext
    bool vsync_ = false;
    CursorShape cursor_ = CursorShape::Arrow;
    void* handCursor_ = nullptr; // SDL_Cursor*, made on first use
};

} // namespace engine
