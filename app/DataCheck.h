// DataCheck: the --check-data command. Reads every file of every kind of designer data in the
// data folder, and follows every name one file gives another (a template, a clip, a texture, a
// component property), listing each problem as "file: object path: field: message".
//
// The kinds of data, with the files each one reads, are listed once in DataCheck.cpp; a file
// that no kind reads is reported as a warning, so data of a new kind cannot slip past unchecked.
// Templates that records name before anyone has made them (the guns, the target managers) are
// listed in data/expected-missing.json: naming one of them is a warning until it exists.
#pragma once

#include <string>

#include "engine/data/LoadReport.h"

namespace app {

// Checks the data folder, adding every problem to `report`, and returns a one-line summary of
// what was read ("scenes.json, 4 scene(s), 3 template(s), 7 clip(s), ..."). The game's
// components must be registered first.
std::string CheckDataFolder(const std::string& dataDir, engine::LoadReport& report);

// --check-data: prints every problem, then the summary; 0 when there is no error, else 1.
int RunDataCheck(const std::string& dataDir);

} // namespace app
