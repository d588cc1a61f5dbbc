/*
 * Keeps the choice among a gun part's alternative items and shows it on the gun. The base builder
 * holds the items behind lock-aware wrappers and tracks three indices into that list: the item
 * shown, the one committed and the one saved. Selecting moves the first, committing copies it to
 * the second and saving copies that to the third, while the reverts go the other way. Subclasses
 * supply the list and turn each change into something visible through hooks, either by switching
 * scene objects or by swapping a renderer's material. Init has to run first, since until then the
 * list is empty and no id is found. Unlocking asks for a purchase first and falls back to a
 * rewarded video.
 */
#include "game/customisation/PartBuilders.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/customisation/BuildModeHost.h"
#include "game/customisation/GlobalHandler.h"
#include "game/customisation/MaterialBuilder.h"
#include "game/gun/Gun.h"
#include "game/shell/AdsManager.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SharedUIManager.h"

#include <algorithm>
#include <stdexcept>

::Gun* PartBuild::Gun() const { return gun_.Get(); }
void PartBuild::SetGun(::Gun* gun) { gun_.Reset(gun); }

// ---------------------------------------------------------------- ItemablePartBuilder

void ItemablePartBuilder::DeclareFields(engine::FieldSet<ItemablePartBuilder>& f) {
    f.Add("confirmPopUpData", &ItemablePartBuilder::confirmPopUpData);
    f.Add("noAds", &ItemablePartBuilder::noAds);
    // What a replay reads: the committed, the shown and the saved item's id, and the changes.
    auto idAt = [](const ItemablePartBuilder& b, std::optional<int> i) {
        // An empty or out-of-range index gives a null Json, so a replay can tell "no item" from an
        // item's id.
        const IBuildItem* item = b.At(i);
        return item ? engine::Json(item->Id()) : engine::Json();
    };
    f.AddProperty("selectedId", [idAt](const ItemablePartBuilder& b) { return idAt(b, b._selected); });
    f.AddProperty("shownId", [idAt](const ItemablePartBuilder& b) { return idAt(b, b._currentlyActive); });
    f.AddProperty("savedId", [idAt](const ItemablePartBuilder& b) { return idAt(b, b.saveSelected); });
    f.AddProperty("dirty", [](const ItemablePartBuilder& b) { return engine::Json(b.dirty()); });
    f.AddProperty("lockedIds", [](const ItemablePartBuilder& b) {
        engine::Json ids = engine::Json::array();
        for (const auto& item : b.buildItemList)
            if (item->Locked()) ids.push_back(item->Id());
        return ids;
    });
}

void ItemablePartBuilder::Init() {
    if (initialized_) return;
    for (auto& item : GetInitialBuildItems()) buildItemList.push_back(std::move(item));
    // The first active item becomes shown, committed and saved at once: if item 2 is the first
    // active one, all three indices start at 2. Further active items are passed over, and with
    // none active all three stay empty.
    for (std::size_t i = 0; i < buildItemList.size(); ++i)
        if (buildItemList[i]->Active()) {
            saveSelected = _selected = _currentlyActive = static_cast<int>(i);
            break;
        }
    initialized_ = true;
}

// The caller gets its own vector but shares the items, so adding or removing entries there leaves
// the builder's list as it was.
BuildItemList ItemablePartBuilder::BuildItems() const { return BuildItemList(buildItemList.begin(), buildItemList.end()); }

// With nothing committed the index becomes -1, which GetItem answers with null.
std::shared_ptr<IBuildItem> ItemablePartBuilder::SelectedItem() const { return GetItem(_selected.value_or(-1)); }

IBuildItem* ItemablePartBuilder::At(std::optional<int> index) const {
    if (!index || *index < 0 || *index >= static_cast<int>(buildItemList.size())) return nullptr;
    return buildItemList[static_cast<std::size_t>(*index)].get();
}

