// Reading the shell's designer records from the data folder: the gun catalogue
// (data/catalogue.json) and the per-gun stage tables (data/stages/*.json). A record is
// named by its path under the data folder without ".json" ("catalogue", "stages/levels_0").
// Problems are added to the report as "file: object path: field: message"; a record that
// cannot be read at all gives nothing, a record with bad fields is still returned.
#pragma once

#include "engine/data/LoadReport.h"
#include "game/range/LevelsGroup.h"
#include "game/shell/GunDetails.h"

#include "engine/data/DataLibrary.h"
#include "engine/data/Fields.h"
#include "engine/data/Json.h"
#include "engine/persist/DurableFile.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

// True for a record or resource name that stays inside its folder: no "..", no absolute path,
// no backslash, no empty part.
bool IsSafeDataName(const std::string& name);

std::shared_ptr<GunsScriptable> LoadGunsScriptable(const std::string& dataDir, const std::string& name,
                                                   engine::LoadReport& report);
std::shared_ptr<LevelsGroup> LoadLevelsGroup(const std::string& dataDir, const std::string& name,
                                             engine::LoadReport& report);

// Reads data/<name>.json as the record R (R::Read(json, report, shownFile)); nothing when the
// name leaves the data folder, the file is missing or unreadable, or it is not JSON.
template <typename R>
std::shared_ptr<R> LoadDataRecord(const std::string& dataDir, const std::string& name, engine::LoadReport& report) {
    const std::filesystem::path file = std::filesystem::path(dataDir) / (name + ".json");
    const std::string shown = file.generic_string();
    if (!IsSafeDataName(name)) {
        report.Add(shown, "", "", "not a record name under the data folder");
        return nullptr;
    }
    engine::FileRead read = engine::ReadWholeFile(file);
    if (read.status != engine::ReadStatus::Ok) {
        report.Add(shown, "", "", read.status == engine::ReadStatus::Missing ? "no such file" : read.error);
        return nullptr;
    }
    nlohmann::json j;
    std::string error;
    if (!engine::ParseJson(read.bytes, j, error)) {
        report.Add(shown, "", "", error);
        return nullptr;
    }
    return std::make_shared<R>(R::Read(j, report, shown));
}

// Resolves a record by name in the running data library; bad fields are logged, the record kept.
template <typename R>
inline typename engine::Resources<R>::Loader RecordLoader(
    std::shared_ptr<R> (*load)(const std::string&, const std::string&, engine::LoadReport&)) {
    return [load](const std::string& name, std::string& error) -> std::shared_ptr<R> {
        engine::DataLibrary* library = engine::DataLibrary::Current();
        if (!library) {
            error = "no data library is loaded";
            return nullptr;
        }
        engine::LoadReport report;
        std::shared_ptr<R> record = load(library->DataDir(), name, report);
        if (!record) {
            error = report.Ok() ? "cannot load \"" + name + "\"" : report.Issues().front().ToString();
            return nullptr;
        }
        report.LogAll();
        return record;
    };
}
