/*
 * Builds the table of built-in shaders and answers lookups in it. Small helpers each make one
 * typed property, SurfaceProps groups those the two lit shaders share, and BuiltIns assembles
 * everything once. Find, Standard and Names all read that one table, so a shader added there is
 * found and listed with no further change here.
 */
#include "engine/render/Shader.h"

#include <memory>

namespace engine {

namespace {

// Like the helpers below, fills only the default that matches the type; the other default fields
// keep their initial values and mean nothing, so check the type before reading one.
ShaderProperty ColorProp(std::string name, Color c) {
    ShaderProperty p;
    p.name = std::move(name);
    p.type = ShaderPropertyType::Color;
    p.defaultColor = c;
    return p;
}
ShaderProperty FloatProp(std::string name, float v) {
    ShaderProperty p;
    p.name = std::move(name);
    p.type = ShaderPropertyType::Float;
    p.defaultFloat = v;
    return p;
}
// Images count as linear data unless srgb is passed as true, which suits normal, roughness,
// occlusion and mask maps.
ShaderProperty TextureProp(std::string name, DefaultTexture d, bool srgb = false) {
    ShaderProperty p;
    p.name = std::move(name);
    p.type = ShaderPropertyType::Texture;
    p.defaultTexture = d;
    p.srgb = srgb;
    return p;
}
ShaderProperty VectorProp(std::string name, glm::vec4 v) {
    ShaderProperty p;
    p.name = std::move(name);
    p.type = ShaderPropertyType::Vector;
    p.defaultVector = v;
    return p;
}

// The surface properties both lit shaders share: glTF's metallic-roughness material, or the
// same surface described by specular colour and glossiness (in use when _SpecColor's alpha is
// above 0, and _Glossiness at 0 or more).
std::vector<ShaderProperty> SurfaceProps(float roughness) {
    // The defaults are neutral: white maps multiply by 1, so the plain numbers decide, the flat
    // normal map tilts nothing, and the tiling reads at uv * 1 + 0. A clear _SpecColor and a
    // _Glossiness of -1 both fall outside the values that switch the specular description on, so a
    // material that sets neither uses _Metallic and _Roughness.
    return {FloatProp("_Metallic", 0.0f),
            FloatProp("_Roughness", roughness),
            ColorProp("_SpecColor", Color::Clear()),
            FloatProp("_Glossiness", -1.0f),
            TextureProp("_MetallicRoughnessMap", DefaultTexture::White),
            TextureProp("_NormalMap", DefaultTexture::FlatNormal),
            FloatProp("_NormalScale", 1.0f),
            TextureProp("_OcclusionMap", DefaultTexture::White),
            FloatProp("_OcclusionStrength", 1.0f),
            VectorProp("_Tiling", {1.0f, 1.0f, 0.0f, 0.0f})};
}

// Built on the first call and constant afterwards, so pointers handed out by Find stay valid until
// the program shuts down.
const std::vector<std::unique_ptr<Shader>>& BuiltIns() {
    static const std::vector<std::unique_ptr<Shader>> shaders = [] {
        std::vector<std::unique_ptr<Shader>> list;
        // _MainTex is marked sRGB because lit shaders calculate in linear light; the unlit shaders
        // below leave the flag off, since they take colours as they appear on screen.
        std::vector<ShaderProperty> standard{ColorProp("_Color", Color::White()),
                                             TextureProp("_MainTex", DefaultTexture::White, true)};
        for (auto& p : SurfaceProps(0.5f)) standard.push_back(std::move(p));
        standard.push_back(ColorProp("_EmissionColor", Color::Black()));
        // Has to be added first: Standard() returns the front of the list.
        list.push_back(std::make_unique<Shader>("Standard", std::move(standard), BlendMode::Opaque, true));

        // Tints as linear values of the display colours (0.1 0.1 0.1), (0.35 0.3 0.2),
        // (0.25 0.3 0.18) and (0.55 0.5 0.38).
        std::vector<ShaderProperty> camo{TextureProp("_CamoPatternMap", DefaultTexture::Black),
                                         ColorProp("_CamoBlackTint", Color(0.0100f, 0.0100f, 0.0100f, 1.0f)),
                                         ColorProp("_CamoRedTint", Color(0.1005f, 0.0732f, 0.0331f, 1.0f)),
                                         ColorProp("_CamoGreenTint", Color(0.0508f, 0.0732f, 0.0273f, 1.0f)),
                                         ColorProp("_CamoBlueTint", Color(0.2623f, 0.2140f, 0.1195f, 1.0f)),
                                         FloatProp("_CamoTiling", 1.0f),
                                         ColorProp("_Color", Color::White()),
                                         TextureProp("_MainTex", DefaultTexture::White, true)};
        // The same surface set with a rougher default, 0.6 against 0.5. There is no _EmissionColor
        // here, so FindProperty returns nullptr for it on this shader.
        for (auto& p : SurfaceProps(0.6f)) camo.push_back(std::move(p));
        list.push_back(std::make_unique<Shader>("Camouflage", std::move(camo), BlendMode::Opaque, true));
        list.push_back(std::make_unique<Shader>(
            "Unlit",
            std::vector<ShaderProperty>{ColorProp("_Color", Color::White()), TextureProp("_MainTex", DefaultTexture::White)},
            BlendMode::Opaque, false));
        // Blends but keeps the constructor's default of writing depth, unlike the two particle
        // shaders.
        list.push_back(std::make_unique<Shader>(
            "Sprite",
            std::vector<ShaderProperty>{ColorProp("_Color", Color::White()), TextureProp("_MainTex", DefaultTexture::White)},
            BlendMode::AlphaBlend, false));
        // The last false turns depth writes off: otherwise a nearer particle drawn first would
        // hide those behind it instead of blending with them.
        list.push_back(std::make_unique<Shader>(
            "Particles",
            std::vector<ShaderProperty>{ColorProp("_Color", Color::White()), TextureProp("_MainTex", DefaultTexture::White)},
            BlendMode::AlphaBlend, false, false));
        list.push_back(std::make_unique<Shader>(
            "ParticlesAdditive",
            std::vector<ShaderProperty>{ColorProp("_Color", Color::White()), TextureProp("_MainTex", DefaultTexture::White)},
            BlendMode::Additive, false, false));
        return list;
    }();
    return shaders;
}

} // namespace

Shader::Shader(std::string name, std::vector<ShaderProperty> properties, BlendMode blend, bool lit, bool depthWrite)
    : name_(std::move(name)), properties_(std::move(properties)), blend_(blend), lit_(lit), depthWrite_(depthWrite) {}

// Compares exact, case-sensitive names in declaration order. The result points into this shader's
// own list, so it must not outlive the shader.
const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    for (const auto& p : properties_)
        if (p.name == name) return &p;
    return nullptr;
}

const Shader* Shader::Find(std::string_view name) {
    for (const auto& s : BuiltIns())
        if (s->Name() == name) return s.get();
    return nullptr;
}

const Shader& Shader::Standard() { return *BuiltIns().front(); }

std::vector<std::string> Shader::Names() {
    std::vector<std::string> names;
    for (const auto& s : BuiltIns()) names.push_back(s->Name());
    return names;
}

} // namespace engine
