// The builders of one customisation slot.
//
// PartBuild: a component the gun builder hands its gun to. ItemablePartBuilder: a slot with a
// list of items, of which one is committed (Selected), one is shown (CurrentlyActive; a
// preview while it differs) and one was committed at the last save (saveSelected):
//
//   None --SelectItem(other)--> WaitingForCommit --CommitSelection / RevertItem--> None
//   dirty: Selected != saveSelected, until Save() or Revert()
//
// GoTypePartBuilder switches part objects (exactly one shown), MaterialTypePartBuilder the
// material of one renderer. Their lists hold lock-aware wrappers of the designer items: an
// item is locked while it is pre-locked and no unlock of its id is recorded (GlobalHandler).
// UnlockItem sells a locked item for coins and, when the player declines or cannot pay, offers
// a rewarded video.
//
// Designer fields: "confirmPopUpData", "noAds" (pop-up texts); GoTypePartBuilder
// "_buildItemGoTypes"; MaterialTypePartBuilder "meshRenderer", "_buildItemMaterialTypes".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/customisation/BuildContracts.h"
#include "game/customisation/BuildItems.h"
#include "game/foundation/IInitializable.h"
#include "game/shell/ConfirmationPopUp.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class MeshRenderer;
}
class Gun;

class PartBuild : public engine::Component, public virtual IPartBuild {
public:
    ::Gun* Gun() const override;
    // Set by the gun builder before it initialises the builder.
    virtual void SetGun(::Gun* gun);

private:
    engine::Handle<::Gun> gun_;
};

class ItemablePartBuilder : public PartBuild,
                            public IExtraPart,
                            public IItemablePartBuild,
                            public IInitializable<> {
public:
    enum class State { None = 0, WaitingForCommit = 1 };
    class IUnLockableBuildItem : public virtual IBuildItem {};

    static constexpr const char* NOT_WAITING_FOR_COMMIT = " The Current state is not in waiting for commit";

    static void DeclareFields(engine::FieldSet<ItemablePartBuilder>& f);

    ::Gun* Gun() const override { return PartBuild::Gun(); }
    void Save() override;
    bool dirty() const override { return saveSelected != _selected; }
    void Revert() override;

    std::optional<int> Selected() const override { return _selected; }
    std::optional<int> CurrentlyActive() const override { return _currentlyActive; }
    std::optional<int> saveSelectedIndex() const { return saveSelected; }
    bool SelectItem(const std::string& itemId) override;
    std::shared_ptr<IBuildItem> GetItem(int index) const override;
    std::shared_ptr<IBuildItem> GetItem(const std::string& id) const override;
    void RevertItem() override;
    void RemoveSelection();
    void UnlockItem(const std::string& itemId, std::function<void(bool)> onFinished) override;
    void CommitSelection() override;

    bool Initialized() const override { return initialized_; }
    void Init() override;
    BuildItemList BuildItems() const override;
    std::shared_ptr<IBuildItem> SelectedItem() const;
    State currentState() const { return _currentlyActive != _selected ? State::WaitingForCommit : State::None; }

    // Raises OnItemUpdated when anybody listens.
    void UpdatedItem(IBuildItem* item);

    // Pop-up texts of the rewarded-video offer; nullptr: the default offer.
    std::shared_ptr<ConfirmPopUpData> confirmPopUpData;
    std::shared_ptr<ConfirmPopUpData> noAds;

protected:
    virtual std::vector<std::shared_ptr<IUnLockableBuildItem>> GetInitialBuildItems() = 0;
    virtual std::vector<IBuildItem*> GetBuildItemWithoutProgress() = 0;
    virtual void OnItemSelected(IBuildItem* previous, IBuildItem* current) = 0;
    virtual void OnItemReverted(IBuildItem* previous, IBuildItem* current) = 0;
    virtual void OnRemovedSelection(IBuildItem* item) = 0;

    std::vector<std::shared_ptr<IUnLockableBuildItem>> buildItemList;

private:
    int IndexOf(const std::string& itemId) const;
    IBuildItem* At(std::optional<int> index) const;
    void RecordUnlock(IBuildItem& item);
    void OfferRewardedVideo(std::shared_ptr<IBuildItem> item, std::function<void(bool)> onFinished);

    std::optional<int> _selected;
    std::optional<int> _currentlyActive;
    std::optional<int> saveSelected;
    bool initialized_ = false;
};

