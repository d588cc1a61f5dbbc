// Share: text and pictures handed to the player's other applications.
//
// LocalShare has no share sheet to open, so it writes what would be shared into the
// "shares" folder of the persistent-data folder — the text as "<name>.txt", a picture
// copied under its own file name beside its text — puts the text on the clipboard, and
// returns the folder so the game can tell the player where to find it.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

struct ShareOutcome {
    bool ok = false;
    std::filesystem::path folder; // where the shared files are
    std::string error;
};

class IShare {
public:
    virtual ~IShare() = default;
    virtual ShareOutcome ShareText(const std::string& subject, const std::string& text) = 0;
    // `image`: a file to share; `mimeType` e.g. "image/png"; `chooserTitle` the share sheet's title.
    virtual ShareOutcome ShareImage(const std::filesystem::path& image, const std::string& mimeType,
                                    const std::string& text, const std::string& chooserTitle) = 0;
};

class LocalShare : public IShare {
public:
    ShareOutcome ShareText(const std::string& subject, const std::string& text) override;
    ShareOutcome ShareImage(const std::filesystem::path& image, const std::string& mimeType, const std::string& text,
                            const std::string& chooserTitle) override;
    static std::filesystem::path Folder();
};

} // namespace engine
