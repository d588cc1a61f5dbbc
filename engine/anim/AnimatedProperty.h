// AnimatedPropertyRegistry: float properties of components that clips may animate, by
// component type name and property name ("CanvasGroup" "alpha",
// "RectTransform" "anchoredPosition.x"). Modules register their own at start-up:
//
//   AnimatedPropertyRegistry::Global().Add<CanvasGroup>("CanvasGroup", "alpha",
//       [](CanvasGroup& g) { return g.Alpha(); }, [](CanvasGroup& g, float a) { g.SetAlpha(a); });
//
// A clip curve that names a property nobody registered binds to nothing (with one warning).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine {

struct AnimatedProperty {
    std::string componentType;
    std::string property;
    std::function<Component*(SceneObject&)> find; // the first component of the type on an object
    std::function<float(Component&)> get;
    std::function<void(Component&, float)> set;
};

class AnimatedPropertyRegistry {
public:
    // The process-wide registry that clips bind through.
    static AnimatedPropertyRegistry& Global();

    template <typename T, typename Get, typename Set>
    void Add(std::string componentType, std::string property, Get get, Set set) {
        AnimatedProperty p;
        p.componentType = std::move(componentType);
        p.property = std::move(property);
        p.find = [](SceneObject& o) -> Component* { return o.GetComponent<T>(); };
        p.get = [get](Component& c) { return static_cast<float>(get(static_cast<T&>(c))); };
        p.set = [set](Component& c, float v) { set(static_cast<T&>(c), v); };
        Insert(std::move(p));
    }
    // Registering the same type and property again replaces the earlier entry.
    void Insert(AnimatedProperty property);
    const AnimatedProperty* Find(std::string_view componentType, std::string_view property) const;

private:
    std::vector<std::unique_ptr<AnimatedProperty>> entries_;
};

} // namespace engine
