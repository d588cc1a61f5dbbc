/*
 * Links snapshot nodes into a tree in which each parent owns its children and children point back,
 * and derives slash-separated paths from those links.
 */
#include "game/storage/SaveGameObject.h"

namespace Database {

// The first result is kept: later changes of name or parent do not show.
const std::string& SaveGameObject::fullPath() const {
    if (!hasFullPath_) {
        _fullPath = GetFullPath();
        hasFullPath_ = true;
    }
    return _fullPath;
}

std::string SaveGameObject::GetFullPath() const { return parent ? parent->GetFullPath() + "/" + name : name; }

SaveGameObject& SaveGameObject::AddChild(std::unique_ptr<SaveGameObject> child) {
    child->parent = this;
    childs.push_back(std::move(child));
    return *childs.back();
}

} // namespace Database
