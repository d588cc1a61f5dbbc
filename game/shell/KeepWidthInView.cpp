/*
 * Widens a camera's vertical field of view on narrow screens: the designed angle is read once at
 * creation, and whenever a frame finds a new screen aspect the angle is calculated afresh from it.
 */
#include "game/shell/KeepWidthInView.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

void KeepWidthInView::DeclareFields(engine::FieldSet<KeepWidthInView>& f) {
    f.Add("_referenceAspect", &KeepWidthInView::_referenceAspect);
}

float KeepWidthInView::FieldOfViewFor(float fieldOfView, float referenceAspect, float aspect) {
    if (!(aspect > 0.0f) || !(referenceAspect > 0.0f) || aspect >= referenceAspect) return fieldOfView;
    // With 60 degrees, 16:9 and a 9:16 screen: tan(30) * 1.778 = 1.026, divided by 0.5625 is
    // 1.825, so the result is about 122.6 degrees.
    const float halfWidth = std::tan(glm::radians(fieldOfView) * 0.5f) * referenceAspect; // at unit distance
    return std::min(170.0f, glm::degrees(2.0f * std::atan(halfWidth / aspect)));
}

void KeepWidthInView::OnCreated() {
    // Must be read before Fit overwrites the camera's angle, or the widening would compound.
    if (const engine::Camera* camera = Owner().GetComponent<engine::Camera>()) designedFieldOfView_ = camera->FieldOfView();
    Fit();
}

void KeepWidthInView::OnFrame() { Fit(); }

void KeepWidthInView::Fit() {
    engine::Camera* camera = Owner().GetComponent<engine::Camera>();
    if (!camera || engine::Screen::Height() <= 0) return;
    const float aspect = static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
    if (aspect == fittedAspect_) return;
    fittedAspect_ = aspect;
    camera->SetFieldOfView(FieldOfViewFor(designedFieldOfView_, _referenceAspect, aspect));
}
