// The scripted fingers of the simulation buttons, one per kind of part (see
// AutoInteractionProvider.h for what they share). Each plays what a finger would: a drag start
// on the part's touchable object, one movement a frame, a drag end. Screen movements are made
// from world directions by taking their x and y (the workshop camera looks along +z).
//
//   provider                                part            movement a frame (pixels)           until
//   Gun::AutoInteractionProviderForFire     rotating trigger pointer turned about the pivot by   trigger activated
//                                                            speed x 30 x dt degrees, counter-
//                                                            clockwise from radius below it
//   Gun::AutoLinearInteractionProviderForFire sliding trigger unit(pull) x dt x 15 x speed       trigger activated
//   Gun::AutoInteractionProviderForLoad     bolt carrier    handle direction x dt x 10 x speed  travel > 0.95, drag end
//   Gun::AutoInteractionProviderForSwitch   fire selector   none: a tap
//   GunWithMagazine::AutoInteractionProvider magazine holder path direction x speed x dt         droppable, drag end
//   Sniper::AutoInteractionProviderForLoad  bolt action     four movements with pauses (below)  handle down, drag end
//   ShotGun::AutoInteractionProviderForLoad pump            none: a tap
// The fire providers keep the trigger held past its firing point until End().
#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "game/gun/AutoInteractionProvider.h"
#include "game/gun/Gun.h"
#include "game/gun/GunWithMagazine.h"
#include "game/gun/ShotGun.h"
#include "game/gun/Sniper.h"
#include "game/gun/SniperBoltCarrier.h"

// Pulls a rotating trigger with a simulated pointer, which it also provides to the trigger's
// angular detector: the pointer circles the pivot's screen point at `radius` pixels.
class Gun::AutoInteractionProviderForFire : public AutoInteractionProvider, public IMousePointerProvider {
public:
    AutoInteractionProviderForFire(TriggerHolder* trigger, float radius, float speed);

    // OnFinished is not used: the pull ends with End().
    void Start(std::function<void()> OnFinished);
    // Lets go of the trigger (and stops the pull if it is still going).
    void End();

    glm::vec2 mousePosition() const override { return pointer_; }
    void SetMousePosition(glm::vec2 position) { pointer_ = position; }
    // The pivot's screen point the pointer circles.
    glm::vec2 pivot() const { return pivot_; }

private:
    // Turns the pointer one frame on; the movement it made.
    glm::vec2 Step();

    engine::Handle<TriggerHolder> trigger_;
    float radius_, speed_;
    glm::vec2 pointer_{0.0f}, pivot_{0.0f};
};

// Pulls a sliding trigger along its rest-to-pulled direction.
class Gun::AutoLinearInteractionProviderForFire : public AutoInteractionProvider {
public:
    AutoLinearInteractionProviderForFire(TriggerHolder* trigger, float speed);

    // OnFinished is not used: the pull ends with End().
    void Start(std::function<void()> OnFinished);
    // Lets go of the trigger (and stops the pull if it is still going).
    void End();

private:
    engine::Handle<TriggerHolder> trigger_;
    float speed_;
};

// Pulls the bolt handle nearly fully back and lets go; the carrier returns it by itself.
class Gun::AutoInteractionProviderForLoad : public AutoInteractionProvider {
public:
    explicit AutoInteractionProviderForLoad(::BoltCarrier* carrier);
    void Start(std::function<void()> OnFinished, float speed);

private:
    engine::Handle<::BoltCarrier> carrier_;
};

// One tap on the fire selector.
class Gun::AutoInteractionProviderForSwitch : public AutoInteractionProvider {
public:
    explicit AutoInteractionProviderForSwitch(SafetySwitch* selector);
    void Start();

private:
    engine::Handle<SafetySwitch> selector_;
};

// Pulls the magazine out along its path until letting go would drop it, and lets go.
class GunWithMagazine::AutoInteractionProvider : public ::AutoInteractionProvider {
public:
    explicit AutoInteractionProvider(::MagazineHolder* magHolder);
    void Start(std::function<void()> OnFinished, float speed);

private:
    engine::Handle<::MagazineHolder> magHolder_;
};

// Works a bolt action in one drag: turn the handle up, wait 0.3 s, pull the bolt back past
// 0.97 of its travel, wait 0.4 s, push it home, wait 0.3 s, turn the handle down, let go.
// Turns move at speed x 200 pixels a second along the turning direction, the pull at speed x
// 200 and the push at speed x 100 along the handle's; the waits are in game time.
class Sniper::AutoInteractionProviderForLoad : public ::AutoInteractionProvider {
public:
    explicit AutoInteractionProviderForLoad(SniperBoltCarrier* carrier);
    void Start(std::function<void()> OnFinished, float speed);

private:
    // Raises one movement a frame along direction() x rate until done(), then runs next.
    void Movement(std::function<glm::vec3()> direction, float rate, std::function<bool()> done,
                  std::function<void()> next);

    engine::Handle<SniperBoltCarrier> carrier_;
    float speed_ = 1.0f;
    std::function<void()> onFinished_;
};

// One tap on the pump (the shotgun sequences its two taps itself).
class ShotGun::AutoInteractionProviderForLoad : public ::AutoInteractionProvider {
public:
    explicit AutoInteractionProviderForLoad(::BoltCarrier* carrier);
    // OnFinished and speed are not used.
    void Start(std::function<void()> OnFinished, float speed);

private:
    engine::Handle<::BoltCarrier> carrier_;
};
