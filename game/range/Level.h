// Level: one stage of the shooting range, a read-only designer record inside a gun's
// LevelsGroup. A stage's identity is its number: two levels are equal when their numbers
// are, whatever else differs. TargetSettings groups the five tuning values of a target
// manager.
#pragma once

#include "engine/data/FieldsFwd.h"
#include "game/shell/RecordReader.h"

#include <cmath>
#include <cstddef>
#include <functional>

class Level {
public:
    class EnvironmentSetup {
    public:
        // The target-manager template the range instantiates for this stage.
        const engine::TemplateRef& TargetManagerPref() const { return _targetManagerPref; }

        engine::TemplateRef _targetManagerPref;
    };

    class GamePlaySettings {
    public:
        float GamePlayTime() const { return _gamePlayTime; } // seconds of a timed stage
        bool NoTime() const { return _noTime; }               // the stage has no time limit

        float _gamePlayTime = 60.0f;
        bool _noTime = false;
    };

    int LevelNo() const { return _levelNo; }
    float PointsNeededToCompleteLevel() const { return _pointsNeededToCompleteLevel; }
    const EnvironmentSetup& MEnvironmentSetup() const { return _mEnvironmentSetup; }
    const GamePlaySettings& MGamePlaySettings() const { return _mGamePlaySettings; }
    int Reward() const { return _reward; } // coins for the first completion with the gun

    friend bool operator==(const Level& a, const Level& b) { return a._levelNo == b._levelNo; }

    // Reads one level record; bad fields are reported and keep their defaults.
    static Level Read(RecordReader& r) {
        Level level;
        r.Int("_levelNo", level._levelNo);
        r.Float("_pointsNeededToCompleteLevel", level._pointsNeededToCompleteLevel);
        r.Record("_mEnvironmentSetup",
                 [&](RecordReader& e) { e.Template("_targetManagerPref", level._mEnvironmentSetup._targetManagerPref); });
        r.Record("_mGamePlaySettings", [&](RecordReader& g) {
            g.Float("_gamePlayTime", level._mGamePlaySettings._gamePlayTime);
            g.Bool("_noTime", level._mGamePlaySettings._noTime);
        });
        r.Int("_reward", level._reward);
        r.Finish();

        // What a playable stage needs.
        if (level._levelNo < 1) r.Error("_levelNo", "must be 1 or more");
        if (level._reward < 0) r.Error("_reward", "must not be negative");
        if (level._pointsNeededToCompleteLevel < 0) r.Error("_pointsNeededToCompleteLevel", "must not be negative");
        if (level._mEnvironmentSetup._targetManagerPref.Empty())
            r.Error("_mEnvironmentSetup._targetManagerPref", "a target-manager template is required");
        // Any length of a timed stage is playable: the range shows an hour and more as 60:00, 61:30, ...
        const float t = level._mGamePlaySettings._gamePlayTime;
        if (!level._mGamePlaySettings._noTime && !(std::isfinite(t) && t > 0.0f))
            r.Error("_mGamePlaySettings._gamePlayTime", "must be above 0 seconds");
        return level;
    }

    int _levelNo = 1;
    float _pointsNeededToCompleteLevel = 0.0f;
    EnvironmentSetup _mEnvironmentSetup;
    GamePlaySettings _mGamePlaySettings;
    int _reward = 0;
};

template <>
struct std::hash<Level> {
    std::size_t operator()(const Level& level) const noexcept {
        return static_cast<std::size_t>(level.LevelNo() + 1000);
    }
};

// The tuning of a target manager, assigned to it all at once.
struct TargetSettings {
    int _maxTargetsAtATime = 1;
    float _timeOutForTarget = 3.0f;   // seconds
    float _speedOfTarget = 1.0f;      // units per second
    float _targetHp = 1.0f;
    float _selectableProForMove = 0.0f; // 0..1

    int MaxTargetsAtATime() const { return _maxTargetsAtATime; }
    float TimeOutForTarget() const { return _timeOutForTarget; }
    float SpeedOfTheTarget() const { return _speedOfTarget; }
    float TargetHp() const { return _targetHp; }
    float SelectableProForMove() const { return _selectableProForMove; }
};
