/*
 * Keeps the table of harnesses by name and gives them their shared file helpers. Harnesses enter
 * the table during static initialisation, and the entry points look them up once main or the
 * fuzzer is running. The scratch folder is created on first use, and the linked data folders are
 * built inside it.
 */
#include "FuzzTarget.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <system_error>

namespace fuzzing {

namespace {
// A local static is built on first call, so registration works whichever source file is
// initialised first. The transparent comparison lets Find search by string_view without making a
// string.
std::map<std::string, Entry, std::less<>>& Entries() {
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}

struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::random_device rd;
        // Two random numbers in the name keep fuzzers running side by side out of each other's
        // folders.
        path = std::filesystem::temp_directory_path() / ("bw-fuzz-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path / "saves");
        // The final 1 replaces a value already set in the environment.
        setenv("BOLTWORKS_DATA_DIR", (path / "saves").c_str(), 1);
    }
    ~ScratchFolder() {
        // The error code form does not throw, which a destructor must not do. Removal deletes the
        // links themselves, not the shipped files they point to.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
} // namespace

bool Register(const char* name, Entry entry) {
    // A repeated name keeps the first entry. The result is true either way and only gives the
    // macro's static something to be initialised with.
    Entries().emplace(name, entry);
    return true;
}

Entry Find(std::string_view name) {
    auto it = Entries().find(name);
    return it == Entries().end() ? nullptr : it->second;
}

std::filesystem::path ShippedData() { return std::filesystem::path(BOLTWORKS_SOURCE_DIR) / "data"; }

const std::filesystem::path& Scratch() {
    static ScratchFolder folder;
    return folder.path;
}

void QuietLog() {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path DataFolderLinkingShipped(const std::string& name, std::initializer_list<const char*> own) {
    const std::filesystem::path dir = Scratch() / name;
    std::filesystem::create_directories(dir);
    for (const auto& entry : std::filesystem::directory_iterator(ShippedData())) {
        const std::string file = entry.path().filename().string();
        bool owned = false;
        for (const char* o : own) owned = owned || file == o;
        // Creating a link that already exists throws, so call this once per folder name in a
        // process; the harnesses keep the result in a static.
        if (!owned) std::filesystem::create_symlink(entry.path(), dir / file);
    }
    return dir;
}

} // namespace fuzzing
