/*
 * Runs the camouflage editor: a preview wearing the edited material, an arc of discs with one disc
 * per colour property, and swatch panels the discs borrow from a shared pool. A click on a swatch
 * goes from the panel to its disc and on to the colour build, whose event then repaints the disc
 * and refreshes the explorer's buttons; pattern steps go to the texture build directly. The
 * explorer keeps its own committed index for each build, so its Save() and Revert() work apart
 * from the builder's. SetMaterialBuilder() has to come before Show(), and hiding with uncommitted
 * choices reverts them.
 */
#include "game/customisation/MaterialExplorer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/data/Instantiate.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "game/customisation/GlobalHandler.h"
#include "game/foundation/LateCall.h"
#include "game/gun/Gun.h"
#include "game/shell/AdsManager.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SharedUIManager.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MaterialExplorer {

namespace {
// Calls `done` after `seconds` of game time, from a late call on an object of its own.
void AfterSeconds(engine::World& world, float seconds, std::function<void()> done) {
    // The end is fixed as a point in game time: called at 10 with 0.3 seconds, it is due at the
    // first check where the time has reached 10.3.
    const double until = world.GetTime().time + seconds;
    engine::World* w = &world;
    LateCall::Create(nullptr)->Call([w, until] { return w->GetTime().time >= until; }, std::move(done));
}
} // namespace

// ---------------------------------------------------------------- ColorTileUI

void ColorTileUI::DeclareFields(engine::FieldSet<ColorTileUI>& f) {
    f.Add("selectedEffectGo", &ColorTileUI::selectedEffectGo);
    f.Add("displayImg", &ColorTileUI::displayImg);
    f.AddMethod("OnClickButton", &ColorTileUI::OnClickButton);
}

engine::Color ColorTileUI::color() const {
    const engine::UiImage* img = displayImg.Get();
    return img ? img->GetColor() : engine::Color::White();
}
void ColorTileUI::SetColor(const engine::Color& c) {
    if (engine::UiImage* img = displayImg.Get()) img->SetColor(c);
}
// The effect object's active flag is the state itself; a tile without that object never reads as
// selected.
bool ColorTileUI::selected() const {
    const engine::SceneObject* e = selectedEffectGo.Get();
    return e && e->ActiveSelf();
}
void ColorTileUI::SetSelected(bool value) {
    if (engine::SceneObject* e = selectedEffectGo.Get()) e->SetActive(value);
}

// ---------------------------------------------------------------- ColorSwatchPanel

void ColorSwatchPanel::DeclareFields(engine::FieldSet<ColorSwatchPanel>& f) {
    f.Add("anim", &ColorSwatchPanel::anim);
    f.Add("colorTileUiPrefab", &ColorSwatchPanel::colorTileUiPrefab);
    f.Add("content", &ColorSwatchPanel::content);
}

// Reuses the tiles it has and changes only the difference: going from 5 colours to 8 makes three
// tiles, going from 8 to 5 destroys the last three. The selected index is kept from the list
// before, so a caller that changes the list follows up with SetSelected().
void ColorSwatchPanel::SetViewModel(const ColorItems& colors) {
    // The flag lets the very first call through even when its list is empty and so equals the
    // empty colors_.
    if (hasViewModel_ && colors == colors_) return;
    colors_ = colors;
    hasViewModel_ = true;
    // Tiles destroyed elsewhere are dropped first, or they would be counted and leave gaps among
    // the swatches.
    std::erase_if(colorTileUis_, [](const engine::Handle<ColorTileUI>& t) { return !t.Get(); });
    engine::SceneObject* parent = content.Get() ? content.Get() : &Owner();
    while (colorTileUis_.size() < colors_.size()) {
        engine::SceneObject* go = engine::Instantiate(colorTileUiPrefab, parent);
        ColorTileUI* tile = go ? go->GetComponent<ColorTileUI>() : nullptr;
        if (!tile) {
            engine::Log::Error(Path() + ": ColorSwatchPanel: colorTileUiPrefab makes no ColorTileUI");
            // Without this the loop would never end, since the tile count no longer grows. The
            // painting loop below runs over the tiles, so having fewer tiles than colours is fine.
            break;
        }
        go->SetName("Swatch" + std::to_string(colorTileUis_.size())); // found by its place in the panel
        go->GetTransform().SetLocalScale(glm::vec3(1.0f));
        go->GetTransform().SetLocalPosition(glm::vec3(0.0f));
        // Connected only when the tile is made; a reused tile keeps this one connection, so one
        // click is reported once.
        tile->OnClicked.Add(this, &ColorSwatchPanel::OnTileClicked);
        colorTileUis_.emplace_back(tile);
    }
    while (colorTileUis_.size() > colors_.size()) {
        if (ColorTileUI* tile = colorTileUis_.back().Get()) GetWorld().Destroy(tile->Owner());
        colorTileUis_.pop_back();
    }
    for (std::size_t i = 0; i < colorTileUis_.size(); ++i)
        if (ColorTileUI* tile = colorTileUis_[i].Get()) {
            tile->SetColor(colors_[i]->color());
            tile->SetSelected(static_cast<int>(i) == _selected);
        }
}

