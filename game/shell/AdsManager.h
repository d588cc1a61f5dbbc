// AdsManager: when the game shows advertisements, and the two kinds it shows — a skippable
// interstitial ("video") now and then after finished builds and won range stages, and a
// rewarded video ("rewardedVideo") the player watches to unlock an item. AnalyticManager
// sends named events to the analytics service (and the trace).
//
// Cadence: "BuildDoneLeftToShowAds" and "GameOverLeftToShowAds" count finished builds and won
// games down; at 0, with an interstitial available, one is shown and the counter is drawn
// again in 2–4. A rewarded request postpones the next interstitial (build counter 3 or 4).
// A rewarded video that is not ready reports false at once, and an interstitial that stopped
// being ready during its fade-in takes its overlay down again.
//
// The workshop's BuildDone and the range's OnGameOver (a won stage) call the handlers; a
// load of the scene at build index 1 counts as a finished game too.
//
// Designer fields: "gameIdAds".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/data/Fields.h"
#include "game/foundation/Singleton.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

enum class VideoType { Skip = 0, Full = 1 };

// The counting rule of both interstitial counters (pure).
namespace AdsCadence {
struct Step {
    int counter = 0;   // the value to store
    bool show = false; // show an interstitial now
};
// One finished build or won game with `counter` stored; `available`: an interstitial can be
// shown; `redraw`: the counter drawn for after it.
Step Count(int counter, bool available, int redraw);
} // namespace AdsCadence

class AdsManager : public Singleton<AdsManager> {
public:
    static void DeclareFields(engine::FieldSet<AdsManager>& f);

    static const char* PlacementId(VideoType type) { return type == VideoType::Skip ? "video" : "rewardedVideo"; }

    void Init();
    bool Inilized() const { return inilized_; }

    static bool IsAdsAvaliable(VideoType type);
    static bool IsVideoAvaliable(VideoType type);
    static bool IsInterstialAvaliable();
    // `completed(true)` after a finished video, `completed(false)` when it failed or was not
    // ready; nothing for a skipped one.
    static void ShowVideoAds(VideoType type, std::function<void(bool)> completed);
    static void ShowInterstitial();
    static int GetShowVideoAdsCount(VideoType type);

    void LevelManagerOnBuildFinish();
    void LevelManagerOnGameOver();

    // The stored counters (drawn when absent: builds 2–3, games 2–4).
    static int BuildDoneLeftToShowAds();
    static int GameOverLeftToShowAds();

protected:
    void OnFirstFrame() override;
    void OnSceneChanged(const engine::SceneInfo& scene, engine::LoadSceneMode mode) override;

private:
    bool IsInstance() const { return Instance() == this; }
    static void ShowPlacement(VideoType type, std::function<void(bool)> report);
    static void HideOverlay();
    engine::Task Interstitial();

    std::string gameIdAds;
    bool inilized_ = false;
    engine::Routine interstitial_;
    inline static std::map<VideoType, int> _videoCountDict;
};

class AnalyticManager : public Singleton<AnalyticManager> {
public:
    // Sends the event with its values (a JSON object of strings) to the analytics service.
    static void CustomEvent(const std::string& eventName, const nlohmann::ordered_json& eventData);

    // The values of "UserSelectGun", "LoadBuildBtnClick" and "ShooringRangeStart": {"GunId": id}.
    static nlohmann::ordered_json GunIdData(const std::string& gunId);
    // The value of "OnGameOver": {"Level <n>": "Score earned = <score>PointsNeededToCompleteLevel is
    // <points>"}, run together as the range has always sent it; points in their shortest form.
    static nlohmann::ordered_json GameOverData(int levelNo, int score, float pointsNeeded);
};
