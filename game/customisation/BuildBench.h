// BuildBench: a small stage for a gun's build mode on its own — the host the build panel and
// the material explorer need (confirmation pop-up, back stack, bottom strip, exit resolvers),
// a gun whose builder it initialises, and the back key. The workshop scene hosts the build
// panel the same way; the bench lets the customisation be played and checked without it.
//
// Back (the device back key or OnClickBack): with navigation steps on the back stack, undo
// the last one; with none, leave the build mode (hiding the panel asks the save question
// first when the build has changes) and show it again once it has gone.
//
// BuildBenchSavePanel stands in for the workshop's save panel: Save saves the gun build and
// leaves, Close leaves without saving.
//
// Designer fields: BuildBench "_gun" (the gun's root, with Gun and GunBuilder), "_gunId"
// (the id its details carry; per-gun unlocks use it), "_buildPanel", "_confirmationPopUp";
// BuildBenchSavePanel "_gunBuilder". Bind buttons to BuildBench.OnClickBack,
// BuildBenchSavePanel.Save and BuildBenchSavePanel.Exit.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FieldsFwd.h"
#include "game/customisation/BuildModeHost.h"

#include <memory>
#include <string>
#include <vector>

class BuildPanelScript;
class ConfirmationPopUp;
class GunBuilder;

class BuildBench : public engine::Component, public BuildModeHost {
public:
    static void DeclareFields(engine::FieldSet<BuildBench>& f);

    ConfirmationPopUp* confirmationPopUp() const override;
    void AddToBackStack(std::shared_ptr<ICommand> command) override { backStack_.push_back(std::move(command)); }
    void AddToResolveBeforeExit(IResolve* resolver) override;
    void RemoveFromResolveBeforeExit(IResolve* resolver) override;
    void AddToBottomFillers(IBottomFiller* filler) override;
    void RemoveFromBottomFillers(IBottomFiller* filler) override;
    bool IsBottomOccupied() const override;
    void RequestToClearBottom(IBottomClearable* user) override;

    void OnClickBack();
    std::size_t backStackSize() const { return backStack_.size(); }
    bool Ready() const { return ready_; }
    GunBuilder* gunBuilder() const;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    engine::Task Start();

    engine::Handle<engine::SceneObject> _gun;
    std::string _gunId = "bench";
    engine::Handle<BuildPanelScript> _buildPanel;
    engine::Handle<ConfirmationPopUp> _confirmationPopUp;
    std::vector<std::shared_ptr<ICommand>> backStack_;
    std::vector<IResolve*> resolvers_;
    std::vector<IBottomFiller*> fillers_;
    engine::Routine start_;
    bool ready_ = false;
};

class BuildBenchSavePanel : public engine::Component, public ILoadSavePanel {
public:
    static void DeclareFields(engine::FieldSet<BuildBenchSavePanel>& f);
    bool active() const override { return Owner().ActiveSelf(); }
    void SetActive(bool value) override { Owner().SetActive(value); }
    void Save();
    void Exit();

private:
    engine::Handle<GunBuilder> _gunBuilder;
};