// Moves the mark without raising OnSelectionChanged, so code that mirrors a build's choice into
// the panel does not come back as a new choice.
void ColorSwatchPanel::SetSelected(int v) {
    if (v < 0 || v == _selected || v >= static_cast<int>(colorTileUis_.size())) return;
    // The old index may come from a longer list shown earlier, so it is checked against the
    // present tiles.
    if (_selected >= 0 && _selected < static_cast<int>(colorTileUis_.size()))
        if (ColorTileUI* old = colorTileUis_[static_cast<std::size_t>(_selected)].Get()) old->SetSelected(false);
    _selected = v;
    if (ColorTileUI* tile = colorTileUis_[static_cast<std::size_t>(v)].Get()) tile->SetSelected(true);
}

// The only place that reports a choice. It raises the event even for the swatch already marked.
void ColorSwatchPanel::OnTileClicked(ColorTileUI* tile) {
    for (std::size_t i = 0; i < colorTileUis_.size(); ++i)
        if (colorTileUis_[i].Get() == tile) {
            SetSelected(static_cast<int>(i));
            OnSelectionChanged.Raise(_selected);
            return;
        }
}

void ColorSwatchPanel::SetShow(bool show) {
    if (engine::Animator* a = anim.Get()) a->SetBool(SHOW_HASH, show);
}

// The object is made active before the animator is told to show. When animated, onFinished comes
// after SHOW_SECONDS, and is dropped if the panel is destroyed in the meantime.
void ColorSwatchPanel::Show(bool animate, std::function<void()> onFinished) {
    ++showSerial_; // a hide still waiting no longer puts the panel away
    hiding_ = false;
    Owner().SetActive(true);
    if (!animate) {
        if (onFinished) onFinished();
        return;
    }
    SetShow(true);
    engine::Handle<ColorSwatchPanel> self(this);
    AfterSeconds(GetWorld(), SHOW_SECONDS, [self, onFinished] {
        if (self.Get() && onFinished) onFinished();
    });
}

// An animated hide remembers the serial it began with. If it began at 3 and a Show() raises the
// serial to 4 during the wait, the late call finds 4 and leaves the panel active.
void ColorSwatchPanel::Hide(bool animate, std::function<void()> onFinished) {
    if (!animate) {
        Owner().SetActive(false);
        if (onFinished) onFinished();
        return;
    }
    SetShow(false);
    hiding_ = true;
    const unsigned serial = showSerial_;
    engine::Handle<ColorSwatchPanel> self(this);
    AfterSeconds(GetWorld(), SHOW_SECONDS, [self, serial, onFinished] {
        ColorSwatchPanel* panel = self.Get();
        if (panel && panel->showSerial_ == serial) {
            panel->hiding_ = false;
            panel->Owner().SetActive(false);
        }
        // Runs in every case, even when a later Show() won or the panel is gone, so a caller
        // waiting for the hide always gets its answer.
        if (onFinished) onFinished();
    });
}

// ---------------------------------------------------------------- ColorPatternUI

void ColorPatternUI::DeclareFields(engine::FieldSet<ColorPatternUI>& f) {
    f.Add("selectedGm", &ColorPatternUI::selectedGm);
    f.Add("meshRenderer", &ColorPatternUI::meshRenderer);
    f.AddMethod("OnClickButton", &ColorPatternUI::OnClickButton);
}

void ColorPatternUI::OnEnabled() {
    // A disc made while the explorer was hidden gets its renderer set up only now.
    if (_colorBuild) ShowColor(_colorBuild->selected());
}

// The build is shared with the builder and can outlive the disc, so the listener is taken off; a
// borrowed panel goes back for other discs to use.
void ColorPatternUI::OnDestroyed() {
    if (_colorBuild) _colorBuild->OnSelectionChanged.Remove(buildToken_);
    ReleasePanel();
}

