// GunBuild: one build slot of a gun, and the stored record of a gun's slot list.
//
// Stored under "save_gun_builds" + gun id as {"gunBuilds":[{"name":"Default","locked":false},…]};
// `gunId` and `index` are stamped at run time and never stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GunBuild {
    std::string name;
    bool locked = false;
    std::string gunId; // runtime only
    int index = 0;     // runtime only: the slot's position

    friend bool operator==(const GunBuild&, const GunBuild&) = default;
};

// The record {"gunBuilds":[…]} of a slot list.
std::string GunBuildsToJson(const std::vector<GunBuild>& gunBuilds);
// Nothing when the text is not such a record or holds no array; a slot whose fields are
// missing or of the wrong type reads them as empty/false. Problems are reported as
// "field: message" (e.g. "gunBuilds[1].locked: expected a boolean").
std::optional<std::vector<GunBuild>> GunBuildsFromJson(std::string_view text,
                                                       std::vector<std::string>* problems = nullptr);
