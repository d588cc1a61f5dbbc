#include "game/shell/ColorPropertyGroup.h"

#include "engine/data/Fields.h"
#include "engine/persist/NumberText.h"
#include "game/shell/RecordReader.h"
#include "game/shell/ShellData.h"

#include <set>

std::string ColorItem::Id() const {
    if (!_id.empty()) return _id;
    return "R:" + engine::FormatFloat(_color.r) + "G:" + engine::FormatFloat(_color.g) + "B:" +
           engine::FormatFloat(_color.b);
}

ColorItem ColorItem::Read(RecordReader& r) {
    ColorItem item;
    r.String("_id", item._id);
    r.String("_name", item._name);
    r.Color("_color", item._color);
    r.Bool("_preLocked", item._preLocked);
    r.Record("_lockDetails", [&](RecordReader& l) { l.Int("Coins", item._lockDetails.Coins); });
    if (item._lockDetails.Coins < 0) r.Error("_lockDetails.Coins", "a price must not be negative");
    return item;
}

ColorItems ColorSwatchGroup::Colors() const {
    ColorItems items;
    for (const ColorItem& c : _colors) items.push_back(std::make_shared<ColorItem>(c));
    return items;
}

ColorSwatchGroup ColorSwatchGroup::Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file) {
    ColorSwatchGroup group;
    if (!j.is_object()) {
        report.Add(file, "", "", "expected an object with \"_colors\"");
        return group;
    }
    RecordReader r(j, report, file, "");
    std::set<std::string> ids;
    r.Records("_colors", [&](RecordReader& e, std::size_t) {
        ColorItem item = ColorItem::Read(e);
        if (!ids.insert(item.Id()).second) e.Error("_id", "id \"" + item.Id() + "\" is used by an earlier colour");
        group._colors.push_back(std::move(item));
    });
    r.Finish();
    return group;
}

const ColorItems& PropertyAndColorGroup::colors() {
    if (!colorsSet_) {
        for (const ColorItem& c : __colors) _colors.push_back(std::make_shared<ColorItem>(c));
        colorsSet_ = true;
    }
    return _colors;
}

void PropertyAndColorGroup::SetColors(ColorItems colors) {
    _colors = std::move(colors);
    colorsSet_ = true;
}

std::vector<PropertyAndColorGroup> ColorPropertyGroup::propertyAndColorGroups() const {
    std::vector<PropertyAndColorGroup> groups;
    for (const ColorProperty& p : _colorProperties) {
        PropertyAndColorGroup g;
        g.SetPropertyName(p.propertyName);
        g.SetColors(p.colorSwatches ? p.colorSwatches->Colors() : ColorItems{});
        groups.push_back(std::move(g));
    }
    return groups;
}

ColorPropertyGroup ColorPropertyGroup::Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file) {
    ColorPropertyGroup group;
    if (!j.is_object()) {
        report.Add(file, "", "", "expected an object with \"_colorProperties\"");
        return group;
    }
    RecordReader r(j, report, file, "");
    std::set<std::string> names;
    r.Records("_colorProperties", [&](RecordReader& e, std::size_t) {
        ColorProperty p;
        e.String("propertyName", p.propertyName);
        if (p.propertyName.empty()) e.Error("propertyName", "a material colour property is required");
        if (!names.insert(p.propertyName).second) e.Error("propertyName", "\"" + p.propertyName + "\" is listed twice");
        std::string swatches;
        e.String("colorSwatches", swatches);
        std::string error;
        if (swatches.empty())
            e.Error("colorSwatches", "a swatch group is required");
        else if (!(p.colorSwatches = engine::Resources<ColorSwatchGroup>::Find(swatches, &error)))
            e.Error("colorSwatches", error);
        group._colorProperties.push_back(std::move(p));
    });
    r.Finish();
    return group;
}

std::shared_ptr<ColorSwatchGroup> LoadColorSwatchGroup(const std::string& dataDir, const std::string& name,
                                                       engine::LoadReport& report) {
    return LoadDataRecord<ColorSwatchGroup>(dataDir, name, report);
}

std::shared_ptr<ColorPropertyGroup> LoadColorPropertyGroup(const std::string& dataDir, const std::string& name,
                                                           engine::LoadReport& report) {
    return LoadDataRecord<ColorPropertyGroup>(dataDir, name, report);
}
