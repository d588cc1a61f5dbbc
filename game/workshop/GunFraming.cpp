/*
 * Places a camera orbit around an object in three steps: MeshBounds gathers the world box,
 * FramingDistance turns its size into a radius, and Fit passes centre, radius and base position to
 * the CameraController. OnFrame compares the window size with the one Fit last recorded and refits
 * when they differ. Fit records that size only after its early returns, so a fit that cannot run
 * yet is tried again on the next frame.
 */
#include "game/workshop/GunFraming.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Screen.h"
#include "game/workshop/CameraController.h"

namespace {

bool ReadFill(const engine::Json& j, glm::vec2& out, engine::FieldReader& r) {
    glm::vec2 v(0.0f);
    if (!engine::FieldTraits<glm::vec2>::Read(j, v, r)) return false;
    // The test is negated so that NaN, which fails every comparison, is refused too. Zero must
    // stay out because FramingDistance divides by both fractions.
    if (!(v.x > 0.0f && v.x <= 1.0f && v.y > 0.0f && v.y <= 1.0f)) {
        r.Error("needs two fractions in (0, 1], got " + j.dump());
        return false;
    }
    // Written only after both checks, so a refused value leaves the field as it was.
    out = v;
    return true;
}

} // namespace

void GunFraming::DeclareFields(engine::FieldSet<GunFraming>& f) {
    f.Add("_controller", &GunFraming::_controller);
    f.Add("_target", &GunFraming::_target);
    f.AddCustom("_fill", [](GunFraming& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadFill(j, self._fill, r);
    });
    f.AddCustom("_portraitFill", [](GunFraming& self, const engine::Json& j, engine::FieldReader& r) {
        return ReadFill(j, self._portraitFill, r);
    });
    f.AddCustom("_elevation", [](GunFraming& self, const engine::Json& j, engine::FieldReader& r) {
        float v = 0.0f;
        if (!engine::FieldTraits<float>::Read(j, v, r)) return false;
        if (!(v >= -60.0f && v <= 60.0f)) {
            r.Error("must lie in -60..60 degrees, got " + j.dump());
            return false;
        }
        self._elevation = v;
        return true;
    });
}

// Works out one distance for the width and one for the height and takes the larger, so neither
// share is exceeded. With size (2, 1, 0.4), a 90 degree field of view, aspect 1, fill (0.5, 0.5)
// and elevation 0, the width needs 2, the height 1, and half the depth adds 0.2: 2.2.
float GunFraming::FramingDistance(const glm::vec3& size, float verticalFov, float aspect, glm::vec2 fill,
                                  float elevation) {
    const float tanHalfV = std::tan(glm::radians(verticalFov) * 0.5f);
    const float tanHalfH = tanHalfV * aspect;
    const float e = glm::radians(elevation);
    // Seen from above, the box's top shows: its apparent height grows with its depth.
    const float height = size.y * std::cos(e) + size.z * std::abs(std::sin(e));
    const float depth = size.z * std::cos(e) + size.y * std::abs(std::sin(e));
    const float forWidth = size.x * 0.5f / (tanHalfH * fill.x);
    const float forHeight = height * 0.5f / (tanHalfV * fill.y);
    // The near face of the box is half its depth closer than its centre.
    return std::max(forWidth, forHeight) + depth * 0.5f;
}

engine::Bounds GunFraming::MeshBounds(const engine::Transform& root) {
    std::vector<engine::MeshFilter*> filters;
    root.Owner().GetComponentsInChildren(filters);
    bool any = false;
    glm::vec3 lo(0.0f), hi(0.0f);
    for (const engine::MeshFilter* filter : filters) {
        if (!filter->GetMesh()) continue;
        const engine::Bounds b =
            filter->GetMesh()->GetBounds().Transformed(filter->GetTransform().LocalToWorldMatrix());
        // The first box replaces lo and hi outright; otherwise their zero start would stretch the
        // result to the world origin.
        lo = any ? glm::min(lo, b.Min()) : b.Min();
        hi = any ? glm::max(hi, b.Max()) : b.Max();
        any = true;
    }
    return engine::Bounds::FromMinMax(lo, hi);
}

void GunFraming::OnFirstFrame() { Fit(); }

void GunFraming::OnFrame() {
    if (engine::Screen::Width() != fittedWidth_ || engine::Screen::Height() != fittedHeight_) Fit();
}

void GunFraming::Fit() {
    CameraController* controller = _controller.Get();
    const engine::Transform* target = _target.Get();
    const engine::Camera* camera = engine::Camera::Main();
    if (!controller || !target || !camera) return;
    // Leaves the recorded window size untouched, so OnFrame keeps calling until the move ends.
    if (fitted_ && controller->CurrentMode() == CameraController::Mode::Auto) return; // refit after the move
    fittedWidth_ = engine::Screen::Width();
    fittedHeight_ = engine::Screen::Height();
    bounds_ = MeshBounds(*target);
    const float aspect = static_cast<float>(fittedWidth_) / static_cast<float>(fittedHeight_);
    const glm::vec2 fill = aspect >= 1.0f ? _fill : _portraitFill;
    // The camera looks along +z at the gun: its x runs across the view.
    const float radius = FramingDistance(bounds_.Size(), camera->FieldOfView(), aspect, fill, _elevation);
    const glm::vec3 centre = bounds_.center;
    const float e = glm::radians(_elevation);
    // At 10 degrees the base lies about 0.17 radius above the centre and 0.98 radius towards -z.
    const glm::vec3 base = centre + glm::vec3(0.0f, std::sin(e), -std::cos(e)) * radius;
    glm::vec3 direction = glm::normalize(base - centre);
    if (fitted_) {
        // Must be read before SetCenter below replaces the old centre. The length test keeps a
        // zero vector out of normalize.
        const glm::vec3 offset = controller->GetTransform().Position() - controller->Center();
        if (glm::length(offset) > 1e-5f) direction = glm::normalize(offset);
    }
    controller->SetCenter(centre);
    controller->SetRadius(radius);
    controller->SetBasePosition(base);
    controller->SetCamera(centre + direction * radius, -1.0f);
    fitted_ = true;
}