void ColorPatternUI::SetColorBuild(std::shared_ptr<IColorBuild> build) {
    if (build == _colorBuild) return;
    // The token belongs to the old build, so it is used before the pointer changes.
    if (_colorBuild) _colorBuild->OnSelectionChanged.Remove(buildToken_);
    _colorBuild = std::move(build);
    if (!_colorBuild) return;
    buildToken_ = _colorBuild->OnSelectionChanged.Add([self = engine::Handle<ColorPatternUI>(this)](int v) {
        if (ColorPatternUI* t = self.Get()) t->ShowColor(v);
    });
    ShowColor(_colorBuild->selected());
}

// Called for every change of the build, wherever it came from, so a revert moves the disc's colour
// and the open panel's mark as well.
void ColorPatternUI::ShowColor(int index) {
    if (!_colorBuild || index < 0 || index >= static_cast<int>(_colorBuild->colors().size())) return;
    if (engine::MeshRenderer* r = meshRenderer.Get())
        r->Material()->SetColor(COLOR_PROPERTY, _colorBuild->colors()[static_cast<std::size_t>(index)]->color());
    if (ColorSwatchPanel* panel = _colorSwatchPanel.Get(); panel && panel->selected() != index) panel->SetSelected(index);
}

// Only passes the choice on. The disc repaints when the build's event comes back through
// ShowColor(), which keeps the build the single source of the index.
void ColorPatternUI::OnSwatchChosen(int index) {
    if (_colorBuild) _colorBuild->SetSelected(index);
}

void ColorPatternUI::OnClickButton() {
    // Clicks are swallowed while the explorer has interaction off, which it does while a swatch
    // panel slides in.
    if (interaction_) OnClick.Raise(this);
}

// The listener comes off before the panel is handed back; otherwise the next disc to borrow it
// would recolour this disc's build too. The pointer is read first because Reset() clears the
// handle.
void ColorPatternUI::ReleasePanel() {
    ColorSwatchPanel* panel = _colorSwatchPanel.Get();
    if (panel) panel->OnSelectionChanged.Remove(panelToken_);
    _colorSwatchPanel.Reset();
    if (panel && colorSwatchPanelProvider) colorSwatchPanelProvider->ReturnColorSwatchPanel(panel);
}

// Opening borrows a panel, fills it and slides it in; closing slides it out and gives it back.
// When there is no panel to animate, onFinished runs at once, so the caller is not left waiting.
void ColorPatternUI::SetSelected(bool selected, std::function<void()> onFinished) {
    _selected = selected;
    if (engine::SceneObject* ring = selectedGm.Get()) ring->SetActive(selected);
    if (selected) {
        // A disc that still holds a panel keeps it and its one listener; borrowing again would
        // overwrite the token of the first.
        if (!_colorSwatchPanel.Get() && colorSwatchPanelProvider) {
            _colorSwatchPanel.Reset(colorSwatchPanelProvider->GetColorSwatchPanel());
            if (ColorSwatchPanel* panel = _colorSwatchPanel.Get())
                panelToken_ = panel->OnSelectionChanged.Add([self = engine::Handle<ColorPatternUI>(this)](int v) {
                    if (ColorPatternUI* t = self.Get()) t->OnSwatchChosen(v);
                });
        }
        ColorSwatchPanel* panel = _colorSwatchPanel.Get();
        if (!panel) {
            engine::Log::Warning(Path() + ": ColorPatternUI: the explorer has no free swatch panel");
            if (onFinished) onFinished();
            return;
        }
        if (_colorBuild) {
            // The list goes in before the index, because the panel ignores an index for which it
            // has no tile yet.
            panel->SetViewModel(_colorBuild->colors());
            panel->SetSelected(_colorBuild->selected());
        }
        panel->Show(true, std::move(onFinished));
        return;
    }
    if (ColorSwatchPanel* panel = _colorSwatchPanel.Get()) {
        // The panel returns to the pool while it is still sliding out. If another disc takes it in
        // that time, Show() raises the serial and the pending hide no longer switches it off.
        panel->Hide(true, std::move(onFinished));
        ReleasePanel();
    } else if (onFinished) {
        onFinished();
    }
}

// ---------------------------------------------------------------- MaterialExplorerPanel

