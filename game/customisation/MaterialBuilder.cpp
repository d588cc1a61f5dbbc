/*
 * Turns the colour properties and the pattern of one renderer's material into lists of choices,
 * and puts a choice on the material the moment it is made. Init() makes the builds through
 * colorBuilds() and textureBuild(), which may also be called earlier; each build starts at the
 * list entry that fits the source material. From then on the selected index lives in the build
 * beside the confirmed one, and dirty(), Save() and Revert() here only walk over the builds. The
 * renderer, the sample material and the gun must be set before the builds are made, because each
 * build keeps what it was made with.
 */
#include "game/customisation/MaterialBuilder.h"

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/customisation/GlobalHandler.h"
#include "game/gun/Gun.h"
#include "game/shell/ResourceManager.h"

void MaterialBuilder::DeclareFields(engine::FieldSet<MaterialBuilder>& f) {
    f.Add("colorPropertyGroup", &MaterialBuilder::colorPropertyGroup);
    f.Add("propertyAndTextureGroupScriptable", &MaterialBuilder::propertyAndTextureGroupScriptable);
    // What a replay reads once the builds are made (null before): the shown colour index of
    // each colour property, the shown pattern's id, and the patterns locked for this gun.
    f.AddProperty("colors", [](const MaterialBuilder& b) {
        if (!b.colorBuildsMade_) return engine::Json();
        engine::Json out = engine::Json::array();
        for (const auto& c : b._colorBuilds) out.push_back(c->selected());
        return out;
    });
    f.AddProperty("pattern", [](const MaterialBuilder& b) {
        // Reads the field, not textureBuild(), which would make the build as a side effect of
        // reading a property.
        const ITextureBuild* build = b._textureBuild.get();
        if (!build) return engine::Json();
        const auto& textures = build->Textures();
        const int i = build->Selected();
        // With an empty pattern list the index is 0 and so outside the list; the property is then
        // null.
        return i >= 0 && i < static_cast<int>(textures.size()) ? engine::Json(textures[static_cast<std::size_t>(i)]->Id())
                                                               : engine::Json();
    });
    f.AddProperty("lockedPatterns", [](const MaterialBuilder& b) {
        const ITextureBuild* build = b._textureBuild.get();
        if (!build) return engine::Json();
        engine::Json ids = engine::Json::array();
        for (const auto& t : build->Textures())
            if (t->Locked()) ids.push_back(t->Id());
        return ids;
    });
}

// ---------------------------------------------------------------- colour build

MaterialBuilder::ColorBuild::ColorBuild(engine::Handle<engine::MeshRenderer> renderer, std::string property,
                                        ColorItems colors, int selected)
    : meshRenderer_(renderer), propertyName_(std::move(property)), colors_(std::move(colors)),
      confirmedSelected_(selected), _selected(selected) {}

// Paints before raising the event, so a listener that looks at the renderer finds the new colour
// there. Choosing the same index again repaints but raises nothing.
void MaterialBuilder::ColorBuild::SetSelected(int v) {
    const int old = _selected;
    _selected = v;
    if (v >= 0 && v < static_cast<int>(colors_.size()))
        if (engine::MeshRenderer* renderer = meshRenderer_.Get())
            renderer->Material()->SetColor(propertyName_, engine::SrgbToLinear(colors_[static_cast<std::size_t>(v)]->color()));
    if (v != old) OnSelectionChanged.Raise(v);
}

// Confirms first, so dirty() is already false when the listeners run. The copy they get has the
// saved index as both its selected and its confirmed one, and carries none of this build's
// listeners.
void MaterialBuilder::ColorBuild::Save() {
    confirmedSelected_ = _selected;
    if (OnSaved.HasListeners())
        OnSaved.Raise(std::make_shared<ColorBuild>(meshRenderer_, propertyName_, colors_, _selected));
}

// ---------------------------------------------------------------- texture build

MaterialBuilder::MyTextureBuild::MyTextureBuild(engine::Handle<engine::MeshRenderer> renderer, std::string property,
                                                TextureItems textures, int selected)
    : _propertyName(std::move(property)), meshRenderer_(renderer), _textures(std::move(textures)),
      confirmedSelected_(selected), _selected(selected) {}

void MaterialBuilder::MyTextureBuild::SetSelected(int v) {
    const int old = _selected;
    _selected = v;
    if (v >= 0 && v < static_cast<int>(_textures.size()))
        if (engine::MeshRenderer* renderer = meshRenderer_.Get())
            renderer->Material()->SetTexture(_propertyName, _textures[static_cast<std::size_t>(v)]->Texture());
    if (v != old) SelectionChanged.Raise(v);
}

// ---------------------------------------------------------------- the builder

std::shared_ptr<const IItem> MaterialBuilder::GunItem() const {
    if (const ::Gun* gun = Gun()) return std::make_shared<GunDetails>(gun->GunDetails());
    return nullptr;
}

// The worn material is matched to the sample by ComparableName, not by pointer, so a different
// material object with an equal comparable name still counts as this item's. Null comes back only
// when there is neither a sample nor a worn material.
std::shared_ptr<engine::Material> MaterialBuilder::SourceMaterial() const {
    engine::MeshRenderer* renderer = meshRenderer.Get();
    const std::shared_ptr<engine::Material> worn = renderer ? renderer->SharedMaterial() : nullptr;
    if (!sampleMaterial) return worn;
    if (worn && MaterialTypePartBuilder::ComparableName(worn->Name()) ==
                    MaterialTypePartBuilder::ComparableName(sampleMaterial->Name()))
        return worn;
    return sampleMaterial;
}

