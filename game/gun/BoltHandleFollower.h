// BoltHandleFollower: keeps an object on the bolt handle (a sight on a pistol's slide). While
// enabled, every move of the carrier's handle puts this object at the world position of
// `targetTransform`, a point that rides on the handle; when disabled it stops listening and
// snaps there once more.
//
// Designer fields: "targetTransform" (a point on the handle), "boltCarrier" (BoltCarrier).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"

class BoltCarrier;

class BoltHandleFollower : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<BoltHandleFollower>& f);

    // Designer setters for code-built guns (tests, tools); set them before the follower is enabled.
    void SetTargetTransform(engine::Transform* target) { targetTransform = target; }
    void SetBoltCarrier(BoltCarrier* carrier) { boltCarrier = carrier; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void OnBoltHandleMoved(float normalized);
    void SnapToTarget();

    engine::Handle<engine::Transform> targetTransform;
    engine::Handle<BoltCarrier> boltCarrier;
    engine::Handle<BoltCarrier> subscribed_; // the carrier listened to since the last enable
};
