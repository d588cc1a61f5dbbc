/*
 * Converts a gun's build slots to and from their stored text. Writing keeps the name and lock of
 * each slot in list order; reading is tolerant, so one bad slot costs only its own fields and not
 * the whole list.
 */
#include "game/shell/GunBuild.h"

#include <nlohmann/json.hpp>

std::string GunBuildsToJson(const std::vector<GunBuild>& gunBuilds) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& b : gunBuilds) {
        nlohmann::ordered_json slot;
        slot["name"] = b.name;
        slot["locked"] = b.locked;
        list.push_back(std::move(slot));
    }
    nlohmann::ordered_json record;
    record["gunBuilds"] = std::move(list);
    // The replace handler swaps invalid UTF-8 in a slot name for a replacement character; the
    // default handler would throw and the record would not be written.
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<std::vector<GunBuild>> GunBuildsFromJson(std::string_view text, std::vector<std::string>* problems) {
    auto report = [&](std::string p) {
        if (problems) problems->push_back(std::move(p));
    };
    // Exceptions are turned off here, so malformed text comes back as a discarded value that is
    // tested below.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        report("not a JSON object");
        return std::nullopt;
    }
    auto list = j.find("gunBuilds");
    // A missing or null list returns nothing without reporting a problem.
    if (list == j.end() || list->is_null()) return std::nullopt;
    if (!list->is_array()) {
        report("gunBuilds: expected an array");
        return std::nullopt;
    }
    std::vector<GunBuild> builds;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& e = (*list)[i];
        const std::string where = "gunBuilds[" + std::to_string(i) + "]";
        GunBuild b;
        if (!e.is_object()) {
            report(where + ": expected an object");
        } else {
            if (auto n = e.find("name"); n != e.end()) {
                if (n->is_string())
                    b.name = n->get<std::string>();
                else
                    report(where + ".name: expected a string");
            }
            if (auto l = e.find("locked"); l != e.end()) {
                if (l->is_boolean())
                    b.locked = l->get<bool>();
                else
                    report(where + ".locked: expected a boolean");
            }
        }
        // A malformed slot is still added, with defaults, so later slots keep their positions.
        builds.push_back(std::move(b));
    }
    return builds;
}