// Compares squared distances, which order the same as real ones. For a current colour of (0.5,
// 0.5, 0.5), black scores 0.75 and (0.4, 0.5, 0.5) scores 0.01, so the second wins. Without a
// material the search runs from a default Color.
int MaterialBuilder::GetSelectedColorIndex(const std::string& propertyName,
                                           const std::vector<engine::Color>& colors) const {
    engine::Color c;
    if (const auto material = SourceMaterial()) c = engine::LinearToSrgb(material->GetColor(propertyName));
    // Larger than any distance between two colours with parts from 0 to 1, which is at most 3, so
    // the first such colour always replaces it.
    float best = 1000.0f;
    int index = 0;
    for (std::size_t k = 0; k < colors.size(); ++k) {
        const float dr = colors[k].r - c.r, dg = colors[k].g - c.g, db = colors[k].b - c.b;
        const float distance = dr * dr + dg * dg + db * db;
        if (distance < best) {
            best = distance;
            index = static_cast<int>(k);
        }
    }
    return index;
}

void MaterialBuilder::MakeColorBuilds() {
    // A flag of its own, because an empty list of builds is a possible result; testing the list
    // for emptiness would make the builds again on every read.
    colorBuildsMade_ = true;
    std::vector<PropertyAndColorGroup> groups;
    if (colorPropertyGroup) groups = colorPropertyGroup->propertyAndColorGroups();
    // The default also steps in when the record is set but lists no groups.
    if (groups.empty()) groups = ResourceManager::defaultPropertyAndColorGroups();
    const std::shared_ptr<const IItem> gun = GunItem();
    for (PropertyAndColorGroup& group : groups) {
        ColorItems wrapped = GlobalHandler::GetColorItemWithProgressForGun(group.colors(), gun);
        std::vector<engine::Color> values;
        for (const auto& c : wrapped) values.push_back(c->color());
        // Looked up in the wrapped list, the same one the build keeps, so the index fits its
        // colours.
        const int i = GetSelectedColorIndex(group.propertyName(), values);
        _colorBuilds.push_back(std::make_shared<ColorBuild>(meshRenderer, group.propertyName(), std::move(wrapped), i));
    }
}

void MaterialBuilder::MakeTextureBuild() {
    PropertyAndTextureGroup group = propertyAndTextureGroupScriptable
                                        ? propertyAndTextureGroupScriptable->propertyAndTextureGroup()
                                        : ResourceManager::defaultPropertyAndTextureGroup();
    TextureItems wrapped = GlobalHandler::GetTextureItemWithProgressForGun(group.textures(), GunItem());
    if (!sampleMaterial)
        engine::Log::Warning(Path() + ": MaterialBuilder: no material slot lists this builder as an extra of its "
                                      "item, so it has no material to read the pattern from");
    const auto source = SourceMaterial();
    const auto current = source ? source->GetTexture(group.propertyName()) : nullptr;
    // Stays 0 when no listed texture is the current one. The renderer is not touched here: it
    // keeps its texture until SetSelected() runs.
    int i = 0;
    for (std::size_t k = 0; k < wrapped.size(); ++k)
        if (current && wrapped[k]->Texture() == current) {
            // A texture listed twice resolves to its first place.
            i = static_cast<int>(k);
            break;
        }
    _textureBuild = std::make_shared<MyTextureBuild>(meshRenderer, group.propertyName(), std::move(wrapped), i);
}

// The builds copy the renderer handle when they are made, so a meshRenderer assigned after the
// first call does not reach them.
const std::vector<std::shared_ptr<IColorBuild>>& MaterialBuilder::colorBuilds() {
    if (!colorBuildsMade_) MakeColorBuilds();
    return _colorBuilds;
}

const std::shared_ptr<ITextureBuild>& MaterialBuilder::textureBuild() {
    if (!_textureBuild) MakeTextureBuild();
    return _textureBuild;
}

void MaterialBuilder::Init() {
    if (initialized_) return;
    colorBuilds();
    textureBuild();
    initialized_ = true;
}

// Uses the fields rather than the accessors, so asking makes no builds; a builder whose builds are
// not made yet counts as unchanged. The cast crosses from the build's interface to its other base,
// so whatever is put in these lists must implement ISaveAndRevertable too, or the cast throws.
bool MaterialBuilder::dirty() const {
    for (const auto& build : _colorBuilds)
        if (dynamic_cast<const ISaveAndRevertable&>(*build).dirty()) return true;
    return _textureBuild && dynamic_cast<const ISaveAndRevertable&>(*_textureBuild).dirty();
}

// Skips unchanged builds, so a colour's OnSaved is raised only when that colour differs from its
// last saved choice.
void MaterialBuilder::Save() {
    for (const auto& build : colorBuilds())
        if (auto& s = dynamic_cast<ISaveAndRevertable&>(*build); s.dirty()) s.Save();
    if (auto& s = dynamic_cast<ISaveAndRevertable&>(*textureBuild()); s.dirty()) s.Save();
}

// Each changed build goes back through its own SetSelected(), which repaints the renderer and
// tells the listeners, so open panels follow the revert.
void MaterialBuilder::Revert() {
    for (const auto& build : colorBuilds())
        if (auto& s = dynamic_cast<ISaveAndRevertable&>(*build); s.dirty()) s.Revert();
    if (auto& s = dynamic_cast<ISaveAndRevertable&>(*textureBuild()); s.dirty()) s.Revert();
}