// Ids should be unique within a builder: with duplicates the first match wins, and a later one
// can't be reached by id.
int ItemablePartBuilder::IndexOf(const std::string& itemId) const {
    for (std::size_t i = 0; i < buildItemList.size(); ++i)
        if (buildItemList[i]->Id() == itemId) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<IBuildItem> ItemablePartBuilder::GetItem(int index) const {
    if (index < 0 || index >= static_cast<int>(buildItemList.size())) return nullptr;
    return buildItemList[static_cast<std::size_t>(index)];
}

std::shared_ptr<IBuildItem> ItemablePartBuilder::GetItem(const std::string& id) const { return GetItem(IndexOf(id)); }

bool ItemablePartBuilder::SelectItem(const std::string& itemId) {
    // Choosing the item already shown counts as success but runs no hook and changes no index, so
    // repeated taps cost nothing.
    if (IBuildItem* shown = At(_currentlyActive); shown && shown->Id() == itemId) return true;
    const int found = IndexOf(itemId);
    // An unknown id is refused before anything is touched, so the shown item stays as it was.
    if (found < 0) return false;
    IBuildItem* previous = At(_currentlyActive);
    IBuildItem* current = At(found);
    if (previous) previous->SetActive(false);
    current->SetActive(true);
    // The hook runs before _currentlyActive moves, so an override that looks at the index still
    // finds the old item there. The previous item is null when nothing was shown.
    OnItemSelected(previous, current);
    _currentlyActive = found;
    return true;
}

void ItemablePartBuilder::CommitSelection() {
    // Callers must check the state first, as committing with nothing pending throws instead of
    // being ignored.
    if (currentState() != State::WaitingForCommit) throw std::logic_error(NOT_WAITING_FOR_COMMIT);
    _selected = _currentlyActive;
}

void ItemablePartBuilder::RevertItem() {
    IBuildItem* shown = At(_currentlyActive);
    IBuildItem* committed = At(_selected);
    // Off comes before on so that, when the shown and the committed item are the same, it ends up
    // active.
    if (shown) shown->SetActive(false);
    if (committed) committed->SetActive(true);
    _currentlyActive = _selected;
    // The committed item goes first here, so in the OnItemReverted overrides "previous" is the
    // item being returned to and "current" the one being left.
    OnItemReverted(committed, shown);
}

void ItemablePartBuilder::RemoveSelection() {
    // The shown item has to be fetched before the indices are cleared, because the hook needs it
    // to take it off the gun. The saved index is left alone.
    IBuildItem* shown = At(_currentlyActive);
    _selected.reset();
    _currentlyActive.reset();
    OnRemovedSelection(shown);
}

void ItemablePartBuilder::Save() {
    if (!dirty()) return;
    // With item 0 saved, 1 committed and 3 previewed, the gun goes back to 1 and 1 is saved, so
    // what is saved is also what is seen.
    if (currentState() == State::WaitingForCommit) RevertItem(); // an uncommitted preview is dropped
    saveSelected = _selected;
}

void ItemablePartBuilder::Revert() {
    if (!dirty()) return;
    // An empty saved index means the part was saved with no item, so going back to it means
    // removing the current one.
    if (!saveSelected) {
        RemoveSelection();
        return;
    }
    IBuildItem* saved = At(saveSelected);
    if (!saved) return;
    // With 0 saved and 2 both committed and shown, this shows 0 and the commit below moves the
    // committed index to 0. If 0 is already shown as a preview, the call does nothing and only the
    // committed index has to move.
    SelectItem(saved->Id());
    if (currentState() == State::WaitingForCommit) CommitSelection();
    else _selected = _currentlyActive;
}

void ItemablePartBuilder::UpdatedItem(IBuildItem* item) {
    if (OnItemUpdated.HasListeners()) OnItemUpdated.Raise(item);
}

// The GlobalHandler record is what the wrappers' Locked() consults, so it is written as well as
// telling the item itself.
void ItemablePartBuilder::RecordUnlock(IBuildItem& item) {
    GlobalHandler::SetItemLocked(item, false);
    item.SetLocked(false);
}

namespace {
// What the purchase needs of a locked item, by value: the price question may be answered
// after the builder and its items are gone (the shared pop-up outlives the scene).
class SoldItem : public IItem {
public:
    explicit SoldItem(const IItem& item) : id_(item.Id()), name_(item.Name()), price_(item.LockDetails()) {}
    std::string Id() const override { return id_; }
    bool Locked() const override { return true; } // sold locked; the unlock record decides
    // The copy ignores lock changes; the unlock is recorded on the real item once the purchase
    // callback reports success.
    void SetLocked(bool) override {}
    std::string Name() const override { return name_; }
    ::LockDetails LockDetails() const override { return price_; }

private:
    std::string id_, name_;
    ::LockDetails price_;
};
} // namespace

void ItemablePartBuilder::UnlockItem(const std::string& itemId, std::function<void(bool)> onFinished) {
    std::shared_ptr<IBuildItem> item = GetItem(itemId);
    // An unknown or already unlocked item ends here without calling onFinished. Further on, too,
    // onFinished is only called with true, so a caller must not wait for a refusal.
    if (!item || !item->Locked()) return;
    engine::Handle<ItemablePartBuilder> self(this);
    ItemPurchaseHandler().BuyTheItem(std::make_shared<SoldItem>(*item), [self, item, onFinished](bool bought) {
        ItemablePartBuilder* builder = self.Get();
        // The captured item keeps its wrapper alive, but the wrapper refers to an entry in the
        // builder's own vector. The builder therefore has to be checked before the item is used.
        if (!builder) return;
        if (bought) {
            builder->RecordUnlock(*item);
            builder->UpdatedItem(item.get());
            if (onFinished) onFinished(true);
            return;
        }
        builder->OfferRewardedVideo(item, onFinished);
    });
}

void ItemablePartBuilder::OfferRewardedVideo(std::shared_ptr<IBuildItem> item, std::function<void(bool)> onFinished) {
    ConfirmationPopUp* popUp = nullptr;
    // The build mode's own pop-up is preferred, and the shared one serves when there is no host or
    // the host has none.
    if (BuildModeHost* host = BuildModeHost::Current()) popUp = host->confirmationPopUp();
    if (!popUp)
        if (SharedUIManager* ui = SharedUIManager::Instance()) popUp = ui->ConfirmantionPopUp();
    if (!popUp) {
        engine::Log::Warning("No confirmation pop-up to offer a video for \"" + item->Id() + "\"");
        return;
    }
    if (AdsManager::IsVideoAvaliable(VideoType::Full)) {
        std::shared_ptr<ConfirmPopUpData> texts = confirmPopUpData ? confirmPopUpData : ResourceManager::defaultConfirmPopup();
        // The texts are copied before the item's name is filled in, so the shared pop-up data
        // keeps its placeholder for the next item.
        ConfirmPopUpData::Data data = texts ? texts->data : ConfirmPopUpData::Data{};
        data = ConfirmPopUpData::GetModified(data, {{ConfirmPopUpData::NAME_SYMBOL, item->Name()}});
        engine::Handle<ItemablePartBuilder> self(this);
        popUp->Show(data, [self, item, onFinished](bool yes) {
            if (!yes) return;
            AdsManager::ShowVideoAds(VideoType::Full, [self, item, onFinished](bool watched) {
                ItemablePartBuilder* builder = self.Get();
                // The video may end after the builder is gone, so it is looked up again here. A
                // video not watched to the end unlocks nothing.
                if (!watched || !builder) return;
                builder->RecordUnlock(*item);
                builder->UpdatedItem(item.get());
                if (onFinished) onFinished(true);
            });
        });
        return;
    }
    // With no video to offer, the pop-up only informs: its answer is ignored and the item stays
    // locked.
    ConfirmPopUpData::Data data = noAds ? noAds->data : ConfirmPopUpData::Data{};
    data = ConfirmPopUpData::GetModified(data, {{ConfirmPopUpData::NAME_SYMBOL, ""}});
    popUp->Show(data, [](bool) {}, true);
}

// ---------------------------------------------------------------- lock-aware wrappers

namespace {
// Writing the lock re-locks a pre-locked item; unlocking is recorded by UnlockItem itself.
void WriteLock(const IItem& item, bool locked) {
    if (locked == item.Locked()) GlobalHandler::SetItemLocked(item, locked);
}
} // namespace

bool GoTypePartBuilder::BuildItemGOTypeDecorator::Locked() const { return GlobalHandler::IsItemLocked(*item_); }
void GoTypePartBuilder::BuildItemGOTypeDecorator::SetLocked(bool locked) { WriteLock(*item_, locked); }
bool MaterialTypePartBuilder::BuildItemMaterialTypeDecorator::Locked() const {
    return GlobalHandler::IsItemLocked(*item_);
}
void MaterialTypePartBuilder::BuildItemMaterialTypeDecorator::SetLocked(bool locked) { WriteLock(*item_, locked); }

// ---------------------------------------------------------------- GoTypePartBuilder

namespace {
// Every entry of an item list must name the object or material it stands for.
template <typename Item>
bool ReadItems(std::vector<Item>& out, const char* requiredKey, const engine::Json& j, engine::FieldReader& r) {
    // The ordinary list read comes first, and the loop then checks only entries that are objects.
    // It doesn't stop at the first gap, so a designer sees all missing keys at once, each with its
    // place, such as "[2]._partGO" for the third entry.
    if (!engine::FieldTraits<std::vector<Item>>::Read(j, out, r)) return false;
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i)
        if (j[i].is_object() && !j[i].contains(requiredKey)) {
            engine::FieldReader::Location at(r, r.Field() + "[" + std::to_string(i) + "]." + requiredKey);
            r.Error("is required");
            ok = false;
        }
    return ok;
}
} // namespace

