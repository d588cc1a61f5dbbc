#include "game/shell/ShellData.h"

#include "engine/persist/DurableFile.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace {
template <typename R>
std::shared_ptr<R> LoadRecord(const std::string& dataDir, const std::string& name, engine::LoadReport& report) {
    const std::string shown = (std::filesystem::path(dataDir) / (name + ".json")).generic_string();
    if (!IsSafeDataName(name)) {
        report.Add(shown, "", "", "not a record name under the data folder");
        return nullptr;
    }
    engine::FileRead read = engine::ReadWholeFile(std::filesystem::path(dataDir) / (name + ".json"));
    if (read.status != engine::ReadStatus::Ok) {
        report.Add(shown, "", "", read.status == engine::ReadStatus::Missing ? "no such file" : read.error);
        return nullptr;
    }
    nlohmann::json j = nlohmann::json::parse(read.bytes, nullptr, false);
    if (j.is_discarded()) {
        report.Add(shown, "", "", "not valid JSON");
        return nullptr;
    }
    return std::make_shared<R>(R::Read(j, report, shown));
}
} // namespace

bool IsSafeDataName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::shared_ptr<GunsScriptable> LoadGunsScriptable(const std::string& dataDir, const std::string& name,
                                                   engine::LoadReport& report) {
    return LoadRecord<GunsScriptable>(dataDir, name, report);
}

std::shared_ptr<LevelsGroup> LoadLevelsGroup(const std::string& dataDir, const std::string& name,
                                             engine::LoadReport& report) {
    return LoadRecord<LevelsGroup>(dataDir, name, report);
}
