#include "game/shell/NativeShare.h"

#include "engine/core/World.h"
#include "engine/persist/DataFolder.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/Services.h"
#include "game/shell/SharedUIManager.h"

#include <memory>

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

std::string ShareOutcomeText(const engine::ShareOutcome& out) {
    return out.ok ? "Saved for sharing in " + out.folder.string() : "Could not share: " + out.error;
}

void NativeShare::Tell(const std::string& message) { SharedUIManager::ShowMessage("Share screenshot", message); }

engine::Task NativeShare::Share() {
    isProcessing_ = true;
    co_await engine::EndOfFrame();
    std::filesystem::path file;
    auto captured = std::make_shared<int>(0); // 0 waiting, 1 written, -1 failed
    auto why = std::make_shared<std::string>();
    try {
        file = engine::PersistentDataFolder() / "screenshot.png";
    } catch (const std::exception& ex) {
        *captured = -1;
        *why = ex.what();
    }
    engine::RenderSystem* render = GetWorld().GetSystem<engine::RenderSystem>();
    if (*captured == 0 && render) {
        render->RequestScreenshot(file, 2, [captured, why](bool ok, const std::string& error) {
            *captured = ok ? 1 : -1;
            *why = error;
        });
    } else if (*captured == 0) {
        *captured = -1;
        *why = "this run draws nothing";
    }
    co_await engine::WaitUntil([captured] { return *captured != 0; });
    co_await engine::WaitRealSeconds(0.3);
    if (*captured == 1) {
        const engine::ShareOutcome out = engine::Services::Share().ShareImage(file, "image/png", extraTxt, msgTxt);
        Tell(ShareOutcomeText(out));
    } else {
        Tell("Could not take the screenshot: " + *why);
    }
    co_await engine::WaitRealSeconds(1.0);
    co_await engine::WaitUntil([this] { return isFocus_; });
    isProcessing_ = false;
}
