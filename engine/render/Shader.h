// Shader: what a material's shader offers — its named properties with their types and
// defaults, how it blends and whether it is lit. The GPU programs themselves live in the
// backend under the same names. Built-in shaders:
//   "Standard"    lit, glTF's metallic-roughness model: base colour _Color x _MainTex,
//                 _Metallic and _Roughness x _MetallicRoughnessMap (blue, green), a
//                 tangent-space _NormalMap (x _NormalScale), _OcclusionMap's red (mixed in by
//                 _OcclusionStrength), _EmissionColor; every map reads at uv * _Tiling.xy +
//                 _Tiling.zw. The surface may instead be given by specular colour and
//                 glossiness (glTF's specular-glossiness model): _SpecColor, when its alpha is
//                 above 0, is the reflectance (and the diffuse keeps what it leaves), and
//                 _Glossiness, when 0 or more, gives roughness as 1 - glossiness. One
//                 directional light with its shadow, hemisphere ambient and reflections of the
//                 sky's gradient.
//   "Camouflage"  lit like Standard; the base colour comes from _CamoPatternMap's red, green
//                 and blue channels, each selecting _CamoRedTint, _CamoGreenTint,
//                 _CamoBlueTint, and _CamoBlackTint filling where the mask has none of them
//                 (black weight = max(0, 1 - r - g - b); the weights are normalised), times
//                 _Color x _MainTex; the pattern reads at uv * _CamoTiling
//   "Unlit"       _Color x _MainTex, no lighting (colour discs, markers)
//   "Sprite"      _Color x _MainTex x vertex colour, alpha blended, unlit
//   "Particles"   _Color x _MainTex x vertex colour, alpha blended, unlit, no depth writes
//   "ParticlesAdditive"  the same, added to what is behind it (flashes, sparks: light that glows)
// Lit shaders take colours as linear values and light in linear space; unlit ones take them as
// they appear on screen. Texture properties say whether their images are sRGB colour (base
// colour maps) or linear data (normals, roughness, occlusion, masks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/math/Color.h"

namespace engine {

enum class ShaderPropertyType { Color, Float, Texture, Vector };
// What a texture property samples when it holds no texture (FlatNormal: a normal map that
// tilts nothing).
enum class DefaultTexture { White, Black, FlatNormal };
enum class BlendMode { Opaque, AlphaBlend, Additive };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Color;
    Color defaultColor = Color::White();
    float defaultFloat = 0.0f;
    DefaultTexture defaultTexture = DefaultTexture::White;
    glm::vec4 defaultVector{0.0f};
    bool srgb = false; // textures: the image holds sRGB colour, decoded to linear when sampled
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
