// Platform: what the game asks of the device beyond drawing and sound — open an address with
// the system's handler, put text on the clipboard, quit, the frame rate and screen mode.
//
// The desktop host installs its SDL implementation; LocalPlatform (headless runs, tests)
// records each request so that it can be checked.
#pragma once

#include <string>
#include <vector>

namespace engine {

class IPlatform {
public:
    virtual ~IPlatform() = default;
    // Opens the address with the system's handler; false when it could not.
    virtual bool OpenUrl(const std::string& url) = 0;
    virtual bool SetClipboardText(const std::string& text) = 0;
    virtual void Quit() = 0;
    virtual void SetTargetFrameRate(int framesPerSecond) = 0;
    virtual int TargetFrameRate() const = 0;
    // Width in pixels of the display's current mode.
    virtual int ScreenResolutionWidth() const = 0;
    virtual void SetResolution(int width, int height, bool fullScreen) = 0;
};

class LocalPlatform : public IPlatform {
public:
    bool OpenUrl(const std::string& url) override;
    bool SetClipboardText(const std::string& text) override;
    void Quit() override { quitRequested = true; }
    void SetTargetFrameRate(int fps) override { targetFrameRate = fps; }
    int TargetFrameRate() const override { return targetFrameRate; }
    int ScreenResolutionWidth() const override { return screenWidth; }
    void SetResolution(int width, int height, bool fullScreen) override;

    std::vector<std::string> openedUrls;
    std::string clipboard;
    bool quitRequested = false;
    int targetFrameRate = 0;
    int screenWidth = 1280;
    std::string resolution; // "1280x720 fullscreen" once set
};

} // namespace engine
