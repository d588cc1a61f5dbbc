/*
 * Shows a tile for each build slot of the host's gun, with a copy of the gun restored from that
 * slot. The first opening builds tiles and previews, either at once or from a deferred call when
 * the resource manager or host is not ready; later openings reuse them. While enabled, the panel
 * hides other UI and listens for tiles whose record changed, then writes that record into the
 * gun's catalogue entry and has it saved. Each late frame it also fits the slots' camera to the
 * canvas.
 */
#include "game/storage/LoadSavePanel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Fields.h"
#include "engine/data/Instantiate.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/foundation/LateCall.h"
#include "game/foundation/TileUIFollower.h"
#include "game/shell/GameManager.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "game/storage/BuildGuns.h"
#include "game/storage/BuildSlotsHost.h"
#include "game/storage/SaveAndRestore.h"
#include "game/storage/SaveBuildTileUI.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

namespace Database {

void LoadSavePanel::DeclareFields(engine::FieldSet<LoadSavePanel>& f) {
    f.Add("saveBuildTileUIPrefab", &LoadSavePanel::saveBuildTileUIPrefab);
    f.Add("content", &LoadSavePanel::content);
    f.Add("scrollRect", &LoadSavePanel::scrollRect);
    f.Add("previewRotation", &LoadSavePanel::previewRotation);
    f.Add("_slotsCamera", &LoadSavePanel::_slotsCamera);
    f.Add("_canvas", &LoadSavePanel::_canvas);
    f.Add("_canvasUnitsPerMetre", &LoadSavePanel::_canvasUnitsPerMetre);
    f.Add("_previewBox", &LoadSavePanel::_previewBox);
    f.Add("_hideWhileShown", &LoadSavePanel::_hideWhileShown);
    f.AddMethod("Exit", &LoadSavePanel::Exit);
    f.AddProperty("Initialized", [](const LoadSavePanel& p) { return engine::Json(p.initialized_); });
    f.AddProperty("tileCount", [](const LoadSavePanel& p) { return engine::Json(p.saveBuildTileUis().size()); });
    f.AddProperty("previewNames", [](const LoadSavePanel& p) {
        engine::Json names = engine::Json::array();
        for (engine::SceneObject* preview : p.previews()) names.push_back(preview ? preview->Name() : std::string());
        return names;
    });
    f.AddProperty("previewsShown", [](const LoadSavePanel& p) {
        engine::Json shown = engine::Json::array();
        for (engine::SceneObject* preview : p.previews()) shown.push_back(preview && preview->ActiveSelf());
        return shown;
    });
}

// Dead tiles are left out, so a position in this list need not be the slot number. previews()
// keeps null entries and so stays in slot order.
std::vector<SaveBuildTileUI*> LoadSavePanel::saveBuildTileUis() const {
    std::vector<SaveBuildTileUI*> tiles;
    for (const auto& tile : saveBuildTileUis_)
        if (SaveBuildTileUI* t = tile.Get()) tiles.push_back(t);
    return tiles;
}

std::vector<engine::SceneObject*> LoadSavePanel::previews() const {
    std::vector<engine::SceneObject*> out;
    for (const auto& preview : previews_) out.push_back(preview.Get());
    return out;
}

bool LoadSavePanel::active() const { return Owner().ActiveSelf(); }

// Hiding goes through Exit so that OnExit is raised this way too.
void LoadSavePanel::SetActive(bool value) {
    if (value)
        Owner().SetActive(true);
    else
        Exit();
}

void LoadSavePanel::Exit() {
    Owner().SetActive(false);
    OnExit.Raise();
}

void LoadSavePanel::OnEnabled() {
    SaveBuildTileUI::OnBuildSaveUpdated.Add(this, &LoadSavePanel::OnBuildSaveUpdated);
    hidden_.clear();
    // Only objects that are active now are hidden and remembered, so OnDisabled does not switch on
    // something that was already off.
    for (const auto& h : _hideWhileShown)
        if (engine::SceneObject* o = h.Get(); o && o->ActiveSelf()) {
            o->SetActive(false);
            hidden_.push_back(h);
        }
    Init();
    // One wait at a time: a panel closed and reopened before things are ready returns here instead
    // of queuing a second call.
    if (initialized_ || waiting_) return;
    // The resource manager initialises on its first frame and the workshop places its gun then.
    waiting_ = true;
    const engine::Handle<LoadSavePanel> self(this);
    LateCall::Create(nullptr)->Call(
        [self] {
            // A dead handle also ends the wait, and the action then does nothing; otherwise the
            // check would go on for a panel that no longer exists.
            return !self || (ResourceManager::Instance() && ResourceManager::Instance()->Initialized() &&
                             IBuildSlotsHost::Current());
        },
        [self] {
            if (!self) return;
            self->waiting_ = false;
            // A panel closed during the wait builds nothing. Since waiting_ is already cleared,
            // its next opening tries again.
            if (self->Owner().ActiveInHierarchy()) self->Init();
        });
}

void LoadSavePanel::OnDisabled() {
    SaveBuildTileUI::OnBuildSaveUpdated.Remove(this, &LoadSavePanel::OnBuildSaveUpdated);
    // Back before OnExit is raised, so whoever hears it finds the workshop's UI as it was.
    for (const auto& h : hidden_)
        if (engine::SceneObject* o = h.Get()) o->SetActive(true);
    hidden_.clear();
}

void LoadSavePanel::OnDestroyed() {
    // The previews are made without a parent, so they would not go away with the panel's own
    // objects.
    for (auto& preview : previews_)
        if (engine::SceneObject* p = preview.Get()) GetWorld().Destroy(*p);
    previews_.clear();
}

// Keeps _canvasUnitsPerMetre canvas units to a metre at the canvas plane by choosing the field of
// view that sees the canvas's full height. A height of 1000 units at 500 units per metre is 2 m;
// at a plane distance of 1 the angle is 2 * atan(1), or 90 degrees.
void LoadSavePanel::OnLateFrame() {
    engine::Camera* camera = _slotsCamera.Get();
    engine::Canvas* canvas = _canvas.Get();
    if (!camera || !canvas || _canvasUnitsPerMetre <= 0.0f || canvas->PlaneDistance() <= 0.0f) return;
    const float height = canvas->Rect().GetRect().height; // canvas units, whatever the field of view
    if (height <= 0.0f) return;
    const float fov = glm::degrees(2.0f * std::atan(height / (2.0f * _canvasUnitsPerMetre * canvas->PlaneDistance())));
    // Differences up to a thousandth of a degree leave the camera alone. Where the clamp to 1..170
    // degrees takes effect, the scale above no longer holds exactly.
    if (std::abs(fov - camera->FieldOfView()) > 1e-3f) camera->SetFieldOfView(std::clamp(fov, 1.0f, 170.0f));
}

namespace {
// The world box around the shown meshes under `root`; false when it shows none.
bool ShownMeshBounds(const engine::SceneObject& root, glm::vec3& lo, glm::vec3& hi) {
    std::vector<engine::MeshFilter*> filters;
    root.GetComponentsInChildren(filters);
    bool any = false;
    for (const engine::MeshFilter* filter : filters) {
        if (!filter->GetMesh() || !filter->Owner().ActiveInHierarchy()) continue;
        const engine::Bounds b = filter->GetMesh()->GetBounds().Transformed(filter->GetTransform().LocalToWorldMatrix());
        // The caller passes lo and hi unset, so the first box fills them and later ones widen
        // them. They stay unset when the result is false.
        lo = any ? glm::min(lo, b.Min()) : b.Min();
        hi = any ? glm::max(hi, b.Max()) : b.Max();
        any = true;
    }
    return any;
}
} // namespace

// One factor for all axes, taken from the tighter side, so the gun fits the box undistorted. A box
// of 300 by 100 units at 500 units per metre is 0.6 by 0.2 m; a gun 1.2 m wide and 0.25 m high
// gives min(0.5, 0.8) = 0.5. Without a usable box or visible extent, PREVIEW_SCALE is used.
float LoadSavePanel::PreviewScaleFor(const engine::SceneObject& gun) const {
    if (_previewBox.x <= 0.0f || _previewBox.y <= 0.0f || _canvasUnitsPerMetre <= 0.0f) return PREVIEW_SCALE;
    glm::vec3 lo, hi;
    if (!ShownMeshBounds(gun, lo, hi)) return PREVIEW_SCALE;
    // The slots' camera looks along +z: x runs across the tile, y up it.
    const glm::vec3 size = hi - lo;
    if (size.x <= 1e-6f || size.y <= 1e-6f) return PREVIEW_SCALE;
    const glm::vec2 box = _previewBox / _canvasUnitsPerMetre; // metres at the canvas
    return std::min(box.x / size.x, box.y / size.y);
}

// The order of steps matters. Rotation comes before measuring because the box is taken in world
// space, and the scale is found before the stored build is restored, so it follows the gun as
// instantiated. Name, display-only flag and follower are set before InitBuildGun, which restores
// by that name.
engine::SceneObject* LoadSavePanel::MakePreview(const engine::TemplateRef& gunPrefab, int index) {
    const engine::DataLibrary* library = engine::DataLibrary::Current();
    // Init logs a missing template once; stopping here avoids a failing Instantiate for each slot.
    if (!library || !library->HasTemplate(gunPrefab.name)) return nullptr;
    engine::SceneObject* copy = engine::Instantiate(gunPrefab, nullptr);
    if (!copy) return nullptr;
    copy->SetName(GunUtils::GetGunName(gunId_, index));
    copy->GetTransform().SetLocalEulerAngles(previewRotation);
    const float scale = PreviewScaleFor(*copy);
    // Multiplied into the existing scale because the measured box already includes it; overwriting
    // it would give the wrong size for a template whose root scale is not 1.
    copy->GetTransform().SetLocalScale(copy->GetTransform().LocalScale() * scale);
    SaveAndRestore& storage = AttachSaveAndRestore(*copy);
    storage.SetDisplayOnly(true); // a preview shows its slot and never writes it
    auto* follower = copy->AddComponent<TileUIFollower>();
    follower->SetRefreshable(&storage);
    copy->SetLayerRecursively(5); // the UI layer: only the slots' camera draws it
    InitBuildGun(*copy);
    return copy;
}

// While the manager or the host is missing, this returns with initialized_ still false, so it can
// be called again. After that it runs once, and a gun missing from the catalogue also counts as
// done, so its warning is not repeated at each opening.
void LoadSavePanel::Init() {
    if (initialized_) return;
    ResourceManager* resources = ResourceManager::Instance();
    IBuildSlotsHost* host = IBuildSlotsHost::Current();
    if (!resources || !resources->Initialized() || !host) return;
    gunId_ = host->gunId();
    const auto entry = ResourceManager::GetGunForId(gunId_);
    if (!entry) {
        engine::Log::Warning("build slots: gun \"" + gunId_ + "\" is not in the catalogue; the panel shows no slots");
        initialized_ = true;
        return;
    }
    const engine::DataLibrary* library = engine::DataLibrary::Current();
    if (!library || !library->HasTemplate(entry->gunPrefab().name))
        engine::Log::Warning("build slots: gun \"" + gunId_ + "\" has no template \"" + entry->gunPrefab().name +
                             "\"; its slots show no previews");
    engine::SceneObject* parent = content.Get() ? content.Get() : &Owner();
    const auto& builds = entry->gunBuilds();
    for (std::size_t i = 0; i < builds.size(); ++i) {
        engine::SceneObject* preview = MakePreview(entry->gunPrefab(), static_cast<int>(i));
        // Stored even when null, so the position in previews_ stays the slot number.
        previews_.emplace_back(preview);
        TileUIFollower* follower = preview ? preview->GetComponent<TileUIFollower>() : nullptr;
        SaveBuildTileUI* tile = engine::InstantiateAs<SaveBuildTileUI>(saveBuildTileUIPrefab, parent);
        if (!tile) {
            engine::Log::Warning("build slots: the tile template \"" + saveBuildTileUIPrefab.name +
                                 "\" has no SaveBuildTileUI at its root; slot " + std::to_string(i) + " is not shown");
            // With no tile to follow, the preview is hidden, but it stays in the list to keep the
            // numbering and to be destroyed with the panel.
            if (preview) preview->SetActive(false);
            continue;
        }
        tile->Owner().SetName("Slot_" + std::to_string(i));
        engine::Transform& t = tile->Owner().GetTransform();
        t.SetLocalScale(glm::vec3(1.0f));
        const glm::vec3 local = t.LocalPosition();
        // Only the depth is reset, putting the tile in the plane of its parent; x and y stay as
        // instantiated.
        t.SetLocalPosition({local.x, local.y, 0.0f});
        if (follower) {
            // A tile without a gunTarget is followed at its own root.
            follower->SetTarget(&(tile->gunTarget() ? tile->gunTarget() : &tile->Owner())->GetTransform());
            follower->SetScrollRect(scrollRect.Get());
        }
        // The gun id and index are set from the catalogue position whatever the stored record
        // holds, because OnBuildSaveUpdated finds the slot by them when the tile sends the record
        // back.
        GunBuild record = builds[i];
        record.gunId = gunId_;
        record.index = static_cast<int>(i);
        tile->Init({record, engine::Handle<TileUIFollower>(follower)});
        saveBuildTileUis_.emplace_back(tile);
    }
    initialized_ = true;
}

// Stores the record of a tile that reports a change. The event is shared by all tiles, hence the
// gun id check, and gunId_ means nothing until Init has run, hence the first return.
void LoadSavePanel::OnBuildSaveUpdated(SaveBuildTileUI& tile) {
    if (!initialized_) return;
    const GunBuild record = tile.viewModel().gunBuild;
    if (record.gunId != gunId_) return; // another gun's panel
    auto entry = ResourceManager::GetGunForId(gunId_);
    if (!entry) return;
    std::vector<GunBuild> builds = entry->gunBuilds();
    // With three builds the valid indexes are 0 to 2. The test comes before the cast to an
    // unsigned type, where -1 would turn into a huge index.
    if (record.index < 0 || record.index >= static_cast<int>(builds.size())) {
        engine::Log::Warning("build slots: gun \"" + gunId_ + "\" has no slot " + std::to_string(record.index) +
                             "; the record is not stored");
        return;
    }
    // The record is replaced in a copy of the list, which then goes back whole; the entry must
    // hold it before SaveGunDetails is called.
    builds[static_cast<std::size_t>(record.index)] = record;
    entry->SetGunBuilds(std::move(builds));
    // The slot just updated also becomes the gun's loaded index, the one BuildSlotsBench falls
    // back on when no load details name its gun.
    PrefManagerSim::SetLoadedGunIndex(gunId_, record.index);
    ResourceManager::SaveGunDetails(*entry);
}

} // namespace Database
