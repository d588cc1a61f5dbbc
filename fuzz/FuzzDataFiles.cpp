// Scene files, the scene list and template files, built by the data library into a headless
// world with every engine and game component type registered and the shipped data beside them.
#include <filesystem>

#include "FuzzTarget.h"
#include "engine/data/DataLibrary.h"
#include "engine/host/HeadlessHost.h"
#include "game/Register.h"

namespace {

std::filesystem::path Prepare(const char* name, std::initializer_list<const char*> own) {
    fuzzing::QuietLog();
    game::RegisterGameComponents();
    return fuzzing::DataFolderLinkingShipped(name, own);
}

} // namespace

BW_FUZZ_TARGET(scene) {
    static const std::filesystem::path dir = [] {
        auto d = Prepare("scene", {"scenes", "scenes.json"});
        std::filesystem::create_directories(d / "scenes");
        fuzzing::WriteFile(d / "scenes.json", R"({"scenes": ["fuzz"]})");
        return d;
    }();
    fuzzing::WriteFile(dir / "scenes/fuzz.json", fuzzing::AsText(data, size));
    engine::HeadlessHost host(dir.string());
    host.Boot();
    engine::LoadReport report;
    host.Library().BuildScene(host.GetWorld(), "fuzz", report);
    return 0;
}

BW_FUZZ_TARGET(scene_list) {
    static const std::filesystem::path dir = Prepare("scene_list", {"scenes.json"});
    fuzzing::WriteFile(dir / "scenes.json", fuzzing::AsText(data, size));
    engine::DataLibrary library(dir.string());
    engine::LoadReport report;
    library.LoadIndex(report);
    return 0;
}

BW_FUZZ_TARGET(template_file) {
    static const std::filesystem::path dir = [] {
        auto d = Prepare("template_file", {"templates"});
        std::filesystem::create_directories(d / "templates");
        for (const auto& e : std::filesystem::directory_iterator(fuzzing::ShippedData() / "templates"))
            std::filesystem::create_symlink(e.path(), d / "templates" / e.path().filename());
        return d;
    }();
    fuzzing::WriteFile(dir / "templates/Fuzz.json", fuzzing::AsText(data, size));
    // A new host per input: the library caches template files it has read.
    engine::HeadlessHost host(dir.string());
    host.Boot();
    engine::LoadReport report;
    host.Library().Instantiate(host.GetWorld(), "Fuzz", nullptr, report);
    return 0;
}
