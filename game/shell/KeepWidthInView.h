// KeepWidthInView: on a screen narrower than the one a scene was laid out for (a phone held
// upright), opens its camera's vertical field of view so that the camera still shows the same
// width of the scene; on a screen as wide or wider the designer's field of view stays. The
// camera's field of view as set in the scene is the one for `_referenceAspect`.
//
// Designer fields: "_referenceAspect" (width / height, default 16:9). Needs a Camera on its
// object; it follows the screen's size every frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/Fields.h"

class KeepWidthInView : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<KeepWidthInView>& f);

    // The vertical field of view (degrees) that shows at `aspect` the width `fieldOfView` shows
    // at `referenceAspect`; `fieldOfView` itself when `aspect` is at least `referenceAspect`.
    static float FieldOfViewFor(float fieldOfView, float referenceAspect, float aspect);

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    void Fit();

    float _referenceAspect = 16.0f / 9.0f;
    float designedFieldOfView_ = 0.0f;
    float fittedAspect_ = -1.0f;
};
