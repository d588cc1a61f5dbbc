// SharedUIManager: the process-wide overlay of the managers template — the pop-up used for
// buying items, the overlay shown while an advertisement starts, and the daily-reward panel.
// The first copy becomes the instance and survives scene loads; later copies destroy their
// object. BuyItemConfirmation asks the price question of an item in the shared pop-up.
//
// Designer fields: "_showingAdsPanel" (object), "_showingAdsCanvasGroup" (CanvasGroup),
// "_confirmationPopUp" (ConfirmationPopUp), "_daillyRewardPanel" (DaillyReward).
#pragma once

#include "engine/core/Object.h"
#include "engine/data/Fields.h"
#include "game/foundation/Singleton.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/IItem.h"

#include <functional>
#include <memory>

namespace engine {
class CanvasGroup;
}
class DaillyReward;

class IBuyItemConfirmationPanel {
public:
    virtual ~IBuyItemConfirmationPanel() = default;
    virtual const IItem& Item() const = 0;
    virtual void SetItem(const IItem& item) = 0;
    virtual void ShowForResult(std::function<void(bool)> completed) = 0;
};

// The price question ("Locked?") in the shared pop-up.
class BuyConfirmationPanel : public IBuyItemConfirmationPanel {
public:
    static constexpr const char* MESSAGE_FORMAT =
        "Do you want to Buy  <color=#00ffffff>{0}</color> for  <color=#ffff00ff>{1}</color> coins?";
    static std::string Message(const std::string& name, int price);

    explicit BuyConfirmationPanel(engine::Handle<ConfirmationPopUp> popUp) : popUp_(popUp) {}
    // Reading the item back is not supported: a not-implemented error (std::logic_error).
    const IItem& Item() const override;
    void SetItem(const IItem& item) override;
    void ShowForResult(std::function<void(bool)> completed) override;

private:
    engine::Handle<ConfirmationPopUp> popUp_;
};

class SharedUIManager : public Singleton<SharedUIManager> {
public:
    static void DeclareFields(engine::FieldSet<SharedUIManager>& f);

    engine::SceneObject* ShowingAdsPanel() const { return _showingAdsPanel.Get(); }
    engine::CanvasGroup* ShowingAdsCanvasGroup() const { return _showingAdsCanvasGroup.Get(); }
    ConfirmationPopUp* ConfirmantionPopUp() const { return _confirmationPopUp.Get(); }
    static DaillyReward* DailyRewardPanel();
    // A notice in the shared pop-up; nothing while there is no shared UI.
    static void ShowMessage(const std::string& title, const std::string& message);
    IBuyItemConfirmationPanel* BuyItemConfirmation() const { return buyItemConfirmation_.get(); }

protected:
    void OnCreated() override;

private:
    engine::Handle<engine::SceneObject> _showingAdsPanel;
    engine::Handle<engine::CanvasGroup> _showingAdsCanvasGroup;
    engine::Handle<ConfirmationPopUp> _confirmationPopUp;
    engine::Handle<DaillyReward> _daillyRewardPanel;
    std::unique_ptr<BuyConfirmationPanel> buyItemConfirmation_;
};

// The coin purchase of one locked item: the price question when the player can afford it,
// then the unlock; false at once when the coins do not suffice or the player says no.
class ItemPurchaseHandler {
public:
    ItemPurchaseHandler();
    // `item` must stay alive until `completed` runs; for an item that is not locked this raises
    // the invalid-operation error of ResourceManager::IsAbleToUnLockItem.
    void BuyTheItem(std::shared_ptr<IItem> item, std::function<void(bool)> completed);

private:
    IBuyItemConfirmationPanel* BuyItemConfirmationPanel = nullptr;
};
