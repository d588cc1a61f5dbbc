/*
 * Turns the hand-rig JSON into a list of entries and finds the entry that serves a given gun.
 * Reading does not stop at a faulty entry: problems go to the load report, and the caller still
 * gets a list, which is empty when the top-level shape is wrong. Lookup depends on list order, so
 * the duplicate check in the reader mirrors how the lookup chooses. The shipped record comes from
 * the shared resources, so asking about a gun needs no scene.
 */
#include "game/range/RangeRigs.h"

#include "engine/core/Log.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Fields.h"
#include "game/range/GunHand.h"
#include "game/shell/ShellData.h"

void RangeRigs::RangeRig::DeclareFields(engine::FieldSet<RangeRig>& f) {
    f.Add("gunId", &RangeRig::gunId);
    f.Add("hand", &RangeRig::hand);
    f.AddCustom("gunRelativeTransform", [](RangeRig& r, const engine::Json& j, engine::FieldReader& reader) {
        return ReadRelativeTransform(j, r.gunRelativeTransform, reader);
    });
    f.Add("defaultData", &RangeRig::defaultData);
    f.Add("conditionAndData", &RangeRig::conditionAndData);
}

// Two passes let an exact id win wherever it stands: with entries "" and "a" in that order,
// For("a") returns the second. The pointer leads into _rangeRigs and is valid only while that list
// lives unchanged.
const RangeRigs::RangeRig* RangeRigs::For(const std::string& gunId) const {
    for (const RangeRig& r : _rangeRigs)
        if (r.gunId == gunId) return &r;
    for (const RangeRig& r : _rangeRigs)
        if (r.gunId.empty()) return &r;
    return nullptr;
}

RangeRigs RangeRigs::Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file) {
    RangeRigs rigs;
    if (!j.is_object()) {
        report.Add(file, "", "", "expected an object with \"_rangeRigs\"");
        return rigs;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "_rangeRigs") report.Add(file, "", it.key(), "unknown field");
    const auto list = j.find("_rangeRigs");
    if (list == j.end() || !list->is_array()) {
        report.Add(file, "", "_rangeRigs", "expected a list of hand rigs");
        return rigs;
    }
    engine::FieldReader reader(report, file, engine::DataLibrary::Current());
    {
        engine::FieldReader::Location at(reader, "", "_rangeRigs");
        engine::FieldTraits<std::vector<RangeRig>>::Read(*list, rigs._rangeRigs, reader);
    }
    // A record has no scene: object references in it (a data entry's "hand") name nothing.
    reader.RunFixups(engine::ReferenceScope{});
    for (std::size_t i = 0; i < rigs._rangeRigs.size(); ++i) {
        const RangeRig& r = rigs._rangeRigs[i];
        if (r.hand.name.empty())
            report.Add(file, "_rangeRigs[" + std::to_string(i) + "]", "hand", "names no hand rig template");
        // Looks back only, so the later entry is the one reported, the one For passes over.
        for (std::size_t k = 0; k < i; ++k)
            if (rigs._rangeRigs[k].gunId == r.gunId)
                report.Add(file, "_rangeRigs[" + std::to_string(i) + "]", "gunId",
                           "gun \"" + r.gunId + "\" has an earlier entry; this one is never used");
    }
    return rigs;
}

std::shared_ptr<RangeRigs> LoadRangeRigs(const std::string& dataDir, const std::string& name, engine::LoadReport& report) {
    return LoadDataRecord<RangeRigs>(dataDir, name, report);
}

std::shared_ptr<RangeRigs> RangeRigs::Shipped() {
    std::string error;
    std::shared_ptr<RangeRigs> rigs = engine::Resources<RangeRigs>::Find(kRecord, &error);
    if (!rigs) engine::Log::Error("range hand rigs: " + error);
    return rigs;
}

bool RangeRigs::HasRigFor(const std::string& gunId) {
    const std::shared_ptr<RangeRigs> rigs = Shipped();
    // The local shared_ptr keeps the record alive while For's pointer is tested; only the answer
    // leaves.
    return rigs && rigs->For(gunId);
}
