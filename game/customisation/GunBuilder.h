// GunBuilder: the root of a gun's customisation, on the gun. It lists every builder of the
// gun (allPartBuilds, in the order they initialise, save and revert), hands them the gun and
// initialises them, answers whether the build has unsaved changes (dirty), and saves or
// reverts them as one unit. It also tells the build panel which button opens which builder
// and which builders it shows first.
//
// Save() first drops every uncommitted preview, so the stored build holds exactly the
// committed items, then writes the gun's snapshot (the saved-state broadcast) and marks each
// builder saved.
//
// Put the gun builder in the gun's "_gunBuilder" and in its "_laterInitializables": the gun
// hands itself over while it initialises, before the builder's Init runs.
//
// Designer fields: "allPartBuilds", "_buttonAndPartBuilders" ({"_partBuilder",
// "_buttonPrefab" (template), "_targetTransform"}), "_initialBuilders".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/customisation/BuildContracts.h"
#include "game/customisation/PartBuilders.h"
#include "game/foundation/IInitializable.h"
#include "game/foundation/SharedContracts.h"
#include "game/gun/IGunOwned.h"

#include <vector>

namespace engine {
class Transform;
}

class IPartBuilderUIDetails {
public:
    virtual ~IPartBuilderUIDetails() = default;
    virtual ItemablePartBuilder* partBuilder() const = 0;
    virtual const engine::TemplateRef& buttonPrefab() const = 0;
    virtual engine::Transform* targetTransform() const = 0;
};

class IGunBuilder : public IActivable, public ISaveAndRevertable {
public:
    virtual std::vector<IPartBuild*> partBuilders() const = 0;
    virtual std::vector<IPartBuild*> initialBuilders() const = 0;
    virtual const IPartBuilderUIDetails& GetUIDetailsForPartBuilder(const ItemablePartBuilder* partBuilder) const = 0;
};

class GunBuilder : public engine::Component, public IInitializable<>, public IGunBuilder, public IGunOwned {
public:
    static constexpr const char* NO_GUN = "Assign the gun before Initialized";

    struct ButtonAndPartBuild : IPartBuilderUIDetails {
        engine::Handle<ItemablePartBuilder> _partBuilder;
        engine::TemplateRef _buttonPrefab;
        engine::Handle<engine::Transform> _targetTransform;

        static void DeclareFields(engine::FieldSet<ButtonAndPartBuild>& f);
        ItemablePartBuilder* partBuilder() const override { return _partBuilder.Get(); }
        const engine::TemplateRef& buttonPrefab() const override { return _buttonPrefab; }
        engine::Transform* targetTransform() const override { return _targetTransform.Get(); }
    };

    static void DeclareFields(engine::FieldSet<GunBuilder>& f);

    bool Initialized() const override { return initialized_; }
    void Init() override;
    std::vector<IPartBuild*> partBuilders() const override;
    std::vector<IPartBuild*> initialBuilders() const override;
    const IPartBuilderUIDetails& GetUIDetailsForPartBuilder(const ItemablePartBuilder* partBuilder) const override;
    bool active() const override { return _active; }
    void SetActive(bool value) override { _active = value; }
    void Revert() override;
    void Save() override;
    bool dirty() const override;

    void SetGun(::Gun* g) override;
    ::Gun* Gun() const;

    // Designer lists, for code that builds a gun without a file.
    std::vector<engine::Handle<PartBuild>> allPartBuilds;
    std::vector<ButtonAndPartBuild> _buttonAndPartBuilders;
    std::vector<engine::Handle<PartBuild>> _initialBuilders;

private:
    engine::Handle<::Gun> gun;
    bool initialized_ = false;
    bool _active = false;
};
