// AdPlacementPanel: the local advertising service's full-screen placement, the root component
// of the "AdPlacement" template. It counts down `_duration` real seconds; a skippable
// placement shows `_skipButton` from the start, and when the countdown ends `_closeButton`
// appears. Skip reports Skipped, Close reports Finished; destroyed before either, it reports
// Failed. It removes its object once it has reported.
//
// Designer fields: "_titleText", "_countdownText" (Text), "_skipButton", "_closeButton"
// (Button), "_duration" (seconds, default 3).
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/services/Advertising.h"

namespace engine {

template <typename T>
class FieldSet;
class Text;
class Button;

class AdPlacementPanel : public Component {
public:
    static void DeclareFields(FieldSet<AdPlacementPanel>& f);

    // Starts the countdown for `placement`; `onResult` hears the end once.
    void Begin(const std::string& placement, bool skippable, IAdvertising::ResultCallback onResult);
    void Skip();
    void Close();
    float Remaining() const { return remaining_; }

protected:
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void Report(AdResult result);
    void ShowCountdown();

    Handle<Text> _titleText;
    Handle<Text> _countdownText;
    Handle<Button> _skipButton;
    Handle<Button> _closeButton;
    float _duration = 3.0f;

    std::string placement_;
    float remaining_ = 0.0f;
    bool running_ = false;
    IAdvertising::ResultCallback onResult_;
    EventToken skipToken_{}, closeToken_{};
};

} // namespace engine
