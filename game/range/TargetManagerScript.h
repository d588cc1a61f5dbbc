// Spawning for a stage: the root of a target-manager template owns spawn points (its
// descendants), decides when and where targets rise, and relays their damage and death to the
// range controller.
//
// A spawn point holds at most one target: it is busy from the creation of its target until that
// target has gone down. StartCreating raises one time-out target; every target that finishes
// going down may be replaced, half a second later, by a random number of targets (moving ones
// allowed), more likely the fewer are up. StopCreating ends it; a replacement already scheduled
// then creates nothing.
//
// Designer fields: SpawnPoint "_haveHealth"; TimeOutTargetSpawnnerPoint "TimeoutTarget" (template);
// MoveTargetSpawnnerPoint "_moveTarget" (template), "_startPoint", "_endPoint" (objects);
// TargetManagerScript "_maxTargetsAtATime", "_timeOutForTarget", "_speedOfTarget",
// "_selectableProForMove", "_targetHealth".
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/IInitializable.h"
#include "game/range/Level.h"
#include "game/range/Target.h"

class SpawnPoint : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<SpawnPoint>& f);

    bool HaveHealth() const { return _haveHealth; }
    float Health = 1.0f;
    ::Target* Target() const { return _targetz.Get(); }
    void SetTarget(::Target* target);
    bool Available() const { return !_targetz; }

    // Creates the point's target and hands it the point's health settings.
    ::Target* InstantiateTarget();

protected:
    virtual ::Target* CreateTarget() = 0;
    void OnDestroyed() override;

private:
    void OnTargetGone(::Target* target);

    bool _haveHealth = false;
    engine::Handle<::Target> _targetz;
};

class TimeOutTargetSpawnnerPoint : public SpawnPoint {
public:
    static void DeclareFields(engine::FieldSet<TimeOutTargetSpawnnerPoint>& f);
    float TimeOut = 3.0f;

protected:
    ::Target* CreateTarget() override;

private:
    engine::TemplateRef TimeoutTarget;
};

class MoveTargetSpawnnerPoint : public SpawnPoint {
public:
    static void DeclareFields(engine::FieldSet<MoveTargetSpawnnerPoint>& f);
    float Speed = 1.0f;

protected:
    ::Target* CreateTarget() override;

private:
    engine::TemplateRef _moveTarget;
    engine::Handle<engine::SceneObject> _startPoint, _endPoint;
};

class TargetManagerScript : public engine::Component, public IInitializable<> {
public:
    static void DeclareFields(engine::FieldSet<TargetManagerScript>& f);
    static TargetManagerScript* instance() { return instance_.Get(); }

    void Init() override;
    bool Initialized() const override { return initialized_; }
    bool IsCreating() const { return isCreating_; }
    void StartCreating();
    void StopCreating();
    void InstantiateTarget(int count, bool allowMove);
    SpawnPoint* GetRandomSpawnPoint(bool includeMove);
    void InstantiateTargetWithDelay(float delay);
    void AddTarget(::Target* target);

    // Replaces all five tuning values at once.
    void SetTargetSettings(const ::TargetSettings& s);

    const std::vector<engine::Handle<SpawnPoint>>& SpawnPoints() const { return _spawnPoints; }
    int LiveTargets() const;
    int MaxTargetsAtATime() const { return _maxTargetsAtATime; }

    engine::Event<::Target*, Part*> TargetDamaged, TargetDied;

    // The draws, uniform in [0, 1] (the shell's seeded generator unless a test sets one).
    std::function<float()> random01;

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void OnTargetFinished(::Target* target);
    void OnTargetDamaged(::Target* target, Part* part) { TargetDamaged.Raise(target, part); }
    void OnTargetDied(::Target* target, Part* part) { TargetDied.Raise(target, part); }
    float Draw();
    int DrawInt(int lo, int hi);

    int _maxTargetsAtATime = 3;
    float _timeOutForTarget = 3.0f;
    float _speedOfTarget = 1.0f;
    float _selectableProForMove = 0.0f;
    float _targetHealth = 1.0f;
    std::vector<engine::Handle<SpawnPoint>> _spawnPoints;
    std::vector<engine::Handle<::Target>> _targets;
    bool initialized_ = false;
    bool isCreating_ = false;
    inline static engine::Handle<TargetManagerScript> instance_;
};
