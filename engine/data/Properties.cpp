/*
 * Looks up a value by its name and hands it back as JSON, through the component registry for
 * components and through a fixed chain of names for scene objects. On failure both functions set
 * the error text and leave the output as it was; on success the error text is not touched.
 */
#include "engine/data/Properties.h"

#include <typeindex>

#include "engine/core/SceneObject.h"
#include "engine/data/ComponentRegistry.h"

namespace engine {

bool ReadProperty(const Component& component, const std::string& property, Json& out, std::string& error) {
    // Answered before the registry lookup, so it works for an unregistered type too and takes
    // precedence over a declared field of the same name.
    if (property == "enabled") {
        out = component.Enabled();
        return true;
    }
    const ComponentType* type = ComponentRegistry::Global().FindByType(std::type_index(typeid(component)));
    if (!type) {
        error = "the component's type is not registered";
        return false;
    }
    const FieldEntry* entry = type->fields.Find(property);
    // An entry without a write function gets the same error as an unknown name.
    if (!entry || !entry->write) {
        error = type->name + " has no readable property \"" + property + "\"";
        return false;
    }
    // Here write means from the field to JSON, so it is the reading direction.
    out = entry->write(type->self(const_cast<Component*>(&component)));
    return true;
}

bool ReadObjectProperty(SceneObject& object, const std::string& property, Json& out, std::string& error) {
    const Transform& t = object.GetTransform();
    auto vec = [](const glm::vec3& v) {
        return Json::array({detail::FloatJson(v.x), detail::FloatJson(v.y), detail::FloatJson(v.z)});
    };
    if (property == "active") out = object.ActiveSelf();
    else if (property == "activeInHierarchy") out = object.ActiveInHierarchy();
    else if (property == "name") out = object.Name();
    else if (property == "layer") out = object.Layer();
    else if (property == "position") out = vec(t.Position());
    else if (property == "localPosition") out = vec(t.LocalPosition());
    else if (property == "eulerAngles") out = vec(t.EulerAngles());
    else if (property == "localEulerAngles") out = vec(t.LocalEulerAngles());
    else if (property == "localScale") out = vec(t.LocalScale());
    else if (property == "childCount") out = object.Children().size();
    else {
        error = "scene objects have no property \"" + property + "\"";
        return false;
    }
    return true;
}

} // namespace engine
