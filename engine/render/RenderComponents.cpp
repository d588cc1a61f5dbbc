/*
 * Describes the render components to the data layer: which fields each one has, under which names,
 * and which values they accept. Plain fields are bound directly to members; numbers with limits go
 * through AddBounded, and the culling mask and material list have readers of their own. Those
 * readers parse into a local first and touch the component only on success, so a rejected value
 * leaves the old one standing. RegisterRenderComponents then adds the types to a registry and sees
 * that resources can be loaded.
 */
#include "engine/render/RenderComponents.h"

#include <string>

#include "engine/data/ComponentRegistry.h"
#include "engine/data/Fields.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/RenderResources.h"
#include "engine/render/SpriteRenderer.h"

// Placed outside the namespace, hence the full names, and ahead of Camera::DeclareFields, which
// adds a field of this type.
BW_ENUM_NAMES(engine::CameraClearFlags, {"Skybox", engine::CameraClearFlags::Skybox},
              {"SolidColor", engine::CameraClearFlags::SolidColor}, {"Depth", engine::CameraClearFlags::Depth},
              {"Nothing", engine::CameraClearFlags::Nothing});

namespace engine {

namespace {

// A number field with a lower bound (exclusive when `above`) and an optional upper bound.
template <typename T, typename C>
void AddBounded(FieldSet<T>& f, const char* name, float C::*member, float low, bool above, float high = 0.0f) {
    // `member` may belong to a base class of T, which is why C is a separate parameter. The bounds
    // are captured by value because the reader runs after AddBounded has returned.
    f.AddCustom(name, [member, low, above, high](T& self, const Json& j, FieldReader& r) {
        float v = 0.0f;
        if (!FieldTraits<float>::Read(j, v, r)) return false;
        const bool lowOk = above ? v > low : v >= low;
        // An upper bound not greater than `low` means there is none, which is what the default 0
        // gives for a low of 0. The field of view has low 0, exclusive, and high 179: 0 and 180
        // are refused, 179 is taken. NaN fails the lower test.
        const bool highOk = high <= low || v <= high;
        if (!lowOk || !highOk) {
            std::string range = (above ? "above " : "at least ") + Json(low).dump();
            if (high > low) range += " and at most " + Json(high).dump();
            r.Error("must be " + range + ", got " + j.dump());
            return false;
        }
        self.*member = v;
        return true;
    });
}

// Sets one bit per listed layer: [0, 3] gives 1 + 8 = 9. Repeated layers change nothing and an
// empty list gives 0. After a failure `mask` may hold part of the list, so callers must not use
// it.
bool ReadLayerList(const Json& j, std::uint32_t& mask, FieldReader& r) {
    if (!j.is_array()) {
        r.Error("expected a list of layers 0..31, got " + detail::JsonKind(j));
        return false;
    }
    mask = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
        int layer = -1;
        // The range is checked before the shift below, as shifting a 32-bit value by a negative
        // count or by 32 and more is undefined. Fractions and numbers too large for an int are
        // refused here too.
        if (!j[i].is_number_integer() || FitNumber(j[i], layer) != NumberFit::Fits || layer < 0 || layer > 31) {
            r.Error("element " + std::to_string(i) + " must be a layer 0..31, got " + j[i].dump());
            return false;
        }
        mask |= 1u << layer;
    }
    return true;
}

// Accepts four forms and reduces them to one bit mask. {"except": [5]} reads as 0x20 and is
// inverted to 0xFFFFFFDF, every layer but 5; an empty "except" list therefore means all layers. An
// object with any further key is an error rather than being partly read.
bool ReadCullingMask(Camera& camera, const Json& j, FieldReader& r) {
    std::uint32_t mask = 0;
    if (j.is_string() && j.get<std::string>() == "Everything") {
        mask = ~0u;
    } else if (j.is_string() && j.get<std::string>() == "Nothing") {
        mask = 0;
    } else if (j.is_array()) {
        if (!ReadLayerList(j, mask, r)) return false;
    } else if (j.is_object() && j.size() == 1 && j.contains("except")) {
        if (!ReadLayerList(j["except"], mask, r)) return false;
        mask = ~mask;
    } else {
        r.Error("expected \"Everything\", \"Nothing\", a list of layers or {\"except\": [layers]}, got " + detail::JsonKind(j));
        return false;
    }
    // Reached only when the whole value was valid; the error paths above leave the camera's mask
    // alone.
    camera.SetCullingMask(mask);
    return true;
}

} // namespace

