/*
 * Replaces the plain carrier's drag handling with a cycle of two taps, tracked by the current
 * state and isHandleInMax_. The first tap runs the handle to its maximum and marks it as resting
 * there once the feed is done; the next clears the mark and returns the handle. While the mark is
 * set, a pump does not count as loaded. With _automatic set, the detector overrides hand over to
 * BoltCarrier.
 */
#include "game/gun/ShotGunBoltCarrier.h"

#include "engine/data/Fields.h"
#include "game/gun/GunEvents.h"

void ShotGunBoltCarrier::DeclareFields(engine::FieldSet<ShotGunBoltCarrier>& f) {
    f.Inherit<BoltCarrier>();
    f.AddCustom("_automatic", [](ShotGunBoltCarrier& self, const engine::Json& j, engine::FieldReader& r) {
        if (!engine::FieldTraits<bool>::Read(j, self._automatic, r)) return false;
        // Every value of the file is read before this runs.
        r.Defer([&self](const engine::ReferenceScope&, engine::FieldReader& rr) {
            for (const std::string& problem : self.ValidatePump()) rr.Error(problem);
        });
        return true;
    });
    f.AddProperty("isHandleInMax", [](const ShotGunBoltCarrier& self) { return engine::Json(self.isHandleInMax_); });
}

std::vector<std::string> ShotGunBoltCarrier::ValidatePump() const {
    std::vector<std::string> problems;
    // The rules bind pumps only; a pump that breaks both gets both messages.
    if (_automatic) return problems;
    if (autoLoadBullet())
        problems.push_back("a pump (_automatic false) needs _autoLoadBullet false: the player works the pump");
    if (returnDetails().lockedIfNoBullet)
        problems.push_back("a pump (_automatic false) needs _returnDetails.lockedIfNoBullet false");
    return problems;
}

bool ShotGunBoltCarrier::loaded() const { return BoltCarrier::loaded() && (_automatic || !isHandleInMax_); }

void ShotGunBoltCarrier::MoveTheHandleToMax(std::function<void()> OnFinished) {
    AutoMoveHandleTo(maxLocalPosition(), 2.0f, std::move(OnFinished));
}

void ShotGunBoltCarrier::OnDetectorInteractionStart(IInteractable* detector) {
    if (_automatic) {
        BoltCarrier::OnDetectorInteractionStart(detector);
        return;
    }
    // On the forward stroke the mark is already cleared and the state is MOVING, so a tap stops
    // here just as it does on the way back.
    if (currentState() != State::NONE && !isHandleInMax_) return; // the fore-end is on its way
    if (!isHandleInMax_) {
        // Back: the exit test on the way throws the case and feeds the next shell.
        SetCurrentState(State::MOVING);
        MoveTheHandleToMax([this] {
            PlayOnce(boltReleaseSound.Get());
            // The stroke ends only after the feed, so a tap made while the shell is still being
            // fed is refused by the test above.
            AfterFeed([this] {
                SetCurrentState(State::NONE);
                isHandleInMax_ = true;
                // Raised last, so that listeners find the fore-end at rest and marked as at the
                // rear.
                GunEvents::PumpStroked.Raise(*this, true);
            });
        });
        OnInteractionStart.Raise(this);
        return;
    }
    // Forward: the shell rides into the chamber.
    isHandleInMax_ = false;
    SetCurrentState(State::MOVING);
    PlayOnce(boltPullSound.Get());
    ReturnTheHandle([this] { GunEvents::PumpStroked.Raise(*this, false); });
    OnInteractionStart.Raise(this);
}

void ShotGunBoltCarrier::OnDetectorInteractionEnd(IInteractable* detector) {
    if (_automatic) BoltCarrier::OnDetectorInteractionEnd(detector);
}

void ShotGunBoltCarrier::OnDetectLinearMove(glm::vec3 delta) {
    if (_automatic) BoltCarrier::OnDetectLinearMove(delta);
}
