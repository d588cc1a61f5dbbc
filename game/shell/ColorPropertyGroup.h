// The colour catalogue of the camouflage: ColorItem (one swatch colour, sellable like every
// item), ColorSwatchGroup (a designer list of them), ColorPropertyGroup (which material colour
// property takes its colours from which swatch group) and PropertyAndColorGroup (one such
// property with its colours, as the material builder uses it).
//
// Records under data/ ("catalogues/<name>.json"):
//   ColorSwatchGroup   {"_colors": [{"_id", "_name", "_color", "_preLocked", "_lockDetails": {"Coins"}}, …]}
//   ColorPropertyGroup {"_colorProperties": [{"propertyName": "_CamoBlackTint", "colorSwatches": "catalogues/…"}, …]}
// A colour's id, when none is written, is "R:{r}G:{g}B:{b}" with each channel in its shortest
// text form ("R:1G:0.5B:0"); ids become per-gun unlock keys, so two colours of a group may not
// share one.
#pragma once

#include "engine/data/LoadReport.h"
#include "engine/math/Color.h"
#include "game/shell/DesignedItem.h"
#include "game/shell/IItem.h"
#include "game/shell/RememberedItems.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class IColorItem : public IItem {
public:
    virtual engine::Color color() const = 0;
};

class ColorItem : public DesignedItem<IColorItem> {
public:
    std::string Id() const override;
    engine::Color color() const override { return _color; }

    static ColorItem Read(RecordReader& r);

    engine::Color _color = engine::Color::White();
};

using ColorItems = std::vector<std::shared_ptr<const IColorItem>>;

class ColorSwatchGroup {
public:
    // A new list of the group's colours.
    ColorItems Colors() const;

    static ColorSwatchGroup Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file);

    std::vector<ColorItem> _colors;
};

// One colour property of a material and the colours it may take.
class PropertyAndColorGroup {
public:
    const std::string& propertyName() const { return _propertyName; }
    void SetPropertyName(std::string name) { _propertyName = std::move(name); }
    // The colours given with SetColors; else the designer's `__colors`, taken once and kept.
    const ColorItems& colors() { return _colors.Get(__colors); }
    void SetColors(ColorItems colors) { _colors.Set(std::move(colors)); }

    std::string _propertyName;
    std::vector<ColorItem> __colors;

private:
    RememberedItems<IColorItem, ColorItem> _colors;
};

class ColorPropertyGroup {
public:
    struct ColorProperty {
        std::string propertyName;
        std::shared_ptr<ColorSwatchGroup> colorSwatches;
    };

    // One group per entry, in order: the entry's property with its swatch group's colours.
    std::vector<PropertyAndColorGroup> propertyAndColorGroups() const;

    // Swatch groups are named records, found through the resources of their type.
    static ColorPropertyGroup Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file);

    std::vector<ColorProperty> _colorProperties;
};

std::shared_ptr<ColorSwatchGroup> LoadColorSwatchGroup(const std::string& dataDir, const std::string& name,
                                                       engine::LoadReport& report);
std::shared_ptr<ColorPropertyGroup> LoadColorPropertyGroup(const std::string& dataDir, const std::string& name,
                                                           engine::LoadReport& report);
