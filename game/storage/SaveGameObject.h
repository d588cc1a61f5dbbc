// SaveGameObject: one node of a build snapshot, mirroring one scene object of the gun's
// tree: its name, its own active flag, the save parts recorded for it and the nodes of its
// children in child order. A snapshot is identified with the scene by the chain of names
// from its root, one name per level (SaveAndRestore).
//
// Nodes own their children; `parent` points back up and is set by AddChild (and again by
// SaveAndRestore before a snapshot is used).
#pragma once

#include "game/storage/SavePart.h"

#include <memory>
#include <string>
#include <vector>

namespace Database {

class SaveGameObject {
public:
    SaveGameObject(std::string name, bool isEnabled, SaveGameObject* parent = nullptr)
        : name(std::move(name)), isEnabled(isEnabled), parent(parent) {}
    SaveGameObject(const SaveGameObject&) = delete;
    SaveGameObject& operator=(const SaveGameObject&) = delete;

    std::string name;
    bool isEnabled = false;
    std::vector<std::unique_ptr<ISavePart>> saveParts;
    std::vector<std::unique_ptr<SaveGameObject>> childs;
    SaveGameObject* parent = nullptr; // not stored

    // The names of the ancestors, root first, and this node's, joined with "/"; computed
    // on first read and remembered.
    const std::string& fullPath() const;
    // The same, computed afresh.
    std::string GetFullPath() const;

    // Appends `child` and makes this node its parent.
    SaveGameObject& AddChild(std::unique_ptr<SaveGameObject> child);

private:
    mutable std::string _fullPath;
    mutable bool hasFullPath_ = false;
};

} // namespace Database
