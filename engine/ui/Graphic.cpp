/*
 * Builds textured quads from rectangles and runs the tint that multiplies a graphic's colour.
 * CrossFadeTint records the start, target and duration, AdvanceTint moves the tint along, and
 * SetTint ends a running fade.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

void UiMesh::AddRect(const engine::Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                     const UiTexture& texture) {
    Quad q;
    q.position[0] = {r.x, r.y};
    q.position[1] = {r.x, r.Max().y};
    q.position[2] = {r.Max().x, r.Max().y};
    q.position[3] = {r.Max().x, r.y};
    q.uv[0] = {uvMin.x, uvMin.y};
    q.uv[1] = {uvMin.x, uvMax.y};
    q.uv[2] = {uvMax.x, uvMax.y};
    q.uv[3] = {uvMax.x, uvMin.y};
    q.color = color;
    q.texture = texture;
    quads_.push_back(q);
}

void Graphic::OnCreated() { RectTransform::Of(Owner()); }

RectTransform& Graphic::Rect() { return RectTransform::Of(Owner()); }

Canvas* Graphic::GetCanvas() const { return Owner().GetComponentInParent<Canvas>(); }

void Graphic::SetTint(glm::vec4 tint) {
    tint_ = tint;
    tintTo_ = tint;
    tintDuration_ = 0.0f;
}

void Graphic::CrossFadeTint(glm::vec4 target, float duration) {
    // Asking again for the current target must not restart the fade, or repeated calls would keep
    // it from finishing.
    if (target == tintTo_ && (tintDuration_ > 0.0f || tint_ == target)) return;
    // Written as a negation so that a NaN duration also sets the tint at once.
    if (!(duration > 0.0f)) {
        SetTint(target);
        return;
    }
    tintFrom_ = tint_;
    tintTo_ = target;
    tintDuration_ = duration;
    tintElapsed_ = 0.0f;
}

void Graphic::AdvanceTint(float dt) {
    if (tintDuration_ <= 0.0f) return;
    tintElapsed_ += dt;
    const float t = std::clamp(tintElapsed_ / tintDuration_, 0.0f, 1.0f);
    // Fading from 1 to 0.5 over 0.2 seconds gives 0.75 after 0.1.
    tint_ = tintFrom_ + (tintTo_ - tintFrom_) * t;
    if (t >= 1.0f) tintDuration_ = 0.0f;
}

glm::vec4 Graphic::DrawColor() const { return _color.ToVec4() * tint_; }

} // namespace engine
