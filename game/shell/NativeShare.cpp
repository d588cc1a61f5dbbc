/*
 * Shares a screenshot through a routine that spans several frames. The capture result comes back
 * through a callback into capture_ and captureError_, which the routine waits on before it shares
 * the picture or reports the failure. isProcessing_ stays set from the routine's start to its end
 * and blocks further presses meanwhile.
 */
#include "game/shell/NativeShare.h"

#include "engine/core/World.h"
#include "engine/host/Trace.h"
#include "engine/persist/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/Services.h"
#include "game/shell/SharedUIManager.h"

#include <filesystem>

void NativeShare::DeclareFields(engine::FieldSet<NativeShare>& f) {
    f.Add("extraTxt", &NativeShare::extraTxt);
    f.Add("msgTxt", &NativeShare::msgTxt);
    f.AddMethod("ShareBtnPress", &NativeShare::ShareBtnPress);
    f.AddProperty("isProcessing", [](const NativeShare& self) { return engine::Json(self.isProcessing_); });
}

void NativeShare::ShareBtnPress() {
    if (isProcessing_) return;
    StartRoutine(Share());
}

// Also words the result of the menu's text share, so it names no picture.
std::string ShareOutcomeText(const engine::ShareOutcome& out) {
    return out.ok ? "Saved for sharing in " + out.folder.string() : "Could not share: " + out.error;
}

void NativeShare::Tell(const std::string& message) { SharedUIManager::ShowMessage("Share screenshot", message); }

engine::Task NativeShare::Share() {
    isProcessing_ = true;
    co_await engine::EndOfFrame();
    // Clears what an earlier share left; an old Written would end the wait below before the new
    // picture exists.
    capture_ = Capture::Waiting;
    captureError_.clear();
    std::filesystem::path file;
    // An exception leaving the routine here would skip the reset of isProcessing_ at the end.
    // Turning it into a failed capture lets the usual path tell the player.
    try {
        file = engine::PersistentDataFolder() / "screenshot.png";
    } catch (const std::exception& ex) {
        capture_ = Capture::Failed;
        captureError_ = ex.what();
    }
    engine::RenderSystem* render = GetWorld().GetSystem<engine::RenderSystem>();
    if (capture_ == Capture::Waiting && render) {
        // The picture is written after the next frame is drawn; this share may be gone by then.
        const engine::Handle<NativeShare> self(this);
        render->RequestScreenshot(file, 2, [self](bool ok, const std::string& error) {
            if (!self) return;
            self->capture_ = ok ? Capture::Written : Capture::Failed;
            self->captureError_ = error;
        });
    } else if (capture_ == Capture::Waiting) {
        // With no render system no callback will ever come, so the state must leave Waiting here
        // or the wait below would not end.
        capture_ = Capture::Failed;
        captureError_ = "this run draws nothing";
    }
    // The wait reads members: GCC 12 releases a lambda temporary written inside a co_await
    // expression twice (the address sanitizer catches it), so it captures nothing with a destructor.
    co_await engine::WaitUntil([this] { return capture_ != Capture::Waiting; });
    co_await engine::WaitRealSeconds(0.3);
    if (capture_ == Capture::Written) {
        const engine::ShareOutcome out = engine::Services::Share().ShareImage(file, "image/png", extraTxt, msgTxt);
        engine::Trace::EmitWith("share", [&](auto& j) {
            j["kind"] = "image";
            j["file"] = file.filename().string();
            j["type"] = "image/png";
            j["text"] = extraTxt;
            j["title"] = msgTxt;
            j["ok"] = out.ok;
        });
        Tell(ShareOutcomeText(out));
    } else {
        engine::Trace::EmitWith("share", [&](auto& j) {
            j["kind"] = "image";
            j["ok"] = false;
            j["error"] = captureError_;
        });
        // Covers all three failures: no folder, no renderer, or a capture that went wrong.
        Tell("Could not take the screenshot: " + captureError_);
    }
    co_await engine::WaitRealSeconds(1.0);
    // OnAppFocus keeps isFocus_ current. If the share took the focus away, new presses stay
    // blocked until the player is back.
    co_await engine::WaitUntil([this] { return isFocus_; });
    isProcessing_ = false;
}
