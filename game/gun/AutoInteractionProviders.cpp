/*
 * Implements the scripted drags for each kind of gun part. Every Start raises a drag start on the
 * part's touchable object. It then either ends the drag at once, as a tap, or hands an end test
 * and a per-frame movement to the base class's runner. Movements are scaled by frame time, so a
 * drag covers the same distance at any frame rate. The parts are held through handles that are
 * tested again on every frame, because a part can be destroyed in the middle of a drag.
 */
#include "game/gun/AutoInteractionProviders.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/Camera.h"
#include "game/foundation/Utils.h"

namespace {
// A world direction as a screen movement: its x and y.
glm::vec2 OnScreen(const glm::vec3& world) { return glm::vec2(world.x, world.y); }
} // namespace

// ---------------------------------------------------------------- fire, rotating trigger

Gun::AutoInteractionProviderForFire::AutoInteractionProviderForFire(TriggerHolder* trigger, float radius, float speed)
    : trigger_(trigger), radius_(radius), speed_(speed) {}

void Gun::AutoInteractionProviderForFire::Start(std::function<void()>) {
    TriggerHolder* trigger = trigger_.Get();
    // With the trigger already gone nothing is raised and no runner starts.
    if (!trigger) return;
    OnDragStart.Raise(trigger->touchableGo());
    const engine::Camera* camera = engine::Camera::Main();
    // Without a main camera the circle is centred on the screen origin; the movements keep their
    // size, since they are differences between pointer positions.
    pivot_ = camera ? glm::vec2(camera->WorldToScreenPoint(trigger->triggerPivot())) : glm::vec2(0.0f);
    pointer_ = pivot_ + glm::vec2(0.0f, -radius_);
    const engine::Handle<AutoInteractionProviderForFire> self(this);
    // The empty last argument means no drag end follows when the trigger activates: the part stays
    // held until End() lets go.
    DragEveryFrameUntil([self] { return !self->trigger_ || self->trigger_->TriggerActivated(); },
                        [self] { return self->Step(); }, nullptr);
}

glm::vec2 Gun::AutoInteractionProviderForFire::Step() {
    // Counter-clockwise on the screen (x right, y up): from below the pivot it first moves right.
    const float angle = glm::radians(speed_ * 30.0f * FrameTime());
    const glm::vec2 offset = pointer_ - pivot_;
    const float c = std::cos(angle), s = std::sin(angle);
    const glm::vec2 last = pointer_;
    // A plain rotation of the offset about the pivot. With speed 6 and a frame of 1/60 s the angle
    // is 3 degrees, so an offset of (0, -100) becomes about (5.2, -99.9) and the movement returned
    // is about (5.2, 0.1) pixels.
    pointer_ = pivot_ + glm::vec2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
    // The drag gets the difference of two pointer positions, so its movements agree with what
    // mousePosition() reports.
    return pointer_ - last;
}

void Gun::AutoInteractionProviderForFire::End() {
    StopRunner(); // a tap released before the firing point leaves no pull running
    OnDragEnd.Raise(pointer_);
}

// ---------------------------------------------------------------- fire, sliding trigger

Gun::AutoLinearInteractionProviderForFire::AutoLinearInteractionProviderForFire(TriggerHolder* trigger, float speed)
    : trigger_(trigger), speed_(speed) {}

void Gun::AutoLinearInteractionProviderForFire::Start(std::function<void()>) {
    TriggerHolder* trigger = trigger_.Get();
    if (!trigger) return;
    OnDragStart.Raise(trigger->touchableGo());
    const engine::Handle<AutoLinearInteractionProviderForFire> self(this);
    // The pull direction is read again every frame, so the drag follows a gun that turns
    // meanwhile. At speed 4 and 1/60 s a frame moves 15 x 4 / 60 = 1 pixel, less when the
    // direction points partly into the screen, because OnScreen drops z.
    DragEveryFrameUntil([self] { return !self->trigger_ || self->trigger_->TriggerActivated(); },
                        [self] {
                            const glm::vec3 pull = Utils::SafeNormalize(self->trigger_->MoveDirection());
                            return OnScreen(pull) * self->FrameTime() * 15.0f * self->speed_;
                        },
                        nullptr);
}

void Gun::AutoLinearInteractionProviderForFire::End() {
    // The pull is stopped first so that no movement can follow the drag end.
    StopRunner();
    OnDragEnd.Raise(glm::vec2(0.0f));
}

// ---------------------------------------------------------------- load, bolt carrier

Gun::AutoInteractionProviderForLoad::AutoInteractionProviderForLoad(::BoltCarrier* carrier) : carrier_(carrier) {}

void Gun::AutoInteractionProviderForLoad::Start(std::function<void()> OnFinished, float speed) {
    ::BoltCarrier* carrier = carrier_.Get();
    // OnFinished is not called when the carrier is gone before the start. If it goes during the
    // drag, the end test holds and both the drag end and OnFinished still come.
    if (!carrier) return;
    OnDragStart.Raise(carrier->touchableGO());
    const engine::Handle<AutoInteractionProviderForLoad> self(this);
    // Let go, the carrier returns the handle by itself.
    DragEveryFrameUntilLetGo(
        [self] { return !self->carrier_ || self->carrier_->normalized() > 0.95f; },
        [self, speed] { return OnScreen(self->carrier_->handleMoveDirection()) * self->FrameTime() * 10.0f * speed; },
        std::move(OnFinished));
}

// ---------------------------------------------------------------- fire mode

