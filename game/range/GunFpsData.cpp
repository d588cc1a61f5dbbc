/*
 * Chooses the first-person hand, aimed pose and field of view of a gun from the parts it currently
 * shows. A call starts at the free SelectedGunFpsData, which finds the gun's provider; the
 * provider then tests its entries in order, and each test resolves a slot to an id through
 * SelectedId. Nothing is cached, so a part swapped on the gun shows in the next answer. The path
 * written into a designer record must be spelled exactly as PathBelow builds it.
 */
#include "game/range/GunFpsData.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "game/gun/Gun.h"
#include "game/range/GunHand.h"

void GunFpsData::DeclareFields(engine::FieldSet<GunFpsData>& f) {
    f.AddCustom("zoomRelativeTransform", [](GunFpsData& d, const engine::Json& j, engine::FieldReader& r) {
        return ReadRelativeTransform(j, d.zoomRelativeTransform, r);
    });
    f.Add("zoomFieldOfView", &GunFpsData::zoomFieldOfView);
    f.Add("scopeOverlay", &GunFpsData::scopeOverlay);
}

void BuildBaseGunFpsDataProvider::BuildState::DeclareFields(engine::FieldSet<BuildState>& f) {
    f.Add("partBuilder", &BuildState::partBuilder);
    f.Add("partPath", &BuildState::partPath);
    f.Add("selectedId", &BuildState::selectedId);
}

void BuildBaseGunFpsDataProvider::ConditionAndData::DeclareFields(engine::FieldSet<ConditionAndData>& f) {
    f.Add("satisfyBuildStates", &ConditionAndData::satisfyBuildStates);
    f.Add("nonSatisfyBuildStates", &ConditionAndData::nonSatisfyBuildStates);
    f.Add("data", &ConditionAndData::data);
}

void BuildBaseGunFpsDataProvider::DeclareFields(engine::FieldSet<BuildBaseGunFpsDataProvider>& f) {
    f.Add("_gunHand", &BuildBaseGunFpsDataProvider::_gunHand);
    f.Add("_defaultData", &BuildBaseGunFpsDataProvider::_defaultData);
    f.Add("_conditionAndData", &BuildBaseGunFpsDataProvider::_conditionAndData);
    // Evaluated at each read, so it follows the parts now active on the gun.
    f.AddProperty("zoomFieldOfView", [](const BuildBaseGunFpsDataProvider& p) {
        return engine::Json(p.SelectedGunFpsData().zoomFieldOfView);
    });
}

void BuildBaseGunFpsDataProvider::Set(GunHand* hand, GunFpsData defaultData, std::vector<ConditionAndData> conditions) {
    _gunHand = hand;
    _defaultData = std::move(defaultData);
    _conditionAndData = std::move(conditions);
}

namespace {
engine::SceneObject& GunRootOf(const engine::SceneObject& from) {
    // The gun is the nearest ancestor (or self) carrying a Gun; else the hierarchy's root.
    for (const engine::SceneObject* o = &from; o; o = o->Parent())
        if (o->GetComponent<Gun>()) return const_cast<engine::SceneObject&>(*o);
    return const_cast<engine::SceneObject&>(from).Root();
}

// Names are joined from the object upwards, leaving out the root: a "Dot" under "Rail" under the
// root gives "Rail/Dot". The root itself gives "".
std::string PathBelow(const engine::SceneObject& object, const engine::SceneObject& root) {
    std::string path;
    for (const engine::SceneObject* o = &object; o && o != &root; o = o->Parent())
        path = path.empty() ? o->Name() : o->Name() + "/" + path;
    return path;
}
} // namespace

std::string BuildBaseGunFpsDataProvider::SelectedId(const BuildState& state, const engine::SceneObject& gunRoot) {
    const engine::SceneObject* slot = state.partBuilder.Get();
    if (!slot && !state.partPath.empty()) slot = gunRoot.Find(state.partPath);
    if (!slot) return "";
    // Order among the children matters: with two active, the earlier one is the id.
    for (const engine::SceneObject* child : slot->Children())
        if (child->ActiveSelf()) return PathBelow(*child, gunRoot);
    return "";
}

// A slot that cannot be found yields "", so it satisfies a state whose selectedId is empty.
bool BuildBaseGunFpsDataProvider::Holds(const BuildState& state) const {
    return SelectedId(state, GunRootOf(Owner())) == state.selectedId;
}

// An entry with both lists empty matches at once and hides those after it, so general entries
// belong last.
GunFpsData BuildBaseGunFpsDataProvider::SelectedGunFpsData() const {
    GunFpsData result = _defaultData;
    for (const ConditionAndData& entry : _conditionAndData) {
        bool match = true;
        for (const BuildState& s : entry.satisfyBuildStates) match = match && Holds(s);
        for (const BuildState& s : entry.nonSatisfyBuildStates) match = match && !Holds(s);
        if (match) {
            result = entry.data;
            break;
        }
    }
    // Set after the choice because the entry's data has overwritten the whole record, hand
    // included.
    result.hand = _gunHand;
    return result;
}

GunFpsData SelectedGunFpsData(const Gun& gun) {
    // A null or differently typed component casts to null, which leads to the search below.
    auto* provider = dynamic_cast<GunFpsDataProvider*>(gun.FpsDataProvider());
    if (!provider) provider = gun.Owner().GetComponentInChildren<GunFpsDataProvider>(true);
    return provider ? provider->SelectedGunFpsData() : GunFpsData{};
}