void GoTypePartBuilder::DeclareFields(engine::FieldSet<GoTypePartBuilder>& f) {
    f.Inherit<ItemablePartBuilder>();
    f.AddCustom("_buildItemGoTypes", [](GoTypePartBuilder& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadItems(self._buildItemGoTypes, "_partGO", j, r);
    });
}

void GoTypePartBuilder::Init() {
    // This test must precede the base Init, which sets the flag; tested afterwards, it would skip
    // the items' own Init even on the first call.
    if (Initialized()) return;
    ItemablePartBuilder::Init();
    for (BuildItemGoType& item : _buildItemGoTypes) item.Init();
}

std::vector<std::shared_ptr<ItemablePartBuilder::IUnLockableBuildItem>> GoTypePartBuilder::GetInitialBuildItems() {
    std::vector<std::shared_ptr<IUnLockableBuildItem>> items;
    // Each wrapper keeps the address of a vector element, so _buildItemGoTypes must not grow,
    // shrink or be reassigned once the wrappers exist.
    for (BuildItemGoType& item : _buildItemGoTypes) items.push_back(std::make_shared<BuildItemGOTypeDecorator>(&item));
    return items;
}

// Returns the bare items instead of their wrappers, so calls on them bypass the wrappers' lookup
// of the lock record. The pointers last only as long as the vector is unchanged.
std::vector<IBuildItem*> GoTypePartBuilder::GetBuildItemWithoutProgress() {
    std::vector<IBuildItem*> items;
    for (BuildItemGoType& item : _buildItemGoTypes) items.push_back(&item);
    return items;
}

