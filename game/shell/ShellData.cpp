/*
 * Checks record names and reads designer records through LoadDataRecord. The two loaders are plain
 * functions with the same parameters, so RecordLoader can take their addresses.
 */
#include "game/shell/ShellData.h"

bool IsSafeDataName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    // The <= lets a trailing slash produce one last, empty part: for "stages/" start reaches 7,
    // the size, and the name is refused.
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
    return LoadDataRecord<GunsScriptable>(dataDir, name, report);
}

std::shared_ptr<LevelsGroup> LoadLevelsGroup(const std::string& dataDir, const std::string& name,
                                             engine::LoadReport& report) {
    return LoadDataRecord<LevelsGroup>(dataDir, name, report);
}
