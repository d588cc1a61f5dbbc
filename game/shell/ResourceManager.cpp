/*
 * Runs the player's economy and gives access to the designers' gun and stage data through static
 * calls that work on one shared instance. OnCreated claims the instance and Init then builds the
 * lookup tables from the catalogue, so GetGunForId throws until that is done. Balance, stage
 * progress and saved builds are not held in members: they are read from and written to the
 * preferences on each call. Unlocking and completing a stage both change the balance through
 * SetCoins, which tells listeners about it.
 */
#include "game/shell/ResourceManager.h"

#include "engine/data/Fields.h"
#include "engine/persist/PreferenceStore.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/PrefManagerSim.h"
#include "game/shell/ProcessInstance.h"

#include <limits>
#include <stdexcept>

void ResourceManager::DeclareFields(engine::FieldSet<ResourceManager>& f) {
    f.Add("_gunsScriptable", &ResourceManager::_gunsScriptable);
    f.Add("_levelGroup", &ResourceManager::_levelGroup);
    f.Add("_savePartFactories", &ResourceManager::_savePartFactories);
    f.Add("_confirmPopUpData", &ResourceManager::_confirmPopUpData);
    f.Add("_defaultColorPropertyGroup", &ResourceManager::_defaultColorPropertyGroup);
    f.Add("_colorSwatchGroup", &ResourceManager::_colorSwatchGroup);
    f.Add("_defaultPropertyAndTextureGroupScriptable", &ResourceManager::_defaultPropertyAndTextureGroupScriptable);
    // Has a getter only and ignores the object passed in, since the balance lives in the
    // preferences.
    f.AddProperty("Coins", [](const ResourceManager&) { return engine::Json(Coins()); });
}

namespace {
using PersistentKeys::Prefs;

// Reading and writing progress both build their key here, so they cannot drift apart.
std::string ProgressKey(const std::string& gunId) {
    return PersistentKeys::WithId(PersistentKeys::LevelProgress.name, gunId);
}
int Progress(const std::string& gunId) {
    return Prefs().GetInt(ProgressKey(gunId), PersistentKeys::LevelProgress.defaultValue);
}
} // namespace

void ResourceManager::OnCreated() {
    // The claim must come first, because Init works on Instance() and throws when there is none.
    // For a later copy the claim fails and Init finds the existing instance already set up, so it
    // returns at once.
    if (shell_detail::ClaimInstance(Instance_, *this)) inilized = false;
    Init();
}

void ResourceManager::Init() {
    ResourceManager* self = Instance();
    if (!self) throw std::logic_error("Resource Manager Didn't Created yet");
    if (self->inilized) return;

    // Each entry to its gun template, its slots stamped with the gun and their positions.
    self->gunTemplateDetails_.clear();
    if (self->_gunsScriptable)
        for (GunDetails& entry : self->_gunsScriptable->_gunDetailsList) {
            // Setting the builds to themselves looks idle, but it is what stamps the slots. It has
            // to happen before the next line, which copies the entry into the map.
            entry.SetGunBuilds(entry.gunBuilds());
            if (!entry.gunPrefab().Empty()) self->gunTemplateDetails_.insert_or_assign(entry.gunPrefab().name, entry);
        }
    self->gunDetailsList.clear();
    if (self->_gunsScriptable)
        for (const GunDetails& entry : self->_gunsScriptable->gunDetailsCollection())
            self->gunDetailsList.emplace_back(entry);
    // The factories snapshots are made with, looked up by the kind of part they make.
    Database::SavePartFactories::SetSavePartFactories(self->_savePartFactories);

    // The grant sets the balance to 1500 rather than adding to it, and clearing the flag keeps the
    // next start from granting again.
    if (Prefs().GetInt(PersistentKeys::NewUser.name, PersistentKeys::NewUser.defaultValue) == 1) {
        SetCoins(STARTUP_COINS);
        Prefs().SetInt(PersistentKeys::NewUser.name, 0);
    }
    // Set last, so an Init cut short by an exception can be run again; both tables are cleared
    // before filling, so a second run leaves no duplicates.
    self->inilized = true;
}

int ResourceManager::Coins() { return Prefs().GetInt(PersistentKeys::Coins.name, PersistentKeys::Coins.defaultValue); }

void ResourceManager::SetCoins(int coins) {
    // Without this check listeners would be told of changes that did not happen, for instance
    // after AddCoins(0).
    if (coins == Coins()) return;
    Prefs().SetInt(PersistentKeys::Coins.name, coins);
    CoinsChanged.Raise(Coins());
}

void ResourceManager::AddCoins(int coins) { SetCoins(Coins() + coins); }

// Searches the catalogue in order and returns the first entry with that id. The decorator is made
// anew for each call, unlike those in gunsDetails(), which Init made.
std::optional<UpdatedGunDetailsDecorator> ResourceManager::GetGunForId(const std::string& id) {
    ResourceManager* self = Instance();
    if (!self || !self->inilized)
        throw std::logic_error("Resource Manager Didn't inilize yet.Called Init to inilize the Resource Manager");
    if (!self->_gunsScriptable) return std::nullopt;
    for (const GunDetails& entry : self->_gunsScriptable->gunDetailsCollection())
        if (entry.Id() == id) return UpdatedGunDetailsDecorator(entry);
    return std::nullopt;
}

// Writes the full slot list under the gun's id; PrefManagerSim::GetSavedGunBuilds reads it back.
void ResourceManager::SaveGunDetails(const IGunDetails& gunDetails) {
    PrefManagerSim::SaveGunBuilds(gunDetails.Id(), gunDetails.gunBuilds());
}

