// PositionerDependObject: keeps an object (the muzzle effects) at whichever alternative
// attachment of a slot is active, and tells its gun whether that attachment is a silencer.
//
// Each entry names the EnableEventEmitter on one alternative (bare muzzle, brake, suppressor),
// the point the object moves to while that alternative is active, and whether it silences.
// When enabled it listens to every emitter and applies the first entry whose alternative is
// active; afterwards each alternative that becomes active applies its entry. Applying moves
// the object to the entry's point (world position) and writes the entry's flag to the gun
// found among the object's ancestors, so copies of a gun (previews, selection models) never
// touch one another's flag; with no gun above it only the object moves.
//
// Designer fields: "eventEmitterGoAndTargets", a list (at least one entry) of records with
// "eventEmitter" (EnableEventEmitter, required), "targetTransform" (required), "isSilencer".
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"

class EnableEventEmitter;
class Gun;

class PositionerDependObject : public engine::Component {
public:
    struct EventEmitterGoAndTargetTransform {
        engine::Handle<EnableEventEmitter> eventEmitter;
        engine::Handle<engine::Transform> targetTransform;
        bool isSilencer = false;
        static void DeclareFields(engine::FieldSet<EventEmitterGoAndTargetTransform>& f);
    };

    static void DeclareFields(engine::FieldSet<PositionerDependObject>& f);

    // Applies the entry whose emitter sits on `attachment`; an object without one changes nothing.
    void Apply(engine::SceneObject* attachment);

    // Designer setter for code-built guns (tests, tools); takes effect at the next enable.
    void SetEntries(std::vector<EventEmitterGoAndTargetTransform> entries) {
        eventEmitterGoAndTargets = std::move(entries);
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    std::vector<EventEmitterGoAndTargetTransform> eventEmitterGoAndTargets;
};
