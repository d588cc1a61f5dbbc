/*
 * Decides when an interstitial is due and plays ads through the engine's service. Finished builds
 * and game overs each lower a stored counter; when one runs out, ShowInterstitial fades in an
 * overlay and then shows the skippable placement. Video ads asked for by the game go straight to
 * ShowPlacement, the shared last step, which also hides the overlay. The analytics helpers at the
 * end build event data and send it.
 */
#include "game/shell/AdsManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/host/Trace.h"
#include "engine/persist/NumberText.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/services/Services.h"
#include "engine/ui/CanvasGroup.h"
#include "game/shell/PersistentKeys.h"
#include "game/shell/SharedUIManager.h"
#include "game/shell/ShellRandom.h"

#include <algorithm>

namespace {
using PersistentKeys::Prefs;

// An absent counter reads as a random default, stored at once so that it reads the same again.
int ReadCounter(const PersistentKeys::RandomIntKey& key) {
    if (!Prefs().HasKey(key.name)) Prefs().SetInt(key.name, ShellRandom::Range(key.minDefault, key.maxDefault));
    return Prefs().GetInt(key.name, 0);
}

void CountOne(const PersistentKeys::RandomIntKey& key) {
    const AdsCadence::Step step = AdsCadence::Count(ReadCounter(key), AdsManager::IsInterstialAvaliable(), ShellRandom::Range(2, 4));
    // Stored before the ad starts, so the new count holds whatever becomes of the ad.
    Prefs().SetInt(key.name, step.counter);
    engine::Trace::EmitWith("adsCadence", [&](auto& j) {
        j["counter"] = key.name;
        j["left"] = step.counter;
        j["show"] = step.show;
    });
    if (step.show) AdsManager::ShowInterstitial();
}
} // namespace

// With an ad available, a counter of 2 goes to 1 and shows nothing, then reaches 0, shows and
// restarts at redraw. Without one it rests at 0, and the first later event that finds an ad
// available shows it.
AdsCadence::Step AdsCadence::Count(int counter, bool available, int redraw) {
    if (counter > 0) --counter;
    if (counter <= 0 && available) return {redraw, true};
    return {counter, false};
}

void AdsManager::DeclareFields(engine::FieldSet<AdsManager>& f) {
    f.Add("gameIdAds", &AdsManager::gameIdAds);
    f.AddMethod("LevelManagerOnBuildFinish", &AdsManager::LevelManagerOnBuildFinish);
    f.AddMethod("LevelManagerOnGameOver", &AdsManager::LevelManagerOnGameOver);
    f.AddProperty("BuildDoneLeftToShowAds", [](const AdsManager&) { return engine::Json(BuildDoneLeftToShowAds()); });
    f.AddProperty("GameOverLeftToShowAds", [](const AdsManager&) { return engine::Json(GameOverLeftToShowAds()); });
}

int AdsManager::BuildDoneLeftToShowAds() { return ReadCounter(PersistentKeys::BuildDoneLeftToShowAds); }
int AdsManager::GameOverLeftToShowAds() { return ReadCounter(PersistentKeys::GameOverLeftToShowAds); }

void AdsManager::OnFirstFrame() {
    if (IsInstance()) Init();
}

void AdsManager::Init() {
    if (inilized_) return;
    engine::Log::Info("ads: starting the advertising service");
    engine::Services::Ads().Initialize(gameIdAds, false);
    inilized_ = true;
    for (const auto* key : {&PersistentKeys::BuildDoneLeftToShowAds, &PersistentKeys::GameOverLeftToShowAds})
        if (ReadCounter(*key) <= 0) Prefs().SetInt(key->name, ShellRandom::Range(2, 4));
}

bool AdsManager::IsAdsAvaliable(VideoType type) { return engine::Services::Ads().IsReady(PlacementId(type)); }
bool AdsManager::IsVideoAvaliable(VideoType type) { return IsAdsAvaliable(type); }

bool AdsManager::IsInterstialAvaliable() {
    return engine::Services::InternetReachable() || IsAdsAvaliable(VideoType::Skip);
}

void AdsManager::LevelManagerOnBuildFinish() { CountOne(PersistentKeys::BuildDoneLeftToShowAds); }
void AdsManager::LevelManagerOnGameOver() { CountOne(PersistentKeys::GameOverLeftToShowAds); }

void AdsManager::OnSceneChanged(const engine::SceneInfo& scene, engine::LoadSceneMode) {
    // Entering the scene with build index 1 counts as a game over, whatever led there.
    if (scene.buildIndex == 1) LevelManagerOnGameOver();
}

