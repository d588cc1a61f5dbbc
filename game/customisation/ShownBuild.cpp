/*
 * Walks the part builders below a gun, inactive ones included, and matches each one's designer
 * items against the scene. The builders' own selection state is not consulted.
 */
#include "game/customisation/ShownBuild.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/customisation/PartBuilders.h"

#include <vector>

namespace {

engine::Json ShownItem(const GoTypePartBuilder& builder) {
    // ActiveSelf ignores hidden parents, so a part still counts while the whole gun is switched
    // off. The first active part wins.
    for (const BuildItemGoType& item : builder._buildItemGoTypes)
        if (const engine::SceneObject* part = item.PartGO(); part && part->ActiveSelf()) return item.Id();
    return nullptr;
}

engine::Json ShownItem(const MaterialTypePartBuilder& builder) {
    const engine::MeshRenderer* renderer = builder._meshRenderer.Get();
    const auto material = renderer ? renderer->SharedMaterial() : nullptr;
    if (!material) return nullptr;
    // Names are compared instead of pointers because the renderer may hold an instance: "Steel
    // (Instance)" and "Steel" count as the same material.
    const std::string current = MaterialTypePartBuilder::ComparableName(material->Name());
    for (const BuildItemMaterialType& item : builder._buildItemMaterialTypes)
        if (item.Material() && MaterialTypePartBuilder::ComparableName(item.Material()->Name()) == current)
            return item.Id();
    return nullptr;
}

} // namespace

engine::Json ShownBuildItems(const engine::SceneObject& gun) {
    engine::Json shown = engine::Json::object();
    std::vector<ItemablePartBuilder*> builders;
    gun.GetComponentsInChildren(builders, true);
    for (const ItemablePartBuilder* builder : builders) {
        engine::Json item;
        if (const auto* go = dynamic_cast<const GoTypePartBuilder*>(builder))
            item = ShownItem(*go);
        else if (const auto* materials = dynamic_cast<const MaterialTypePartBuilder*>(builder))
            item = ShownItem(*materials);
        // Two builders on objects of the same name share one entry, and the later one wins.
        shown[builder->Owner().Name()] = item;
    }
    return shown;
}
