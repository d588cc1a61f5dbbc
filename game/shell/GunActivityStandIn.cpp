/*
 * Places one gun model in the workshop scene and writes its label. OnCreated only queues the work:
 * Place runs once ResourceManager exists and is initialised, because it needs the catalogue. Place
 * then settles which gun and build to show, finds a template that exists, and names, initialises
 * and labels the instance. An unknown gun ends in a scene change instead of a model.
 */
#include "game/shell/GunActivityStandIn.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Instantiate.h"
#include "engine/host/Trace.h"
#include "engine/ui/Text.h"
#include "game/foundation/IComponentBase.h"
#include "game/foundation/LateCall.h"
#include "game/shell/GameManager.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SceneLoader.h"

void GunActivityStandIn::DeclareFields(engine::FieldSet<GunActivityStandIn>& f) {
    f.Add("_standInPrefab", &GunActivityStandIn::_standInPrefab);
    f.Add("_label", &GunActivityStandIn::_label);
    f.AddMethod("BackToSelection", &GunActivityStandIn::BackToSelection);
    f.AddProperty("gunName", [](const GunActivityStandIn& self) {
        return engine::Json(self.gun_ ? self.gun_->Name() : std::string());
    });
}

// The callback holds a handle rather than a bare pointer, so if the component is gone when the
// resources become ready, nothing is placed.
void GunActivityStandIn::OnCreated() {
    const engine::Handle<GunActivityStandIn> self(this);
    LateCall::Create(&Owner())->Call(
        [] { return ResourceManager::Instance() && ResourceManager::Instance()->Initialized(); },
        [self] {
            if (self) self->Place();
        });
}

void GunActivityStandIn::Place() {
    BuildLoadGunDetails details = GameManager::loadedGunDetails;
    // Only the local copy is filled from the stored selection; GameManager's load details stay
    // empty.
    if (details.gunId.empty()) {
        details.gunId = PrefManagerSim::GetSelectedGun();
        details.loadIndex = PrefManagerSim::GetLoadedGunIndex(details.gunId);
    }
    const auto entry = ResourceManager::GetGunForId(details.gunId);
    if (!entry) {
        engine::Log::Warning("Gun Activity: gun \"" + details.gunId + "\" is not in the catalogue; back to the selection");
        SceneLoader::LoadScene("SelectionScene", "Loading");
        return;
    }
    engine::TemplateRef prefab = entry->gunPrefab();
    const engine::DataLibrary* library = engine::DataLibrary::Current();
    const bool standIn = !library || !library->HasTemplate(prefab.name);
    if (standIn) {
        engine::Log::Warning("Gun Activity: gun \"" + entry->Name() + "\" has no template \"" + prefab.name +
                             "\"; showing the stand-in \"" + _standInPrefab.name + "\"");
        prefab = _standInPrefab;
    }
    engine::SceneObject* gun = library && library->HasTemplate(prefab.name) ? engine::Instantiate(prefab, &Owner()) : nullptr;
    if (!gun) return;
    // The name uses the requested id and the zero-based build index, so id "7" with index 0 gives
    // "Gun_7_0", while the label counts that build as 1.
    gun->SetName(details.GunName());
    gun_ = gun;
    if (engine::Trace::IsOpen()) engine::Trace::Emit("workshopGun", {{"gunId", details.gunId}, {"name", gun->Name()}});
    if (auto* base = gun->GetComponent<IComponentBase>()) base->Init();
    if (auto* label = _label.Get())
        label->SetText(entry->Name() + " — " + entry->gunType() + ", build " + std::to_string(details.loadIndex + 1) +
                       (standIn ? "  (stand-in model)" : ""));
}

void GunActivityStandIn::BackToSelection() { SceneLoader::LoadScene("SelectionScene", "Loading"); }
