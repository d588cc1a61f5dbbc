/*
 * Fills the level-chooser screen for one gun. On the first frame UIManagerForLevelChooser picks
 * the visible panel, then creates a tile for each level of the gun's group and locks it by the
 * stored completions. Tiles and the bullets alert only display what InitUI hands them. The two
 * managers publish themselves through a static handle when created, so instance() gives null
 * before that.
 */
#include "game/range/LevelChooser.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "engine/data/Instantiate.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/shell/MusicManager.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/ResourceManager.h"
#include "game/shell/SceneLoader.h"

void LevelUITileScript::DeclareFields(engine::FieldSet<LevelUITileScript>& f) {
    f.Add("_text", &LevelUITileScript::_text);
    f.Add("_lockImage", &LevelUITileScript::_lockImage);
    f.Add("_bottomHeader", &LevelUITileScript::_bottomHeader);
    f.Add("_button", &LevelUITileScript::_button);
}

void LevelUITileScript::InitUI(const LevelUITile& tile, std::function<void()> callback) {
    engine::Text* text = _text.Get();
    if (tile.isLocked) {
        if (text) text->SetText("");
        if (engine::SceneObject* lock = _lockImage.Get()) lock->SetActive(true);
        if (engine::SceneObject* header = _bottomHeader.Get()) header->SetActive(false);
        // Leaves before the callback is stored, so a locked tile gains no click action here.
        return;
    }
    if (engine::SceneObject* lock = _lockImage.Get()) lock->SetActive(false);
    if (text) text->SetText("LEVEL " + std::to_string(tile.lvl.LevelNo()));
    callback_ = std::move(callback);
    // The listener is added once, even if InitUI runs again. It reads callback_ at the click, so a
    // later callback replaces the earlier one instead of firing beside it.
    if (engine::Button* button = _button.Get(); button && callback_ && !listening_) {
        listening_ = true;
        const engine::Handle<LevelUITileScript> self(this);
        button->OnClick.Add([self] {
            if (self && self->callback_) self->callback_();
        });
    }
}

void BulletsAlertPannelScript::DeclareFields(engine::FieldSet<BulletsAlertPannelScript>& f) {
    f.Add("_description", &BulletsAlertPannelScript::_description);
}

void BulletsAlertPannelScript::InitUI(int bullets, std::function<void()>) {
    if (engine::Text* d = _description.Get())
        d->SetText("You need " + std::to_string(bullets) + " bullets to Enter The Level");
    // The text is set first, so the panel appears with the right number.
    Owner().SetActive(true);
}

void UIManagerForLevelChooser::DeclareFields(engine::FieldSet<UIManagerForLevelChooser>& f) {
    f.Add("GroupPanel", &UIManagerForLevelChooser::GroupPanel);
    f.Add("LevelPanel", &UIManagerForLevelChooser::LevelPanel);
    f.Add("_tilePref", &UIManagerForLevelChooser::_tilePref);
    f.Add("_tileContainer", &UIManagerForLevelChooser::_tileContainer);
    f.Add("_gunId", &UIManagerForLevelChooser::_gunId);
    f.AddMethod("LoadMain", &UIManagerForLevelChooser::LoadMain);
}

void UIManagerForLevelChooser::OnCreated() { instance_ = this; }

void UIManagerForLevelChooser::OnDestroyed() {
    // Clears the handle only if it still points here; a newer manager may have taken it over.
    if (instance_.Get() == this) instance_ = nullptr;
}

void UIManagerForLevelChooser::OnFirstFrame() {
    if (MusicManager* music = MusicManager::Instance()) music->ResumeMusic();
    // Only the key's presence counts, not its value; exactly one of the two panels is made active.
    const bool levels = engine::PreferenceStore::Current().HasKey(PersistentKeys::LastLevelGroup);
    if (engine::SceneObject* p = LevelPanel.Get()) p->SetActive(levels);
    if (engine::SceneObject* p = GroupPanel.Get()) p->SetActive(!levels);
    FillLevels();
}

void UIManagerForLevelChooser::FillLevels() {
    engine::SceneObject* container = _tileContainer.Get();
    if (!container || _tilePref.Empty()) return;
    // The gun id doubles as the index into the level groups, so "2" picks the third group. Ids
    // outside the list, or a group that is null, leave the container without tiles.
    const int gunIndex = ResourceManager::ParseFast(_gunId);
    const auto& groups = ResourceManager::LevelGroup();
    if (gunIndex < 0 || gunIndex >= static_cast<int>(groups.size()) || !groups[gunIndex]) return;
    for (const Level& level : *groups[gunIndex]) {
        auto* tile = engine::InstantiateAs<LevelUITileScript>(_tilePref, container);
        if (!tile) return;
        // Stage 1 is open from the start; stage 5 opens once stage 4 is completed with this gun.
        const bool unlocked = level.LevelNo() == 1 || ResourceManager::IsLevelCompletedForGun(_gunId, level.LevelNo() - 1);
        tile->InitUI({level, !unlocked, 0}, nullptr);
    }
}

void UIManagerForLevelChooser::LoadScene(const std::string& name) { SceneLoader::LoadScene(name, "Loading"); }

void LevelChooserUIManager::DeclareFields(engine::FieldSet<LevelChooserUIManager>& f) {
    f.Add("confirmationPopUp", &LevelChooserUIManager::_confirmationPopUp);
}