const std::vector<UpdatedGunDetailsDecorator>& ResourceManager::gunsDetails() {
    // A static empty list lets the function return a reference even when there is no instance.
    static const std::vector<UpdatedGunDetailsDecorator> none;
    ResourceManager* self = Instance();
    return self ? self->gunDetailsList : none;
}

// Both must hold: the item reports itself locked and no unlock has been saved for its id. An item
// that is not locked by itself never reaches the store.
bool ResourceManager::IsItemLocked(const IItem& item) { return item.Locked() && PrefManagerSim::IsLocked(item.Id()); }

bool ResourceManager::IsAbleToUnLockItem(const IItem& item) {
    if (!IsItemLocked(item)) throw std::logic_error("The item \"" + item.Id() + "\" is not locked");
    // An exact balance is enough: 500 coins pay for a price of 500.
    return Coins() >= item.LockDetails().Coins;
}

bool ResourceManager::UnlockTheItem(IItem& item) {
    if (!IsItemLocked(item)) throw std::logic_error("The item \"" + item.Id() + "\" is not locked");
    const int price = item.LockDetails().Coins;
    // Nothing has been written yet, so a refusal leaves both lock and balance as they were. With
    // 1500 coins and a price of 400 the unlock goes ahead and leaves 1100; a second call for the
    // same item then throws.
    if (Coins() < price) return false;
    // The unlock flag is written to disk at once; the charge reaches the disk with the frame's
    // preference flush, after it. A kill in between leaves the item unlocked and the coins kept.
    PrefManagerSim::SetLocked(item.Id(), false);
    SetCoins(Coins() - price);
    return true;
}

int ResourceManager::ParseFast(const std::string& s) {
    long long value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
        // Checked after each digit, so the value never outgrows a long long however long the text
        // is. "2147483647" passes, while "2147483648" gives -1 at its last digit.
        if (value > std::numeric_limits<int>::max()) return -1;
    }
    return static_cast<int>(value);
}

std::shared_ptr<ConfirmPopUpData> ResourceManager::defaultConfirmPopup() {
    ResourceManager* self = Instance();
    return self ? self->_confirmPopUpData : nullptr;
}

std::vector<PropertyAndColorGroup> ResourceManager::defaultPropertyAndColorGroups() {
    ResourceManager* self = Instance();
    if (!self || !self->_defaultColorPropertyGroup) return {};
    return self->_defaultColorPropertyGroup->propertyAndColorGroups();
}

// Returned by value, which matters because textures() fills its list on first use: each caller
// fills its own copy and the designer's record stays unchanged.
PropertyAndTextureGroup ResourceManager::defaultPropertyAndTextureGroup() {
    ResourceManager* self = Instance();
    if (!self || !self->_defaultPropertyAndTextureGroupScriptable) return {};
    return self->_defaultPropertyAndTextureGroupScriptable->propertyAndTextureGroup();
}

ColorItems ResourceManager::defaultColorSwatches() {
    ResourceManager* self = Instance();
    return self && self->_colorSwatchGroup ? self->_colorSwatchGroup->Colors() : ColorItems{};
}

const GunDetails* ResourceManager::GunDetailsForTemplate(const engine::TemplateRef& gunPrefab) {
    ResourceManager* self = Instance();
    if (!self) return nullptr;
    const auto it = self->gunTemplateDetails_.find(gunPrefab.name);
    // The pointer leads into the instance's own map, so it must not be kept beyond that instance.
    return it == self->gunTemplateDetails_.end() ? nullptr : &it->second;
}

const std::vector<std::shared_ptr<LevelsGroup>>& ResourceManager::LevelGroup() {
    static const std::vector<std::shared_ptr<LevelsGroup>> none;
    ResourceManager* self = Instance();
    return self ? self->_levelGroup : none;
}

const LevelsGroup* ResourceManager::GroupFor(const std::string& gunId) const {
    // The id doubles as a position: "2" picks the third table. Text that is not a number gives -1
    // and so no table.
    const int index = ParseFast(gunId);
    if (index < 0 || index >= static_cast<int>(_levelGroup.size())) return nullptr;
    const LevelsGroup* group = _levelGroup[static_cast<std::size_t>(index)].get();
    // A table without stages counts as no table, so callers need only test for nullptr.
    return group && !group->Levels().empty() ? group : nullptr;
}

std::optional<Level> ResourceManager::GetLevelForGun(const std::string& gunId) {
    ResourceManager* self = Instance();
    const LevelsGroup* group = self ? self->GroupFor(gunId) : nullptr;
    if (!group) return std::nullopt;
    const int done = Progress(gunId);
    // With progress 3, stage 4 is tried first; if the table has none, stage 3 is returned again.
    if (auto next = group->Find(done + 1)) return next;
    return group->Find(done); // every stage done: replay the last one
}

std::optional<Level> ResourceManager::GetLevelForGun(const std::string& gunId, int lvl) {
    ResourceManager* self = Instance();
    const LevelsGroup* group = self ? self->GroupFor(gunId) : nullptr;
    return group ? group->Find(lvl) : std::nullopt;
}

// Progress is a single number, so a value of 3 means stages 1 to 3 all count as completed.
bool ResourceManager::IsLevelCompletedForGun(const std::string& gunId, int lvlNo) { return Progress(gunId) >= lvlNo; }

int ResourceManager::CompleteLevelForGun(const std::string& gunId, const Level& lvl) {
    // Guards the reward against being paid twice, and keeps replaying an earlier stage from
    // lowering the stored progress.
    if (IsLevelCompletedForGun(gunId, lvl.LevelNo())) return -1;
    // Progress and coins are both preferences: they reach the disk in the same flush.
    Prefs().SetInt(ProgressKey(gunId), lvl.LevelNo());
    AddCoins(lvl.Reward());
    return lvl.Reward();
}
