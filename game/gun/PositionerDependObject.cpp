/*
 * Matches an activated attachment to its entry, then moves this object and updates the gun's
 * silencer flag. OnEnabled and the emitters' events both end in Apply, so the initial choice and
 * later changes follow the same rules.
 */
#include "game/gun/PositionerDependObject.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "game/foundation/EnableEventEmitter.h"
#include "game/gun/Gun.h"

using Entry = PositionerDependObject::EventEmitterGoAndTargetTransform;

void Entry::DeclareFields(engine::FieldSet<Entry>& f) {
    f.Add("eventEmitter", &Entry::eventEmitter);
    f.Add("targetTransform", &Entry::targetTransform);
    f.Add("isSilencer", &Entry::isSilencer);
}

void PositionerDependObject::DeclareFields(engine::FieldSet<PositionerDependObject>& f) {
    f.AddCustom("eventEmitterGoAndTargets", [](PositionerDependObject& self, const engine::Json& j,
                                               engine::FieldReader& r) {
        // A list that cannot be read fails here, before the checks on single entries.
        if (!engine::FieldTraits<std::vector<Entry>>::Read(j, self.eventEmitterGoAndTargets, r)) return false;
        if (j.empty()) {
            r.Error("needs an entry for every alternative of the slot, got none");
            return false;
        }
        // An entry without its emitter never applies, one without its point cannot move the object.
        bool ok = true;
        // Goes on after a missing key so that one load reports them all; a second entry without
        // its point is reported at "[1].targetTransform".
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_object()) continue; // already reported
            for (const char* key : {"eventEmitter", "targetTransform"})
                if (!j[i].contains(key) || j[i][key].is_null()) {
                    engine::FieldReader::Location at(r, r.Field() + "[" + std::to_string(i) + "]." + key);
                    r.Error("is required");
                    ok = false;
                }
        }
        return ok;
    });
}

void PositionerDependObject::OnEnabled() {
    // A loop of its own, because the one below returns at the first active entry and would leave
    // later emitters without a listener.
    for (const Entry& e : eventEmitterGoAndTargets)
        if (EnableEventEmitter* emitter = e.eventEmitter.Get())
            emitter->OnEnableEvent.Add(this, &PositionerDependObject::Apply);
    for (const Entry& e : eventEmitterGoAndTargets) {
        const EnableEventEmitter* emitter = e.eventEmitter.Get();
        if (emitter && emitter->Owner().ActiveInHierarchy()) {
            Apply(&emitter->Owner());
            return;
        }
    }
}

// Walks the list again to unsubscribe, so it must hold the same entries as when OnEnabled ran.
void PositionerDependObject::OnDisabled() {
    for (const Entry& e : eventEmitterGoAndTargets)
        if (EnableEventEmitter* emitter = e.eventEmitter.Get())
            emitter->OnEnableEvent.Remove(this, &PositionerDependObject::Apply);
}

void PositionerDependObject::Apply(engine::SceneObject* attachment) {
    for (const Entry& e : eventEmitterGoAndTargets) {
        const EnableEventEmitter* emitter = e.eventEmitter.Get();
        // Compares object identity; the first match wins and later duplicates are ignored.
        if (!emitter || &emitter->Owner() != attachment) continue;
        if (const engine::Transform* target = e.targetTransform.Get()) GetTransform().SetPosition(target->Position());
        // The flag is written when false too, so changing from a silencer to a brake clears it.
        if (Gun* gun = Owner().GetComponentInParent<Gun>()) gun->SetIsSilencer(e.isSilencer);
        return;
    }
}
