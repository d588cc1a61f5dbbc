/*
 * Shows a placement and passes its result to the game, taking the result from a script or from the
 * panel on screen. Show checks readiness first, then uses up a queued result if there is one, and
 * otherwise creates the panel. While the service lives, all these paths end in Report, which
 * updates its state before it calls the game.
 */
#include "engine/services/Advertising.h"

#include <cstdlib>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Instantiate.h"
#include "engine/services/AdPlacementPanel.h"

namespace engine {

const char* AdResultName(AdResult result) {
    switch (result) {
    case AdResult::Finished: return "finished";
    case AdResult::Skipped: return "skipped";
    case AdResult::Failed: return "failed";
    }
    return "failed";
}

LocalAdvertising::LocalAdvertising() {
    // Applied at construction; Initialize later leaves these scripted states as they are.
    if (const char* script = std::getenv("BOLTWORKS_ADS"); script && *script) ApplyScript(script);
}

void LocalAdvertising::Initialize(const std::string& gameId, bool testMode) {
    gameId_ = gameId;
    initialized_ = true;
    Log::Info("ads: local service for game \"" + gameId + "\"" + (testMode ? " (test mode)" : ""));
}

bool LocalAdvertising::IsReady(const std::string& placement) const {
    if (!initialized_ || showing_) return false;
    const auto it = ready_.find(placement);
    return it == ready_.end() || it->second;
}

void LocalAdvertising::SetSkippable(const std::string& placement, bool skippable) {
    if (skippable)
        skippable_.insert(placement);
    else
        skippable_.erase(placement);
}

int LocalAdvertising::ShownCount(const std::string& placement) const {
    const auto it = shown_.find(placement);
    return it == shown_.end() ? 0 : it->second;
}

void LocalAdvertising::ApplyScript(const std::string& script) {
    std::stringstream items(script);
    std::string item;
    while (std::getline(items, item, ',')) {
        const auto eq = item.find('=');
        // "video=skip" splits into "video" and "skip". Without an equals sign the whole item
        // becomes the placement and the state is empty, which ends in the warning below. Spaces
        // are not trimmed.
        const std::string placement = item.substr(0, eq), state = eq == std::string::npos ? "" : item.substr(eq + 1);
        if (state == "ready" || state == "unready") {
            SetReady(placement, state == "ready");
        } else if (state == "finish" || state == "skip" || state == "fail") {
            const AdResult r = state == "finish" ? AdResult::Finished : state == "skip" ? AdResult::Skipped : AdResult::Failed;
            // Each scripted showing takes one entry, and later pairs queue behind earlier ones:
            // "video=skip,video=fail" gives 64 skips before the first failure.
            for (int i = 0; i < 64; ++i) ScriptResult(placement, r); // the whole run
        } else {
            Log::Warning("BOLTWORKS_ADS: \"" + item + "\" is not placement=ready|unready|finish|skip|fail");
        }
    }
}

void LocalAdvertising::Report(const std::string& placement, const ResultCallback& onResult, AdResult result) {
    // Cleared before the callback runs, so that the game can show another placement from inside
    // it.
    showing_ = false;
    // Only finished showings count, scripted ones included; skipped and failed ones do not.
    if (result == AdResult::Finished) ++shown_[placement];
    Log::Info("ads: \"" + placement + "\" " + AdResultName(result));
    if (onResult) onResult(result);
}

void LocalAdvertising::Show(const std::string& placement, ResultCallback onResult) {
    if (!IsReady(placement)) {
        Report(placement, onResult, AdResult::Failed);
        return;
    }
    // Comes after the readiness test, so a placement that is not ready reports Failed and keeps
    // its queued results.
    if (auto it = scripted_.find(placement); it != scripted_.end() && !it->second.empty()) {
        const AdResult result = it->second.front();
        // Removed before reporting: a callback that shows the same placement again gets the next
        // result.
        it->second.pop_front();
        Report(placement, onResult, result);
        return;
    }
    World* world = World::Current();
    SceneObject* object = world ? Instantiate(TemplateRef{"AdPlacement"}) : nullptr;
    AdPlacementPanel* panel = object ? object->GetComponent<AdPlacementPanel>() : nullptr;
    // No world, no object and no panel component all arrive here; only the last leaves an object
    // to remove.
    if (!panel) {
        if (object) world->Destroy(*object);
        Log::Error("ads: the \"AdPlacement\" template has no AdPlacementPanel at its root");
        Report(placement, onResult, AdResult::Failed);
        return;
    }
    world->KeepAcrossLoads(*object);
    showing_ = true;
    panel->Begin(placement, Skippable(placement), [service = self_, placement, onResult](AdResult result) {
        if (LocalAdvertising* self = *service)
            self->Report(placement, onResult, result);
        else if (onResult)
            onResult(result);
    });
}

} // namespace engine
