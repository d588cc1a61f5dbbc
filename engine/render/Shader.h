// Shader: what a material's shader offers — its named properties with their types and
// defaults, how it blends and whether it is lit. The GPU programs themselves live in the
// backend under the same names. Built-in shaders:
//   "Standard"    lit: _Color x _MainTex, one directional light, ambient, Blinn-Phong
//                 specular (_SpecColor, _Glossiness 0..1), _EmissionColor
//   "Camouflage"  lit like Standard; the albedo comes from _CamoPatternMap's red, green and
//                 blue channels, each selecting _CamoRedTint, _CamoGreenTint, _CamoBlueTint,
//                 and _CamoBlackTint filling where the mask has none of them
//                 (black weight = max(0, 1 - r - g - b); the weights are normalised)
//   "Unlit"       _Color x _MainTex, no lighting (colour discs, markers)
//   "Sprite"      _Color x _MainTex x vertex colour, alpha blended, unlit
//   "Particles"   _Color x _MainTex x vertex colour, alpha blended, unlit, no depth writes
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

enum class ShaderPropertyType { Color, Float, Texture };
// What a texture property samples when it holds no texture.
enum class DefaultTexture { White, Black };
enum class BlendMode { Opaque, AlphaBlend };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Color;
    Color defaultColor = Color::White();
    float defaultFloat = 0.0f;
    DefaultTexture defaultTexture = DefaultTexture::White;
};

class Shader {
public:
    Shader(std::string name, std::vector<ShaderProperty> properties, BlendMode blend, bool lit, bool depthWrite = true);

    const std::string& Name() const { return name_; }
    const std::vector<ShaderProperty>& Properties() const { return properties_; }
    const ShaderProperty* FindProperty(std::string_view name) const;
    BlendMode Blend() const { return blend_; }
    bool Lit() const { return lit_; }
    bool DepthWrite() const { return depthWrite_; }

    // A built-in shader by name, or nullptr.
    static const Shader* Find(std::string_view name);
    static const Shader& Standard();
    static std::vector<std::string> Names();

private:
    std::string name_;
    std::vector<ShaderProperty> properties_;
    BlendMode blend_;
    bool lit_;
    bool depthWrite_;
};

} // namespace engine
