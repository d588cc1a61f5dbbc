// SdlPlatform: the desktop's IPlatform — addresses open with the system's handler
// (SDL_OpenURL), text goes on the system clipboard, Quit closes the window, and the screen
// mode requests act on the game's window.
#pragma once

#include "engine/services/Platform.h"

struct SDL_Window;

namespace engine {

class SdlPlatform : public IPlatform {
public:
    explicit SdlPlatform(SDL_Window* window) : window_(window) {}
    bool OpenUrl(const std::string& url) override;
    bool SetClipboardText(const std::string& text) override;
    void Quit() override;
    void SetTargetFrameRate(int fps) override { targetFrameRate_ = fps; }
    int TargetFrameRate() const override { return targetFrameRate_; }
    int ScreenResolutionWidth() const override;
    void SetResolution(int width, int height, bool fullScreen) override;

private:
    SDL_Window* window_;
    int targetFrameRate_ = 0;
};

} // namespace engine
