// ColliderButton: a 3D object with a collider that acts like a button. A press that began on
// the collider and is released over it calls `onClick`, unless the finger is over the UI.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/Fields.h"

class ColliderButton : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<ColliderButton>& f);

    engine::ActionList onClick;
    bool Pressed() const { return pressed_; }

protected:
    void OnCreated() override;
    void OnDisabled() override { pressed_ = false; }
    void OnFrame() override;

private:
    bool PointerOnCollider() const;
    bool pressed_ = false;
};
