/*
 * Places one gun in a scene and drives the build slots panel around it. Placing waits until the
 * resource manager is initialised, then spawns the gun with its stored build. NextLook changes
 * paint and alternatives on the live gun only, and LoadTheBuild notes the chosen slot before
 * reloading the scene, where Place reads it back. The current look is read from the gun's material
 * instead of being counted, so cycling goes on from whatever look the gun carries.
 */
#include "game/storage/BuildSlotsBench.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "engine/persist/NumberText.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/foundation/LateCall.h"
#include "game/shell/GameManager.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/ResourceManagerBuild.h"
#include "game/shell/SceneLoader.h"
#include "game/storage/BuildGuns.h"
#include "game/storage/LoadSavePanel.h"
#include "game/storage/SavePart.h"

#include <algorithm>
#include <cmath>

namespace Database {

namespace {
// Clamps each channel to 0..1, rounds it to a byte and leaves alpha out. For (1, 0.5, 0) the
// middle channel is 127.5, which rounds to 128, so the text is "#ff8000". Colours that agree to
// the byte give the same text, which CurrentLook relies on.
std::string Hex(const engine::Color& c) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "#";
    for (float v : {c.r, c.g, c.b}) {
        const int byte = static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        out += digits[byte / 16];
        out += digits[byte % 16];
    }
    return out;
}
// Alpha is set to 1 instead of being scaled, so only the colour darkens.
engine::Color Scaled(const engine::Color& c, float k) { return {c.r * k, c.g * k, c.b * k, 1.0f}; }
} // namespace

void BuildSlotsBench::DeclareFields(engine::FieldSet<BuildSlotsBench>& f) {
    f.Add("_gunId", &BuildSlotsBench::_gunId);
    f.Add("_ignoreNames", &BuildSlotsBench::_ignoreNames);
    f.Add("_slotsPanel", &BuildSlotsBench::_slotsPanel);
    f.Add("_benchUi", &BuildSlotsBench::_benchUi);
    f.Add("_paintParts", &BuildSlotsBench::_paintParts);
    f.Add("_paintMaterial", &BuildSlotsBench::_paintMaterial);
    f.Add("_tints", &BuildSlotsBench::_tints);
    f.Add("_alternatives", &BuildSlotsBench::_alternatives);
    f.Add("_scene", &BuildSlotsBench::_scene);
    f.AddMethod("NextLook", &BuildSlotsBench::NextLook);
    f.AddMethod("OpenSlots", &BuildSlotsBench::OpenSlots);
    f.AddMethod("CloseSlots", &BuildSlotsBench::CloseSlots);
    f.AddProperty("gunName", [](const BuildSlotsBench& b) { return engine::Json(b.gun_ ? b.gun_->Name() : std::string()); });
    f.AddProperty("gunLook", [](const BuildSlotsBench& b) { return engine::Json(b.gun_ ? b.LookOf(*b.gun_) : std::string()); });
    // The look of each slot's preview, "" where a preview is hidden or missing.
    f.AddProperty("previewLooks", [](const BuildSlotsBench& b) {
        engine::Json looks = engine::Json::array();
        if (const LoadSavePanel* panel = b._slotsPanel.Get())
            for (engine::SceneObject* preview : panel->previews())
                looks.push_back(preview && preview->ActiveSelf() ? b.LookOf(*preview) : std::string());
        return looks;
    });
}

void BuildSlotsBench::OnCreated() {
    // The deferred call holds a handle, so a bench destroyed during the wait is noticed and Place
    // is not run on it.
    const engine::Handle<BuildSlotsBench> self(this);
    LateCall::Create(&Owner())->Call([] { return ResourceManager::Instance() && ResourceManager::Instance()->Initialized(); },
                                     [self] {
                                         if (self) self->Place();
                                     });
    // Listening to the panel itself brings the bench UI back whether the panel closes by its own
    // Exit or through CloseSlots.
    if (LoadSavePanel* panel = _slotsPanel.Get()) panel->OnExit.Add(this, &BuildSlotsBench::OnPanelExit);
}

void BuildSlotsBench::OnEnabled() { IBuildSlotsHost::SetCurrent(this); }

void BuildSlotsBench::OnDisabled() {
    // Clears the registration only while it is still this bench's, so a host that registered in
    // the meantime stays current.
    if (IBuildSlotsHost::Current() == this) IBuildSlotsHost::SetCurrent(nullptr);
}

void BuildSlotsBench::Place() {
    const auto entry = ResourceManager::GetGunForId(_gunId);
    if (!entry) {
        engine::Log::Warning("build slots bench: gun \"" + _gunId + "\" is not in the catalogue");
        return;
    }
    const BuildLoadGunDetails& details = GameManager::loadedGunDetails;
    // The load details count only when they name this gun. With _gunId "0", details for gun "0"
    // and slot 2 spawn slot 2, while details for gun "1" are passed over and the stored index is
    // used.
    const int index = details.gunId == _gunId ? details.loadIndex : PrefManagerSim::GetLoadedGunIndex(_gunId);
    // At the scene root, where the paths of its objects are the paths of its saved nodes.
    gun_ = SpawnBuildGun(entry->gunPrefab(), nullptr, _gunId, index, BuildGunUse::Live, _ignoreNames);
    if (engine::SceneObject* gun = gun_.Get()) {
        // The pose is set after the spawn so that it replaces the one the copy came with; the
        // scale is left alone.
        gun->GetTransform().SetPosition(GetTransform().Position());
        gun->GetTransform().SetRotation(GetTransform().Rotation());
    }
}

