/*
 * Saves a share to disk in place of a share sheet. Both entry points run Prepare() to make the
 * folder, stop if it left an error, and finish in Record(), which writes the text file and then
 * fills the clipboard. One ShareOutcome passes through these steps, and its ok flag turns true
 * only at the very end.
 */
#include "engine/services/Share.h"

#include <chrono>
#include <system_error>

#include "engine/persist/DataFolder.h"
#include "engine/persist/DurableFile.h"
#include "engine/services/Services.h"

namespace engine {

namespace {
// "share-<milliseconds since 1970>": successive shares do not overwrite each other.
std::string StampedName() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return "share-" + std::to_string(ms);
}

// An empty error is the signal to go on; ok stays false here because nothing has been shared yet.
ShareOutcome Prepare() {
    ShareOutcome out;
    try {
        out.folder = LocalShare::Folder();
        std::error_code ec;
        std::filesystem::create_directories(out.folder, ec);
        if (ec) out.error = "cannot make " + out.folder.string() + ": " + ec.message();
    } catch (const std::exception& ex) {
        out.error = ex.what();
    }
    return out;
}

// Writes the share's description beside it and puts its text on the clipboard.
void Record(ShareOutcome& out, const std::filesystem::path& file, const std::string& description, const std::string& text) {
    try {
        WriteFileDurably(file, description);
        // Comes after the write, so if that throws the clipboard keeps its old text and ok stays
        // false.
        Services::Platform().SetClipboardText(text);
        out.ok = true;
    } catch (const std::exception& ex) {
        out.error = ex.what();
    }
}
} // namespace

std::filesystem::path LocalShare::Folder() { return PersistentDataFolder() / "shares"; }

ShareOutcome LocalShare::ShareText(const std::string& subject, const std::string& text) {
    ShareOutcome out = Prepare();
    if (!out.error.empty()) return out;
    Record(out, out.folder / (StampedName() + ".txt"), subject + "\n\n" + text + "\n", text);
    return out;
}

ShareOutcome LocalShare::ShareImage(const std::filesystem::path& image, const std::string& mimeType,
                                    const std::string& text, const std::string& chooserTitle) {
    ShareOutcome out = Prepare();
    if (!out.error.empty()) return out;
    std::error_code ec;
    const std::filesystem::path target = out.folder / image.filename();
    // A picture already in the shares folder is its own target, and copying a file onto itself
    // would fail, so that copy is skipped.
    if (std::filesystem::absolute(image, ec) != std::filesystem::absolute(target, ec))
        std::filesystem::copy_file(image, target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        out.error = "cannot copy " + image.string() + ": " + ec.message();
        return out;
    }
    // Named after the picture, so "photo.png" gets "photo.txt", and sharing the same file name
    // again replaces both.
    Record(out, out.folder / (image.stem().string() + ".txt"),
           chooserTitle + "\n" + mimeType + " " + image.filename().string() + "\n\n" + text + "\n", text);
    return out;
}

} // namespace engine
