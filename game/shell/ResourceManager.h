// ResourceManager: the process-wide owner of the gun catalogue and the range's stage tables,
// and of the player's economy: the coin balance (preference "Coins") with its change event,
// unlocking items for coins, and each gun's progress through its stages ("Lvl_" + gun id).
//
// It is a scene component set up by designers (the managers template): _gunsScriptable
// names the catalogue, _levelGroup one stage table per gun, indexed by the gun id read as a
// decimal number, and the camouflage's default colour properties, swatches and patterns
// (_defaultColorPropertyGroup, _colorSwatchGroup, _defaultPropertyAndTextureGroupScriptable)
// and the default video offer (_confirmPopUpData). The first copy becomes the instance and
// survives scene loads; later copies destroy their own object.
//
// Init hands each catalogue entry to its gun template: GunDetailsForTemplate gives whoever
// makes a gun from that template the entry to set on it (Gun.GunDetails), with its build
// slots stamped with the gun id and their positions.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/range/LevelsGroup.h"
#include "game/shell/ColorPropertyGroup.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/GunDetails.h"
#include "game/shell/PropertyAndTextureGroupScriptable.h"
#include "game/storage/SavePartFactory.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ResourceManager : public engine::Component {
public:
    static constexpr int STARTUP_COINS = 1500;

    static void DeclareFields(engine::FieldSet<ResourceManager>& f);

    // The instance, or nullptr while none exists.
    static ResourceManager* Instance() { return Instance_.Get(); }
    // Builds the gun list and grants the starting coins on a first start; once per instance.
    static void Init();
    bool Initialized() const { return inilized; }
    // The default texts of the video offer for locked items (designer record).
    static std::shared_ptr<ConfirmPopUpData> defaultConfirmPopup();
    // The camouflage defaults: one group per colour property with its swatch colours, the
    // pattern property with its patterns, and the swatch colours on their own. Empty while
    // the designer data names none.
    static std::vector<PropertyAndColorGroup> defaultPropertyAndColorGroups();
    static PropertyAndTextureGroup defaultPropertyAndTextureGroup();
    static ColorItems defaultColorSwatches();

    // The catalogue entry handed to a gun template by Init (the last entry naming it when
    // several do); nullptr for a template no entry names, or before Init.
    static const GunDetails* GunDetailsForTemplate(const engine::TemplateRef& gunPrefab);

    static int Coins();
    // Stores the balance and raises CoinsChanged with it, unless it is unchanged.
    static void SetCoins(int coins);
    static void AddCoins(int coins);
    inline static engine::Event<int> CoinsChanged;

    // A fresh view of the gun with its saved builds; nothing for an id not in the catalogue.
    static std::optional<UpdatedGunDetailsDecorator> GetGunForId(const std::string& id);
    static void SaveGunDetails(const IGunDetails& gunDetails);
    static const std::vector<UpdatedGunDetailsDecorator>& gunsDetails();

    // Both raise an invalid-operation error (std::logic_error) for an item that is not locked.
    static bool IsAbleToUnLockItem(const IItem& item);
    // Records the unlock, then charges the price: a failure in between never leaves the
    // coins paid and the item locked.
    static bool UnlockTheItem(IItem& item);

    // The stage to play next, or nothing when the gun has no stage table.
    static std::optional<Level> GetLevelForGun(const std::string& gunId);
    static std::optional<Level> GetLevelForGun(const std::string& gunId, int lvl);
    static bool IsLevelCompletedForGun(const std::string& gunId, int lvlNo);
    // Pays the stage's reward on its first completion and returns it; -1 when already completed.
    static int CompleteLevelForGun(const std::string& gunId, const Level& lvl);
    // The decimal value of `s` digit by digit; -1 when a character is not a digit or it overflows.
    static int ParseFast(const std::string& s);
    static const std::vector<std::shared_ptr<LevelsGroup>>& LevelGroup();

    // The save-part factories snapshots use, in designer order, handed over by Init.
    static const Database::SavePartFactoryList& savePartFactories() {
        return Database::SavePartFactories::savePartFactories();
    }
    // The first listed factory of that save type; nullptr when none is listed.
    static std::shared_ptr<Database::SavePartFactory> GetFactory(std::type_index saveType) {
        return Database::SavePartFactories::GetFactory(saveType);
    }

    // Designer data, for code that sets the manager up without a scene file.
    void SetGunsScriptable(std::shared_ptr<GunsScriptable> guns) { _gunsScriptable = std::move(guns); }
    void SetLevelGroup(std::vector<std::shared_ptr<LevelsGroup>> groups) { _levelGroup = std::move(groups); }
    void SetSavePartFactories(Database::SavePartFactoryList factories) { _savePartFactories = std::move(factories); }

protected:
    void OnCreated() override;

private:
    static bool IsItemLocked(const IItem& item);
    const LevelsGroup* GroupFor(const std::string& gunId) const;

    std::shared_ptr<GunsScriptable> _gunsScriptable;
    std::vector<std::shared_ptr<LevelsGroup>> _levelGroup;
    Database::SavePartFactoryList _savePartFactories;
    std::shared_ptr<ConfirmPopUpData> _confirmPopUpData;
    std::shared_ptr<ColorPropertyGroup> _defaultColorPropertyGroup;
    std::shared_ptr<ColorSwatchGroup> _colorSwatchGroup;
    std::shared_ptr<PropertyAndTextureGroupScriptable> _defaultPropertyAndTextureGroupScriptable;

    bool inilized = false;
    std::vector<UpdatedGunDetailsDecorator> gunDetailsList;
    std::map<std::string, GunDetails> gunTemplateDetails_; // template name -> entry
    inline static engine::Handle<ResourceManager> Instance_;
};
