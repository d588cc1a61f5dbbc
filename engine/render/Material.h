// Material: a shader and the values of its named properties (colours, floats, vectors, textures).
//
// Materials are shared reference objects: renderers and the resource registry hold
// std::shared_ptr<Material>, and giving a renderer a material shares that very object.
// Properties are read and set by name with no GPU involved. A material starts with its
// shader's defaults; HasProperty answers whether the shader declares the name. Setting a
// name the shader does not declare stores the value (it is read back, never drawn); setting
// a declared name with the wrong type is refused with a warning.
//
// A renderer's "own" material is a copy named "<name> (Instance)" (see MeshRenderer).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

class Material {
public:
    struct Property {
        std::string name;
        ShaderPropertyType type = ShaderPropertyType::Color;
        Color color;
        float number = 0.0f;
        glm::vec4 vector{0.0f};
        std::shared_ptr<Texture> texture; // nullptr: no texture (the shader's default is sampled)
    };

    explicit Material(std::string name, const Shader* shader = nullptr);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const Shader& GetShader() const { return *shader_; }
    // Changes the shader; values of properties the new shader declares with the same type are kept.
    void SetShader(const Shader& shader);

    bool HasProperty(std::string_view name) const { return shader_->FindProperty(name) != nullptr; }
    // Missing names read as black, 0, a zero vector and no texture.
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const Color& color);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    glm::vec4 GetVector(std::string_view name) const;
    void SetVector(std::string_view name, const glm::vec4& value);
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    // nullptr sets the property to no texture at all.
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);

    // "_Color", the main tint of most shaders.
    Color MainColor() const { return GetColor("_Color"); }
    void SetMainColor(const Color& color) { SetColor("_Color", color); }

    // Current values, the shader's properties first in declaration order.
    const std::vector<Property>& Properties() const { return properties_; }
    const Property* FindValue(std::string_view name) const;

    // A copy with its own identity, named "<name> (Instance)".
    std::shared_ptr<Material> MakeInstance() const;

private:
    Property* Slot(std::string_view name, ShaderPropertyType type, const char* what);

    std::string name_;
    const Shader* shader_;
    std::vector<Property> properties_;
};

} // namespace engine
