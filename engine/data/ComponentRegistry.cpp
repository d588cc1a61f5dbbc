/*
 * Holds the registered component types in the order they came and finds them by linear search, by
 * name or by C++ type, with nullptr for no match.
 */
#include "engine/data/ComponentRegistry.h"

#include "engine/core/Log.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Insert(ComponentType type) {
    // Names are unique here. A second C++ type under a taken name is logged but still replaces the
    // first, and pointers from Find then see the new entry.
    for (auto& t : types_) {
        if (t->name == type.name) {
            if (t->type != type.type) Log::Error("component type name \"" + type.name + "\" registered twice");
            *t = std::move(type); // re-registering the same type (tests) replaces it
            return;
        }
    }
    types_.push_back(std::make_unique<ComponentType>(std::move(type)));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const ComponentType* ComponentRegistry::FindByType(std::type_index type) const {
    for (const auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& t : types_) names.push_back(t->name);
    return names;
}

} // namespace engine
