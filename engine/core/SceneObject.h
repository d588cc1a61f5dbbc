// SceneObject: a named node of the scene tree that carries a Transform and components.
//
// Objects are made by World::CreateObject (or by instantiating a template) and owned by
// their parent, or by the world when they sit at the scene root. Children keep the order
// in which they were added. An object is active in the hierarchy when its own flag and
// every ancestor's flag are set; only then do its components get lifecycle calls.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

class SceneObject final : public Object {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    World& GetWorld() const { return *world_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    SceneObject* Parent() const { return parent_; }
    SceneObject& Root();
    const std::vector<SceneObject*>& Children() const { return childViews_; }
    // Moves this object under `parent` (nullptr: the scene root), keeping the world pose or the local pose.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Setting the own flag runs enabled/disabled calls on every component whose state changes.
    void SetActive(bool active);

    int Layer() const { return layer_; }
    void SetLayer(int layer);
    // Sets the layer of this object and every descendant.
    void SetLayerRecursively(int layer);

    // Names from the scene root joined with "/".
    std::string Path() const;
    // Finds a descendant by a relative path of names ("Child/Leaf"); nullptr when there is none.
    SceneObject* Find(std::string_view path) const;
    SceneObject* FindChild(std::string_view name) const;

    bool KeepAcrossLoads() const { return keepAcrossLoads_; }
    // A helper made at run time (a grip marker, a camera route, a pooled cartridge), not part of
    // what the object tree is: saved states of the tree leave it out together with its subtree.
    // Set by whoever makes the helper; false for objects of scenes and templates.
    bool IsTransient() const { return transient_; }
    void SetTransient(bool transient) { transient_ = transient; }
    bool IsBeingDestroyed() const { return destroying_; }

    // Adds a component; its created and enabled calls run inside this call when the object is active.
    template <typename T, typename... CtorArgs>
    T* AddComponent(CtorArgs&&... args) {
        auto component = MakeComponent<T>(std::forward<CtorArgs>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) { return AttachComponent(std::move(component)); }
    // Removes a component at the end of the frame.
    void RemoveComponent(Component& component);

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroying_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (!c->destroying_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // Depth first, this object before its children, children in order.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (SceneObject* child : childViews_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents(out);
        for (SceneObject* child : childViews_) child->GetComponentsInChildren(out, includeInactive);
    }
    // This object first, then each ancestor.
    template <typename T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class World;
    Component* AttachComponent(std::unique_ptr<Component> component);

    World* world_;
    std::string name_;
    Transform transform_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<SceneObject*> childViews_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool keepAcrossLoads_ = false;
    bool transient_ = false;
    bool destroying_ = false;
    bool constructing_ = false; // built inside an open construction scope; no lifecycle calls yet
};

} // namespace engine