void AdsManager::HideOverlay() {
    if (SharedUIManager* ui = SharedUIManager::Instance())
        if (engine::SceneObject* panel = ui->ShowingAdsPanel()) panel->SetActive(false);
}

// Reports true for a finished ad and false for one that was not ready or ended otherwise. A
// skipped ad makes no report at all, so callers must not depend on being called back.
void AdsManager::ShowPlacement(VideoType type, std::function<void(bool)> report) {
    if (!IsAdsAvaliable(type)) {
        HideOverlay();
        if (report) report(false);
        return;
    }
    engine::Services::Ads().Show(PlacementId(type), [report, type](engine::AdResult result) {
        engine::Trace::EmitWith("ad", [&](auto& j) {
            j["placement"] = PlacementId(type);
            j["result"] = engine::AdResultName(result);
        });
        HideOverlay();
        if (result == engine::AdResult::Skipped) return;
        if (report) report(result == engine::AdResult::Finished);
    });
}

void AdsManager::ShowVideoAds(VideoType type, std::function<void(bool)> completed) {
    auto wrapped = [type, completed](bool ok) {
        // Counted before the callback, so completed already sees the new number.
        if (ok) ++_videoCountDict[type];
        if (completed) completed(ok);
    };
    // Puts off the next interstitial after a build; this happens even if the video turns out not
    // to be ready.
    Prefs().SetInt(PersistentKeys::BuildDoneLeftToShowAds.name, ShellRandom::Range(3, 4));
    ShowPlacement(type, wrapped); // not ready: false at once, for both kinds
}

int AdsManager::GetShowVideoAdsCount(VideoType type) {
    const auto it = _videoCountDict.find(type);
    return it == _videoCountDict.end() ? 0 : it->second;
}

void AdsManager::ShowInterstitial() {
    AdsManager* self = Instance();
    // The running check keeps a second event from starting another fade over the first.
    if (!self || !IsAdsAvaliable(VideoType::Skip) || self->interstitial_.IsRunning()) return;
    self->interstitial_ = self->StartRoutine(self->Interstitial());
}

engine::Task AdsManager::Interstitial() {
    SharedUIManager* ui = SharedUIManager::Instance();
    // Handles, because the panel and its group may be destroyed while the routine waits between
    // frames.
    engine::Handle<engine::SceneObject> panel(ui ? ui->ShowingAdsPanel() : nullptr);
    engine::Handle<engine::CanvasGroup> group(ui ? ui->ShowingAdsCanvasGroup() : nullptr);
    if (panel) panel->SetActive(true);
    struct Fade {
        float from, to, duration;
    };
    // The overlay darkens in two stages, to 0.4 in 0.2 s and on to full in 0.4 s. With the pause
    // below, the ad comes about 0.9 s after the start, which is why ShowPlacement checks again
    // that it is ready.
    for (const Fade fade : {Fade{0.0f, 0.4f, 0.2f}, Fade{0.4f, 1.0f, 0.4f}}) {
        for (float t = 0.0f;;) {
            // Capped at 1 so that each stage ends exactly on its target alpha. In the first stage
            // a 0.05 s frame adds 0.25 to t, which is 0.1 of alpha.
            t = std::min(1.0f, t + GetWorld().GetTime().deltaTime / fade.duration);
            if (group) group->SetAlpha(fade.from + (fade.to - fade.from) * t);
            if (t >= 1.0f) break;
            co_await engine::NextFrame();
        }
    }
    co_await engine::WaitSeconds(0.3);
    ShowPlacement(VideoType::Skip, nullptr);
}

// The double braces make nlohmann::json build an object with one key; a single pair would become
// an array of two strings.
nlohmann::ordered_json AnalyticManager::GunIdData(const std::string& gunId) { return {{"GunId", gunId}}; }

nlohmann::ordered_json AnalyticManager::GameOverData(int levelNo, int score, float pointsNeeded) {
    return {{"Level " + std::to_string(levelNo),
             "Score earned = " + std::to_string(score) + "PointsNeededToCompleteLevel is " + engine::FormatFloat(pointsNeeded)}};
}

void AnalyticManager::CustomEvent(const std::string& eventName, const nlohmann::ordered_json& eventData) {
    engine::Services::Analytics().Send(eventName, eventData);
    // The check avoids building the trace record when no trace is open; the event itself is sent
    // either way.
    if (engine::Trace::IsOpen()) engine::Trace::Emit("analytics", {{"name", eventName}, {"data", eventData}});
}
