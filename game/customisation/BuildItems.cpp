/*
 * Reads the item records of the slots from designer data and answers what an item is known by,
 * called and shown as. The field declarations build on one another through Inherit, so the two
 * concrete kinds add just their part object or material to the shared fields. A part item takes
 * its id and active state from its scene object, a material item its id from the material; both
 * fall back to that source for a name the designer left out.
 */
#include "game/customisation/BuildItems.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/customisation/GlobalHandler.h"

namespace {

// {"Coins": n} with n a whole number of at least 0.
bool ReadLockDetails(LockDetails& out, const engine::Json& j, engine::FieldReader& r) {
    if (!j.is_object()) {
        r.Error("must be a record {\"Coins\": price}");
        return false;
    }
    // Filled aside and copied out at the end, so a failed read leaves the caller's details as they
    // were: {"Coins": -5} reports an error and keeps the old price, while {"Coins": 0} is
    // accepted.
    LockDetails read;
    if (auto coins = j.find("Coins"); coins != j.end()) {
        engine::FieldReader::Location at(r, r.Field() + ".Coins");
        if (!engine::FieldTraits<int>::Read(*coins, read.Coins, r)) return false;
        if (read.Coins < 0) {
            r.Error("a price cannot be negative, got " + std::to_string(read.Coins));
            return false;
        }
    }
    out = read;
    return true;
}

} // namespace

void ItemWithSpriteIcon::DeclareFields(engine::FieldSet<ItemWithSpriteIcon>& f) {
    f.Add("_name", &ItemWithSpriteIcon::_name);
    f.Add("_preLocked", &ItemWithSpriteIcon::_preLocked);
    f.Add("_icon", &ItemWithSpriteIcon::_icon);
    f.AddCustom("lockDetails", [](ItemWithSpriteIcon& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadLockDetails(self.lockDetails, j, r);
    });
}

void BuildItem::DeclareFields(engine::FieldSet<BuildItem>& f) {
    f.Inherit<ItemWithSpriteIcon>();
    f.Add("_extras", &BuildItem::_extras);
}

// Keeps the designer's order and drops entries that do not resolve or are not builders. HasExtra
// counts those entries too, so it can be true while this list is empty.
std::vector<IExtraPart*> BuildItem::Extras() const {
    std::vector<IExtraPart*> extras;
    for (const auto& e : _extras)
        if (auto* part = dynamic_cast<IExtraPart*>(e.Get())) extras.push_back(part);
    return extras;
}

void BuildItemGoType::DeclareFields(engine::FieldSet<BuildItemGoType>& f) {
    f.Inherit<BuildItem>();
    f.AddCustom("_partGO", [](BuildItemGoType& self, const engine::Json& j, engine::FieldReader& r) {
        if (j.is_null()) {
            r.Error("is required: the part object this choice shows");
            return false;
        }
        return engine::FieldTraits<engine::Handle<engine::SceneObject>>::Read(j, self._partGO, r);
    });
}

// The id is worked out on the first call that finds the part object and then kept, so renaming or
// moving the object later does not change it. Until the object resolves, the result is empty and
// the next call tries again.
std::string BuildItemGoType::Id() const {
    if (_id.empty())
        if (const engine::SceneObject* part = _partGO.Get()) _id = GlobalHandler::GetUniqueID(*part);
    return _id;
}

std::string BuildItemGoType::Name() const {
    if (!_name.empty()) return _name;
    const engine::SceneObject* part = _partGO.Get();
    return part ? part->Name() : std::string();
}

std::shared_ptr<engine::Sprite> BuildItemGoType::Icon() const {
    if (_icon) return _icon;
    if (const engine::SceneObject* part = _partGO.Get())
        if (const auto* sprite = part->GetComponent<engine::SpriteRenderer>()) return sprite->Sprite();
    return nullptr;
}

bool BuildItemGoType::Active() const {
    const engine::SceneObject* part = _partGO.Get();
    return part && part->ActiveSelf();
}

void BuildItemGoType::SetActive(bool active) {
    if (engine::SceneObject* part = _partGO.Get()) part->SetActive(active);
}

void BuildItemGoType::Init() {
    if (initialized_) return;
    // Called for its side effect of filling _id.
    Id();
    initialized_ = true;
}

void BuildItemMaterialType::DeclareFields(engine::FieldSet<BuildItemMaterialType>& f) {
    f.Inherit<BuildItem>();
    f.AddCustom("_material", [](BuildItemMaterialType& self, const engine::Json& j, engine::FieldReader& r) {
        if (j.is_null()) {
            r.Error("is required: the material this choice puts on the renderer");
            return false;
        }
        return engine::FieldTraits<std::shared_ptr<engine::Material>>::Read(j, self._material, r);
    });
}

// Read from the material and not from _name, so two items with the same material share an id,
// which CheckId reports within a slot.
std::string BuildItemMaterialType::Id() const { return _material ? _material->Name() : std::string(); }

std::string BuildItemMaterialType::Name() const {
    if (!_name.empty()) return _name;
    return _material ? _material->Name() : std::string();
}
