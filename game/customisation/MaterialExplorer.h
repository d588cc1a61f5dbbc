// The material explorer: the editor of one material builder while the build panel shows it.
// A preview object carries the edited part's material; one colour disc per colour property
// sits on an arc beside it (tapping one opens a swatch panel of that property's colours);
// previous and next step through the camouflage patterns. Every change shows on the gun at
// once; apply keeps it while the explorer stays open, revert goes back to the last applied
// state, hiding drops what was not applied. A pattern locked for this gun cannot be applied
// until it is bought for coins or unlocked with a rewarded video.
//
// Applying here does not save the material builder: the gun build stays dirty until it is
// saved (the build panel's save question).
//
// Designer fields: MaterialExplorerPanel "textureMeshRenderer", "colorPrefab" (a
// ColorPatternUI template), "stepAngle", "radius", "colorSwatchPanels", "applyBtn",
// "revertBtn", "unlockBtn", "lockEffectGO", "confirmPopUpData", "noAds"; bind the buttons to
// Save, Revert, OnClickUnlock, OnClickPrevious, OnClickNext. ColorPatternUI "selectedGm",
// "meshRenderer" (its own material's "_Color" shows the colour); its ColliderButton's onClick
// calls OnClickButton. ColorSwatchPanel "anim" (bool "Show"), "colorTileUiPrefab", "content".
// ColorTileUI "selectedEffectGo", "displayImg"; its button calls OnClickButton.
//
// "_viewCamera" (optional Camera), "_viewPoint" (x, y: where on the camera's view, 0..1 from
// the bottom left; z: metres in front of the camera) and "_viewScale" (the explorer's scale per
// metre of the view's shorter half side there): with a camera, the explorer keeps itself in that
// camera's view while it shows, turned as the camera is, so it is on screen and of one size
// however near the camera frames the gun (a pistol is framed from a hand's width away).
// "_viewPointPortrait", when set, is used instead in an upright window.
// The discs are placed in the explorer's own axes, so they stay on their arc around the preview.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/customisation/BuildModeHost.h"
#include "game/customisation/MaterialBuilder.h"
#include "game/foundation/SharedContracts.h"
#include "game/shell/ConfirmationPopUp.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Button;
class Camera;
class MeshRenderer;
class UiImage;
} // namespace engine

namespace MaterialExplorer {

class ColorSwatchPanel;

class IRadioTile {
public:
    virtual ~IRadioTile() = default;
    engine::Event<IRadioTile*> OnClick;
    virtual bool selected() const = 0;
    virtual bool interaction() const = 0;
    virtual void SetInteraction(bool value) = 0;
    virtual void SetSelected(bool selected, std::function<void()> onFinished) = 0;
};

class IColorSwatchPanelProvider {
public:
    virtual ~IColorSwatchPanelProvider() = default;
    virtual ColorSwatchPanel* GetColorSwatchPanel() = 0;
    virtual void ReturnColorSwatchPanel(ColorSwatchPanel* panel) = 0;
};

class ColorTileUI : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<ColorTileUI>& f);
    engine::Color color() const;
    void SetColor(const engine::Color& c);
    bool selected() const;
    void SetSelected(bool value);
    void OnClickButton() { OnClicked.Raise(this); }
    engine::Event<ColorTileUI*> OnClicked;

    engine::Handle<engine::SceneObject> selectedEffectGo;
    engine::Handle<engine::UiImage> displayImg;
};

class ColorSwatchPanel : public engine::Component, public IShowHideable {
public:
    static constexpr const char* SHOW_HASH = "Show";
    static constexpr float SHOW_SECONDS = 0.2f;

    static void DeclareFields(engine::FieldSet<ColorSwatchPanel>& f);

    const ColorItems& viewModel() const { return colors_; }
    void SetViewModel(const ColorItems& colors);
    int selected() const { return _selected; }
    void SetSelected(int v);
    bool Showing() const override { return Owner().ActiveSelf() && !hiding_; }
    void Show(bool animate, std::function<void()> onFinished) override;
    void Hide(bool animate, std::function<void()> onFinished) override;
    const std::vector<engine::Handle<ColorTileUI>>& colorTileUis() const { return colorTileUis_; }
    engine::Event<int> OnSelectionChanged;

    engine::Handle<engine::Animator> anim;
    engine::TemplateRef colorTileUiPrefab;
    engine::Handle<engine::SceneObject> content;

private:
    void OnTileClicked(ColorTileUI* tile);
    void SetShow(bool show);

    ColorItems colors_;
    bool hasViewModel_ = false;
    int _selected = -1;
    std::vector<engine::Handle<ColorTileUI>> colorTileUis_;
    unsigned showSerial_ = 0; // a later show cancels a pending hide
    bool hiding_ = false;
};