namespace {
// A null item, one that isn't an object item, or one without an object is passed over, so the
// hooks can call this without checks.
void ShowPart(IBuildItem* item, bool shown) {
    if (auto* part = dynamic_cast<IBuildItemGoType*>(item))
        if (engine::SceneObject* go = part->PartGO()) go->SetActive(shown);
}
} // namespace

void GoTypePartBuilder::OnItemSelected(IBuildItem* previous, IBuildItem* current) {
    // Hiding before showing matters when two items share one scene object: in the other order it
    // would end up hidden.
    ShowPart(previous, false);
    ShowPart(current, true);
}

void GoTypePartBuilder::OnItemReverted(IBuildItem* previous, IBuildItem* current) {
    ShowPart(current, false);
    ShowPart(previous, true);
}

void GoTypePartBuilder::OnRemovedSelection(IBuildItem* item) { ShowPart(item, false); }

// ---------------------------------------------------------------- MaterialTypePartBuilder

void MaterialTypePartBuilder::DeclareFields(engine::FieldSet<MaterialTypePartBuilder>& f) {
    f.Inherit<ItemablePartBuilder>();
    f.Add("meshRenderer", &MaterialTypePartBuilder::_meshRenderer);
    f.AddCustom("_buildItemMaterialTypes",
                [](MaterialTypePartBuilder& self, const engine::Json& j, engine::FieldReader& r) {
                    return ReadItems(self._buildItemMaterialTypes, "_material", j, r);
                });
}

