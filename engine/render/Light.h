// Light: a directional light shining along its object's forward axis (+Z). The renderer
// lights the scene with the first enabled light of the world (one light is all the lit
// shaders take) and, unless `_shadows` is off (or RenderSettings turns shadows off), draws
// its shadow map; ambient light comes from RenderSettings.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

template <typename T>
class FieldSet;

class Light : public Component {
public:
    static void DeclareFields(FieldSet<Light>& f);
    // The first enabled light of `world`, in the order lights became enabled, or nullptr.
    static Light* MainLight(const World& world);

    ~Light() override;

    const engine::Color& Color() const { return _color; }
    void SetColor(const engine::Color& color) { _color = color; }
    float Intensity() const { return _intensity; }
    void SetIntensity(float intensity) { _intensity = intensity; }
    bool Shadows() const { return _shadows; }
    void SetShadows(bool on) { _shadows = on; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Unlist();
    inline static std::vector<Light*> enabled_;

    engine::Color _color{1.0f, 0.96f, 0.9f, 1.0f};
    float _intensity = 1.0f;
    bool _shadows = true;
};

} // namespace engine