class ColorPatternUI : public engine::Component, public IRadioTile {
public:
    static constexpr const char* COLOR_PROPERTY = "_Color";

    static void DeclareFields(engine::FieldSet<ColorPatternUI>& f);

    bool selected() const override { return _selected; }
    bool interaction() const override { return interaction_; }
    void SetInteraction(bool value) override { interaction_ = value; }
    void SetSelected(bool selected, std::function<void()> onFinished) override;
    IColorBuild* colorBuild() const { return _colorBuild.get(); }
    void SetColorBuild(std::shared_ptr<IColorBuild> build);
    ColorSwatchPanel* colorSwatchPanel() const { return _colorSwatchPanel.Get(); }
    void OnClickButton();

    engine::Handle<engine::SceneObject> selectedGm;
    engine::Handle<engine::MeshRenderer> meshRenderer;
    IColorSwatchPanelProvider* colorSwatchPanelProvider = nullptr; // the explorer that made the tile

protected:
    void OnEnabled() override;
    void OnDestroyed() override;

private:
    void ShowColor(int index);
    void OnSwatchChosen(int index);
    void ReleasePanel();

    bool interaction_ = true;
    bool _selected = false;
    std::shared_ptr<IColorBuild> _colorBuild;
    engine::EventToken buildToken_, panelToken_;
    engine::Handle<ColorSwatchPanel> _colorSwatchPanel;
};

class MaterialExplorerPanel : public engine::Component,
                              public IShowHideable,
                              public IBottomClearable,
                              public ISaveAndRevertable,
                              public IColorSwatchPanelProvider {
public:
    enum class ProgressState { None = 0, Modified = 1, Saved = 2 };
    static constexpr const char* NO_BUILDER = "you have to set material builder before show";

    // The explorer's own committed index of one build; applying here sets it, not the builder's.
    template <typename Build>
    struct Decorated {
        std::shared_ptr<Build> build;
        int _committed = 0;
    };

    static void DeclareFields(engine::FieldSet<MaterialExplorerPanel>& f);

    MaterialBuilder* materialBuilder() const { return _materialBuilder.Get(); }
    void SetMaterialBuilder(MaterialBuilder* builder);
    bool Showing() const override { return Owner().ActiveSelf(); }
    void Show(bool animate, std::function<void()> onFinished) override;
    void Hide(bool animate, std::function<void()> onFinished) override;
    std::optional<int> Selected() const { return _selected; }
    void SetSelected(std::optional<int> v);
    bool dirty() const override;
    void Save() override;
    void Revert() override;
    void OnClickNext();
    void OnClickPrevious();
    void OnClickUnlock();
    ProgressState CurrentProgressState() const { return _progressState.value_or(ProgressState::None); }
    void SetCurrentProgressState(ProgressState state);
    bool Locked() const { return locked_; }
    void SetLocked(bool value);
    ColorSwatchPanel* GetColorSwatchPanel() override;
    void ReturnColorSwatchPanel(ColorSwatchPanel* panel) override;
    const std::vector<engine::Handle<ColorPatternUI>>& tiles() const { return _tileList; }
    int shownPattern() const;

    engine::Handle<engine::MeshRenderer> textureMeshRenderer;
    engine::TemplateRef colorPrefab;
    float stepAngle = 30.0f;
    float radius = 3.0f;
    std::vector<engine::Handle<ColorSwatchPanel>> colorSwatchPanels;
    engine::Handle<engine::Button> applyBtn, revertBtn, unlockBtn;
    engine::Handle<engine::SceneObject> lockEffectGO;
    std::shared_ptr<ConfirmPopUpData> confirmPopUpData, noAds;
    engine::Handle<engine::Camera> _viewCamera;
    glm::vec3 _viewPoint{0.5f, 0.5f, 1.0f};
    glm::vec3 _viewPointPortrait{-1.0f, -1.0f, -1.0f}; // negative: the same as _viewPoint
    float _viewScale = 1.0f;

    // Puts the explorer in the view camera's view (nothing without a camera).
    void PlaceInView();

protected:
    void OnLateFrame() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void Subscribe(bool on);
    void SetUp();
    void RefreshPreview();
    void RefreshState();
    void RefreshButtons();
    void OnColorClicked(IRadioTile* tile);
    void StepPattern(int delta);
    void UnlockShownPattern();
    void OfferVideo();
    std::shared_ptr<const ITextureItem> ShownPatternItem() const;

    std::optional<ProgressState> _progressState;
    std::vector<engine::Handle<ColorPatternUI>> _tileList;
    engine::Handle<MaterialBuilder> _materialBuilder;
    std::vector<Decorated<IColorBuild>> _colorBuilds;
    Decorated<ITextureBuild> _textureBuild;
    std::vector<engine::EventToken> buildTokens_;
    std::optional<int> _selected;
    bool locked_ = false;
};

} // namespace MaterialExplorer
