// LevelsGroup: the ordered stages of one gun, a designer record kept as JSON under
// data/stages/ ({"_levels": [level, …]}). Look-ups go by stage number, searching the list
// in order, so a duplicated number resolves to its earliest entry.
#pragma once

#include "engine/data/LoadReport.h"
#include "game/range/Level.h"
#include "game/shell/RecordReader.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class LevelsGroup {
public:
    const std::vector<Level>& Levels() const { return _levels; }
    auto begin() const { return _levels.begin(); }
    auto end() const { return _levels.end(); }

    // The first level numbered `levelNo`, if any.
    std::optional<Level> Find(int levelNo) const {
        for (const Level& l : _levels)
            if (l.LevelNo() == levelNo) return l;
        return std::nullopt;
    }

    // Reads the record; problems go to `report` as "file: _levels[i]: field: message".
    static LevelsGroup Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file) {
        LevelsGroup group;
        if (!j.is_object()) {
            report.Add(file, "", "", "expected an object with \"_levels\"");
            return group;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "_levels") report.Add(file, "", it.key(), "unknown field");
        auto levels = j.find("_levels");
        if (levels == j.end() || !levels->is_array()) {
            report.Add(file, "", "_levels", "expected a list of levels");
            return group;
        }
        for (std::size_t i = 0; i < levels->size(); ++i) {
            const std::string path = "_levels[" + std::to_string(i) + "]";
            const auto& e = (*levels)[i];
            if (!e.is_object()) {
                report.Add(file, path, "", "expected an object, got " + RecordReader::Describe(e));
                continue;
            }
            RecordReader r(e, report, file, path);
            Level level = Level::Read(r);
            for (const Level& earlier : group._levels)
                if (earlier == level) r.Error("_levelNo", "stage " + std::to_string(level.LevelNo()) + " is listed twice");
            group._levels.push_back(level);
        }
        // The next stage is the progress + 1, so the numbers must run 1..n without gaps.
        for (std::size_t n = 1; n <= group._levels.size(); ++n)
            if (!group.Find(static_cast<int>(n)))
                report.Add(file, "", "_levels", "stage " + std::to_string(n) + " is missing (stages run 1.." +
                                                     std::to_string(group._levels.size()) + " without gaps)");
        return group;
    }

    std::vector<Level> _levels;
};
