// ComponentRegistry: the component types that scene and template files may name.
//
// Each module registers its types once, in a function of its own
// (engine::RegisterEngineComponents, game::RegisterGameComponents):
//   reg.Add<BoltCarrier>("BoltCarrier");
// A type's designer fields come from its static DeclareFields(FieldSet<T>&), if it has one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Fields.h"

namespace engine {

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component*)> self; // the component as its registered type, for field readers
    FieldList fields;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Global();

    template <typename T>
    void Add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        ComponentType type;
        type.name = std::move(name);
        type.type = std::type_index(typeid(T));
        type.create = [] { return std::unique_ptr<Component>(MakeComponent<T>()); };
        type.self = [](Component* c) -> void* { return static_cast<T*>(c); };
        if constexpr (HasDeclareFields<T>) {
            FieldSet<T> set(type.fields);
            T::DeclareFields(set);
        }
        Insert(std::move(type));
    }

    const ComponentType* Find(std::string_view name) const;
    const ComponentType* FindByType(std::type_index type) const;
    std::vector<std::string> Names() const;

private:
    void Insert(ComponentType type);
    std::vector<std::unique_ptr<ComponentType>> types_;
};

} // namespace engine
