// RenderSettings: what every camera of the running game shares — the sky, the light the sky
// gives the scene, exposure — and the quality switches.
//
// Sky colours are display colours, drawn as they are by cameras that clear to the skybox
// (top looking up, horizon level, bottom looking down). The same gradient, in linear light and
// scaled by AmbientIntensity, lights every lit surface from all sides (the hemisphere above
// gives upward faces the top and horizon, downward faces the horizon and bottom) and is what
// smooth surfaces reflect.
//
// Quality: shadows from the main light and anti-aliasing (a post-process edge filter) can be
// turned off, and the shadow map's size chosen. The desktop host reads them from the
// preference store at start (LoadPreferences): "render.shadows" and "render.antiAliasing"
// (ints, 1 on, 0 off), "render.shadowMapSize" (an int, 256..4096, rounded to a power of two)
// and "render.scale" (a float: 0 automatic, else the share of the window's size, 0.5..1, the 3D
// scene is drawn at; the edge filter scales it up to the window and the UI stays at full size).
// Automatic lowers the scale while frames miss the 60 fps budget (DynamicResolution).
#pragma once

#include "engine/math/Color.h"

namespace engine {

class PreferenceStore;

enum class AntiAliasing { Off, EdgeFilter };

namespace detail {
// The settings' values, defaults included (RenderSettings::Reset goes back to these).
struct RenderSettingsValues {
    Color skyTop{0.32f, 0.46f, 0.66f, 1.0f};
    Color skyHorizon{0.72f, 0.76f, 0.80f, 1.0f};
    Color skyBottom{0.30f, 0.29f, 0.27f, 1.0f};
    float ambientIntensity = 0.6f;
    float exposure = 1.0f;
    bool shadows = true;
    engine::AntiAliasing antiAliasing = engine::AntiAliasing::EdgeFilter;
    int shadowMapSize = 2048;
    float shadowDistance = 6.0f;
    float renderScale = 0.0f; // 0: automatic
};
} // namespace detail

class RenderSettings {
public:
    static constexpr const char* kShadowsKey = "render.shadows";
    static constexpr const char* kAntiAliasingKey = "render.antiAliasing";
    static constexpr const char* kShadowMapSizeKey = "render.shadowMapSize";
    static constexpr const char* kRenderScaleKey = "render.scale";

    static const Color& SkyTopColor() { return v_.skyTop; }
    static const Color& SkyHorizonColor() { return v_.skyHorizon; }
    static const Color& SkyBottomColor() { return v_.skyBottom; }
    static void SetSkyColors(const Color& top, const Color& horizon, const Color& bottom) {
        v_.skyTop = top;
        v_.skyHorizon = horizon;
        v_.skyBottom = bottom;
    }
    // How strongly the sky lights the scene (1: as bright as it looks).
    static float AmbientIntensity() { return v_.ambientIntensity; }
    static void SetAmbientIntensity(float k) { v_.ambientIntensity = k < 0.0f ? 0.0f : k; }
    // Scales the light reaching the picture before it is mapped to the screen's range.
    static float Exposure() { return v_.exposure; }
    static void SetExposure(float k) { v_.exposure = k < 0.0f ? 0.0f : k; }

    static bool Shadows() { return v_.shadows; }
    static void SetShadows(bool on) { v_.shadows = on; }
    static engine::AntiAliasing AntiAliasing() { return v_.antiAliasing; }
    static void SetAntiAliasing(engine::AntiAliasing mode) { v_.antiAliasing = mode; }
    // Side of the square shadow map in texels: a power of two in 256..4096.
    static int ShadowMapSize() { return v_.shadowMapSize; }
    static void SetShadowMapSize(int texels);
    // The 3D scene's size as a share of the window's: 0 automatic (the frame time decides), or
    // fixed in 0.5..1 (other values are brought into that range; not a number is automatic).
    static float RenderScale() { return v_.renderScale; }
    static void SetRenderScale(float scale);
    static bool AutomaticScale() { return v_.renderScale == 0.0f; }
    // How far from the camera shadows reach (world units).
    static float ShadowDistance() { return v_.shadowDistance; }
    static void SetShadowDistance(float d) { v_.shadowDistance = d > 0.01f ? d : 0.01f; }

    // Reads the quality switches from a preference store; missing keys keep the current values.
    static void LoadPreferences(const PreferenceStore& store);
    // The same from the game's preference store; without a data folder the values stay.
    static void LoadPreferences();
    static void SavePreferences(PreferenceStore& store);
    // Every value back to its default (tests).
    static void Reset();

private:
    using Values = detail::RenderSettingsValues;
    static inline Values v_;
};

} // namespace engine
