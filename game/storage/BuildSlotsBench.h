// BuildSlotsBench: the build slots' own bench, a small stand-in of the workshop that hosts the
// build slots panel in a scene of its own (the replays and the render check use it). It places
// the gun `_gunId` at its own pose, at the scene root, for the build GameManager's load details name (or, when the
// scene was opened directly, the gun's last loaded build), restored from storage, and hosts the
// panel (IBuildSlotsHost): loading a slot reloads `_scene` with that build.
//
// NextLook changes the build as the customisation would: the parts of `_paintParts` (paths
// below the gun root) get the camouflage material `_paintMaterial` in the next tint of `_tints`,
// and the next of `_alternatives` is shown with the others hidden. OpenSlots shows the panel
// and hides `_benchUi` until the panel closes.
//
// Designer fields: "_gunId", "_ignoreNames", "_slotsPanel" (LoadSavePanel), "_benchUi" (object),
// "_paintParts", "_paintMaterial", "_tints", "_alternatives", "_scene".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/storage/BuildSlotsHost.h"

#include <string>
#include <vector>

namespace engine {
template <typename T>
class FieldSet;
}

namespace Database {

class LoadSavePanel;

class BuildSlotsBench : public engine::Component, public IBuildSlotsHost {
public:
    static void DeclareFields(engine::FieldSet<BuildSlotsBench>& f);

    std::string gunId() const override { return _gunId; }
    engine::SceneObject* gun() const override { return gun_.Get(); }
    void LoadTheBuild(int index) override;

    void NextLook();
    void OpenSlots();
    void CloseSlots();

    // The look of a gun in words, one entry per painted part ("SR/Stock: Camo #8c2a1e") and per
    // alternative ("SR/Sight/Scope: shown").
    std::string LookOf(const engine::SceneObject& gun) const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Place();
    int CurrentLook() const;
    void OnPanelExit();

    std::string _gunId = "0";
    std::vector<std::string> _ignoreNames;
    engine::Handle<LoadSavePanel> _slotsPanel;
    engine::Handle<engine::SceneObject> _benchUi;
    std::vector<std::string> _paintParts;
    std::string _paintMaterial = "Camo";
    std::vector<engine::Color> _tints;
    std::vector<std::string> _alternatives;
    std::string _scene = "slots_bench";

    engine::Handle<engine::SceneObject> gun_;
};

} // namespace Database
