// GlobalHandler: the item-lock registry. Whether an item is locked is its designer pre-lock
// and the unlock record in the key-value store ("locked_" + id, PrefManagerSim); part items
// and guns are unlocked once for the whole game. Colours and patterns are unlocked per gun:
// their key joins the gun's id, "C" and the item's id ("locked_" + gunId + "C" + itemId),
// read and written through the decorators below.
//
// A colour reads locked for a gun until its combined key is written, whatever its pre-lock;
// nothing in the game gates on it. A pattern reads locked only while it is pre-locked and its
// combined key is not written. Stored keys rely on both, so they stay as they are.
#pragma once

#include "game/shell/ColorPropertyGroup.h"
#include "game/shell/IItem.h"
#include "game/shell/PropertyAndTextureGroupScriptable.h"

#include <memory>
#include <string>

namespace engine {
class SceneObject;
}

class GlobalHandler {
public:
    // The names of the object and its ancestors, root first, joined with "/", without the
    // root's: the path below the root. A root keeps its own name.
    static std::string GetUniqueID(const engine::SceneObject& gameObject);

    // Pre-locked (the item's own Locked) and no unlock recorded under its id.
    static bool IsItemLocked(const IItem& item);
    // Writes the record only when `locked` differs from IsItemLocked(item).
    static void SetItemLocked(const IItem& item, bool locked);

    // The combined key of (first, second); callers pass the gun first.
    static std::string CombinedId(const IItem& first, const IItem& second);
    static bool IsCombineItemLocked(const IItem& first, const IItem& second);
    static void SetCombineItemLocked(const IItem& first, const IItem& second, bool locked);

    // One decorator per item, pairing it with the gun; empty without a gun.
    static TextureItems GetTextureItemWithProgressForGun(const TextureItems& textureItems,
                                                         std::shared_ptr<const IItem> gun);
    static ColorItems GetColorItemWithProgressForGun(const ColorItems& colorItems, std::shared_ptr<const IItem> gun);

    class ColorItemDecorator : public IColorItem {
    public:
        ColorItemDecorator(std::shared_ptr<const IColorItem> colorItem, std::shared_ptr<const IItem> gunItem)
            : _colorItem(std::move(colorItem)), _gunItem(std::move(gunItem)) {}
        engine::Color color() const override { return _colorItem->color(); }
        std::string Id() const override { return _colorItem->Id(); }
        bool Locked() const override { return IsCombineItemLocked(*_gunItem, *_colorItem); }
        void SetLocked(bool locked) override { SetCombineItemLocked(*_gunItem, *_colorItem, locked); }
        std::string Name() const override { return _colorItem->Name(); }
        ::LockDetails LockDetails() const override { return _colorItem->LockDetails(); }
        const IColorItem& colorItem() const { return *_colorItem; }

    private:
        std::shared_ptr<const IColorItem> _colorItem;
        std::shared_ptr<const IItem> _gunItem;
    };

    class TextureItemDecorator : public ITextureItem {
    public:
        TextureItemDecorator(std::shared_ptr<const ITextureItem> textureItem, std::shared_ptr<const IItem> gun)
            : _textureItem(std::move(textureItem)), _gun(std::move(gun)) {}
        std::shared_ptr<engine::Texture> Texture() const override { return _textureItem->Texture(); }
        std::string Id() const override { return _textureItem->Id(); }
        bool Locked() const override { return IsCombineItemLocked(*_gun, *_textureItem) && _textureItem->Locked(); }
        void SetLocked(bool locked) override { SetCombineItemLocked(*_gun, *_textureItem, locked); }
        std::string Name() const override { return _textureItem->Name(); }
        ::LockDetails LockDetails() const override { return _textureItem->LockDetails(); }
        const ITextureItem& textureItem() const { return *_textureItem; }

    private:
        std::shared_ptr<const ITextureItem> _textureItem;
        std::shared_ptr<const IItem> _gun;
    };
};
