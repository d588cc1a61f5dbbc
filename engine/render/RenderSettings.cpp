/*
 * Brings the quality settings into range and moves them to and from a preference store. Loading
 * sends stored values through the setters, so an out-of-range size or scale is corrected on the
 * way in, and it skips absent keys, which leaves those settings as they were. Saving writes what
 * the setters have already corrected, under the same keys.
 */
#include "engine/render/RenderSettings.h"

#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/Log.h"
#include "engine/persist/PreferenceStore.h"

namespace engine {

void RenderSettings::SetShadowMapSize(int texels) {
    // Rounds up by doubling from 256: 1500 gives 2048, 100 stays at 256 and 5000 stops at 4096.
    int size = 256;
    while (size < texels && size < 4096) size *= 2;
    v_.shadowMapSize = size;
}

void RenderSettings::SetRenderScale(float scale) {
    if (!(scale > 0.0f)) v_.renderScale = 0.0f; // zero, negative or not a number: automatic
    else v_.renderScale = scale < 0.5f ? 0.5f : scale > 1.0f ? 1.0f : scale;
}

void RenderSettings::LoadPreferences(const PreferenceStore& store) {
    if (store.HasKey(kShadowsKey)) SetShadows(store.GetInt(kShadowsKey, 1) != 0);
    if (store.HasKey(kAntiAliasingKey))
        SetAntiAliasing(store.GetInt(kAntiAliasingKey, 1) != 0 ? engine::AntiAliasing::EdgeFilter : engine::AntiAliasing::Off);
    if (store.HasKey(kShadowMapSizeKey)) SetShadowMapSize(store.GetInt(kShadowMapSizeKey, v_.shadowMapSize));
    if (store.HasKey(kRenderScaleKey)) {
        // A whole number (1) counts as much as a float (1.0); anything else is automatic.
        const float scale = store.GetFloat(kRenderScaleKey, std::numeric_limits<float>::quiet_NaN());
        // NaN as the fallback marks "no float here", which 0 could not do because it is a valid
        // setting; the integer read then falls back to 0, automatic.
        SetRenderScale(std::isnan(scale) ? static_cast<float>(store.GetInt(kRenderScaleKey, 0)) : scale);
    }
}

void RenderSettings::LoadPreferences() {
    try {
        LoadPreferences(PreferenceStore::Current());
    } catch (const std::exception& e) {
        Log::Warning(std::string("render settings: the preference store is not available, defaults kept: ") + e.what());
    }
}

void RenderSettings::SavePreferences(PreferenceStore& store) {
    store.SetInt(kShadowsKey, v_.shadows ? 1 : 0);
    store.SetInt(kAntiAliasingKey, v_.antiAliasing == engine::AntiAliasing::Off ? 0 : 1);
    store.SetInt(kShadowMapSizeKey, v_.shadowMapSize);
    store.SetFloat(kRenderScaleKey, v_.renderScale);
}

void RenderSettings::Reset() { v_ = Values(); }

} // namespace engine
