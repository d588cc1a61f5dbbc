#include "engine/render/RenderSettings.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/persist/PreferenceStore.h"

namespace engine {

void RenderSettings::SetShadowMapSize(int texels) {
    int size = 256;
    while (size < texels && size < 4096) size *= 2;
    v_.shadowMapSize = size;
}

void RenderSettings::LoadPreferences(const PreferenceStore& store) {
    if (store.HasKey(kShadowsKey)) SetShadows(store.GetInt(kShadowsKey, 1) != 0);
    if (store.HasKey(kAntiAliasingKey))
        SetAntiAliasing(store.GetInt(kAntiAliasingKey, 1) != 0 ? engine::AntiAliasing::EdgeFilter : engine::AntiAliasing::Off);
    if (store.HasKey(kShadowMapSizeKey)) SetShadowMapSize(store.GetInt(kShadowMapSizeKey, v_.shadowMapSize));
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
}

void RenderSettings::Reset() { v_ = Values(); }

} // namespace engine
