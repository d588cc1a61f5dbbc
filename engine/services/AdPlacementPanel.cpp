/*
 * Runs one advertisement panel from Begin to a single reported result. Begin stores the callback
 * and starts the countdown, OnFrame runs it down and swaps the buttons when it reaches zero, and
 * Skip, Close or the panel's destruction lead to Report. `running_` ties these together: Begin
 * sets it and Report clears it, so the first ending wins and later ones do nothing.
 */
#include "engine/services/AdPlacementPanel.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace engine {

void AdPlacementPanel::DeclareFields(FieldSet<AdPlacementPanel>& f) {
    f.Add("_titleText", &AdPlacementPanel::_titleText);
    f.Add("_countdownText", &AdPlacementPanel::_countdownText);
    f.Add("_skipButton", &AdPlacementPanel::_skipButton);
    f.Add("_closeButton", &AdPlacementPanel::_closeButton);
    f.Add("_duration", &AdPlacementPanel::_duration);
    f.AddProperty("remaining", [](const AdPlacementPanel& self) { return Json(self.remaining_); });
    f.AddMethod("Skip", &AdPlacementPanel::Skip);
    f.AddMethod("Close", &AdPlacementPanel::Close);
}

void AdPlacementPanel::Begin(const std::string& placement, bool skippable, IAdvertising::ResultCallback onResult) {
    placement_ = placement;
    onResult_ = std::move(onResult);
    remaining_ = std::max(0.0f, _duration);
    running_ = true;
    // The click handlers hold a handle and test it, so a click does not depend on the panel still
    // being there.
    const Handle<AdPlacementPanel> self(this);
    if (Button* skip = _skipButton.Get()) {
        skip->Owner().SetActive(skippable);
        skipToken_ = skip->OnClick.Add([self] {
            if (self) self->Skip();
        });
    }
    if (Button* close = _closeButton.Get()) {
        close->Owner().SetActive(false);
        closeToken_ = close->OnClick.Add([self] {
            if (self) self->Close();
        });
    }
    if (Text* title = _titleText.Get()) title->SetText(skippable ? "Advertisement" : "Rewarded video");
    ShowCountdown();
}

void AdPlacementPanel::OnFrame() {
    if (!running_ || remaining_ <= 0.0f) return;
    // The clamp lands exactly on zero, so the test above keeps the button swap from running again
    // on later frames.
    remaining_ = std::max(0.0f, remaining_ - GetWorld().GetTime().unscaledDeltaTime);
    ShowCountdown();
    if (remaining_ <= 0.0f) {
        if (Button* close = _closeButton.Get()) close->Owner().SetActive(true);
        if (Button* skip = _skipButton.Get()) skip->Owner().SetActive(false);
    }
}

void AdPlacementPanel::ShowCountdown() {
    Text* text = _countdownText.Get();
    if (!text) return;
    // Rounded up: 2.1 seconds left reads "3", and "1" stays until the end.
    text->SetText(remaining_ > 0.0f ? "Video ends in " + std::to_string(static_cast<int>(std::ceil(remaining_)))
                                    : "Thanks for watching");
}

void AdPlacementPanel::Skip() {
    // Skip can also be called by its field name, without the button, so a hidden button refuses it
    // too.
    if (running_ && _skipButton && _skipButton->Owner().ActiveInHierarchy()) Report(AdResult::Skipped);
}

void AdPlacementPanel::Close() {
    if (running_ && remaining_ <= 0.0f) Report(AdResult::Finished);
}

void AdPlacementPanel::OnDestroyed() {
    if (running_) Report(AdResult::Failed);
    if (Button* skip = _skipButton.Get()) skip->OnClick.Remove(skipToken_);
    if (Button* close = _closeButton.Get()) close->OnClick.Remove(closeToken_);
}

void AdPlacementPanel::Report(AdResult result) {
    // Cleared before Destroy, so that OnDestroyed does not report a second time.
    running_ = false;
    auto callback = std::move(onResult_);
    onResult_ = nullptr;
    if (!IsBeingDestroyed() && !Owner().IsBeingDestroyed()) GetWorld().Destroy(Owner());
    if (callback) callback(result);
}

} // namespace engine
