/*
 * Keeps one entry per pair of component type and property name in a list that insertion and lookup
 * both scan from the front.
 */
#include "engine/anim/AnimatedProperty.h"

namespace engine {

AnimatedPropertyRegistry& AnimatedPropertyRegistry::Global() {
    static AnimatedPropertyRegistry registry;
    return registry;
}

void AnimatedPropertyRegistry::Insert(AnimatedProperty property) {
    // Overwriting in place keeps pointers returned by Find valid; they then see the new accessors.
    for (auto& e : entries_)
        if (e->componentType == property.componentType && e->property == property.property) {
            *e = std::move(property);
            return;
        }
    // Each entry has its own allocation, so growing the vector does not move it.
    entries_.push_back(std::make_unique<AnimatedProperty>(std::move(property)));
}

const AnimatedProperty* AnimatedPropertyRegistry::Find(std::string_view componentType,
                                                       std::string_view property) const {
    for (const auto& e : entries_)
        if (e->componentType == componentType && e->property == property) return e.get();
    return nullptr;
}

} // namespace engine
