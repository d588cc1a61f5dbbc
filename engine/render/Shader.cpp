#include "engine/render/Shader.h"

#include <memory>

namespace engine {

namespace {

ShaderProperty ColorProp(std::string name, Color c) { return {std::move(name), ShaderPropertyType::Color, c, 0.0f, DefaultTexture::White}; }
ShaderProperty FloatProp(std::string name, float v) { return {std::move(name), ShaderPropertyType::Float, Color::White(), v, DefaultTexture::White}; }
ShaderProperty TextureProp(std::string name, DefaultTexture d) {
    return {std::move(name), ShaderPropertyType::Texture, Color::White(), 0.0f, d};
}

const std::vector<std::unique_ptr<Shader>>& BuiltIns() {
    static const std::vector<std::unique_ptr<Shader>> shaders = [] {
        std::vector<std::unique_ptr<Shader>> list;
        const Color grey(0.2f, 0.2f, 0.2f, 1.0f);
        list.push_back(std::make_unique<Shader>(
            "Standard",
            std::vector<ShaderProperty>{ColorProp("_Color", Color::White()), TextureProp("_MainTex", DefaultTexture::White),
                                        ColorProp("_SpecColor", grey), FloatProp("_Glossiness", 0.5f),
                                        ColorProp("_EmissionColor", Color::Black())},
            BlendMode::Opaque, true));
        list.push_back(std::make_unique<Shader>(
            "Camouflage",
            std::vector<ShaderProperty>{TextureProp("_CamoPatternMap", DefaultTexture::Black),
                                        ColorProp("_CamoBlackTint", Color(0.1f, 0.1f, 0.1f, 1.0f)),
                                        ColorProp("_CamoRedTint", Color(0.35f, 0.3f, 0.2f, 1.0f)),
                                        ColorProp("_CamoGreenTint", Color(0.25f, 0.3f, 0.18f, 1.0f)),
                                        ColorProp("_CamoBlueTint", Color(0.55f, 0.5f, 0.38f, 1.0f)),
                                        ColorProp("_SpecColor", grey), FloatProp("_Glossiness", 0.4f)},
            BlendMode::Opaque, true));
        list.push_back(std::make_unique<Shader>(
            "Unlit",
            std::vector<ShaderProperty>{ColorProp("_Color", Color::White()), TextureProp("_MainTex", DefaultTexture::White)},
            BlendMode::Opaque, false));
        list.push_back(std::make_unique<Shader>(
            "Sprite",
            std::vector<ShaderProperty>{ColorProp("_Color", Color::White()), TextureProp("_MainTex", DefaultTexture::White)},
            BlendMode::AlphaBlend, false));
        list.push_back(std::make_unique<Shader>(
            "Particles",
            std::vector<ShaderProperty>{ColorProp("_Color", Color::White()), TextureProp("_MainTex", DefaultTexture::White)},
            BlendMode::AlphaBlend, false, false));
        return list;
    }();
    return shaders;
}

} // namespace

Shader::Shader(std::string name, std::vector<ShaderProperty> properties, BlendMode blend, bool lit, bool depthWrite)
    : name_(std::move(name)), properties_(std::move(properties)), blend_(blend), lit_(lit), depthWrite_(depthWrite) {}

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
