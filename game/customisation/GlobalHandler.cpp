/*
 * Turns items into keys of the unlock store and reads or writes their lock state there through
 * PrefManagerSim. Single items use their own id, and pairs use an id joined from both. The two
 * list functions wrap items in decorators, which come back to the pair functions whenever a lock
 * is asked for or set.
 */
#include "game/customisation/GlobalHandler.h"

#include "engine/core/SceneObject.h"
#include "game/shell/PrefManagerSim.h"

#include <vector>

// Climbs from the object to its root, then joins the names in reverse: a Muzzle under Barrel under
// Gun gives "Gun/Barrel/Muzzle", returned as "Barrel/Muzzle".
std::string GlobalHandler::GetUniqueID(const engine::SceneObject& gameObject) {
    std::vector<const engine::SceneObject*> chain;
    for (const engine::SceneObject* o = &gameObject; o; o = o->Parent()) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) path += "/";
        path += (*it)->Name();
    }
    // Everything up to the first "/" is the root's name, which differs from slot to slot.
    const std::size_t cut = path.find('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool GlobalHandler::IsItemLocked(const IItem& item) { return item.Locked() && PrefManagerSim::IsLocked(item.Id()); }

void GlobalHandler::SetItemLocked(const IItem& item, bool locked) {
    // For an item without a pre-lock, IsItemLocked is already false, so unlocking it writes no
    // record.
    if (locked != IsItemLocked(item)) PrefManagerSim::SetLocked(item.Id(), locked);
}

// Order matters: ids "g1" and "red" give "g1Cred", while swapping them gives "redCg1", a different
// record.
std::string GlobalHandler::CombinedId(const IItem& first, const IItem& second) {
    return first.Id() + "C" + second.Id();
}

bool GlobalHandler::IsCombineItemLocked(const IItem& first, const IItem& second) {
    return PrefManagerSim::IsLocked(CombinedId(first, second));
}

void GlobalHandler::SetCombineItemLocked(const IItem& first, const IItem& second, bool locked) {
    PrefManagerSim::SetLocked(CombinedId(first, second), locked);
}

TextureItems GlobalHandler::GetTextureItemWithProgressForGun(const TextureItems& textureItems,
                                                             std::shared_ptr<const IItem> gun) {
    TextureItems out;
    if (!gun) return out;
    out.reserve(textureItems.size());
    // Null entries are dropped, so the result can be shorter than the input and indexes need not
    // match.
    for (const auto& item : textureItems)
        if (item) out.push_back(std::make_shared<TextureItemDecorator>(item, gun));
    return out;
}

ColorItems GlobalHandler::GetColorItemWithProgressForGun(const ColorItems& colorItems,
                                                         std::shared_ptr<const IItem> gun) {
    ColorItems out;
    if (!gun) return out;
    out.reserve(colorItems.size());
    for (const auto& item : colorItems)
        if (item) out.push_back(std::make_shared<ColorItemDecorator>(item, gun));
    return out;
}
