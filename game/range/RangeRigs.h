// RangeRigs: how the range holds each gun that has no first-person data of its own — the hand
// rig, where the gun sits in it, and the aimed pose and field of view (decided by the build's
// parts where an entry says so). A designer record, data/range/HandRigs.json:
//   {"_rangeRigs": [{"gunId", "hand", "gunRelativeTransform", "defaultData", "conditionAndData"}, …]}
// An entry with an empty gunId serves any gun without an entry of its own.
//
// The record is read on its own, without loading the range: the workshop asks it whether the
// range can hold a gun (the Range button), and the range takes its rig from the same entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/FieldsFwd.h"
#include "engine/data/LoadReport.h"
#include "game/gun/RelativeTransform.h"
#include "game/range/GunFpsData.h"

class RangeRigs {
public:
    // The shipped record's name under the data folder.
    static constexpr const char* kRecord = "range/HandRigs";

    struct RangeRig {
        std::string gunId; // "" serves any gun without an entry of its own
        engine::TemplateRef hand;
        RelativeTransform gunRelativeTransform;
        GunFpsData defaultData;
        std::vector<BuildBaseGunFpsDataProvider::ConditionAndData> conditionAndData;
        static void DeclareFields(engine::FieldSet<RangeRig>& f);
    };

    // The gun's own entry, else the entry with an empty id; nullptr with neither.
    const RangeRig* For(const std::string& gunId) const;
    const std::vector<RangeRig>& Rigs() const { return _rangeRigs; }

    // Reads the record; problems go to `report` as "file: _rangeRigs[i]: field: message".
    static RangeRigs Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file);
    // The shipped record (loaded once through the resources); nullptr when it cannot be read.
    static std::shared_ptr<RangeRigs> Shipped();
    // Whether the range has a rig for the gun in the shipped record.
    static bool HasRigFor(const std::string& gunId);

    std::vector<RangeRig> _rangeRigs;
};

std::shared_ptr<RangeRigs> LoadRangeRigs(const std::string& dataDir, const std::string& name, engine::LoadReport& report);
