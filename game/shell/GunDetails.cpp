/*
 * Reads the gun catalogue and merges its entries with the player's stored state. Read turns JSON
 * into GunDetails records, reporting problems while keeping what it can;
 * UpdatedGunDetailsDecorator copies one record and overlays the saved slots. Both, like the slot
 * setters, finish by stamping the slots, so a slot's gun id and index match its place in the list.
 */
#include "game/shell/GunDetails.h"

#include "game/shell/PrefManagerSim.h"
#include "game/shell/RecordReader.h"

#include <set>

namespace {
// Has to run again whenever the list is replaced or its gun id becomes known, since neither value
// is stored with the slot.
void Stamp(std::vector<GunBuild>& builds, const std::string& gunId) {
    for (std::size_t i = 0; i < builds.size(); ++i) {
        builds[i].gunId = gunId;
        builds[i].index = static_cast<int>(i);
    }
}

bool IsDecimal(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
} // namespace

void GunDetails::SetGunBuilds(std::vector<GunBuild> builds) {
    _gunBuilds = std::move(builds);
    Stamp(_gunBuilds, Id());
}

UpdatedGunDetailsDecorator::UpdatedGunDetailsDecorator(const GunDetails& entry)
    : id(entry.Id()), name(entry.Name()), type(entry.gunType()), magazine(entry.magazineBulletsNumber()),
      cartridgeText(entry.cartridge()), prefab(entry.gunPrefab()), selection(entry.selectionPrefab()),
      lockDetails(entry.LockDetails()), catalogueLocked(entry.Locked()) {
    // The catalogue decides how many slots there are and the saved list only overrides by
    // position. With 3 catalogue slots and 2 saved ones, slots 0 and 1 come from the save and slot
    // 2 from the catalogue; with 5 saved ones, the last two are ignored.
    const auto saved = PrefManagerSim::GetSavedGunBuilds(id);
    const auto& catalogue = entry.gunBuilds();
    builds.resize(catalogue.size());
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const GunBuild& from = saved && i < saved->size() ? (*saved)[i] : catalogue[i];
        builds[i].name = from.name;
        builds[i].locked = from.locked;
    }
    Stamp(builds, id);
}

// The catalogue flag is tested first, so a stored lock cannot close a gun that is sold unlocked.
bool UpdatedGunDetailsDecorator::Locked() const { return catalogueLocked && PrefManagerSim::IsLocked(id); }

void UpdatedGunDetailsDecorator::SetLocked(bool locked) { PrefManagerSim::SetLocked(id, locked); }

void UpdatedGunDetailsDecorator::SetGunBuilds(std::vector<GunBuild> newBuilds) {
    builds = std::move(newBuilds);
    Stamp(builds, id);
}

GunsScriptable GunsScriptable::Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file) {
    GunsScriptable guns;
    if (!j.is_object()) {
        report.Add(file, "", "", "expected an object with \"_gunDetailsList\"");
        return guns;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "_gunDetailsList") report.Add(file, "", it.key(), "unknown field");
    auto list = j.find("_gunDetailsList");
    if (list == j.end() || !list->is_array()) {
        report.Add(file, "", "_gunDetailsList", "expected a list of guns");
        return guns;
    }
    std::set<std::string> ids;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string path = "_gunDetailsList[" + std::to_string(i) + "]";
        const auto& e = (*list)[i];
        if (!e.is_object()) {
            report.Add(file, path, "", "expected an object, got " + RecordReader::Describe(e));
            // An entry that is not an object is dropped, so later guns move up in the list, while
            // reported paths keep the index from the file.
            continue;
        }
        RecordReader r(e, report, file, path);
        GunDetails g;
        r.String("_name", g._name);
        r.String("_gunType", g._gunType);
        r.String("_magazineBulletsNumber", g._magazineBulletsNumber);
        r.String("_cartridge", g._cartridge);
        r.String("_id", g._id);
        r.Template("_gunPrefab", g._gunPrefab);
        r.Template("_selectionPrefab", g._selectionPrefab);
        r.Bool("_locked", g._locked);
        r.Price("_lockDetails", g._lockDetails.Coins);
        if (const auto* slots = r.Find("_gunBuilds")) {
            if (!slots->is_array()) {
                r.Error("_gunBuilds", "expected a list of build slots, got " + RecordReader::Describe(*slots));
            } else {
                for (std::size_t s = 0; s < slots->size(); ++s) {
                    const std::string field = "_gunBuilds[" + std::to_string(s) + "]";
                    GunBuild b;
                    if (!(*slots)[s].is_object()) {
                        r.Error(field, "expected an object, got " + RecordReader::Describe((*slots)[s]));
                    } else {
                        RecordReader sr((*slots)[s], report, file, path + "." + field);
                        sr.String("name", b.name);
                        sr.Bool("locked", b.locked);
                        sr.Finish();
                    }
                    // Unlike a bad gun entry, a bad slot is kept with default values, so the slots
                    // after it keep their index.
                    g._gunBuilds.push_back(std::move(b));
                }
            }
        }
        r.Finish();

        // These checks report but do not reject: the gun is added either way. They use Id(), which
        // turns an empty id into "0", so a single entry without an id passes, and a second one is
        // reported as a duplicate of "0".
        if (!IsDecimal(g.Id())) r.Error("_id", "\"" + g._id + "\" is not a decimal number; the gun has no stages");
        if (!ids.insert(g.Id()).second) r.Error("_id", "id \"" + g.Id() + "\" is used by an earlier gun");
        if (g._gunPrefab.Empty()) r.Error("_gunPrefab", "a gun template is required");
        Stamp(g._gunBuilds, g.Id());
        guns._gunDetailsList.push_back(std::move(g));
    }
    return guns;
}
