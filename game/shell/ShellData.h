// Reading the shell's designer records from the data folder: the gun catalogue
// (data/catalogue.json) and the per-gun stage tables (data/stages/*.json). A record is
// named by its path under the data folder without ".json" ("catalogue", "stages/levels_0").
// Problems are added to the report as "file: object path: field: message"; a record that
// cannot be read at all gives nothing, a record with bad fields is still returned.
#pragma once

#include "engine/data/LoadReport.h"
#include "game/range/LevelsGroup.h"
#include "game/shell/GunDetails.h"

#include <memory>
#include <string>

// True for a record or resource name that stays inside its folder: no "..", no absolute path,
// no backslash, no empty part.
bool IsSafeDataName(const std::string& name);

std::shared_ptr<GunsScriptable> LoadGunsScriptable(const std::string& dataDir, const std::string& name,
                                                   engine::LoadReport& report);
std::shared_ptr<LevelsGroup> LoadLevelsGroup(const std::string& dataDir, const std::string& name,
                                             engine::LoadReport& report);
