/*
 * Reads the camouflage colour records and turns them into lists of sellable colours. A swatch
 * group holds colours, and a property group pairs each material property with a swatch group found
 * through the resources. Problems found while reading go to the load report and do not stop the
 * reading. When a builder asks for the property groups, every call assembles new ones from the
 * entries.
 */
#include "game/shell/ColorPropertyGroup.h"

#include "engine/data/Fields.h"
#include "engine/persist/NumberText.h"
#include "game/shell/RecordReader.h"
#include "game/shell/ShellData.h"

#include <set>

// A written id wins. Otherwise the id follows from the colour itself, so editing the colour of an
// item without a written id also changes its id, and with it the unlock keys built from that id.
std::string ColorItem::Id() const {
    if (!_id.empty()) return _id;
    return "R:" + engine::FormatFloat(_color.r) + "G:" + engine::FormatFloat(_color.g) + "B:" +
           engine::FormatFloat(_color.b);
}

ColorItem ColorItem::Read(RecordReader& r) {
    ColorItem item;
    item.ReadItemFields(r);
    r.Color("_color", item._color);
    return item;
}

ColorItems ColorSwatchGroup::Colors() const {
    ColorItems items;
    // Each colour is copied into its own shared object, so the list stays valid after this group
    // is gone.
    for (const ColorItem& c : _colors) items.push_back(std::make_shared<ColorItem>(c));
    return items;
}

ColorSwatchGroup ColorSwatchGroup::Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file) {
    ColorSwatchGroup group;
    std::set<std::string> ids;
    RecordReader::ReadFile(j, report, file, "\"_colors\"", [&](RecordReader& r) {
        r.Records("_colors", [&](RecordReader& e, std::size_t) {
            ColorItem item = ColorItem::Read(e);
            // The effective id is checked, so two colours without a written id clash when their
            // channels match. The clash is reported, yet the colour still joins the list.
            if (!ids.insert(item.Id()).second) e.Error("_id", "id \"" + item.Id() + "\" is used by an earlier colour");
            group._colors.push_back(std::move(item));
        });
    });
    return group;
}

std::vector<PropertyAndColorGroup> ColorPropertyGroup::propertyAndColorGroups() const {
    std::vector<PropertyAndColorGroup> groups;
    for (const ColorProperty& p : _colorProperties) {
        PropertyAndColorGroup g;
        g.SetPropertyName(p.propertyName);
        // An entry without a swatch group still yields its property, with an empty colour list, so
        // positions match those of the entries.
        g.SetColors(p.colorSwatches ? p.colorSwatches->Colors() : ColorItems{});
        groups.push_back(std::move(g));
    }
    return groups;
}

ColorPropertyGroup ColorPropertyGroup::Read(const nlohmann::json& j, engine::LoadReport& report, const std::string& file) {
    ColorPropertyGroup group;
    std::set<std::string> names;
    const auto entry = [&](RecordReader& e, std::size_t) {
        ColorProperty p;
        e.String("propertyName", p.propertyName);
        if (p.propertyName.empty()) e.Error("propertyName", "a material colour property is required");
        // An empty name enters the set as well, so a second nameless entry is reported both as
        // missing and as listed twice.
        if (!names.insert(p.propertyName).second) e.Error("propertyName", "\"" + p.propertyName + "\" is listed twice");
        std::string swatches, error;
        e.String("colorSwatches", swatches);
        // The else branch assigns the found group and tests it in one step; a null result puts the
        // text from Find in the report. The entry is kept in either case, with a null group.
        if (swatches.empty())
            e.Error("colorSwatches", "a swatch group is required");
        else if (!(p.colorSwatches = engine::Resources<ColorSwatchGroup>::Find(swatches, &error)))
            e.Error("colorSwatches", error);
        group._colorProperties.push_back(std::move(p));
    };
    RecordReader::ReadFile(j, report, file, "\"_colorProperties\"",
                           [&](RecordReader& r) { r.Records("_colorProperties", entry); });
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
