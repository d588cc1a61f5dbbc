// MaterialBuilder: the camouflage of one material slot — several colour properties of the
// slot renderer's own material, each chosen from a swatch (ColorBuild), and one pattern
// texture chosen from a list (MyTextureBuild). Each build applies its choice to the renderer
// at once; Save() keeps it, Revert() goes back to the last saved choice. Colours and
// patterns are locked per gun (GlobalHandler).
//
// The builder is an extra of a material item: that slot hands it the renderer (meshRenderer)
// and the item's material (sampleMaterial) when it initialises, so it must come after that
// slot in the gun builder's list.
//
// Swatch colours are screen colours, as designers write them; the camouflage tints of the
// (lit) material are linear, so a colour is converted on its way in and compared on the
// screen side when the starting swatch is looked up.
//
// Designer fields: "colorPropertyGroup" (catalogue record; default: ResourceManager's),
// "propertyAndTextureGroupScriptable" (catalogue record; default: ResourceManager's).
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"
#include "game/customisation/BuildContracts.h"
#include "game/customisation/PartBuilders.h"
#include "game/foundation/IInitializable.h"
#include "game/shell/ColorPropertyGroup.h"
#include "game/shell/PropertyAndTextureGroupScriptable.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
class MeshRenderer;
} // namespace engine

class IColorBuild {
public:
    virtual ~IColorBuild() = default;
    engine::Event<int> OnSelectionChanged;
    virtual const std::string& propertyName() const = 0;
    virtual const ColorItems& colors() const = 0;
    virtual engine::MeshRenderer* meshRenderer() const = 0;
    virtual int selected() const = 0;
    // Applies colour v to the renderer (always); raises OnSelectionChanged when v is new.
    virtual void SetSelected(int v) = 0;
};

class ITextureBuild {
public:
    virtual ~ITextureBuild() = default;
    engine::Event<int> SelectionChanged;
    virtual const std::string& PropertyName() const = 0;
    virtual engine::MeshRenderer* MeshRenderer() const = 0;
    virtual const TextureItems& Textures() const = 0;
    virtual int Selected() const = 0;
    virtual void SetSelected(int v) = 0;
};

class MaterialBuilder : public PartBuild, public IExtraPart, public IInitializable<> {
public:
    static void DeclareFields(engine::FieldSet<MaterialBuilder>& f);

    class ColorBuild : public IColorBuild, public ISaveAndRevertable {
    public:
        ColorBuild(engine::Handle<engine::MeshRenderer> renderer, std::string property, ColorItems colors, int selected);
        const std::string& propertyName() const override { return propertyName_; }
        const ColorItems& colors() const override { return colors_; }
        engine::MeshRenderer* meshRenderer() const override { return meshRenderer_.Get(); }
        int selected() const override { return _selected; }
        void SetSelected(int v) override;
        int confirmedSelected() const { return confirmedSelected_; }
        bool dirty() const override { return confirmedSelected_ != _selected; }
        void Save() override;
        void Revert() override { SetSelected(confirmedSelected_); }
        // Raised by Save() with a copy of the build.
        engine::Event<std::shared_ptr<IColorBuild>> OnSaved;

    private:
        engine::Handle<engine::MeshRenderer> meshRenderer_;
        std::string propertyName_;
        ColorItems colors_;
        int confirmedSelected_ = 0;
        int _selected = 0;
    };

    class MyTextureBuild : public ITextureBuild, public ISaveAndRevertable {
    public:
        MyTextureBuild(engine::Handle<engine::MeshRenderer> renderer, std::string property, TextureItems textures,
                       int selected);
        const std::string& PropertyName() const override { return _propertyName; }
        engine::MeshRenderer* MeshRenderer() const override { return meshRenderer_.Get(); }
        const TextureItems& Textures() const override { return _textures; }
        int Selected() const override { return _selected; }
        void SetSelected(int v) override;
        int confirmedSelected() const { return confirmedSelected_; }
        bool dirty() const override { return confirmedSelected_ != _selected; }
        void Save() override { confirmedSelected_ = _selected; }
        void Revert() override { SetSelected(confirmedSelected_); }

    private:
        std::string _propertyName;
        engine::Handle<engine::MeshRenderer> meshRenderer_;
        TextureItems _textures;
        int confirmedSelected_ = 0;
        int _selected = 0;
    };

    ::Gun* Gun() const override { return PartBuild::Gun(); }
    void Save() override;
    bool dirty() const override;
    void Revert() override;
    bool Initialized() const override { return initialized_; }
    void Init() override;

    // Made on first read.
    const std::vector<std::shared_ptr<IColorBuild>>& colorBuilds();
    const std::shared_ptr<ITextureBuild>& textureBuild();

    // The colour nearest (red, green, blue) to the current value of the property; ties keep
    // the earlier colour, an empty list gives 0.
    int GetSelectedColorIndex(const std::string& propertyName, const std::vector<engine::Color>& colors) const;

    std::shared_ptr<ColorPropertyGroup> colorPropertyGroup;
    std::shared_ptr<PropertyAndTextureGroupScriptable> propertyAndTextureGroupScriptable;
    engine::Handle<engine::MeshRenderer> meshRenderer;
    std::shared_ptr<engine::Material> sampleMaterial;

private:
    // Where the current colours and pattern are read: the renderer's material while it wears
    // this builder's item (a restored build's own values are there), else the item's material,
    // which the slot puts on when the item is chosen.
    std::shared_ptr<engine::Material> SourceMaterial() const;
    std::shared_ptr<const IItem> GunItem() const;
    void MakeColorBuilds();
    void MakeTextureBuild();

    bool initialized_ = false;
    bool colorBuildsMade_ = false;
    std::vector<std::shared_ptr<IColorBuild>> _colorBuilds;
    std::shared_ptr<ITextureBuild> _textureBuild;
};
