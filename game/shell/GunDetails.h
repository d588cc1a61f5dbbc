// The gun catalogue: GunDetails (one designer entry), IGunDetails (what the game reads of a
// gun), UpdatedGunDetailsDecorator (an entry merged with the player's saved build slots and
// live lock flag) and GunsScriptable (the ordered catalogue, data/catalogue.json).
#pragma once

#include "engine/data/FieldsFwd.h"
#include "engine/data/LoadReport.h"
#include "game/shell/GunBuild.h"
#include "game/shell/IItem.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

class IGunDetails : public IItem {
public:
    virtual std::string gunType() const = 0;
    virtual std::string magazineBulletsNumber() const = 0;
    virtual std::string cartridge() const = 0;
    virtual const std::vector<GunBuild>& gunBuilds() const = 0;
    virtual void SetGunBuilds(std::vector<GunBuild> builds) = 0;
    virtual const engine::TemplateRef& gunPrefab() const = 0;
    // The template shown in the gun selection; the gun template itself when unset.
    virtual const engine::TemplateRef& selectionPrefab() const = 0;
};

// One catalogue entry, as the designer wrote it.
class GunDetails : public IGunDetails {
public:
    std::string Id() const override { return _id.empty() ? "0" : _id; }
    bool Locked() const override { return _locked; } // whether the gun starts locked
    void SetLocked(bool locked) override { _locked = locked; }
    std::string Name() const override { return _name; }
    ::LockDetails LockDetails() const override { return _lockDetails; }
    std::string gunType() const override { return _gunType; }
    std::string magazineBulletsNumber() const override { return _magazineBulletsNumber; }
    std::string cartridge() const override { return _cartridge; }
    const std::vector<GunBuild>& gunBuilds() const override { return _gunBuilds; }
    void SetGunBuilds(std::vector<GunBuild> builds) override;
    const engine::TemplateRef& gunPrefab() const override { return _gunPrefab; }
    const engine::TemplateRef& selectionPrefab() const override {
        return _selectionPrefab.Empty() ? _gunPrefab : _selectionPrefab;
    }

    std::string _name, _gunType, _magazineBulletsNumber, _cartridge;
    std::string _id;
    engine::TemplateRef _gunPrefab, _selectionPrefab;
    std::vector<GunBuild> _gunBuilds;
    bool _locked = false;
    ::LockDetails _lockDetails;
};

// A catalogue entry with the player's state: saved slot names and locks merged over the
// catalogue's slots, and a lock that reads and writes the stored unlock flag.
class UpdatedGunDetailsDecorator : public IGunDetails {
public:
    explicit UpdatedGunDetailsDecorator(const GunDetails& entry);

    std::string Id() const override { return id; }
    // False when the catalogue sells the gun unlocked; else the stored flag of its id.
    bool Locked() const override;
    void SetLocked(bool locked) override;
    std::string Name() const override { return name; }
    ::LockDetails LockDetails() const override { return lockDetails; }
    std::string gunType() const override { return type; }
    std::string magazineBulletsNumber() const override { return magazine; }
    std::string cartridge() const override { return cartridgeText; }
    const std::vector<GunBuild>& gunBuilds() const override { return builds; }
    // Re-stamps every slot with this gun's id and its position.
    void SetGunBuilds(std::vector<GunBuild> newBuilds) override;
    const engine::TemplateRef& gunPrefab() const override { return prefab; }
    const engine::TemplateRef& selectionPrefab() const override { return selection; }

private:
    std::string id, name, type, magazine, cartridgeText;
    engine::TemplateRef prefab, selection;
    ::LockDetails lockDetails;
    bool catalogueLocked = false;
    std::vector<GunBuild> builds;
};

// The ordered catalogue.
class GunsScriptable {
public:
    const std::vector<GunDetails>& gunDetailsCollection() const { return _gunDetailsList; }

    // Reads {"_gunDetailsList": [entry, …]}; problems go to `report` as
    // "file: _gunDetailsList[i]: field: message". Each slot is stamped with its gun and position.
    static GunsScriptable Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file);

    std::vector<GunDetails> _gunDetailsList;
};
