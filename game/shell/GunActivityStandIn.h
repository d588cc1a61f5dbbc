// GunActivityStandIn: holds the gun chosen in the selection ("Gun Activity") at its start point
// until the workshop proper takes over that scene: the catalogue gun of GameManager's load
// details (or, when the scene was opened directly, the stored selection), named after its build
// and initialised, under this object. A gun whose template is missing is shown with the
// stand-in template and the label says so; an id that is not in the catalogue goes back to
// "SelectionScene".
//
// Designer fields: "_standInPrefab" (template), "_label" (Text).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Fields.h"

namespace engine {
class Text;
}

class GunActivityStandIn : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<GunActivityStandIn>& f);
    engine::SceneObject* gun() const { return gun_.Get(); }
    void BackToSelection();

protected:
    void OnCreated() override;

private:
    void Place();

    engine::TemplateRef _standInPrefab;
    engine::Handle<engine::Text> _label;
    engine::Handle<engine::SceneObject> gun_;
};
