// RenderEnvironment: a scene's sky and the light it gives, set from designer data.
//
// While enabled it puts its values into RenderSettings (the sky's three display colours, how
// strongly the sky lights the scene, exposure, how far shadows reach); disabled or destroyed,
// it puts back what was there before. A room, say, gives a warm dim sky that never shows
// (its walls hide it) yet still lights the faces turned from the sun:
//   {"type": "RenderEnvironment", "fields": {"_skyTopColor": "#6b6a66", "_skyHorizonColor": "#8a8073",
//    "_skyBottomColor": "#3b3530", "_ambientIntensity": 0.5, "_exposure": 1.1}}
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderSettings.h"

namespace engine {

template <typename T>
class FieldSet;

class RenderEnvironment : public Component {
public:
    static void DeclareFields(FieldSet<RenderEnvironment>& f);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    struct Saved {
        Color top, horizon, bottom;
        float ambient = 0.0f, exposure = 0.0f, shadowDistance = 0.0f;
    };
    static Saved Current();
    static void Apply(const Saved& values);

    // Unset fields keep the renderer's defaults.
    Color _skyTopColor = detail::RenderSettingsValues{}.skyTop;
    Color _skyHorizonColor = detail::RenderSettingsValues{}.skyHorizon;
    Color _skyBottomColor = detail::RenderSettingsValues{}.skyBottom;
    float _ambientIntensity = detail::RenderSettingsValues{}.ambientIntensity;
    float _exposure = detail::RenderSettingsValues{}.exposure;
    float _shadowDistance = detail::RenderSettingsValues{}.shadowDistance;
    Saved before_;
    bool applied_ = false;
};

} // namespace engine