class GoTypePartBuilder : public ItemablePartBuilder {
public:
    static void DeclareFields(engine::FieldSet<GoTypePartBuilder>& f);

    void Init() override;

    // Shows or hides its part object; everything else is the wrapped item's.
    class BuildItemGOTypeDecorator : public IBuildItemGoType, public IUnLockableBuildItem {
    public:
        explicit BuildItemGOTypeDecorator(BuildItemGoType* item) : item_(item) {}
        std::shared_ptr<engine::Sprite> Icon() const override { return item_->Icon(); }
        std::string Id() const override { return item_->Id(); }
        std::string Name() const override { return item_->Name(); }
        ::LockDetails LockDetails() const override { return item_->LockDetails(); }
        std::vector<IExtraPart*> Extras() const override { return item_->Extras(); }
        bool HasExtra() const override { return item_->HasExtra(); }
        engine::SceneObject* PartGO() const override { return item_->PartGO(); }
        bool Active() const override { return item_->Active(); }
        void SetActive(bool active) override { item_->SetActive(active); }
        bool Locked() const override;
        void SetLocked(bool locked) override;
        const BuildItemGoType& item() const { return *item_; }

    private:
        BuildItemGoType* item_;
    };

    std::vector<BuildItemGoType> _buildItemGoTypes;

protected:
    std::vector<std::shared_ptr<IUnLockableBuildItem>> GetInitialBuildItems() override;
    std::vector<IBuildItem*> GetBuildItemWithoutProgress() override;
    void OnItemSelected(IBuildItem* previous, IBuildItem* current) override;
    void OnItemReverted(IBuildItem* previous, IBuildItem* current) override;
    void OnRemovedSelection(IBuildItem* item) override;
};

class MaterialTypePartBuilder : public ItemablePartBuilder {
public:
    static void DeclareFields(engine::FieldSet<MaterialTypePartBuilder>& f);

    void Init() override;
    engine::MeshRenderer* meshRenderer() const { return _meshRenderer.Get(); }

    // Its own Active flag; everything else is the wrapped item's.
    class BuildItemMaterialTypeDecorator : public IBuildItemMaterialType, public IUnLockableBuildItem {
    public:
        BuildItemMaterialTypeDecorator(BuildItemMaterialType* item, bool active) : item_(item), active_(active) {}
        std::string Id() const override { return item_->Id(); }
        std::string Name() const override { return item_->Name(); }
        std::shared_ptr<engine::Sprite> Icon() const override { return item_->Icon(); }
        std::vector<IExtraPart*> Extras() const override { return item_->Extras(); }
        bool HasExtra() const override { return item_->HasExtra(); }
        std::shared_ptr<engine::Material> Material() const override { return item_->Material(); }
        ::LockDetails LockDetails() const override { return item_->LockDetails(); }
        bool Active() const override { return active_; }
        void SetActive(bool active) override { active_ = active; }
        bool Locked() const override;
        void SetLocked(bool locked) override;

    private:
        BuildItemMaterialType* item_;
        bool active_;
    };

    // A material's name as the slot compares it: without "(Instance)" and without blanks.
    static std::string ComparableName(std::string name);

    engine::Handle<engine::MeshRenderer> _meshRenderer;
    std::vector<BuildItemMaterialType> _buildItemMaterialTypes;

protected:
    std::vector<std::shared_ptr<IUnLockableBuildItem>> GetInitialBuildItems() override;
    std::vector<IBuildItem*> GetBuildItemWithoutProgress() override;
    void OnItemSelected(IBuildItem* previous, IBuildItem* current) override;
    void OnItemReverted(IBuildItem* previous, IBuildItem* current) override;
    void OnRemovedSelection(IBuildItem* item) override;

private:
    void Apply(IBuildItem* item);
};
