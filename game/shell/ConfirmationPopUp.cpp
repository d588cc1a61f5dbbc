/*
 * Fills, shows and answers the shared yes-or-no dialog, and reads its texts from designer records.
 * A caller may first put names into the texts with GetModified, then Show builds the details,
 * hands them to SetTile and activates the object. A button or the back key ends in Answer, which
 * runs the callback and then closes the pop-up unless new details arrived meanwhile.
 */
#include "game/shell/ConfirmationPopUp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/persist/DurableFile.h"
#include "engine/ui/Text.h"
#include "game/shell/RecordReader.h"
#include "game/shell/ShellData.h"

#include <filesystem>

namespace {
// The search resumes after the inserted value, so a value that contains the symbol is not expanded
// again: replacing "[NAME]" by "my [NAME]" ends after one pass. An empty symbol is refused because
// it matches at every position and the loop would not end.
void ReplaceAll(std::string& text, const std::string& symbol, const std::string& value) {
    if (symbol.empty()) return;
    for (std::size_t at = text.find(symbol); at != std::string::npos; at = text.find(symbol, at + value.size()))
        text.replace(at, symbol.size(), value);
}
} // namespace

ConfirmPopUpData::Data ConfirmPopUpData::GetModified(const Data& data, const std::vector<SymbolAndString>& pairs) {
    Data out = data;
    // Pairs apply in order to the text as changed so far, so a symbol brought in by an earlier
    // value is replaced by a later pair. The work is done on a copy, which leaves the record's own
    // texts ready for the next use.
    for (const auto& p : pairs) {
        ReplaceAll(out.title, p.symbol, p.actualValue);
        ReplaceAll(out.message, p.symbol, p.actualValue);
    }
    return out;
}

ConfirmPopUpData ConfirmPopUpData::Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file) {
    ConfirmPopUpData record;
    RecordReader::ReadFile(j, report, file, "\"Data\"", [&](RecordReader& r) {
        r.Record("Data", [&](RecordReader& d) {
            d.String("title", record.data.title);
            d.String("message", record.data.message);
            d.String("positiveBtnTitle", record.data.positiveBtnTitle);
            d.String("negativeBtnTitle", record.data.negativeBtnTitle);
        });
    });
    return record;
}

std::shared_ptr<ConfirmPopUpData> LoadConfirmPopUpData(const std::string& dataDir, const std::string& name,
                                                       engine::LoadReport& report) {
    return LoadDataRecord<ConfirmPopUpData>(dataDir, name, report);
}

void ConfirmationPopUp::DeclareFields(engine::FieldSet<ConfirmationPopUp>& f) {
    f.Add("messageTxt", &ConfirmationPopUp::messageTxt);
    f.Add("topHeaderTxt", &ConfirmationPopUp::topHeaderTxt);
    f.Add("yesButton", &ConfirmationPopUp::yesButton);
    f.Add("noButton", &ConfirmationPopUp::noButton);
    f.Add("okButton", &ConfirmationPopUp::okButton);
    f.AddMethod("OnClickPositive", &ConfirmationPopUp::OnClickPositive);
    f.AddMethod("OnClickNegative", &ConfirmationPopUp::OnClickNegative);
    f.AddProperty("active", [](const ConfirmationPopUp& self) { return engine::Json(self.active()); });
    f.AddProperty("message", [](const ConfirmationPopUp& self) { return engine::Json(self._tile.message); });
    f.AddProperty("topHeader", [](const ConfirmationPopUp& self) { return engine::Json(self._tile.topHeader); });
}

void ConfirmationPopUp::SetTitle(engine::SceneObject* button, const std::string& title) {
    if (!button) return;
    if (auto* label = button->GetComponentInChildren<engine::Text>(true)) label->SetText(title);
}

void ConfirmationPopUp::SetTile(PopUpDetails details) {
    _tile = std::move(details);
    // Counts every change of the details, which lets Answer notice that its callback supplied new
    // ones, even if their texts are identical.
    ++tileSerial_;
    if (auto* t = messageTxt.Get()) t->SetText(_tile.message);
    if (auto* t = topHeaderTxt.Get()) t->SetText(_tile.topHeader);
    SetTitle(yesButton.Get(), _tile.positiveTitle.empty() ? "Yes" : _tile.positiveTitle);
    SetTitle(noButton.Get(), _tile.negativeTitle.empty() ? "No" : _tile.negativeTitle);
    // Either the yes and no pair or the single ok button is active. All three are set each time,
    // because the previous details may have used the other layout.
    if (auto* o = yesButton.Get()) o->SetActive(!_tile.onlyPositive);
    if (auto* o = noButton.Get()) o->SetActive(!_tile.onlyPositive);
    if (auto* o = okButton.Get()) o->SetActive(_tile.onlyPositive);
}

void ConfirmationPopUp::Show(const ConfirmPopUpData::Data& texts, std::function<void(bool)> onResult, bool onlyPositive) {
    PopUpDetails details;
    details.message = texts.message;
    details.topHeader = texts.title;
    details.OnResult = std::move(onResult);
    details.onlyPositive = onlyPositive;
    details.positiveTitle = texts.positiveBtnTitle;
    details.negativeTitle = texts.negativeBtnTitle;
    SetTile(std::move(details));
    SetActive(true);
}

void ConfirmationPopUp::ShowMessage(const std::string& title, const std::string& message) {
    // There is no callback here; Answer tests for that and just closes the pop-up.
    Show({title, message, "OK", ""}, nullptr, true);
}

bool ConfirmationPopUp::active() const { return Owner().ActiveSelf(); }

void ConfirmationPopUp::SetActive(bool value) {
    // A call that changes nothing leaves changedFrame_ alone, so ChangedThisFrame reports real
    // openings and closings made through this method.
    if (Owner().ActiveSelf() == value) return;
    changedFrame_ = GetWorld().GetTime().frameCount;
    Owner().SetActive(value);
}

bool ConfirmationPopUp::ChangedThisFrame() const { return changedFrame_ == GetWorld().GetTime().frameCount; }

// The callback may show new texts or destroy this pop-up, so the serial, a copy of the callback
// and a handle are taken before it runs. If the serial was 4 and the callback calls Show, SetTile
// makes it 5 and the pop-up stays open; if it is still 4, the pop-up closes. The handle is tested
// first, since reading the serial of a destroyed component would be invalid.
void ConfirmationPopUp::Answer(bool positive) {
    const std::uint64_t serial = tileSerial_;
    const auto callback = _tile.OnResult; // the answer may replace the tile
    const engine::Handle<ConfirmationPopUp> self(this);
    if (callback) callback(positive);
    if (self && tileSerial_ == serial) SetActive(false);
}

void ConfirmationPopUp::OnClickPositive() { Answer(true); }
void ConfirmationPopUp::OnClickNegative() { Answer(false); }

void ConfirmationPopUp::OnFrame() {
    // Without the frame check, the key press that led to opening the pop-up could also answer it
    // with no in the same frame.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && !ChangedThisFrame()) OnClickNegative();
}
