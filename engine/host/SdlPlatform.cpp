/*
 * Carries platform requests out through SDL calls, turning SDL's zero-on-success results into
 * bools and posting the quit request as an event for the event loop to pick up.
 */
#include "engine/host/SdlPlatform.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

bool SdlPlatform::OpenUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool SdlPlatform::SetClipboardText(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

void SdlPlatform::Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

int SdlPlatform::ScreenResolutionWidth() const {
    SDL_DisplayMode mode;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    // A negative index means SDL could not tell the window's display, so display 0 stands in; a
    // failed mode query gives width 0.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
    return mode.w;
}

void SdlPlatform::SetResolution(int width, int height, bool fullScreen) {
    if (!window_) return;
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN : 0);
}

} // namespace engine
