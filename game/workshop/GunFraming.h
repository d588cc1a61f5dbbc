// GunFraming: fits the workshop camera's orbit to the gun and to the window. Before the first
// frame, and whenever the window changes shape, it centres the orbit on the box around the
// gun's meshes and sets the orbit radius so that the gun spans a designer-set share of the
// view: `_fill` (width, height) in a landscape window, `_portraitFill` in a portrait one. The
// base position looks at the gun's right side from `_elevation` degrees above it; a refit
// keeps the camera's direction and moves it to the new radius (not during an automatic move).
//
// Designer fields: "_controller" (the CameraController), "_target" (the gun's root),
// "_fill" and "_portraitFill" (fractions in 0..1), "_elevation" (degrees, -60..60).
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Fields.h"
#include "engine/render/Bounds.h"

namespace engine {
class Transform;
}
class CameraController;

class GunFraming : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<GunFraming>& f);

    // The distance from a box's centre at which the box spans at most `fill` of the view's
    // width and height, seen from `elevation` degrees above its side (size: x across the view,
    // y up, z along the view; vertical field of view in degrees; aspect = width / height).
    static float FramingDistance(const glm::vec3& size, float verticalFov, float aspect, glm::vec2 fill,
                                 float elevation);
    // The world box around every mesh under `root` (active ones only); empty extents when there are none.
    static engine::Bounds MeshBounds(const engine::Transform& root);

    // The gun to frame (the workshop creates its gun at run time).
    void SetTarget(engine::Transform* target) { _target = target; }
    // Fits the orbit now for the current window.
    void Fit();
    const engine::Bounds& FramedBounds() const { return bounds_; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Handle<CameraController> _controller;
    engine::Handle<engine::Transform> _target;
    glm::vec2 _fill{0.62f, 0.6f};
    glm::vec2 _portraitFill{0.88f, 0.6f};
    float _elevation = 10.0f;
    engine::Bounds bounds_;
    int fittedWidth_ = 0;
    int fittedHeight_ = 0;
    bool fitted_ = false;
};
