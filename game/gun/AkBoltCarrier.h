// AkBoltCarrier: the bolt of the AK-pattern gun. With the fire selector at LOCK the handle can
// only be pulled back to `maxHandlePointAtSafetyLocked`, short of the exit point, so the safe
// selector also stops the bolt from being cycled. Everything else is the plain carrier's.
//
//   _minPoint ------ maxHandlePointAtSafetyLocked ----------- exit --------- _maxPoint
//   the rear limit:  LOCK ^                                     any other mode ^
//
// Designer fields: those of BoltCarrier, "maxHandlePointAtSafetyLocked" (a point on the pull
// line, before the exit point). The gun sets the selector (GunAK47 while it initialises).
#pragma once

#include "game/gun/BoltCarrier.h"
#include "game/gun/SafetySwitch.h"

class AkBoltCarrier : public BoltCarrier {
public:
    static void DeclareFields(engine::FieldSet<AkBoltCarrier>& f);

    SafetySwitch* safetySwitch() const { return safetySwitch_.Get(); }
    void SetSafetySwitch(SafetySwitch* selector) { safetySwitch_ = selector; }
    // The rear limit: the safety-locked point while the selector is at LOCK, else _maxPoint.
    glm::vec3 currentMaxPosition() const override;
    // The rule of the safety-locked point, broken ones described (empty: it holds).
    std::vector<std::string> ValidateSafetyPoint() const;

    // Designer setter for code-built carriers (tests, tools).
    void SetMaxHandlePointAtSafetyLocked(engine::Transform* point) { maxHandlePointAtSafetyLocked = point; }

private:
    engine::Handle<engine::Transform> maxHandlePointAtSafetyLocked;
    engine::Handle<SafetySwitch> safetySwitch_;
};
