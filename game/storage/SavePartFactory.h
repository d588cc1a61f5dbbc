// Save-part factories: designer assets that make one kind of save part from a scene object.
//
//   CamoSavePartFactory    makes MaterialSavePart (saveType)
//   SpriteSavePartFactory  makes SpriteSavePart
//
// Designer data names them as resources ("CamoSavePartFactory", "SpriteSavePartFactory"),
// which StorageRegistration installs. Snapshots use the list in SavePartFactories, in list
// order; the resource manager's designer list `_savePartFactories` is handed over there.
//
// This header holds no code that needs the storage library, so the shell can keep
// factories in its designer fields without linking it.
#pragma once

#include "game/storage/SavePart.h"

#include <memory>
#include <typeindex>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Database {

class ISavePartFactory {
public:
    virtual ~ISavePartFactory() = default;
    // The part for `go`, or nothing when `go` lacks what the part records.
    virtual std::unique_ptr<ISavePart> Create(engine::SceneObject& go) const = 0;
};

class SavePartFactory : public ISavePartFactory {
public:
    // The kind of part Create makes (the part's own type).
    virtual std::type_index saveType() const = 0;
};

class CamoSavePartFactory final : public SavePartFactory {
public:
    std::type_index saveType() const override { return typeid(MaterialSavePart); }
    std::unique_ptr<ISavePart> Create(engine::SceneObject& go) const override;
};

class SpriteSavePartFactory final : public SavePartFactory {
public:
    std::type_index saveType() const override { return typeid(SpriteSavePart); }
    std::unique_ptr<ISavePart> Create(engine::SceneObject& go) const override;
};

using SavePartFactoryList = std::vector<std::shared_ptr<SavePartFactory>>;

// The factories in use: the designer list of the resource manager, once it has handed it
// over with SetSavePartFactories (empty until then: snapshots record names and flags only).
class SavePartFactories {
public:
    static const SavePartFactoryList& savePartFactories() { return list_; }
    static void SetSavePartFactories(SavePartFactoryList list) { list_ = std::move(list); }
    // The first listed factory of that save type; nullptr when none is listed.
    static std::shared_ptr<SavePartFactory> GetFactory(std::type_index saveType) {
        for (const auto& factory : list_)
            if (factory && factory->saveType() == saveType) return factory;
        return nullptr;
    }

private:
    inline static SavePartFactoryList list_;
};

} // namespace Database