void MaterialExplorerPanel::DeclareFields(engine::FieldSet<MaterialExplorerPanel>& f) {
    f.Add("textureMeshRenderer", &MaterialExplorerPanel::textureMeshRenderer);
    f.Add("colorPrefab", &MaterialExplorerPanel::colorPrefab);
    f.Add("stepAngle", &MaterialExplorerPanel::stepAngle);
    f.Add("radius", &MaterialExplorerPanel::radius);
    f.Add("colorSwatchPanels", &MaterialExplorerPanel::colorSwatchPanels);
    f.Add("applyBtn", &MaterialExplorerPanel::applyBtn);
    f.Add("revertBtn", &MaterialExplorerPanel::revertBtn);
    f.Add("unlockBtn", &MaterialExplorerPanel::unlockBtn);
    f.Add("lockEffectGO", &MaterialExplorerPanel::lockEffectGO);
    f.Add("confirmPopUpData", &MaterialExplorerPanel::confirmPopUpData);
    f.Add("noAds", &MaterialExplorerPanel::noAds);
    f.Add("_viewCamera", &MaterialExplorerPanel::_viewCamera);
    f.Add("_viewPoint", &MaterialExplorerPanel::_viewPoint);
    f.Add("_viewScale", &MaterialExplorerPanel::_viewScale);
    f.Add("_viewPointPortrait", &MaterialExplorerPanel::_viewPointPortrait);
    f.AddMethod("Save", &MaterialExplorerPanel::Save);
    f.AddMethod("Revert", &MaterialExplorerPanel::Revert);
    f.AddMethod("OnClickNext", &MaterialExplorerPanel::OnClickNext);
    f.AddMethod("OnClickPrevious", &MaterialExplorerPanel::OnClickPrevious);
    f.AddMethod("OnClickUnlock", &MaterialExplorerPanel::OnClickUnlock);
    f.AddProperty("progressState", [](const MaterialExplorerPanel& p) {
        return engine::Json(static_cast<int>(p.CurrentProgressState()));
    });
    f.AddProperty("shownPattern", [](const MaterialExplorerPanel& p) {
        const auto item = p.ShownPatternItem();
        return item ? engine::Json(item->Id()) : engine::Json();
    });
    f.AddProperty("Locked", [](const MaterialExplorerPanel& p) { return engine::Json(p.Locked()); });
    f.AddProperty("colors", [](const MaterialExplorerPanel& p) {
        engine::Json out = engine::Json::array();
        for (const auto& c : p._colorBuilds) out.push_back(c.build->selected());
        return out;
    });
}

// Tokens are stored in a fixed order, the colours first and the pattern last: with three colours,
// tokens 0 to 2 are theirs and token 3 is the pattern's. Removal walks the same order, so the two
// halves must change together.
void MaterialExplorerPanel::Subscribe(bool on) {
    MaterialBuilder* b = _materialBuilder.Get();
    if (!on) {
        // With the builder already gone there is nothing left to disconnect, and only the tokens
        // are cleared.
        if (b) {
            std::size_t k = 0;
            for (const auto& build : b->colorBuilds())
                if (k < buildTokens_.size()) build->OnSelectionChanged.Remove(buildTokens_[k++]);
            if (k < buildTokens_.size() && b->textureBuild()) b->textureBuild()->SelectionChanged.Remove(buildTokens_[k]);
        }
        buildTokens_.clear();
        return;
    }
    if (!b) return;
    engine::Handle<MaterialExplorerPanel> self(this);
    for (const auto& build : b->colorBuilds())
        buildTokens_.push_back(build->OnSelectionChanged.Add([self](int) {
            if (MaterialExplorerPanel* p = self.Get()) p->RefreshState();
        }));
    if (b->textureBuild())
        buildTokens_.push_back(b->textureBuild()->SelectionChanged.Add([self](int) {
            if (MaterialExplorerPanel* p = self.Get()) {
                p->RefreshState();
                p->RefreshPreview();
            }
        }));
}

void MaterialExplorerPanel::SetMaterialBuilder(MaterialBuilder* builder) {
    if (builder == _materialBuilder.Get()) return;
    // Must run while _materialBuilder still holds the old builder, since the tokens are only valid
    // there.
    Subscribe(false);
    _materialBuilder.Reset(builder);
    Subscribe(true);
    SetUp();
}

