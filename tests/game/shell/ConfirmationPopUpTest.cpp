// The shared dialog: placeholder replacement in the designer texts, the buy question, which
// buttons a tile shows under which titles, and how each answer reports and closes.
#include <gtest/gtest.h>

#include "engine/data/Instantiate.h"
#include "engine/host/HeadlessHost.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Text.h"
#include "game/Register.h"
#include "game/shell/ConfirmationPopUp.h"
#include "game/shell/SharedUIManager.h"
#include "support/SourceDir.h"

namespace {

using Data = ConfirmPopUpData::Data;

// Only the title and the message are rewritten. The offer's positive button holds "Watch [NAME]"
// on purpose, so a replacement that reached the buttons would show up in the checks below.
TEST(ConfirmPopUpData, GetModifiedReplacesInTitleAndMessageOnly) {
    const Data offer{"Unlock [NAME]", "Watch a video to unlock [NAME] for free.", "Watch [NAME]", "No thanks"};
    // Each pair runs over the result of the pair before it: "[A] [B]" becomes "[B] [B]" after the
    // first and "b b" after the second. Within one pair the search goes on behind the inserted
    // text; otherwise a value that contains its own symbol would never finish.
    const struct {
        const char* what;
        Data data;
        std::vector<SymbolAndString> pairs;
        std::string title, message;
    } cases[] = {
        {"a name", offer, {{"[NAME]", "Woodland"}}, "Unlock Woodland", "Watch a video to unlock Woodland for free."},
        {"the empty text removes the placeholder", offer, {{"[NAME]", ""}}, "Unlock ", "Watch a video to unlock  for free."},
        {"no pairs", offer, {}, "Unlock [NAME]", "Watch a video to unlock [NAME] for free."},
        {"every occurrence", {"[NAME]/[NAME]", "[NAME][NAME]", "", ""}, {{"[NAME]", "x"}}, "x/x", "xx"},
        {"pairs apply in order, each to the result of the last",
         {"[A] [B]", "[B]", "", ""}, {{"[A]", "[B]"}, {"[B]", "b"}}, "b b", "b"},
        {"a value holding its own symbol is not replaced again", {"[NAME]", "-[NAME]-", "", ""},
         {{"[NAME]", "[NAME][NAME]"}}, "[NAME][NAME]", "-[NAME][NAME]-"},
        {"an empty symbol changes nothing", {"Quit", "Sure?", "", ""}, {{"", "x"}}, "Quit", "Sure?"},
        {"case matters", {"[name]", "[Name]", "", ""}, {{"[NAME]", "x"}}, "[name]", "[Name]"},
    };
    for (const auto& c : cases) {
        const Data out = ConfirmPopUpData::GetModified(c.data, c.pairs);
        EXPECT_EQ(out.title, c.title) << c.what;
        EXPECT_EQ(out.message, c.message) << c.what;
        EXPECT_EQ(out.positiveBtnTitle, c.data.positiveBtnTitle) << c.what << ": button titles stay as written";
        EXPECT_EQ(out.negativeBtnTitle, c.data.negativeBtnTitle) << c.what << ": button titles stay as written";
    }
}

// The doubled spaces after "Buy" and "for" are part of the expected text. With the name "{1}" the
// price must land in its own slot and not in the name, so the name cannot be inserted first and
// then scanned for slots.
TEST(ConfirmPopUpData, TheBuyQuestionKeepsItsTwoBlanks) {
    EXPECT_EQ(BuyConfirmationPanel::Message("AK", 2000),
              "Do you want to Buy  <color=#00ffffff>AK</color> for  <color=#ffff00ff>2000</color> coins?");
    EXPECT_EQ(BuyConfirmationPanel::Message("{1}", 5),
              "Do you want to Buy  <color=#00ffffff>{1}</color> for  <color=#ffff00ff>5</color> coins?")
        << "a name that looks like a slot is shown as it is";
}

// The pop-up template on its own, with a scripted keyboard for the back key.
struct PopUpFixture : ::testing::Test {
    // Declared before the host so that it is destroyed after it: the host's input system is given
    // a pointer to this source.
    engine::ScriptedInputSource keys;
    std::unique_ptr<engine::HeadlessHost> host;
    ConfirmationPopUp* popUp = nullptr;

