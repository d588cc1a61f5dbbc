// RenderSettings: the lighting and sky shared by every camera of the running game.
// Ambient light is added to every lit surface; the sky gradient fills cameras that clear
// to the skybox (top colour looking up, horizon colour level, bottom colour looking down).
#pragma once

#include "engine/math/Color.h"

namespace engine {

class RenderSettings {
public:
    static const Color& AmbientColor() { return ambient_; }
    static void SetAmbientColor(const Color& c) { ambient_ = c; }
    static const Color& SkyTopColor() { return skyTop_; }
    static const Color& SkyHorizonColor() { return skyHorizon_; }
    static const Color& SkyBottomColor() { return skyBottom_; }
    static void SetSkyColors(const Color& top, const Color& horizon, const Color& bottom) {
        skyTop_ = top;
        skyHorizon_ = horizon;
        skyBottom_ = bottom;
    }

private:
    static inline Color ambient_{0.28f, 0.30f, 0.34f, 1.0f};
    static inline Color skyTop_{0.32f, 0.46f, 0.66f, 1.0f};
    static inline Color skyHorizon_{0.72f, 0.76f, 0.80f, 1.0f};
    static inline Color skyBottom_{0.30f, 0.29f, 0.27f, 1.0f};
};

} // namespace engine
