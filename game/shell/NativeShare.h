// NativeShare: shares a screenshot. A press (ignored while a share runs) waits for the frame to
// be drawn, captures the screen at twice its size to "screenshot.png" in the persistent-data
// folder, waits 0.3 s, hands the picture (as "image/png") with `extraTxt` to the share service
// under the title `msgTxt`, waits 1 s and then until the game has focus again. The player is
// told in the shared pop-up where the picture went.
//
// Designer fields: "extraTxt", "msgTxt".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/data/Fields.h"

#include <string>

namespace engine {
struct ShareOutcome;
}

// What the player is told after a share: where the files went, or why it failed.
std::string ShareOutcomeText(const engine::ShareOutcome& out);

class NativeShare : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<NativeShare>& f);

    void ShareBtnPress();
    bool isProcessing() const { return isProcessing_; }

protected:
    void OnAppFocus(bool focused) override { isFocus_ = focused; }

private:
    engine::Task Share();
    static void Tell(const std::string& message);

    enum class Capture { Waiting, Written, Failed };

    std::string extraTxt, msgTxt;
    bool isProcessing_ = false;
    bool isFocus_ = true;
    Capture capture_ = Capture::Waiting;
    std::string captureError_;
};