// Makes a renderer's material comparable with the asset it was made from: "Dark Wood (Instance)
// (Instance)" becomes "DarkWood". Since spaces go too, names that differ only in spacing count as
// equal, while case still matters.
std::string MaterialTypePartBuilder::ComparableName(std::string name) {
    for (std::size_t at; (at = name.find("(Instance)")) != std::string::npos;) name.erase(at, 10);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

void MaterialTypePartBuilder::Init() {
    if (Initialized()) return;
    ItemablePartBuilder::Init();
    for (BuildItemMaterialType& item : _buildItemMaterialTypes) {
        if (!item.HasExtra()) continue;
        for (IExtraPart* extra : item.Extras())
            if (auto* materials = dynamic_cast<MaterialBuilder*>(extra)) {
                // A material builder attached to an item works on that item's material and on the
                // same renderer this builder swaps materials on.
                materials->sampleMaterial = item.Material();
                materials->meshRenderer = _meshRenderer;
            }
    }
}

std::vector<std::shared_ptr<ItemablePartBuilder::IUnLockableBuildItem>> MaterialTypePartBuilder::GetInitialBuildItems() {
    std::string current;
    if (engine::MeshRenderer* renderer = _meshRenderer.Get())
        if (const auto& material = renderer->SharedMaterial()) current = ComparableName(material->Name());
    std::vector<std::shared_ptr<IUnLockableBuildItem>> items;
    for (BuildItemMaterialType& item : _buildItemMaterialTypes) {
        // The item in use is recognised by name, not by pointer, because a renderer may hold an
        // instance of the material. Without a renderer, a material or a name, no item starts
        // active.
        const bool active = item.Material() && !current.empty() && ComparableName(item.Material()->Name()) == current;
        items.push_back(std::make_shared<BuildItemMaterialTypeDecorator>(&item, active));
    }
    return items;
}

std::vector<IBuildItem*> MaterialTypePartBuilder::GetBuildItemWithoutProgress() {
    std::vector<IBuildItem*> items;
    for (BuildItemMaterialType& item : _buildItemMaterialTypes) items.push_back(&item);
    return items;
}

void MaterialTypePartBuilder::Apply(IBuildItem* item) {
    engine::MeshRenderer* renderer = _meshRenderer.Get();
    if (!renderer) return;
    auto* material = dynamic_cast<IBuildItemMaterialType*>(item);
    // A null item, as passed when the selection is removed, clears the renderer's material instead
    // of leaving the last one on.
    renderer->SetSharedMaterial(material ? material->Material() : nullptr);
}

void MaterialTypePartBuilder::OnItemSelected(IBuildItem*, IBuildItem* current) { Apply(current); }
void MaterialTypePartBuilder::OnItemReverted(IBuildItem* previous, IBuildItem*) { Apply(previous); }
void MaterialTypePartBuilder::OnRemovedSelection(IBuildItem*) { Apply(nullptr); }
