// Every persistent key of the game: its exact name, which store keeps it, its type and its
// default when absent. Keys are case-sensitive; a prefixed key is the prefix followed
// directly by the id, with no separator.
//
// Preference store (engine::PreferenceStore::Current()):
//   "file_path"                 string  ""      the key-value store's file list (FilePaths)
//   "Coins"                     int     0       the player's coins
//   "NewUser"                   int     1       1 until the starting coins were granted
//   "Lvl_" + gun id             int     0       highest range stage completed with the gun
//   "LastRewardTime"            string  "0"     last daily reward, 100-ns ticks since 0001-01-01
//   "PendingRewardValue"        int     -1      coins of the drawn daily reward, -1 when none
//   "BuildDoneLeftToShowAds"    int     random 2–3  finished builds before an interstitial
//   "GameOverLeftToShowAds"     int     random 2–4  finished range games before an interstitial
//   "selected_gun"              string  "0"     gun last chosen in the gun selection
//   "last_loaded" + gun id      int     0       build slot of the gun loaded last
//   "save_gun_builds" + gun id  string  absent  the gun's saved build slots (GunBuild list)
//   "save_object" + key         string  absent  one saved scene-object state
//   "sense"                     float   0       range aiming sensitivity
//   "lastLevelGroup"            any     absent  presence picks the level panel in the level chooser
//   "hintDone_" + part          int     0       1 once the workshop's first-use hint for the part
//                                               ("Bolt", "Trigger", "Magazine") has been worked
// Key-value file store (DataManager):
//   "music" int 1, "auto reload" int 1, "vibration" int 0, "TchSns" float 0,
//   "timescale" float 1, "unlimited" int 0, "smoke" int 1, "dontShowAgain" int absent,
//   "canShow" int 0, "locked_" + item id int 0, "locked_" + gun id + "C" + item id int 0.
#pragma once

#include <string>
#include <string_view>

#include "engine/persist/PreferenceStore.h"

namespace PersistentKeys {

struct IntKey {
    const char* name;
    int defaultValue;
};
struct FloatKey {
    const char* name;
    float defaultValue;
};
struct StringKey {
    const char* name;
    const char* defaultValue;
};
// A key whose default is drawn at random in [minDefault, maxDefault] when first read.
struct RandomIntKey {
    const char* name;
    int minDefault;
    int maxDefault;
};

// Preference store.
inline constexpr StringKey FilePath{"file_path", ""};
inline constexpr IntKey Coins{"Coins", 0};
inline constexpr IntKey NewUser{"NewUser", 1};
inline constexpr IntKey LevelProgress{"Lvl_", 0}; // + gun id
inline constexpr StringKey LastRewardTime{"LastRewardTime", "0"};
inline constexpr IntKey PendingRewardValue{"PendingRewardValue", -1};
inline constexpr RandomIntKey BuildDoneLeftToShowAds{"BuildDoneLeftToShowAds", 2, 3};
inline constexpr RandomIntKey GameOverLeftToShowAds{"GameOverLeftToShowAds", 2, 4};
inline constexpr StringKey SelectedGun{"selected_gun", "0"};
inline constexpr IntKey LastLoaded{"last_loaded", 0};        // + gun id
inline constexpr const char* SaveGunBuilds = "save_gun_builds"; // + gun id; absent by default
inline constexpr const char* SaveObject = "save_object";        // + key; absent by default
inline constexpr FloatKey Sense{"sense", 0.0f};
inline constexpr const char* LastLevelGroup = "lastLevelGroup"; // presence only
inline constexpr IntKey HintDone{"hintDone_", 0}; // + "Bolt", "Trigger" or "Magazine"

// Key-value file store.
inline constexpr IntKey Music{"music", 1};
inline constexpr IntKey AutoReload{"auto reload", 1};
inline constexpr IntKey Vibration{"vibration", 0};
inline constexpr FloatKey TchSns{"TchSns", 0.0f};
inline constexpr FloatKey Timescale{"timescale", 1.0f};
inline constexpr IntKey Unlimited{"unlimited", 0};
inline constexpr IntKey Smoke{"smoke", 1};
inline constexpr const char* DontShowAgain = "dontShowAgain"; // int, absent until accepted
inline constexpr IntKey CanShow{"canShow", 0};
inline constexpr IntKey Locked{"locked_", 0}; // + item id, or + gun id + "C" + item id

// The full name of a prefixed key.
inline std::string WithId(const char* prefix, std::string_view id) { return std::string(prefix) + std::string(id); }
// "locked_" + gun id + "C" + item id: the per-gun lock of a colour or pattern.
inline std::string CombinedLockId(std::string_view gunId, std::string_view itemId) {
    return std::string(gunId) + "C" + std::string(itemId);
}

// The preference store these keys live in.
inline engine::PreferenceStore& Prefs() { return engine::PreferenceStore::Current(); }

} // namespace PersistentKeys