// A static member of the class, like the other DeclareFields here, so that it can form pointers to
// private fields.
void Camera::DeclareFields(FieldSet<Camera>& f) {
    f.Add("_isMain", &Camera::_isMain);
    AddBounded(f, "_fieldOfView", &Camera::_fieldOfView, 0.0f, true, 179.0f);
    f.Add("_orthographic", &Camera::_orthographic);
    AddBounded(f, "_orthographicSize", &Camera::_orthographicSize, 0.0f, true);
    AddBounded(f, "_nearClip", &Camera::_nearClip, 0.0f, true);
    AddBounded(f, "_farClip", &Camera::_farClip, 0.0f, true);
    f.Add("_depth", &Camera::_depth);
    f.Add("_clearFlags", &Camera::_clearFlags);
    f.Add("_backgroundColor", &Camera::_backgroundColor);
    f.AddCustom("_cullingMask", ReadCullingMask);
}

void MeshFilter::DeclareFields(FieldSet<MeshFilter>& f) { f.Add("_mesh", &MeshFilter::_mesh); }

void MeshRenderer::DeclareFields(FieldSet<MeshRenderer>& f) {
    // Goes through SetSharedMaterials instead of binding the member, because replacing the list
    // must also clear the record of which slots are the renderer's own copies.
    f.AddCustom("_materials", [](MeshRenderer& self, const Json& j, FieldReader& r) {
        std::vector<std::shared_ptr<engine::Material>> list;
        if (!FieldTraits<std::vector<std::shared_ptr<engine::Material>>>::Read(j, list, r)) return false;
        self.SetSharedMaterials(std::move(list));
        return true;
    });
    f.Add("_castShadows", &MeshRenderer::_castShadows);
    f.Add("_receiveShadows", &MeshRenderer::_receiveShadows);
    // Reads SharedMaterial(), as Material() would replace the slot with a copy just for being
    // looked at. The result is null when the first slot is empty, even if the renderer draws with
    // its mesh's file materials.
    f.AddProperty("material", [](const MeshRenderer& self) {
        return self.SharedMaterial() ? Json(self.SharedMaterial()->Name()) : Json();
    });
}

void SpriteRenderer::DeclareFields(FieldSet<SpriteRenderer>& f) {
    f.Add("_sprite", &SpriteRenderer::_sprite);
    f.Add("_color", &SpriteRenderer::_color);
    f.Add("_flipX", &SpriteRenderer::_flipX);
    f.Add("_flipY", &SpriteRenderer::_flipY);
    f.Add("_material", &SpriteRenderer::_material);
}

void Light::DeclareFields(FieldSet<Light>& f) {
    f.Add("_color", &Light::_color);
    // Zero is allowed here, unlike in the bounds that pass true.
    AddBounded(f, "_intensity", &Light::_intensity, 0.0f, false);
    f.Add("_shadows", &Light::_shadows);
}

void RenderEnvironment::DeclareFields(FieldSet<RenderEnvironment>& f) {
    f.Add("_skyTopColor", &RenderEnvironment::_skyTopColor);
    f.Add("_skyHorizonColor", &RenderEnvironment::_skyHorizonColor);
    f.Add("_skyBottomColor", &RenderEnvironment::_skyBottomColor);
    // Ambient light may be 0, while exposure and shadow distance must be above it.
    AddBounded(f, "_ambientIntensity", &RenderEnvironment::_ambientIntensity, 0.0f, false);
    AddBounded(f, "_exposure", &RenderEnvironment::_exposure, 0.0f, true);
    AddBounded(f, "_shadowDistance", &RenderEnvironment::_shadowDistance, 0.0f, true);
}

void BillboardRenderer::DeclareFields(FieldSet<BillboardRenderer>& f) {
    f.Add("_localSpace", &BillboardRenderer::_localSpace);
    f.Add("_material", &BillboardRenderer::_material);
}

// The strings are the names the component types are registered under. Whether resources are
// already installed is judged by the material loader alone.
void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Add<Camera>("Camera");
    registry.Add<MeshFilter>("MeshFilter");
    registry.Add<MeshRenderer>("MeshRenderer");
    registry.Add<SpriteRenderer>("SpriteRenderer");
    registry.Add<Light>("Light");
    registry.Add<BillboardRenderer>("BillboardRenderer");
    registry.Add<RenderEnvironment>("RenderEnvironment");
    // Registering again (tests, several hosts) keeps what is loaded and where it comes from.
    if (!Resources<engine::Material>::HasLoader()) RenderResources::Install();
}

} // namespace engine
