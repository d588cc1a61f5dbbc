/*
 * Carries out nothing on the device: each request is stored in a public field and reported as
 * done, addresses accumulating in order while clipboard and resolution keep the latest value.
 */
#include "engine/services/Platform.h"

#include "engine/core/Log.h"

namespace engine {

bool LocalPlatform::OpenUrl(const std::string& url) {
    openedUrls.push_back(url);
    Log::Info("open: " + url);
    return true;
}

bool LocalPlatform::SetClipboardText(const std::string& text) {
    clipboard = text;
    return true;
}

void LocalPlatform::SetResolution(int width, int height, bool fullScreen) {
    resolution = std::to_string(width) + "x" + std::to_string(height) + (fullScreen ? " fullscreen" : " windowed");
}

} // namespace engine
