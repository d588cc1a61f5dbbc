/*
 * Stores a material's values as a list of typed, named properties seeded from its shader's
 * declarations. Getters look a name up with FindValue and fall back to a neutral value on a
 * missing name or wrong type. Setters go through Slot, which finds, retypes or adds the entry, or
 * refuses the write. SetShader rebuilds the list in the new shader's declaration order.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
const char* TypeName(ShaderPropertyType t) {
    switch (t) {
    case ShaderPropertyType::Color: return "a colour";
    case ShaderPropertyType::Float: return "a float";
    case ShaderPropertyType::Texture: return "a texture";
    case ShaderPropertyType::Vector: return "a vector";
    }
    return "?";
}

Material::Property FromDeclaration(const ShaderProperty& p) {
    Material::Property v;
    v.name = p.name;
    v.type = p.type;
    v.color = p.defaultColor;
    v.number = p.defaultFloat;
    v.vector = p.defaultVector;
    return v;
}
} // namespace

// The shader is held by plain pointer and not owned, so it must outlive the material.
Material::Material(std::string name, const Shader* shader) : name_(std::move(name)), shader_(shader ? shader : &Shader::Standard()) {
    for (const auto& p : shader_->Properties()) properties_.push_back(FromDeclaration(p));
}

// The new list is built apart and swapped in last, because FindValue and the second loop still
// read the old one.
void Material::SetShader(const Shader& shader) {
    std::vector<Property> next;
    for (const auto& p : shader.Properties()) {
        const Property* old = FindValue(p.name);
        // A same-named value of another type gives way to the new default; the loop below skips it
        // too, so it is lost.
        next.push_back(old && old->type == p.type ? *old : FromDeclaration(p));
    }
    // Values the new shader does not declare move to the end, so switching back to a shader that
    // declares them with the same type restores them.
    for (const auto& old : properties_)
        if (!shader.FindProperty(old.name)) next.push_back(old);
    shader_ = &shader;
    properties_ = std::move(next);
}

const Material::Property* Material::FindValue(std::string_view name) const {
    for (const auto& p : properties_)
        if (p.name == name) return &p;
    return nullptr;
}

// Returns the entry to write to, or nullptr when the setter must store nothing. The pointer refers
// into properties_, so it holds only until that list next grows or is replaced.
Material::Property* Material::Slot(std::string_view name, ShaderPropertyType type, const char* what) {
    for (auto& p : properties_) {
        if (p.name != name) continue;
        if (p.type == type) return &p;
        if (shader_->FindProperty(name)) {
            Log::Warning("material \"" + name_ + "\": property " + std::string(name) + " of shader \"" + shader_->Name() +
                         "\" is " + TypeName(p.type) + ", not " + what);
            return nullptr;
        }
        p.type = type; // an undeclared value may change its type
        return &p;
    }
    Property added;
    added.name = std::string(name);
    added.type = type;
    properties_.push_back(std::move(added));
    return &properties_.back();
}

Color Material::GetColor(std::string_view name) const {
    const Property* p = FindValue(name);
    return p && p->type == ShaderPropertyType::Color ? p->color : Color::Black();
}

void Material::SetColor(std::string_view name, const Color& color) {
    if (Property* p = Slot(name, ShaderPropertyType::Color, "a colour")) p->color = color;
}

float Material::GetFloat(std::string_view name) const {
    const Property* p = FindValue(name);
    return p && p->type == ShaderPropertyType::Float ? p->number : 0.0f;
}

void Material::SetFloat(std::string_view name, float value) {
    if (Property* p = Slot(name, ShaderPropertyType::Float, "a float")) p->number = value;
}

glm::vec4 Material::GetVector(std::string_view name) const {
    const Property* p = FindValue(name);
    return p && p->type == ShaderPropertyType::Vector ? p->vector : glm::vec4(0.0f);
}

void Material::SetVector(std::string_view name, const glm::vec4& value) {
    if (Property* p = Slot(name, ShaderPropertyType::Vector, "a vector")) p->vector = value;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    const Property* p = FindValue(name);
    return p && p->type == ShaderPropertyType::Texture ? p->texture : nullptr;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    if (Property* p = Slot(name, ShaderPropertyType::Texture, "a texture")) p->texture = std::move(texture);
}

// Values are copied but textures stay shared, since only their shared_ptr is duplicated. An
// instance of an instance gets the suffix twice.
std::shared_ptr<Material> Material::MakeInstance() const {
    auto copy = std::make_shared<Material>(*this);
    copy->name_ = name_ + " (Instance)";
    return copy;
}

} // namespace engine
