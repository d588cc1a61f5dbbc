// The shared yes-or-no dialog and its designer-written texts.
//
// ConfirmPopUpData is a designer record (data/popups/<name>.json, named "popups/<name>")
// holding one Data: title, message and the two button titles. GetModified replaces each
// placeholder symbol ("[NAME]") in the title and the message; button titles stay as written.
//
// ConfirmationPopUp shows a PopUpDetails: header, message, and either yes and no (titled
// positiveTitle / negativeTitle, "Yes" / "No" when empty) or, with onlyPositive, a single ok.
// Every answer reports through OnResult and closes the pop-up; while it is shown the back
// key answers no. The answer that re-opens the pop-up with new texts keeps it open.
//
// Designer fields: "messageTxt", "topHeaderTxt" (Text), "yesButton", "noButton", "okButton"
// (objects, each with a Text child for its title). Bind the buttons' onClick to
// OnClickPositive (yes, ok) and OnClickNegative (no).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Fields.h"
#include "engine/data/LoadReport.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Text;
}

struct SymbolAndString {
    std::string symbol;      // text to find
    std::string actualValue; // its replacement
};

class ConfirmPopUpData {
public:
    static constexpr const char* NAME_SYMBOL = "[NAME]";

    struct Data {
        std::string title, message, positiveBtnTitle, negativeBtnTitle;
    };

    static Data GetModified(const Data& data, const std::vector<SymbolAndString>& symbolAndStrings);
    static Data GetModified(const ConfirmPopUpData& record, const std::vector<SymbolAndString>& symbolAndStrings) {
        return GetModified(record.data, symbolAndStrings);
    }
    // {"Data": {"title", "message", "positiveBtnTitle", "negativeBtnTitle"}}; problems go to `report`.
    static ConfirmPopUpData Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file);

    Data data;
};

std::shared_ptr<ConfirmPopUpData> LoadConfirmPopUpData(const std::string& dataDir, const std::string& name,
                                                       engine::LoadReport& report);

struct PopUpDetails {
    std::string message;
    std::string topHeader;
    std::function<void(bool)> OnResult;
    bool onlyPositive = false;
    std::string positiveTitle; // empty: "Yes"
    std::string negativeTitle; // empty: "No"
};

class ConfirmationPopUp : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<ConfirmationPopUp>& f);

    const PopUpDetails& tile() const { return _tile; }
    void SetTile(PopUpDetails details);
    // Fills the tile from a record's texts (header = title) and shows the pop-up.
    void Show(const ConfirmPopUpData::Data& texts, std::function<void(bool)> onResult, bool onlyPositive = false);
    // A notice with a single "OK" that nobody waits for.
    void ShowMessage(const std::string& title, const std::string& message);

    bool active() const;
    void SetActive(bool value);
    // True in the frame the pop-up opened or closed: a back-key press that frame was its own.
    bool ChangedThisFrame() const;

    void OnClickPositive();
    void OnClickNegative();

protected:
    void OnFrame() override;

private:
    void Answer(bool positive);
    static void SetTitle(engine::SceneObject* button, const std::string& title);

    engine::Handle<engine::Text> messageTxt;
    engine::Handle<engine::Text> topHeaderTxt;
    engine::Handle<engine::SceneObject> yesButton, noButton, okButton;
    PopUpDetails _tile;
    std::uint64_t tileSerial_ = 0;
    std::uint64_t changedFrame_ = 0;
};
