// ScrollRect: a scroll view that moves its content rectangle inside its viewport.
//
// Dragging moves the content with the pointer; on release it keeps moving with the
// release velocity, which decays by `_decelerationRate` per second (with `_inertia`).
// Movement beyond the content's edges is:
//   Unrestricted  allowed
//   Elastic       resisted while dragging (a rubber band) and pulled back afterwards with
//                 a spring that settles in about `_elasticity` seconds
//   Clamped       not allowed
// Velocity is in canvas units per second. OnValueChanged (the normalised position) is
// raised in the late frame step whenever the content moved since the last one, whoever
// moved it. A disabled view neither moves by itself nor raises it. Motion uses real time,
// so lists scroll while the game is paused.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"

#include "engine/core/Component.h"

#include <glm/vec2.hpp>

namespace engine {

template <typename T>
class FieldSet;

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    static void DeclareFields(FieldSet<ScrollRect>& f);

    Event<glm::vec2> OnValueChanged;

    RectTransform* Content() const { return _content.Get(); }
    void SetContent(RectTransform* content) { _content = content; }
    // The viewport; the scroll view's own rectangle when none is set.
    RectTransform& Viewport();
    void SetViewport(RectTransform* viewport) { _viewport = viewport; }
    bool Horizontal() const { return _horizontal; }
    void SetHorizontal(bool value) { _horizontal = value; }
    bool Vertical() const { return _vertical; }
    void SetVertical(bool value) { _vertical = value; }
    MovementType GetMovementType() const { return _movementType; }
    void SetMovementType(MovementType type) { _movementType = type; }
    float Elasticity() const { return _elasticity; }
    void SetElasticity(float seconds) { _elasticity = seconds; }
    bool Inertia() const { return _inertia; }
    void SetInertia(bool value) { _inertia = value; }
    float DecelerationRate() const { return _decelerationRate; }
    void SetDecelerationRate(float rate) { _decelerationRate = rate; }
    float ScrollSensitivity() const { return _scrollSensitivity; }
    void SetScrollSensitivity(float value) { _scrollSensitivity = value; }

    glm::vec2 Velocity() const { return velocity_; }
    void SetVelocity(glm::vec2 velocity) { velocity_ = velocity; }
    void StopMovement() { velocity_ = glm::vec2(0.0f); }
    bool IsDragging() const { return dragging_; }

    // 0 shows the content's left (bottom) end, 1 its right (top) end.
    glm::vec2 NormalizedPosition();
    void SetNormalizedPosition(glm::vec2 value);
    float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPositionOn(0, value); }
    float VerticalNormalizedPosition() { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPositionOn(1, value); }
    // The content's anchored position (the same as the content's own AnchoredPosition()).
    glm::vec2 ContentPosition() const;
    void SetContentPosition(glm::vec2 position);

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

    // One late-frame step of `dt` real seconds (what OnLateFrame runs).
    void Step(float dt);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateFrame() override;

private:
    void UpdateBounds();
    glm::vec2 CalculateOffset(glm::vec2 delta) const;
    void SetNormalizedPositionOn(int axis, float value);
    void UpdatePrevData();

    Handle<RectTransform> _content;
    Handle<RectTransform> _viewport;
    bool _horizontal = true;
    bool _vertical = true;
    MovementType _movementType = MovementType::Elastic;
    float _elasticity = 0.1f;
    bool _inertia = true;
    float _decelerationRate = 0.135f; // velocity kept after one second
    float _scrollSensitivity = 1.0f;

    glm::vec2 velocity_{0.0f};
    bool dragging_ = false;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    engine::Rect viewBounds_;
    engine::Rect contentBounds_;
    bool hasPrev_ = false;
    glm::vec2 prevPosition_{0.0f};
    engine::Rect prevViewBounds_;
    engine::Rect prevContentBounds_;
};

} // namespace engine