Gun::AutoInteractionProviderForSwitch::AutoInteractionProviderForSwitch(SafetySwitch* selector) : selector_(selector) {}

void Gun::AutoInteractionProviderForSwitch::Start() {
    SafetySwitch* selector = selector_.Get();
    if (!selector) return;
    // Start and end go out within this one call with no movement between them, so no runner is
    // needed.
    OnDragStart.Raise(selector->touchableGO());
    OnDragEnd.Raise(glm::vec2(0.0f));
}

// ---------------------------------------------------------------- magazine

GunWithMagazine::AutoInteractionProvider::AutoInteractionProvider(::MagazineHolder* magHolder) : magHolder_(magHolder) {}

void GunWithMagazine::AutoInteractionProvider::Start(std::function<void()> OnFinished, float speed) {
    ::MagazineHolder* holder = magHolder_.Get();
    // As with the bolt carrier, a holder missing here means that OnFinished is not called, while
    // one lost during the drag ends it in the normal way.
    if (!holder) return;
    OnDragStart.Raise(holder->touchableGO());
    const engine::Handle<AutoInteractionProvider> self(this);
    // Let go beyond the leave point, the holder drops the magazine.
    DragEveryFrameUntilLetGo(
        [self] { return !self->magHolder_ || self->magHolder_->ableToDropMagazine(); },
        [self, speed] { return OnScreen(self->magHolder_->MoveDirectionProvider()) * speed * self->FrameTime(); },
        std::move(OnFinished));
}

// ---------------------------------------------------------------- bolt action

Sniper::AutoInteractionProviderForLoad::AutoInteractionProviderForLoad(SniperBoltCarrier* carrier) : carrier_(carrier) {}

// Runs one leg of the bolt drag. Unlike the simpler providers, a carrier lost during a leg ends
// the whole sequence: the end test holds, but next is skipped, so neither the drag end nor
// onFinished_ follows.
void Sniper::AutoInteractionProviderForLoad::Movement(std::function<glm::vec3()> direction, float rate,
                                                      std::function<bool()> done, std::function<void()> next) {
    const engine::Handle<AutoInteractionProviderForLoad> self(this);
    DragEveryFrameUntil([self, done = std::move(done)] { return !self->carrier_ || done(); },
                        [self, direction = std::move(direction), rate] {
                            return OnScreen(direction()) * self->speed_ * rate * self->FrameTime();
                        },
                        [self, next = std::move(next)] {
                            if (self->carrier_) next();
                        });
}

void Sniper::AutoInteractionProviderForLoad::Start(std::function<void()> OnFinished, float speed) {
    SniperBoltCarrier* carrier = carrier_.Get();
    if (!carrier) return;
    speed_ = speed;
    // Kept in a member because several runners come and go before finish calls it.
    onFinished_ = std::move(OnFinished);
    OnDragStart.Raise(carrier->touchableGO());
    // Each step starts on a new runner from the completion of the one before. The carrier is
    // checked alive before every step, so the lambdas below may use it.
    const engine::Handle<SniperBoltCarrier> bolt(carrier);
    const engine::Handle<AutoInteractionProviderForLoad> self(this);
    // The directions are functions rather than values, so each frame reads the handle's direction
    // as it is then.
    const auto turn = [bolt] { return bolt->handleRotateMoveDirection(); };
    const auto pull = [bolt] { return bolt->handleMoveDirection(); };
    const auto push = [bolt] { return -bolt->handleMoveDirection(); };
    const auto turnDown = [bolt] { return -bolt->handleRotateMoveDirection(); };
    // The steps are built from last to first because each lambda captures a copy of the one that
    // follows it. They run in the opposite order: turn, pullBack, pushHome, lockDown, finish.
    const auto finish = [self] {
        self->OnDragEnd.Raise(glm::vec2(0.0f));
        // The callback is moved to a local before the call, so it does not depend on onFinished_
        // while it runs.
        if (auto done = std::move(self->onFinished_)) done();
    };
    const auto lockDown = [self, turnDown, bolt, finish] {
        self->Movement(turnDown, 200.0f, [bolt] { return bolt->normalizedOnHandleRotation() <= 0.0f; }, finish);
    };
    const auto pushHome = [self, push, bolt, lockDown] {
        self->Movement(push, 100.0f, [bolt] { return bolt->normalized() <= 0.0f; },
                       [self, lockDown] { self->PauseThen(0.3f, lockDown); });
    };
    // A carrier destroyed during a pause is caught by the next Movement, whose end test looks at
    // the carrier before it calls the test given here.
    const auto pullBack = [self, pull, bolt, pushHome] {
        self->Movement(pull, 200.0f, [bolt] { return bolt->normalized() > 0.97f; },
                       [self, pushHome] { self->PauseThen(0.4f, pushHome); });
    };
    Movement(turn, 200.0f,
             [bolt] { return bolt->handleLockState() == SniperBoltCarrier::HandleLockState::UNLOCKED; },
             [self, pullBack] { self->PauseThen(0.3f, pullBack); });
}

// ---------------------------------------------------------------- pump

ShotGun::AutoInteractionProviderForLoad::AutoInteractionProviderForLoad(::BoltCarrier* carrier) : carrier_(carrier) {}

void ShotGun::AutoInteractionProviderForLoad::Start(std::function<void()>, float) {
    ::BoltCarrier* carrier = carrier_.Get();
    if (!carrier) return;
    OnDragStart.Raise(carrier->touchableGO());
    // The tap is over when Start returns, so the caller can time a second one itself.
    OnDragEnd.Raise(glm::vec2(0.0f));
}
