// BuildPanelScript: the panel of the workshop's build mode. One button per item-based part
// builder of the gun, each kept over its part on screen (IFollower); tapping one opens that
// builder's item strip at the bottom and hides the other buttons. Equipping an item whose
// extras are builders shows their buttons, or for a material builder the material explorer.
// Every opening step is pushed on the workshop's back stack, so back walks the navigation
// backwards. Leaving with unsaved changes asks "Do you want to save build?": yes opens the
// save panel (asked again if it is left without saving), no reverts the build.
//
// It is a bottom filler (the open strip holds the bottom of the screen), a sub-menu container
// (while a strip is open the workshop's mode buttons are disabled) and an exit resolver.
//
// Designer fields: "_loadSavePanel" (the LoadSavePanel, or an ILoadSavePanel), "buttonContentPanel" (a full-screen
// rectangle the buttons live in), "buildPartScrollPanelPrefab" (strip template),
// "buildPartScrollPanelContainer" (the bottom strip's rectangle), "materialExplorerPanel",
// "loadSaveButton" (a Button, bound to OnClickLoadSave).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/FieldsFwd.h"
#include "game/customisation/BuildModeHost.h"
#include "game/customisation/GunBuilder.h"
#include "game/customisation/TileScrollPanels.h"
#include "game/foundation/IInitializable.h"
#include "game/foundation/SharedContracts.h"
#include "game/workshop/WorkshopContracts.h" // IBuildPanel (header only)

#include <functional>
#include <map>
#include <vector>

namespace engine {
class Button;
class RectTransform;
} // namespace engine
namespace MaterialExplorer {
class MaterialExplorerPanel;
}

class BuildPanelScript : public engine::Component,
                         public IInitializable<IGunBuilder*>,
                         public IDisposable,
                         public IBuildPanel,
                         public IResolve,
                         public IBottomFiller,
                         public ISubMenuContainer {
public:
    static constexpr const char* SAVE_QUESTION = "Do you want to save build?";
    static constexpr const char* SAVE_HEADER = "Save?";

    struct PartBuilderAndButton {
        engine::Handle<ItemablePartBuilder> partBuilder;
        engine::Handle<engine::SceneObject> button;
    };

    static void DeclareFields(engine::FieldSet<BuildPanelScript>& f);

    bool inilized() const override { return inilized_; }
    void Init(IGunBuilder* builder) override;
    // The workshop hands over the gun's builder as the gun knows it.
    void Init(IGunOwned* gunBuilder) override { Init(dynamic_cast<IGunBuilder*>(gunBuilder)); }
    void Dispose() override {}
    bool Showing() const override;
    void SetShowing(bool showing);
    void Show(bool animate, std::function<void()> onFinished) override;
    void Hide(bool animate, std::function<void()> onFinished) override;
    void Resolve(std::function<void()> onComplete) override;
    BottomFillerState bottomFillerState() const override;
    void Clear() override;
    void Fill() override;
    bool showingSubMenu() const override { return _currentlyActiveScrollPanel.Get() != nullptr; }

    // A part-builder button was tapped.
    void OnRequestToPartBuild(ItemablePartBuilder* partBuilder);
    // The save button: opens the save panel.
    void OnClickLoadSave();

    IGunBuilder* builder() const { return _builder.Get(); }
    BuildPartScrollPanel* currentlyActiveScrollPanel() const { return _currentlyActiveScrollPanel.Get(); }
    // The builders whose buttons (or the explorer) are shown now; those since destroyed are left out.
    std::vector<IPartBuild*> currentlyActiveBuilders() const;
    BuildPartScrollPanel* StripOf(const IPartBuild* builder) const;
    engine::SceneObject* ButtonOf(const IPartBuild* builder) const;
    std::vector<BuildPartScrollPanel*> buildPartScrollPanels() const;

    // The workshop's LoadSavePanel (game/storage), or any component that is an ILoadSavePanel.
    engine::Handle<engine::Component> _loadSavePanel;
    engine::Handle<engine::RectTransform> buttonContentPanel;
    engine::TemplateRef buildPartScrollPanelPrefab;
    engine::Handle<engine::RectTransform> buildPartScrollPanelContainer;
    engine::Handle<MaterialExplorer::MaterialExplorerPanel> materialExplorerPanel;
    engine::Handle<engine::Button> loadSaveButton;

protected:
    void OnDestroyed() override;

private:
    struct SavePanel {
        IActivable* panel = nullptr;
        engine::Event<>* onExit = nullptr;
    };
    static SavePanel SavePanelOf(engine::Component* component);
    SavePanel savePanel() const { return SavePanelOf(_loadSavePanel.Get()); }
    engine::Task SetUp(IGunBuilder* builder);
    void SetCurrentlyActiveScrollPanel(BuildPartScrollPanel* panel);
    void SetBuilders(const std::vector<IPartBuild*>& builders, bool active);
    void OnEquip(std::shared_ptr<IBuildItem> item);
    void FinishHide(std::function<void()> onFinished);

    engine::Handle<IGunBuilder> _builder;
    std::map<const IPartBuild*, engine::Handle<BuildPartScrollPanel>> partBuilderVsScrollDict;
    std::vector<PartBuilderAndButton> buildersUiDetailsList;
    engine::Handle<BuildPartScrollPanel> _currentlyActiveScrollPanel;
    std::vector<engine::Handle<IPartBuild>> currentlyActiveBuilders_;
    engine::Routine setUp_;
    engine::EventToken selectionToken_, equipToken_;
    bool inilized_ = false;
};

// Keeps its button over a point of the scene on screen: the main camera's viewport point of
// the target, times the size of the root canvas (the workshop's follow button behaves so).
class BuildButtonFollower : public engine::Component, public IFollower {
public:
    static void DeclareFields(engine::FieldSet<BuildButtonFollower>& f);
    engine::Transform* targetTransform() const override { return target_.Get(); }
    void SetTargetTransform(engine::Transform* target) override { target_ = target; }

protected:
    void OnCreated() override;
    void OnLateFrame() override;

private:
    engine::Handle<engine::Transform> target_;
};
