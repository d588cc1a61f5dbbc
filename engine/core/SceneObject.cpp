/*
 * Implements a tree node's lookups and state changes. Activation and attachment update the node's
 * own fields first, then have the World sync lifecycle state from them. Reparenting and component
 * removal are handed to the World.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
    // Children and components go first, while this object is still whole.
    children_.clear();
    // Left to member destruction, components_ would go before children_, because it is declared
    // later.
    components_.clear();
}

SceneObject& SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) { world_->Reparent(*this, parent, keepWorldPose); }

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->SyncLifecycle(*this);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error(Path() + ": layer " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    layer_ = layer;
}

// An out-of-range layer changes nothing and logs one error per object in the subtree.
void SceneObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (SceneObject* child : childViews_) child->SetLayerRecursively(layer);
}

std::string SceneObject::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (SceneObject* child : childViews_)
        if (child->name_ == name) return child;
    return nullptr;
}

// Consumes one name per pass: "A/B" looks for "A" here, then for "B" under it. There is no
// backtracking, so with two children named "A" only the first is searched. An empty path returns
// this object.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* node = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        node = node->FindChild(part);
        if (!node) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(node);
}

void SceneObject::RemoveComponent(Component& component) {
    if (component.owner_ != this) return;
    world_->Destroy(component);
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner_ = this;
    components_.push_back(std::move(component));
    // Comes last because created and enabled calls can run inside it, and they need the owner and
    // the component list in place.
    world_->SyncComponent(*raw);
    return raw;
}

} // namespace engine