// Takes the present selections as the committed ones, so dirty() is false right after. Then it
// matches the number of discs to the number of colour builds and lays them out.
void MaterialExplorerPanel::SetUp() {
    MaterialBuilder* b = _materialBuilder.Get();
    _colorBuilds.clear();
    _textureBuild = {};
    if (!b) return;
    for (const auto& build : b->colorBuilds()) _colorBuilds.push_back({build, build->selected()});
    if (b->textureBuild()) _textureBuild = {b->textureBuild(), b->textureBuild()->Selected()};
    RefreshPreview();

    std::erase_if(_tileList, [](const engine::Handle<ColorPatternUI>& t) { return !t.Get(); });
    while (_tileList.size() < _colorBuilds.size()) {
        engine::SceneObject* go = engine::Instantiate(colorPrefab, &Owner());
        ColorPatternUI* tile = go ? go->GetComponent<ColorPatternUI>() : nullptr;
        if (!tile) {
            engine::Log::Error(Path() + ": MaterialExplorerPanel: colorPrefab makes no ColorPatternUI");
            break;
        }
        go->SetName("Disc" + std::to_string(_tileList.size())); // found by its place on the arc
        // Connected once per disc; discs kept for the next builder are not connected again.
        tile->OnClick.Add(this, &MaterialExplorerPanel::OnColorClicked);
        _tileList.emplace_back(tile);
    }
    while (_tileList.size() > _colorBuilds.size()) {
        if (ColorPatternUI* tile = _tileList.back().Get()) GetWorld().Destroy(tile->Owner());
        _tileList.pop_back();
    }
    // On the arc in the explorer's own axes (its forward and right, its scale): the arc stays
    // around the preview wherever the explorer is placed and however it is turned.
    const std::size_t n = _tileList.size();
    const engine::Transform& own = GetTransform();
    // The preview's world position is brought into the explorer's own space, because the discs are
    // placed with local positions.
    const glm::vec3 centre = textureMeshRenderer.Get()
                                 ? own.InverseTransformPoint(textureMeshRenderer->GetTransform().Position())
                                 : glm::vec3(0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        ColorPatternUI* tile = _tileList[i].Get();
        if (!tile) continue;
        tile->colorSwatchPanelProvider = this;
        tile->SetColorBuild(_colorBuilds[i].build);
        // Spreads the discs evenly about 180 degrees, the negative x side. With three discs and a
        // step of 30 the first angle is (360 - 60) / 2 = 150, giving 150, 180 and 210; a single
        // disc sits at 180.
        const float angle = (360.0f - stepAngle * static_cast<float>(n - 1)) * 0.5f + stepAngle * static_cast<float>(i);
        const glm::quat rotation = glm::angleAxis(glm::radians(angle), glm::vec3(0, 0, 1));
        tile->GetTransform().SetLocalRotation(rotation);
        tile->GetTransform().SetLocalPosition(centre + rotation * glm::vec3(1, 0, 0) * radius);
    }
}

// Keeps the explorer at a fixed place and size on screen. The point's x and y are fractions of the
// view, with 0.5 in the middle, and its z is the distance from the camera.
void MaterialExplorerPanel::PlaceInView() {
    const engine::Camera* camera = _viewCamera.Get();
    if (!camera) return;
    // An upright window has room under the gun rather than beside it.
    const glm::vec3 point = camera->Aspect() < 1.0f && _viewPointPortrait.z > 0.0f ? _viewPointPortrait : _viewPoint;
    // A distance of zero or less turns the placing off, and the explorer stays where the scene has
    // it.
    if (point.z <= 0.0f) return;
    const engine::Transform& view = camera->GetTransform();
    const glm::quat turn = view.Rotation();
    // The view's half height and half width at the explorer's distance.
    const float halfHeight = point.z * std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
    const float halfWidth = halfHeight * camera->Aspect();
    // Maps 0..1 to -1..1 and scales by the half sizes. At 60 degrees, distance 2 and aspect 1.5
    // the halves are about 1.155 high and 1.732 wide, so the point (0.75, 0.5, 2) lands at about
    // (0.866, 0, 2).
    const glm::vec3 local{(point.x * 2.0f - 1.0f) * halfWidth, (point.y * 2.0f - 1.0f) * halfHeight, point.z};
    engine::Transform& own = GetTransform();
    own.SetPositionAndRotation(view.Position() + turn * local, turn);
    // Scaled by the smaller half, so the explorer shrinks with the narrow side of the window and
    // keeps its proportions.
    own.SetLocalScale(glm::vec3(_viewScale * std::min(halfHeight, halfWidth)));
}

// Repeated in each late frame, because the camera and the window's shape can change while the
// explorer is open.
void MaterialExplorerPanel::OnLateFrame() { PlaceInView(); }

std::shared_ptr<const ITextureItem> MaterialExplorerPanel::ShownPatternItem() const {
    const ITextureBuild* t = _textureBuild.build.get();
    if (!t) return nullptr;
    const int i = t->Selected();
    if (i < 0 || i >= static_cast<int>(t->Textures().size())) return nullptr;
    return t->Textures()[static_cast<std::size_t>(i)];
}

int MaterialExplorerPanel::shownPattern() const { return _textureBuild.build ? _textureBuild.build->Selected() : -1; }