// Both records must be written before the scene load: Place in the reloaded scene takes the slot
// from the details, and the stored index covers a later opening whose details do not name this
// gun.
void BuildSlotsBench::LoadTheBuild(int index) {
    GameManager::loadedGunDetails = BuildLoadGunDetails{_gunId, index, GetCurrentGameStateSaves()};
    PrefManagerSim::SetLoadedGunIndex(_gunId, index);
    SceneLoader::LoadScene(_scene, "Loading");
}

// Index in _tints of the tint on the first painted part, or -1 when the gun, part, material or a
// match is missing. One part is enough because NextLook gives them all the same tint. Comparing
// Hex texts ignores float differences smaller than a byte step.
int BuildSlotsBench::CurrentLook() const {
    engine::SceneObject* gun = gun_.Get();
    if (!gun || _paintParts.empty() || _tints.empty()) return -1;
    engine::SceneObject* part = gun->Find(_paintParts.front());
    auto* renderer = part ? part->GetComponent<engine::MeshRenderer>() : nullptr;
    const auto& material = renderer ? renderer->SharedMaterial() : nullptr;
    if (!material || !material->HasProperty("_CamoRedTint")) return -1;
    const std::string tint = Hex(material->GetColor("_CamoRedTint"));
    for (std::size_t i = 0; i < _tints.size(); ++i)
        if (Hex(_tints[i]) == tint) return static_cast<int>(i);
    return -1;
}

void BuildSlotsBench::NextLook() {
    engine::SceneObject* gun = gun_.Get();
    if (!gun) return;
    // An unknown look is -1, so it moves on to 0, the first tint. With three tints, look 2 moves
    // on to 3, and 3 % 3 wraps to tint 0.
    const int look = CurrentLook() + 1;
    if (!_tints.empty()) {
        const engine::Color tint = _tints[static_cast<std::size_t>(look) % _tints.size()];
        for (const std::string& path : _paintParts) {
            engine::SceneObject* part = gun->Find(path);
            auto* renderer = part ? part->GetComponent<engine::MeshRenderer>() : nullptr;
            if (!renderer) {
                engine::Log::Warning("build slots bench: " + gun->Path() + " has no painted part \"" + path + "\"");
                continue;
            }
            auto paint = ResourceManagerBuild::GetMaterial(_paintMaterial);
            if (!paint) continue;
            renderer->SetMaterial(paint);
            // The tints go on the material fetched after SetMaterial; setting the paint later
            // would replace the tinted one.
            auto own = renderer->Material();
            // One tint gives all four colours. A channel of 0.5 becomes 0.5 in red, 0.3 in green,
            // 0.1 in black and 0.75 in blue, halfway to white. Only the red slot keeps the tint
            // unchanged, so that is the one CurrentLook reads back.
            own->SetColor("_CamoRedTint", tint);
            own->SetColor("_CamoGreenTint", Scaled(tint, 0.6f));
            own->SetColor("_CamoBlackTint", Scaled(tint, 0.2f));
            own->SetColor("_CamoBlueTint", {0.5f + tint.r * 0.5f, 0.5f + tint.g * 0.5f, 0.5f + tint.b * 0.5f, 1.0f});
        }
    }
    // Uses the look before it is wrapped for the tints: with three tints and two alternatives,
    // look 3 means tint 0 but alternative 1. An empty list never enters the loop, so the modulo by
    // zero is not reached.
    for (std::size_t i = 0; i < _alternatives.size(); ++i)
        if (engine::SceneObject* part = gun->Find(_alternatives[i]))
            part->SetActive(i == static_cast<std::size_t>(look) % _alternatives.size());
}

// Works on the live gun and on previews alike, so their looks can be compared as text. Absent
// parts still get an entry, "none" or "missing", which keeps the entries of two guns lined up.
std::string BuildSlotsBench::LookOf(const engine::SceneObject& gun) const {
    std::string out;
    auto add = [&](const std::string& entry) { out += (out.empty() ? "" : ", ") + entry; };
    for (const std::string& path : _paintParts) {
        const engine::SceneObject* part = gun.Find(path);
        const auto* renderer = part ? part->GetComponent<engine::MeshRenderer>() : nullptr;
        const auto& material = renderer ? renderer->SharedMaterial() : nullptr;
        if (!material) {
            add(path + ": none");
            continue;
        }
        std::string name = MaterialSavePart::StoredMaterialName(material->Name());
        if (material->HasProperty("_CamoRedTint")) name += " " + Hex(material->GetColor("_CamoRedTint"));
        add(path + ": " + name);
    }
    for (const std::string& path : _alternatives) {
        const engine::SceneObject* part = gun.Find(path);
        add(path + ": " + (!part ? "missing" : part->ActiveSelf() ? "shown" : "hidden"));
    }
    return out;
}

void BuildSlotsBench::OpenSlots() {
    if (engine::SceneObject* ui = _benchUi.Get()) ui->SetActive(false);
    if (LoadSavePanel* panel = _slotsPanel.Get()) panel->SetActive(true);
}

void BuildSlotsBench::CloseSlots() {
    // Exit also raises OnExit, which shows the bench UI again; deactivating the object alone would
    // not.
    if (LoadSavePanel* panel = _slotsPanel.Get()) panel->Exit();
}

void BuildSlotsBench::OnPanelExit() {
    if (engine::SceneObject* ui = _benchUi.Get()) ui->SetActive(true);
}

} // namespace Database
