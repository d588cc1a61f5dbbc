/*
 * Copies a target point's world position onto this object at each reported handle move and once
 * more on disable; its rotation is left alone.
 */
#include "game/gun/BoltHandleFollower.h"

#include "engine/data/Fields.h"
#include "game/gun/BoltCarrier.h"

void BoltHandleFollower::DeclareFields(engine::FieldSet<BoltHandleFollower>& f) {
    f.Add("targetTransform", &BoltHandleFollower::targetTransform);
    f.Add("boltCarrier", &BoltHandleFollower::boltCarrier);
}

void BoltHandleFollower::OnEnabled() {
    // Remembered apart from the designer field, so that OnDisabled unsubscribes from the same
    // carrier even if boltCarrier was reassigned in between.
    subscribed_ = boltCarrier;
    if (BoltCarrier* carrier = subscribed_.Get())
        carrier->OnBoltHandleMoved.Add(this, &BoltHandleFollower::OnBoltHandleMoved);
}

void BoltHandleFollower::OnDisabled() {
    if (BoltCarrier* carrier = subscribed_.Get())
        carrier->OnBoltHandleMoved.Remove(this, &BoltHandleFollower::OnBoltHandleMoved);
    subscribed_ = nullptr;
    SnapToTarget();
}

void BoltHandleFollower::OnBoltHandleMoved(float) { SnapToTarget(); }

void BoltHandleFollower::SnapToTarget() {
    if (const engine::Transform* target = targetTransform.Get()) GetTransform().SetPosition(target->Position());
}