// The preview wears the slot renderer's own material rather than a copy, so colours and patterns
// written by the builds show on it without further work. The lock state is then read from the
// pattern now shown; no pattern counts as unlocked.
void MaterialExplorerPanel::RefreshPreview() {
    engine::MeshRenderer* preview = textureMeshRenderer.Get();
    ITextureBuild* t = _textureBuild.build.get();
    if (preview && t && t->MeshRenderer()) {
        const auto material = t->MeshRenderer()->Material();
        if (preview->SharedMaterial() != material) preview->SetSharedMaterial(material);
    }
    const auto shown = ShownPatternItem();
    SetLocked(shown && shown->Locked());
}

// When called from RefreshPreview() the value already equals the item's, so the item is left
// alone; only an unlock reaches it. The buttons and the effect are refreshed even when the value
// is unchanged.
void MaterialExplorerPanel::SetLocked(bool value) {
    if (value != locked_) {
        locked_ = value;
        if (auto shown = ShownPatternItem(); shown && shown->Locked() != value)
            std::const_pointer_cast<ITextureItem>(shown)->SetLocked(value);
    }
    RefreshButtons();
    if (engine::SceneObject* effect = lockEffectGO.Get()) effect->SetActive(locked_);
}

// Compares with the explorer's own committed indices, not with the confirmed ones inside the
// builds.
bool MaterialExplorerPanel::dirty() const {
    for (const auto& c : _colorBuilds)
        if (c.build->selected() != c._committed) return true;
    return _textureBuild.build && _textureBuild.build->Selected() != _textureBuild._committed;
}

void MaterialExplorerPanel::RefreshState() {
    SetCurrentProgressState(dirty() ? ProgressState::Modified : ProgressState::Saved);
}

void MaterialExplorerPanel::SetCurrentProgressState(ProgressState state) {
    const ProgressState old = CurrentProgressState();
    if (state != old) {
        _progressState = state;
        // Reports the bottom space as free when the changes are settled and no disc is open. With
        // a disc open the report waits until SetSelected() closes it.
        if (old == ProgressState::Modified && state == ProgressState::Saved && !_selected) OnCompleteUseBottomSpace.Raise();
    }
    RefreshButtons();
}

// Applying needs a change and an unlocked pattern; reverting needs only a change, so a user who
// stepped onto a locked pattern can still go back.
void MaterialExplorerPanel::RefreshButtons() {
    const bool modified = CurrentProgressState() == ProgressState::Modified;
    if (engine::Button* b = applyBtn.Get()) b->SetInteractable(modified && !locked_);
    if (engine::Button* b = revertBtn.Get()) b->SetInteractable(modified);
    if (engine::Button* b = unlockBtn.Get()) b->Owner().SetActive(Showing() && locked_);
}

void MaterialExplorerPanel::OnEnabled() {
    if (engine::Button* b = applyBtn.Get()) b->Owner().SetActive(true);
    if (engine::Button* b = revertBtn.Get()) b->Owner().SetActive(true);
    if (engine::Button* b = unlockBtn.Get()) b->Owner().SetActive(locked_);
}

// The buttons are switched through their own objects, so hiding the explorer puts them away
// wherever they sit in the scene.
void MaterialExplorerPanel::OnDisabled() {
    for (engine::Button* b : {applyBtn.Get(), revertBtn.Get(), unlockBtn.Get()})
        if (b) b->Owner().SetActive(false);
}

void MaterialExplorerPanel::OnDestroyed() { Subscribe(false); }

// Appears at once; the animate flag is not used. If the explorer is already showing it returns
// early and onFinished is not called.
void MaterialExplorerPanel::Show(bool, std::function<void()> onFinished) {
    if (Showing()) return;
    if (!_materialBuilder.Get()) throw std::logic_error(NO_BUILDER);
    // Placed before it becomes active, so it does not appear at an old position first.
    PlaceInView();
    Owner().SetActive(true);
    SetCurrentProgressState(ProgressState::Saved);
    RefreshButtons();
    if (onFinished) onFinished();
}

void MaterialExplorerPanel::Hide(bool, std::function<void()> onFinished) {
    if (!Showing()) return;
    // Reverts while the disc is still marked as selected. With a disc open the bottom space is
    // reported free by SetSelected() below; with none open, the revert itself reports it. Either
    // way it is raised once.
    if (dirty()) Revert();
    SetSelected(std::nullopt);
    SetCurrentProgressState(ProgressState::Saved);
    Owner().SetActive(false);
    if (onFinished) onFinished();
}

