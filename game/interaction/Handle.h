// Handle: a grabbable extra part of a gun. A plain handle only reports that it was grabbed
// (a drag started on `touchableGO`) and let go (that drag ended); MoveHandle and RotateHandle
// also move `handleGo`. New handles are disabled until their owner enables them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldsFwd.h"
#include "game/foundation/InterfaceRef.h"
#include "game/interaction/IInteractable.h"
#include "game/interaction/IInteractionProvider.h"

class Handle : public engine::Component, public virtual IInteractable {
public:
    static void DeclareFields(engine::FieldSet<Handle>& f);

    ~Handle() override;

    bool isInInteraction() const override { return isInInteraction_; }
    IInteractionProvider* interactionProvider() const override { return _interactionProvider.Get(); }
    void SetInteractionProvider(IInteractionProvider* provider) override;
    bool enableInteraction() const override { return _enableInteraction; }
    void SetEnableInteraction(bool value) override;

    engine::Transform* handleGo() const { return handleGo_.Get(); }
    engine::SceneObject* touchableGO() const { return touchableGO_.Get(); }

protected:
    void OnDestroyed() override;

    engine::Handle<engine::Transform> handleGo_;
    engine::Handle<engine::SceneObject> touchableGO_;

private:
    void OnDragStart(engine::SceneObject* touched);
    void OnDragEnd(glm::vec2 velocity);
    void UnsubscribeAll();

    InterfaceRef<IInteractionProvider> _interactionProvider;
    bool _enableInteraction = false;
    bool isInInteraction_ = false;
};
