// ScopeOverlay: the sight picture of a scoped build. While the range's gun is at the eye and its
// first-person data says the aimed view is a scope's ("scopeOverlay"), the overlay's view shows a
// round lens with its reticle, the screen round it dark; when the gun starts to come down, or for
// an iron or red-dot sight, the view is put away and the plain aim stays. The lens is as large as
// the screen's shorter side allows (times "_sightFill"), so it stays round in any window shape.
//
// Designer fields: "_view" (the object shown and hidden; the overlay's own object stays active),
// "_sight" (the lens's rectangle, centred), "_left", "_right", "_top", "_bottom" (dark bars
// anchored to the screen's edges, sized to meet the lens), "_hideWhileShown" (objects put away
// while the lens shows, such as the screen's own crosshair), "_sightFill" (0..1, default 0.98).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/FieldsFwd.h"

namespace engine {
class RectTransform;
}

class ScopeOverlay : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<ScopeOverlay>& f);

    // Whether the range's gun is now aimed through a scope.
    static bool ScopeInUse();
    bool Shown() const { return shown_; }

protected:
    void OnEnabled() override;
    void OnLateFrame() override;

private:
    void SetShown(bool shown);
    void Layout();

    engine::Handle<engine::SceneObject> _view;
    engine::Handle<engine::RectTransform> _sight, _left, _right, _top, _bottom;
    std::vector<engine::Handle<engine::SceneObject>> _hideWhileShown;
    float _sightFill = 0.98f;

    bool shown_ = false;
    std::vector<engine::Handle<engine::SceneObject>> hidden_;
};