// Closes the old disc before opening the new one, so the old panel is back in the pool when the
// new disc asks for one.
void MaterialExplorerPanel::SetSelected(std::optional<int> v) {
    if (v == _selected) return;
    if (_selected) {
        if (*_selected < static_cast<int>(_tileList.size()))
            if (ColorPatternUI* old = _tileList[static_cast<std::size_t>(*_selected)].Get()) old->SetSelected(false, nullptr);
    } else {
        // Reached only when going from no disc to a disc: the bottom space is claimed and one back
        // step is added. Moving from one disc to another adds no further step. The step closes
        // whichever disc is open by then, and does nothing if none is.
        BuildModeHost* host = BuildModeHost::Current();
        if (host && host->IsBottomOccupied()) host->RequestToClearBottom(this);
        if (host) {
            engine::Handle<MaterialExplorerPanel> self(this);
            host->AddToBackStack(std::make_shared<UndoCommand>(UndoCommand::Action([self] {
                if (MaterialExplorerPanel* p = self.Get()) p->SetSelected(std::nullopt);
            })));
        }
    }
    _selected = v;
    if (v && *v >= 0 && *v < static_cast<int>(_tileList.size())) {
        // All discs ignore clicks until the new panel has finished sliding in, so a quick second
        // click cannot switch discs in the middle of the animation.
        for (auto& t : _tileList)
            if (ColorPatternUI* tile = t.Get()) tile->SetInteraction(false);
        engine::Handle<MaterialExplorerPanel> self(this);
        _tileList[static_cast<std::size_t>(*v)]->SetSelected(true, [self] {
            if (MaterialExplorerPanel* p = self.Get())
                for (auto& t : p->_tileList)
                    if (ColorPatternUI* tile = t.Get()) tile->SetInteraction(true);
        });
    }
    // Raised only when the last disc closes; a switch between discs keeps the space in use.
    if (!v) OnCompleteUseBottomSpace.Raise();
}

void MaterialExplorerPanel::OnColorClicked(IRadioTile* tile) {
    // The disc is converted to IRadioTile before comparing, so both sides are pointers of the same
    // type. Clicking the disc that is already open leaves it open.
    for (std::size_t i = 0; i < _tileList.size(); ++i)
        if (static_cast<IRadioTile*>(_tileList[i].Get()) == tile) {
            if (_selected != std::optional<int>(static_cast<int>(i))) SetSelected(static_cast<int>(i));
            return;
        }
}

// Commits only inside the explorer: the builds' confirmed indices stay as they are, so the
// material builder itself still reports unsaved changes until its own Save().
void MaterialExplorerPanel::Save() {
    if (!dirty()) return;
    for (auto& c : _colorBuilds) c._committed = c.build->selected();
    if (_textureBuild.build) _textureBuild._committed = _textureBuild.build->Selected();
    RefreshState();
}

// Each SetSelected() raises an event that already refreshes the state, so the explorer may pass
// through half-reverted states; the calls at the end settle the final one.
void MaterialExplorerPanel::Revert() {
    if (!dirty()) return;
    for (auto& c : _colorBuilds)
        if (c.build->selected() != c._committed) c.build->SetSelected(c._committed);
    if (_textureBuild.build && _textureBuild.build->Selected() != _textureBuild._committed)
        _textureBuild.build->SetSelected(_textureBuild._committed);
    RefreshPreview();
    RefreshState();
}

void MaterialExplorerPanel::StepPattern(int delta) {
    ITextureBuild* t = _textureBuild.build.get();
    if (!t || t->Textures().empty()) return;
    const int n = static_cast<int>(t->Textures().size());
    // The second addition and remainder keep the index positive, as the C++ remainder takes the
    // sign of the left side. With four patterns, stepping back from 0 gives -1, then 3; stepping
    // on from 3 gives 4, then 0.
    t->SetSelected(((t->Selected() + delta) % n + n) % n);
    RefreshPreview();
    RefreshState();
}

void MaterialExplorerPanel::OnClickNext() { StepPattern(1); }
void MaterialExplorerPanel::OnClickPrevious() { StepPattern(-1); }

