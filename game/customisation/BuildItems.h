// The items of the customisation slots: plain designer records held in a builder's list.
//
//   ItemWithSpriteIcon     "_name", "_preLocked", "_icon" (a sprite), "lockDetails" {"Coins"}
//   BuildItem              + "_extras": components; those that are builders (IExtraPart) are
//                          offered while the item is equipped
//   BuildItemGoType        + "_partGO": the part object this choice shows (required)
//   BuildItemMaterialType  + "_material": the material this choice puts on the slot's renderer (required)
//
// A part item's id is its object's path below the gun's root (GlobalHandler::GetUniqueID), a
// material item's the material's name; unlocks are recorded under these ids.
#pragma once

#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/customisation/BuildContracts.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Component;
}

class ItemWithSpriteIcon : public virtual IItemWithSpriteIcon {
public:
    static void DeclareFields(engine::FieldSet<ItemWithSpriteIcon>& f);

    ::LockDetails LockDetails() const override { return lockDetails; }
    std::string Id() const override { return _name; }
    bool Locked() const override { return _preLocked; }
    void SetLocked(bool locked) override { _preLocked = locked; }
    std::string Name() const override { return _name; }
    virtual void SetName(std::string name) { _name = std::move(name); }
    std::shared_ptr<engine::Sprite> Icon() const override { return _icon; }
    virtual void SetIcon(std::shared_ptr<engine::Sprite> icon) { _icon = std::move(icon); }

    std::string _name;
    bool _preLocked = false;
    std::shared_ptr<engine::Sprite> _icon;
    ::LockDetails lockDetails;
};

class ItemWithExtra : public ItemWithSpriteIcon, public virtual IItemWithExtra {};

class BuildItem : public ItemWithExtra, public virtual IBuildItem {
public:
    static void DeclareFields(engine::FieldSet<BuildItem>& f);

    std::vector<IExtraPart*> Extras() const override;
    bool HasExtra() const override { return !_extras.empty(); }

    std::vector<engine::Handle<engine::Component>> _extras;
};

class BuildItemGoType : public BuildItem, public virtual IBuildItemGoType {
public:
    static void DeclareFields(engine::FieldSet<BuildItemGoType>& f);

    std::string Id() const override;
    std::string Name() const override;
    std::shared_ptr<engine::Sprite> Icon() const override;
    bool Active() const override;
    void SetActive(bool active) override;
    engine::SceneObject* PartGO() const override { return _partGO.Get(); }
    virtual bool Initialized() const { return initialized_; }
    // Computes and keeps the id once.
    virtual void Init();

    engine::Handle<engine::SceneObject> _partGO;

private:
    mutable std::string _id;
    bool initialized_ = false;
};

class BuildItemMaterialType : public BuildItem, public virtual IBuildItemMaterialType {
public:
    static void DeclareFields(engine::FieldSet<BuildItemMaterialType>& f);

    std::string Id() const override;
    std::string Name() const override;
    std::shared_ptr<engine::Sprite> Icon() const override { return _icon; }
    bool Active() const override { return active_; }
    void SetActive(bool active) override { active_ = active; }
    std::shared_ptr<engine::Material> Material() const override { return _material; }

    std::shared_ptr<engine::Material> _material;

private:
    bool active_ = false;
};
