// LoadSavePanel: the build slots panel of the workshop. On its first enable (once the resource
// manager and the hosting workshop, IBuildSlotsHost, are there) it makes one tile per build slot
// of the workshop's gun (its catalogue entry's gunBuilds) under `content`, named "Slot_" + slot,
// each with a preview:
// a copy of the gun named after the slot ("Gun_" + gun id + "_" + slot), sized to its tile (below),
// on the UI layer, restored from the slot's stored build and never writing it, kept over the tile
// by a TileUIFollower while `scrollRect` scrolls. The previews live at the scene root and
// go with the panel.
//
// While enabled it stores every changed slot record (SaveBuildTileUI::OnBuildSaveUpdated): the
// slot list ("save_gun_builds" + gun id) and the slot as the gun's last loaded build.
// `active` shows the panel; writing false closes it (Exit, which raises OnExit).
//
// Designer fields: "saveBuildTileUIPrefab" (template with a SaveBuildTileUI at its root),
// "content" (object), "scrollRect" (ScrollRect), "previewRotation" (Euler degrees the previews
// are turned by, so the slots' camera sees the gun's side), "_slotsCamera" (Camera) and
// "_canvas" (its Canvas, placed in front of it) with "_canvasUnitsPerMetre": while shown, the
// camera's field of view keeps that many canvas units to a metre at the canvas, so the previews
// keep their size on the tiles in any window shape. "_previewBox" (canvas units, width and
// height): every preview is scaled so that the gun, as the slots' camera sees it, fills that box
// on its tile whatever its size, a pistol as well as a rifle (with "_canvasUnitsPerMetre"; a
// zero box or no units keep PREVIEW_SCALE, 7.5 times the gun's size). "_hideWhileShown" (objects put away while
// the panel shows, such as the workshop's own buttons drawn over every camera's canvas: the
// panel's tiles then take every tap; they come back as it closes). Bind a close button to Exit.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/IInitializable.h"
#include "game/foundation/SharedContracts.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace engine {
class Camera;
class Canvas;
class ScrollRect;
template <typename T>
class FieldSet;
} // namespace engine

namespace Database {

class SaveBuildTileUI;

class LoadSavePanel : public engine::Component, public IInitializable<>, public IActivable {
public:
    static constexpr float PREVIEW_SCALE = 7.5f;

    static void DeclareFields(engine::FieldSet<LoadSavePanel>& f);

    bool Initialized() const override { return initialized_; }
    // Builds the tiles and previews once; nothing (and not initialised) while the resource
    // manager or the workshop is missing.
    void Init() override;
    bool active() const override;
    void SetActive(bool value) override;
    void Exit();

    engine::Event<> OnExit;

    std::string gunId() const { return gunId_; }
    std::vector<SaveBuildTileUI*> saveBuildTileUis() const;
    // The preview gun of each tile, in slot order (nullptr where the gun has no template).
    std::vector<engine::SceneObject*> previews() const;
    // The factor a preview of `gun` (turned as the slots' camera sees it) is scaled by.
    float PreviewScaleFor(const engine::SceneObject& gun) const;
    glm::vec2 previewBox() const { return _previewBox; }
    float canvasUnitsPerMetre() const { return _canvasUnitsPerMetre; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void OnLateFrame() override;

private:
    void OnBuildSaveUpdated(SaveBuildTileUI& tile);
    engine::SceneObject* MakePreview(const engine::TemplateRef& gunPrefab, int index);

    engine::TemplateRef saveBuildTileUIPrefab;
    engine::Handle<engine::SceneObject> content;
    engine::Handle<engine::ScrollRect> scrollRect;
    glm::vec3 previewRotation{0.0f, 90.0f, 0.0f};
    engine::Handle<engine::Camera> _slotsCamera;
    engine::Handle<engine::Canvas> _canvas;
    float _canvasUnitsPerMetre = 0.0f; // 0: the camera keeps its own field of view
    glm::vec2 _previewBox{0.0f, 0.0f};
    std::vector<engine::Handle<engine::SceneObject>> _hideWhileShown;

    std::string gunId_;
    std::vector<engine::Handle<SaveBuildTileUI>> saveBuildTileUis_;
    std::vector<engine::Handle<engine::SceneObject>> previews_;
    std::vector<engine::Handle<engine::SceneObject>> hidden_; // what OnEnabled put away
    bool initialized_ = false;
    bool waiting_ = false;
};

} // namespace Database