namespace {
// The coin purchase of a pattern for one gun: known by the per-gun key, so a pattern bought
// for another gun (whose own id is then recorded) can still be sold here.
class PatternForGun : public IItem {
public:
    // Wraps the pattern for the purchase only; name, lock state and price details still come from
    // the pattern.
    PatternForGun(std::shared_ptr<const ITextureItem> pattern, std::string gunId)
        : pattern_(std::move(pattern)), gunId_(std::move(gunId)) {}
    // Gun "g1" and pattern "p2" give "g1Cp2".
    std::string Id() const override { return gunId_ + "C" + pattern_->Id(); }
    bool Locked() const override { return pattern_->Locked(); }
    // Does nothing on purpose of the design here: the unlocking is done by UnlockShownPattern()
    // once the purchase reports success.
    void SetLocked(bool) override {}
    std::string Name() const override { return pattern_->Name(); }
    ::LockDetails LockDetails() const override { return pattern_->LockDetails(); }

private:
    std::shared_ptr<const ITextureItem> pattern_;
    std::string gunId_;
};
} // namespace

void MaterialExplorerPanel::UnlockShownPattern() {
    SetLocked(false);
    if (auto shown = ShownPatternItem()) {
        PrefManagerSim::SetLocked(shown->Id(), false); // the pattern's own id, as every purchase records
        // Repeated here because the SetLocked() call above reaches the item only when the
        // explorer's own flag changes.
        std::const_pointer_cast<ITextureItem>(shown)->SetLocked(false);
    }
    RefreshState();
}

void MaterialExplorerPanel::OnClickUnlock() {
    const auto shown = ShownPatternItem();
    MaterialBuilder* b = _materialBuilder.Get();
    // The gun is needed for its id, which is part of the purchase key.
    if (!shown || !shown->Locked() || !b || !b->Gun()) return;
    engine::Handle<MaterialExplorerPanel> self(this);
    // A purchase that does not go through leads to the offer of a video instead. The answer may
    // come after the explorer is gone, so it is held by a handle.
    ItemPurchaseHandler().BuyTheItem(std::make_shared<PatternForGun>(shown, b->Gun()->GunDetails().Id()),
                                     [self](bool bought) {
                                         MaterialExplorerPanel* p = self.Get();
                                         if (!p) return;
                                         if (bought) p->UnlockShownPattern();
                                         else p->OfferVideo();
                                     });
}

void MaterialExplorerPanel::OfferVideo() {
    ConfirmationPopUp* popUp = nullptr;
    // The build mode's own pop-up is preferred; the shared one is the fallback, and with neither
    // nothing is offered.
    if (BuildModeHost* host = BuildModeHost::Current()) popUp = host->confirmationPopUp();
    if (!popUp)
        if (SharedUIManager* ui = SharedUIManager::Instance()) popUp = ui->ConfirmantionPopUp();
    if (!popUp) return;
    if (AdsManager::IsVideoAvaliable(VideoType::Full)) {
        std::shared_ptr<ConfirmPopUpData> texts = confirmPopUpData ? confirmPopUpData : ResourceManager::defaultConfirmPopup();
        ConfirmPopUpData::Data data = texts ? texts->data : ConfirmPopUpData::Data{};
        data = ConfirmPopUpData::GetModified(data, {{ConfirmPopUpData::NAME_SYMBOL, ""}});
        engine::Handle<MaterialExplorerPanel> self(this);
        popUp->Show(data, [self](bool yes) {
            if (!yes) return;
            // Unlocking takes two answers: a yes in the pop-up, and then the report that the video
            // was watched. A no, or an unwatched video, leaves the pattern locked.
            AdsManager::ShowVideoAds(VideoType::Full, [self](bool watched) {
                if (MaterialExplorerPanel* p = self.Get(); p && watched) p->UnlockShownPattern();
            });
        });
        return;
    }
    ConfirmPopUpData::Data data = noAds ? noAds->data : ConfirmPopUpData::Data{};
    data = ConfirmPopUpData::GetModified(data, {{ConfirmPopUpData::NAME_SYMBOL, ""}});
    // Only a notice that no video is available, so the answer is ignored.
    popUp->Show(data, [](bool) {}, true);
}

// Lends panels from the front and takes them off the list, so no two discs hold the same one.
// Handles to destroyed panels are dropped on the way; null means none is free.
ColorSwatchPanel* MaterialExplorerPanel::GetColorSwatchPanel() {
    while (!colorSwatchPanels.empty()) {
        ColorSwatchPanel* panel = colorSwatchPanels.front().Get();
        colorSwatchPanels.erase(colorSwatchPanels.begin());
        if (panel) return panel;
    }
    return nullptr;
}

void MaterialExplorerPanel::ReturnColorSwatchPanel(ColorSwatchPanel* panel) {
    // Goes to the back of the list. With panels A and B, a disc that held A puts it behind B, so
    // the next disc gets B while A is still sliding out.
    if (panel) colorSwatchPanels.emplace_back(panel);
}

} // namespace MaterialExplorer
