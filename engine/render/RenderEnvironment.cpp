/*
 * Swaps the component's sky and light values into the global RenderSettings when enabled and puts
 * a snapshot back when disabled.
 */
#include "engine/render/RenderEnvironment.h"

#include "engine/render/RenderSettings.h"

namespace engine {

RenderEnvironment::Saved RenderEnvironment::Current() {
    // The values must follow the field order of Saved, since the braces fill it by position.
    return {RenderSettings::SkyTopColor(),      RenderSettings::SkyHorizonColor(), RenderSettings::SkyBottomColor(),
            RenderSettings::AmbientIntensity(), RenderSettings::Exposure(),        RenderSettings::ShadowDistance()};
}

void RenderEnvironment::Apply(const Saved& v) {
    RenderSettings::SetSkyColors(v.top, v.horizon, v.bottom);
    RenderSettings::SetAmbientIntensity(v.ambient);
    RenderSettings::SetExposure(v.exposure);
    RenderSettings::SetShadowDistance(v.shadowDistance);
}

void RenderEnvironment::OnEnabled() {
    // A second enable without a disable between keeps the first snapshot.
    if (!applied_) before_ = Current();
    applied_ = true;
    Apply({_skyTopColor, _skyHorizonColor, _skyBottomColor, _ambientIntensity, _exposure, _shadowDistance});
}

void RenderEnvironment::OnDisabled() {
    if (!applied_) return;
    applied_ = false;
    Apply(before_);
}

} // namespace engine
