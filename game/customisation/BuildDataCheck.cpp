/*
 * Cross-checks the builders of one gun's customisation data and writes what does not fit together
 * into a load report. Run first gathers the gun builder's allPartBuilds into one list without gaps
 * or repeats, then walks that list and sends a builder to the checks for its kind. The list has to
 * be complete before those checks start, since extras and camouflage are judged by whether and
 * where they stand in it. A problem does not stop the walk, so one run can report several; a
 * missing gun builder ends it at once.
 */
#include "game/customisation/BuildDataCheck.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/customisation/GunBuilder.h"
#include "game/customisation/MaterialBuilder.h"
#include "game/customisation/PartBuilders.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

namespace {

// Builds the zero-based position used in the report's field names: the third entry of
// GunBuilder.allPartBuilds reads GunBuilder.allPartBuilds[2].
std::string At(const std::string& list, std::size_t i) { return list + "[" + std::to_string(i) + "]"; }

// An empty id does not count as a number; "12" does, "12a" and "-1" do not. The lambda takes
// unsigned char because isdigit is undefined for the negative values a plain char can hold in a
// non-ASCII name.
bool IsWholeNumber(const std::string& id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Compares bare addresses, so a pointer to a base class matches an entry only when that base
// starts at the same address as the entry's own type.
template <typename T>
bool Contains(const std::vector<T*>& list, const void* p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

// The state of one run. CheckGunCustomisation fills the struct by position, so the order of the
// fields matters, and it refers to the caller's root, file and report instead of owning them.
struct Checker {
    const engine::SceneObject& root;
    const std::string& file;
    engine::LoadReport& report;
    std::vector<PartBuild*> all; // allPartBuilds, in order

    void Problem(const engine::Component& where, const std::string& field, const std::string& message) {
        report.Add(file, where.Owner().Path(), field, message);
    }

    // Checks one item id and that it is the only one with it in its slot.
    void CheckId(const engine::Component& slot, const std::string& field, const std::string& id,
                 std::set<std::string>& seen) {
        // A bare number is reported but not remembered, so a second item with the same number gets
        // this message again, not the one about a repeated id. The callers pass a fresh set per
        // slot, so two slots may use the same id.
        if (IsWholeNumber(id))
            Problem(slot, field, "the id \"" + id + "\" is a bare number: it would share its unlock key with a gun");
        else if (!seen.insert(id).second)
            Problem(slot, field, "the id \"" + id + "\" is used by an earlier item of this slot");
    }

    // Every builder an item lists as an extra must be one the gun builder initialises.
    void CheckExtras(const engine::Component& slot, const std::string& field, const BuildItem& item) {
        for (std::size_t e = 0; e < item._extras.size(); ++e) {
            const engine::Component* extra = item._extras[e].Get();
            if (!extra) continue; // the loader names a reference that does not resolve
            // An extra can fail in two ways, by its kind or by its absence from the list; one of
            // the wrong kind gets just the first message.
            if (!dynamic_cast<const IExtraPart*>(extra))
                Problem(slot, At(field + "._extras", e), extra->Path() + " is not a builder that can be an extra");
            else if (!Contains(all, extra))
                Problem(slot, At(field + "._extras", e),
                        extra->Path() + " is not in the gun builder's allPartBuilds, so nothing initialises it");
        }
    }

    void CheckPartSlot(const GoTypePartBuilder& slot) {
        const std::string list = "GoTypePartBuilder._buildItemGoTypes";
        std::set<std::string> ids;
        int shown = 0;
        for (std::size_t i = 0; i < slot._buildItemGoTypes.size(); ++i) {
            const BuildItemGoType& item = slot._buildItemGoTypes[i];
            // An item without a part object has neither an id nor a state to check, so it is left
            // out of the count as well.
            if (!item.PartGO()) continue;
            if (item.PartGO()->ActiveSelf()) ++shown;
            CheckId(slot, At(list, i) + "._partGO", item.Id(), ids);
            CheckExtras(slot, At(list, i), item);
        }
        // With three items of which two are active in the template, shown is 2 and the slot is
        // reported; 0 is reported too, which covers a slot without items.
        if (shown != 1)
            Problem(slot, list,
                    "exactly one item's part object must be shown in the template, " + std::to_string(shown) + " are");
    }

    void CheckMaterialSlot(const MaterialTypePartBuilder& slot, std::size_t slotIndex) {
        const std::string list = "MaterialTypePartBuilder._buildItemMaterialTypes";
        const engine::MeshRenderer* renderer = slot.meshRenderer();
        if (!renderer) Problem(slot, "MaterialTypePartBuilder.meshRenderer", "is required: the renderer this slot dresses");
        std::set<std::string> ids;
        bool starts = false;
        // Both sides of the comparison go through ComparableName, so a starting material still
        // matches an item when their names differ just by what that function evens out.
        const std::string start = renderer && renderer->SharedMaterial()
                                      ? MaterialTypePartBuilder::ComparableName(renderer->SharedMaterial()->Name())
                                      : "";
        for (std::size_t i = 0; i < slot._buildItemMaterialTypes.size(); ++i) {
            const BuildItemMaterialType& item = slot._buildItemMaterialTypes[i];
            if (!item.Material()) continue;
            const std::string& name = item.Material()->Name();
            if (name != MaterialTypePartBuilder::ComparableName(name))
                Problem(slot, At(list, i) + "._material",
                        "the material name \"" + name + "\" holds a blank or \"(Instance)\": a saved build cannot bring it back");
            if (!start.empty() && MaterialTypePartBuilder::ComparableName(name) == start) starts = true;
            CheckId(slot, At(list, i) + "._material", item.Id(), ids);
            CheckExtras(slot, At(list, i), item);
            for (const auto& extra : item._extras) {
                const auto* camo = dynamic_cast<const MaterialBuilder*>(extra.Get());
                if (!camo) continue;
                // Order is judged by position in the gathered list, the same one slotIndex counts
                // in: a camouflage builder at 1 listed by the slot at 3 is reported, one at 4 is
                // not. A builder missing from the list is passed over because CheckExtras has just
                // reported it.
                const auto at = std::find(all.begin(), all.end(), camo);
                if (at != all.end() && static_cast<std::size_t>(at - all.begin()) < slotIndex)
                    Problem(slot, At(list, i) + "._extras",
                            camo->Path() + " comes before this slot in allPartBuilds; it must come after, as the slot "
                                           "hands it the renderer and the material");
            }
        }
        // A missing renderer has its own message above, so the starting material is judged when
        // there is a renderer to read it from.
        if (renderer && !starts)
            Problem(slot, list,
                    "the renderer's starting material \"" + start + "\" is none of the slot's materials");
    }

    // A camouflage builder needs a material slot that lists it: nothing else gives it a renderer.
    void CheckCamouflage(const MaterialBuilder& camo) {
        // The first material slot that lists the builder settles the matter; a slot outside the
        // gathered list does not count.
        for (PartBuild* b : all)
            if (auto* slot = dynamic_cast<MaterialTypePartBuilder*>(b))
                for (const auto& item : slot->_buildItemMaterialTypes)
                    for (const auto& extra : item._extras)
                        if (extra.Get() == &camo) return;
        Problem(camo, "MaterialBuilder",
                "no material slot of the gun lists this builder as an extra, so it never gets a renderer");
    }

    void Run() {
        const GunBuilder* builder = root.GetComponent<GunBuilder>();
        if (!builder) {
            // Without a gun builder there are no lists to read and no component to name, so the
            // root's own path is reported.
            report.Add(file, root.Path(), "GunBuilder", "a gun needs a gun builder on its root object");
            return;
        }
        const engine::Component& gb = *builder;
        for (std::size_t i = 0; i < builder->allPartBuilds.size(); ++i) {
            PartBuild* b = builder->allPartBuilds[i].Get();
            if (!b) {
                Problem(gb, At("GunBuilder.allPartBuilds", i), "names no builder");
                continue;
            }
            // A repeat is reported and left out, so a slot listed twice is checked once.
            if (Contains(all, b)) Problem(gb, At("GunBuilder.allPartBuilds", i), b->Path() + " is listed twice");
            else all.push_back(b);
        }
        for (std::size_t i = 0; i < builder->_initialBuilders.size(); ++i) {
            const PartBuild* b = builder->_initialBuilders[i].Get();
            if (b && !Contains(all, b))
                Problem(gb, At("GunBuilder._initialBuilders", i), b->Path() + " is not in allPartBuilds");
        }
        for (std::size_t i = 0; i < builder->_buttonAndPartBuilders.size(); ++i) {
            const auto& entry = builder->_buttonAndPartBuilders[i];
            const std::string field = At("GunBuilder._buttonAndPartBuilders", i);
            if (!entry.partBuilder()) Problem(gb, field + "._partBuilder", "names no item slot");
            if (entry.buttonPrefab().Empty()) Problem(gb, field + "._buttonPrefab", "is required: the button's template");
            if (!entry.targetTransform()) Problem(gb, field + "._targetTransform", "is required: the point the button follows");
        }
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (auto* slot = dynamic_cast<ItemablePartBuilder*>(all[i])) {
                // BuildPanelScript::SetUp asks the gun builder for a slot's button template and
                // target point, which these entries carry.
                const bool hasButton = std::any_of(builder->_buttonAndPartBuilders.begin(),
                                                   builder->_buttonAndPartBuilders.end(),
                                                   [&](const auto& e) { return e.partBuilder() == slot; });
                if (!hasButton)
                    Problem(gb, At("GunBuilder.allPartBuilds", i),
                            slot->Path() + " has no entry in _buttonAndPartBuilders: the build panel cannot show it");
            }
            // These are separate tests and not an else chain, so one builder can take both the
            // button check and the check for its kind.
            if (auto* part = dynamic_cast<GoTypePartBuilder*>(all[i])) CheckPartSlot(*part);
            if (auto* material = dynamic_cast<MaterialTypePartBuilder*>(all[i])) CheckMaterialSlot(*material, i);
            if (auto* camo = dynamic_cast<MaterialBuilder*>(all[i])) CheckCamouflage(*camo);
        }
    }
};

} // namespace

void CheckGunCustomisation(const engine::SceneObject& root, const std::string& file, engine::LoadReport& report) {
    Checker{root, file, report, {}}.Run();
}