    // The order matters: component types are registered before the host boots, and the host's
    // world is made current before the template is instantiated, since that call is not told which
    // world to use. The single frame lets the new pop-up start before a test touches it.
    void SetUp() override {
        game::RegisterGameComponents();
        host = std::make_unique<engine::HeadlessHost>((testing_support::SourceDir() / "data").string());
        ASSERT_TRUE(host->Boot());
        engine::InputSystem::Of(host->GetWorld()).SetSource(&keys);
        host->GetWorld().MakeCurrent();
        popUp = engine::InstantiateAs<ConfirmationPopUp>(engine::TemplateRef{"ConfirmationPopUp"});
        ASSERT_TRUE(popUp);
        host->RunFrames(1);
    }
    engine::SceneObject& Child(const std::string& name) {
        engine::SceneObject* o = popUp->Owner().Find("Box/" + name);
        EXPECT_TRUE(o) << name;
        return *o;
    }
    // Passing true includes inactive objects, which is needed because the labels of hidden buttons
    // are read too.
    std::string Label(const std::string& button) {
        return Child(button).GetComponentInChildren<engine::Text>(true)->GetText();
    }
    // Press and release each get a frame of their own, so a second call counts as a new press and
    // not as a key still held.
    void Back() {
        keys.KeyDown(engine::KeyCode::Escape);
        host->RunFrames(1);
        keys.KeyUp(engine::KeyCode::Escape);
        host->RunFrames(1);
    }
};

// Empty titles fall back to "Yes" and "No". In the last row Ok stands alone, yet the title "OK" is
// also written to the hidden Yes button, and the hidden No button has its default.
TEST_F(PopUpFixture, ATileShowsItsButtonsUnderTheirTitles) {
    const struct {
        bool onlyPositive;
        std::string positive, negative;
        bool yesAndNo;
        std::string yesLabel, noLabel;
    } cases[] = {
        {false, "", "", true, "Yes", "No"},
        {false, "Rate", "Later", true, "Rate", "Later"},
        {true, "OK", "", false, "OK", "No"},
    };
    // The same pop-up is reused for all rows, so each Show must also undo the previous one: "Rate"
    // and "Later" may not survive into the third row.
    for (const auto& c : cases) {
        popUp->Show({"Header", "Message", c.positive, c.negative}, nullptr, c.onlyPositive);
        EXPECT_EQ(Child("Header").GetComponent<engine::Text>()->GetText(), "Header");
        EXPECT_EQ(Child("Message").GetComponent<engine::Text>()->GetText(), "Message");
        EXPECT_EQ(Child("Yes").ActiveSelf(), c.yesAndNo);
        EXPECT_EQ(Child("No").ActiveSelf(), c.yesAndNo);
        EXPECT_EQ(Child("Ok").ActiveSelf(), !c.yesAndNo) << "only positive: ok alone";
        EXPECT_EQ(Label("Yes"), c.yesLabel);
        EXPECT_EQ(Label("No"), c.noLabel);
    }
}

TEST_F(PopUpFixture, EveryAnswerReportsOnceAndCloses) {
    // One entry for each answer heard, in order. A listener called twice, or a stale one called
    // again, makes the list longer than expected.
    std::vector<bool> heard;
    auto listen = [&heard](bool yes) { heard.push_back(yes); };

    popUp->Show({"Quit", "Sure?", "", ""}, listen);
    popUp->OnClickPositive();
    EXPECT_FALSE(popUp->active()) << "yes closes the pop-up";
    popUp->Show({"Quit", "Sure?", "", ""}, listen);
    popUp->OnClickNegative();
    EXPECT_FALSE(popUp->active());
    popUp->Show({"Quit", "Sure?", "", ""}, listen);
    // A frame passes between showing the pop-up and pressing the back key, so the key goes down
    // only after the pop-up has been open for a frame.
    host->RunFrames(1);
    Back();
    EXPECT_FALSE(popUp->active()) << "the back key answers no";
    Back();
    EXPECT_EQ(heard, (std::vector<bool>{true, false, false})) << "a closed pop-up hears no back key";

    // An answer that asks the next question keeps the pop-up open with the new texts.
    popUp->Show({"First", "?", "", ""}, [this, listen](bool) { popUp->Show({"Second", "?", "", ""}, listen); });
    // The listener calls Show while its own answer is still being handled. Were the pop-up closed
    // unconditionally after the listener returns, the second question would vanish at once.
    popUp->OnClickPositive();
    EXPECT_TRUE(popUp->active());
    EXPECT_EQ(popUp->tile().topHeader, "Second");
}

} // namespace
