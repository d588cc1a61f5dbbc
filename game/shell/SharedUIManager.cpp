/*
 * Connects buying an item to the shared pop-up. ItemPurchaseHandler checks the coins, SetItem
 * writes the question, and ShowForResult adds the callback and opens the pop-up; the unlock waits
 * for a yes. Without a confirmation panel the purchase goes straight to the unlock. The manager
 * owns the panel, and the handler borrows a raw pointer to it.
 */
#include "game/shell/SharedUIManager.h"

#include "engine/ui/CanvasGroup.h"
#include "game/shell/GameManager.h"
#include "game/shell/ResourceManager.h"

#include <stdexcept>

std::string BuyConfirmationPanel::Message(const std::string& name, int price) {
    // One pass over the format, so a name that holds "{1}" is shown as written.
    const std::string format = MESSAGE_FORMAT;
    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 3, "{0}") == 0) {
            text += name;
            i += 2;
        } else if (format.compare(i, 3, "{1}") == 0) {
            text += std::to_string(price);
            i += 2;
        } else {
            text += format[i];
        }
    }
    return text;
}

const IItem& BuyConfirmationPanel::Item() const { throw std::logic_error("BuyConfirmationPanel.Item: not implemented"); }

void BuyConfirmationPanel::SetItem(const IItem& item) {
    ConfirmationPopUp* popUp = popUp_.Get();
    if (!popUp) return;
    PopUpDetails details;
    details.topHeader = "Locked?";
    details.message = Message(item.Name(), item.LockDetails().Coins);
    details.positiveTitle = "Yes";
    details.negativeTitle = "No";
    // A callback that does nothing, because calling an empty std::function throws; ShowForResult
    // puts the real one in.
    details.OnResult = [](bool) {};
    popUp->SetTile(std::move(details));
}

void BuyConfirmationPanel::ShowForResult(std::function<void(bool)> completed) {
    ConfirmationPopUp* popUp = popUp_.Get();
    if (!popUp) return;
    // Works on a copy of the details SetItem stored, so the question stays and only the callback
    // changes. SetItem therefore has to come first.
    PopUpDetails details = popUp->tile();
    details.OnResult = std::move(completed);
    popUp->SetTile(std::move(details));
    popUp->SetActive(true);
}

void SharedUIManager::DeclareFields(engine::FieldSet<SharedUIManager>& f) {
    f.Add("_showingAdsPanel", &SharedUIManager::_showingAdsPanel);
    f.Add("_showingAdsCanvasGroup", &SharedUIManager::_showingAdsCanvasGroup);
    f.Add("_confirmationPopUp", &SharedUIManager::_confirmationPopUp);
    f.Add("_daillyRewardPanel", &SharedUIManager::_daillyRewardPanel);
}

void SharedUIManager::OnCreated() {
    Singleton<SharedUIManager>::OnCreated();
    // The base class settles which copy is the instance, so it must run first; a later copy builds
    // no panel.
    if (Instance() == this) buyItemConfirmation_ = std::make_unique<BuyConfirmationPanel>(_confirmationPopUp);
}

DaillyReward* SharedUIManager::DailyRewardPanel() {
    SharedUIManager* ui = Instance();
    return ui ? ui->_daillyRewardPanel.Get() : nullptr;
}

void SharedUIManager::ShowMessage(const std::string& title, const std::string& message) {
    if (SharedUIManager* ui = Instance(); ui && ui->ConfirmantionPopUp()) ui->ConfirmantionPopUp()->ShowMessage(title, message);
}

ItemPurchaseHandler::ItemPurchaseHandler() {
    // Looked up once: with no shared UI at this moment the pointer stays null, and BuyTheItem
    // unlocks without asking.
    if (SharedUIManager* ui = SharedUIManager::Instance()) BuyItemConfirmationPanel = ui->BuyItemConfirmation();
}

void ItemPurchaseHandler::BuyTheItem(std::shared_ptr<IItem> item, std::function<void(bool)> completed) {
    if (!ResourceManager::IsAbleToUnLockItem(*item)) {
        if (completed) completed(false);
        return;
    }
    if (!BuyItemConfirmationPanel) {
        const bool bought = ResourceManager::UnlockTheItem(*item);
        if (completed) completed(bought);
        return;
    }
    BuyItemConfirmationPanel->SetItem(*item);
    // The lambda holds its own shared_ptr, so the item lives as long as the callback is kept. A no
    // skips UnlockTheItem and reports false.
    BuyItemConfirmationPanel->ShowForResult([item, completed](bool yes) {
        const bool bought = yes && ResourceManager::UnlockTheItem(*item);
        if (completed) completed(bought);
    });
}
