// The contracts every customisation builder and panel shares: the items a slot offers
// (IBuildItem and its family), the save-and-revert pair of a builder, and the builder of one
// slot (IItemablePartBuild). Items and builders are read through these; the concrete records
// live in BuildItems.h, the builders in PartBuilders.h and MaterialBuilder.h.
#pragma once

#include "engine/core/Event.h"
#include "game/gun/ISaveable.h"
#include "game/shell/IItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Material;
class SceneObject;
class Sprite;
} // namespace engine
class Gun;

// Marks a builder that an item can list as an extra: offered while that item is equipped.
class IExtraPart {
public:
    virtual ~IExtraPart() = default;
};

class IItemWithSpriteIcon : public virtual IItem {
public:
    virtual std::shared_ptr<engine::Sprite> Icon() const = 0;
};

class IItemWithExtra : public virtual IItem {
public:
    // The builders among the item's extras, in designer order.
    virtual std::vector<IExtraPart*> Extras() const = 0;
    // True when the designer listed any extra at all (builder or not).
    virtual bool HasExtra() const = 0;
};

class IBuildItem : public virtual IItemWithExtra, public virtual IItemWithSpriteIcon {
public:
    // Whether this item is the one applied to the gun now.
    virtual bool Active() const = 0;
    virtual void SetActive(bool active) = 0;
};

class IBuildItemGoType : public virtual IBuildItem {
public:
    virtual engine::SceneObject* PartGO() const = 0;
};

class IBuildItemMaterialType : public virtual IBuildItem {
public:
    virtual std::shared_ptr<engine::Material> Material() const = 0;
};

// Something with changes since its last save.
class IDirty {
public:
    virtual ~IDirty() = default;
    virtual bool dirty() const = 0;
};

class ISaveAndRevertable : public ISaveable, public IDirty {
public:
    // Back to the state of the last save.
    virtual void Revert() = 0;
};

class IPartBuild : public ISaveAndRevertable {
public:
    virtual ::Gun* Gun() const = 0;
};

using BuildItemList = std::vector<std::shared_ptr<IBuildItem>>;

// The builder of one slot: which item is committed (Selected), which is shown now
// (CurrentlyActive, a preview when it differs) and how to change either.
class IItemablePartBuild : public virtual IPartBuild {
public:
    engine::Event<IBuildItem*> OnItemUpdated;

    virtual BuildItemList BuildItems() const = 0;
    virtual std::optional<int> Selected() const = 0;
    virtual std::optional<int> CurrentlyActive() const = 0;
    virtual bool SelectItem(const std::string& itemId) = 0;
    virtual void CommitSelection() = 0;
    virtual std::shared_ptr<IBuildItem> GetItem(const std::string& id) const = 0;
    virtual std::shared_ptr<IBuildItem> GetItem(int index) const = 0;
    virtual void RevertItem() = 0;
    virtual void UnlockItem(const std::string& itemId, std::function<void(bool)> onFinished) = 0;
};

// One step of the workshop's back stack: undoes the navigation step that pushed it.
class ICommand {
public:
    virtual ~ICommand() = default;
    virtual void Execute() = 0;
};

class UndoCommand : public ICommand {
public:
    using Action = std::function<void()>;
    using ActionWithCallback = std::function<void(std::function<void()> completed)>;

    explicit UndoCommand(Action undo) : UndoAction(std::move(undo)) {}
    explicit UndoCommand(ActionWithCallback undo) : UndoActionWithCallback(std::move(undo)) {}

    // Runs the undo step; OnFinished is raised once it has completed (at once for a plain
    // action, when the action calls back for one with a callback, never with neither).
    void Execute() override;

    Action UndoAction;
    ActionWithCallback UndoActionWithCallback;
    engine::Event<> OnFinished;
};
