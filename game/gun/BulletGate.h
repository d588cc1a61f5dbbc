// BulletGate: the loading gate, a flap that a tap opens or closes. It starts closed.
//
// Designer fields: "gateHandle" (the hinge), "openAndCloseEulerAngle" (local Euler angles:
// [open, closed]), "touchableGO".
#pragma once

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/InterfaceRef.h"
#include "game/interaction/IInteractable.h"
#include "game/interaction/IInteractionProvider.h"

class BulletGate : public engine::Component, public virtual IInteractable {
public:
    static void DeclareFields(engine::FieldSet<BulletGate>& f);

    // Unset until first set; the gate applies the angles of a new value.
    std::optional<bool> open() const { return _open; }
    void SetOpen(bool open);

    IInteractionProvider* interactionProvider() const override { return _interactionProvider.Get(); }
    void SetInteractionProvider(IInteractionProvider* provider) override;
    // Reads true from creation on: the gate never tracks a drag of its own.
    bool isInInteraction() const override { return true; }
    bool enableInteraction() const override { return _enableInteraction; }
    void SetEnableInteraction(bool value) override;
    engine::SceneObject* touchableGO() const { return touchableGO_.Get(); }

    // Designer setters for code-built gates (tests, tools); set before the gate is created.
    void SetParts(engine::Transform* hinge, engine::SceneObject* touchable, glm::vec3 openAngles, glm::vec3 closedAngles) {
        gateHandle = hinge;
        touchableGO_ = touchable;
        openAndCloseEulerAngle = {openAngles, closedAngles};
    }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    void OnDragStart(engine::SceneObject* go);
    void OnDragEnd(glm::vec2 velocity);

    engine::Handle<engine::Transform> gateHandle;
    std::vector<glm::vec3> openAndCloseEulerAngle{glm::vec3(0.0f), glm::vec3(0.0f)};
    engine::Handle<engine::SceneObject> touchableGO_;

    std::optional<bool> _open;
    InterfaceRef<IInteractionProvider> _interactionProvider;
    bool _enableInteraction = false;
    bool endSubscribed_ = false;
};
