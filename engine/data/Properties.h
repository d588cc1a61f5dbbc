// Reading a component's designer fields and declared properties by name, as JSON
// (replay probes, traces, debugging).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/data/Fields.h"

namespace engine {

class SceneObject;

// Reads `property` of `component`. Besides the type's declared fields and properties, every
// component answers "enabled". False with `error` set when there is no such readable property.
bool ReadProperty(const Component& component, const std::string& property, Json& out, std::string& error);

// Reads a scene object's own values: "active", "activeInHierarchy", "name", "layer", "position",
// "localPosition", "eulerAngles", "localEulerAngles", "localScale", "childCount".
bool ReadObjectProperty(SceneObject& object, const std::string& property, Json& out, std::string& error);

} // namespace engine
