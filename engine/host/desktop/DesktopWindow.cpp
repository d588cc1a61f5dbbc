/*
 * Opens an SDL window with an OpenGL context, owns both, and reports the size and density of its
 * surface. Open acquires the video subsystem, the window and the context in that order, and each
 * failure releases what was already acquired before returning null. The destructor releases the
 * same chain backwards. Size queries ask SDL each time, so a resize shows in them directly, while
 * UpdateScreen has to run again to pass it on to Screen.
 */
#include "engine/host/desktop/DesktopWindow.h"

#include <SDL.h>

#include "engine/render/Screen.h"

namespace engine {

namespace {
SDL_Window* Win(void* w) { return static_cast<SDL_Window*>(w); }
} // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const DesktopWindowOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // Context attributes must be set before the window is created, since SDL picks the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, flags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique; from here on the destructor
    // does the cleanup.
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    w->window_ = window;
    w->context_ = context;
    SDL_GL_MakeCurrent(window, context);
    // Adaptive vsync first, then plain vsync; some drivers (and Xvfb) refuse both.
    if (options.vsync) w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else SDL_GL_SetSwapInterval(0);
    w->UpdateScreen();
    return w;
}

DesktopWindow::~DesktopWindow() {
    if (handCursor_) {
        // The default cursor replaces the hand before the hand is freed, so the active cursor is
        // never a freed one.
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(static_cast<SDL_Cursor*>(handCursor_));
    }
    // The context goes before its window, and the quit below balances the SDL_InitSubSystem in
    // Open, as SDL counts these calls.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(Win(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DesktopWindow::SwapBuffers() { SDL_GL_SwapWindow(Win(window_)); }

void DesktopWindow::SetCursor(CursorShape shape) {
    if (shape == cursor_) return;
    cursor_ = shape;
    if (shape == CursorShape::Hand && !handCursor_) handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    // If the hand could not be made, the default cursor is shown; cursor_ still says Hand, so
    // creation is tried again only after a change of shape.
    SDL_Cursor* cursor = shape == CursorShape::Hand ? static_cast<SDL_Cursor*>(handCursor_) : nullptr;
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
}

void DesktopWindow::MakeCurrent() { SDL_GL_MakeCurrent(Win(window_), static_cast<SDL_GLContext>(context_)); }

int DesktopWindow::DrawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Win(window_), &w, &h);
    return w;
}

int DesktopWindow::DrawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Win(window_), &w, &h);
    return h;
}

int DesktopWindow::Width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(Win(window_), &w, &h);
    return w;
}

int DesktopWindow::Height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(Win(window_), &w, &h);
    return h;
}

float DesktopWindow::Dpi() const {
    float ddpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(Win(window_));
    // A failed lookup or a density that is zero, negative or NaN counts as unknown; the negated
    // comparison is what catches NaN.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0.0f)) {
        // Unknown: assume a 96-dpi display, denser by the drawable-to-points ratio.
        const int points = Width();
        // A 1280-point window with a 2560-pixel surface gives 96 * 2560 / 1280 = 192; a zero width
        // skips the division.
        return points > 0 ? 96.0f * static_cast<float>(DrawableWidth()) / static_cast<float>(points) : 96.0f;
    }
    return ddpi;
}

void DesktopWindow::UpdateScreen() const {
    Screen::SetSize(DrawableWidth(), DrawableHeight());
    Screen::SetDpi(Dpi());
}

} // namespace engine
