// Targets of the shooting range: a pop-up plate that rises, stays up or slides along a track,
// and goes down when its time is up, its track ends or it is shot down.
//
//   None --WakeUp()--> WakeUp --time out / track end: WakeDown()--> WakeDown --fall clip end--> destroyed
//                        \--a hit brings it down: Die(part)--> Shooted --shot clip end--> destroyed
//
// The root carries the Target and its Animator (triggers "WakeUp", "WakeDown", "Shoot"); the
// clips call OnCompleteWakeUpAnim, OnCompleteWakeDownAnim and OnCompleteShootAnim at their ends.
// Each hittable piece is a Part with its own collider on the Target layer. A target with health
// takes hits until its health reaches 0 and shows a health bar from the range UI; one without
// health falls at the first hit.
//
// Designer fields: Target "_anim", "_health", "_haveHealth"; TimeoutTarget "_timeOut";
// MoveTarget "_speed"; Part "_points", "_partType".
#pragma once

#include <limits>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/range/Damage.h"

namespace engine {
class Animator;
}

enum class PartType { Head = 0, Center = 1, Other = 2 };

class Part : public engine::Component, public IDamagable {
public:
    static void DeclareFields(engine::FieldSet<Part>& f);

    float Points() const { return _points; }
    ::PartType PartType() const { return _partType; }
    // Whether the part's colliders are on: an inactive part cannot be hit.
    bool Active() const;
    void SetActive(bool active);

    engine::Event<Part*, float> Damaged;

    // Raises Damaged with the part's points; the data are not used.
    void Damage(engine::Transform& parent, const DamageData& damage) override;

    void SetPoints(float points, ::PartType type) { _points = points, _partType = type; }

private:
    float _points = 0.0f;
    ::PartType _partType = ::PartType::Other;
    bool active_ = true;
};

// A health bar of the range UI (HealthBarScript); positions are world points, health a ratio.
class IHealthBar {
public:
    virtual ~IHealthBar() = default;
    virtual void Init(const glm::vec3& position, float health) = 0;
    virtual void UpdateHealth(const glm::vec3& position, float health) = 0;
    virtual void OnDead() = 0;
};

class IHealthBarManager {
public:
    virtual ~IHealthBarManager() = default;
    virtual IHealthBar* GetNewHealthBar() = 0;
};

class Target : public engine::Component, public engine::AnimationEventReceiver {
public:
    enum class State { None = 0, WakeUp = 1, WakeDown = 2, Shooted = 3 };

    static void DeclareFields(engine::FieldSet<Target>& f);
    Target();

    State CurrentState() const { return currentState_; }
    bool Animating() const { return animating_; }
    bool IsShooted() const { return currentState_ == State::Shooted; }
    float MaxHealth() const { return _health; }
    void SetMaxHealth(float health) { _health = health; }
    bool HaveHealth() const { return _haveHealth; }
    void SetHaveHealth(bool have) { _haveHealth = have; }
    float Health() const { return health_; }

    engine::Event<Target*> WakedUp, WakedDown, ShootedDown;
    engine::Event<Target*, Part*> Died, Damaged;

    void WakeUp();
    void WakeDown();
    void Damage(Part* part);
    void Die(Part* part);
    void OnCompleteWakeUpAnim();
    void OnCompleteWakeDownAnim();
    void OnCompleteShootAnim();

    // Where the health bar of a manager-less target (tests) comes from.
    static inline IHealthBarManager* healthBarManagerOverride = nullptr;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;
    virtual void OnWakedUp() {}
    virtual void OnWakedDown() {}
    virtual void OnDie();

    engine::Animator* Anim() const;
    void SetPartsActive(bool active);

    engine::Handle<engine::Animator> _anim;
    float _health = 1.0f;
    bool _haveHealth = false;

private:
    void OnPartDamaged(Part* part, float points);
    void Trigger(const char* name);

    State currentState_ = State::None;
    bool animating_ = false;
    float health_ = std::numeric_limits<float>::infinity();
    // The bar, and its component when it is one (read empty once the bar is gone).
    bool HasHealthBar() const { return healthBar_ && (!barIsComponent_ || healthBarOwner_); }
    engine::Handle<engine::Component> healthBarOwner_;
    IHealthBar* healthBar_ = nullptr;
    bool barIsComponent_ = false;
    std::vector<engine::Handle<Part>> parts_;
};

class TimeoutTarget : public Target {
public:
    static void DeclareFields(engine::FieldSet<TimeoutTarget>& f);
    float TimeOut() const { return _timeOut; }
    void SetTimeOut(float seconds) { _timeOut = seconds; }

protected:
    void OnFrame() override;

private:
    float _timeOut = 3.0f;
};

class MoveTarget : public Target {
public:
    static void DeclareFields(engine::FieldSet<MoveTarget>& f);
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    glm::vec3 StartPoint{0.0f}, EndPoint{0.0f};

protected:
    // Replaces the base step: a moving target never updates a health bar.
    void OnFrame() override;

private:
    float _speed = 1.0f;
};

BW_ENUM_NAMES(PartType, {"Head", PartType::Head}, {"Center", PartType::Center}, {"Other", PartType::Other});
BW_ENUM_NAMES(Target::State, {"None", Target::State::None}, {"WakeUp", Target::State::WakeUp},
              {"WakeDown", Target::State::WakeDown}, {"Shooted", Target::State::Shooted});
