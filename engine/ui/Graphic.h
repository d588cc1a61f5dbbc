// Graphic: a UI element that draws into its rectangle and can catch pointers.
//
// A graphic fills a UiMesh with quads in its own rectangle's space; the UI system maps them
// into the canvas, applies the canvas groups' alpha and the masks, and batches them. With
// `_raycastTarget` set the graphic catches pointers over its rectangle, visible or not (an
// invisible panel still blocks). The colour drawn is `_color` times a tint that buttons
// and other selectables fade for their states.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiDrawList.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace engine {

template <typename T>
class FieldSet;

class Canvas;
class RectTransform;

// Quads in a graphic's local space, filled by Graphic::PopulateMesh.
class UiMesh {
public:
    struct Quad {
        glm::vec2 position[4]; // lower left, upper left, upper right, lower right
        glm::vec2 uv[4];
        glm::vec4 color{1.0f};
        UiTexture texture;
    };

    void Clear() { quads_.clear(); }
    void AddQuad(const Quad& quad) { quads_.push_back(quad); }
    // An axis-aligned rectangle with the UV rectangle uvMin..uvMax (uvMin at the lower-left corner).
    void AddRect(const Rect& rect, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color, const UiTexture& texture);
    const std::vector<Quad>& Quads() const { return quads_; }

private:
    std::vector<Quad> quads_;
};

class Graphic : public Component {
public:
    static void DeclareFields(FieldSet<Graphic>& f);

    const Color& GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }

    RectTransform& Rect();
    Canvas* GetCanvas() const;

    // The state tint (multiplies the colour); CrossFadeTint blends to a new one over real seconds.
    glm::vec4 Tint() const { return tint_; }
    void SetTint(glm::vec4 tint);
    void CrossFadeTint(glm::vec4 target, float duration);
    // Advances a running cross-fade (the UI system calls this every frame).
    void AdvanceTint(float unscaledDt);
    // The colour a quad of this graphic starts from: colour times tint.
    glm::vec4 DrawColor() const;

    // Fills `mesh` with this graphic's quads; `pixelsPerUnit` is the canvas's screen pixels per unit.
    virtual void PopulateMesh(UiMesh& mesh, float pixelsPerUnit) = 0;
    // Whether a point inside the rectangle (local space) catches the pointer.
    virtual bool IsRaycastLocationValid(glm::vec2 /*local*/) const { return true; }

protected:
    void OnCreated() override;

    Color _color = Color::White();
    bool _raycastTarget = true;

private:
    glm::vec4 tint_{1.0f};
    glm::vec4 tintFrom_{1.0f};
    glm::vec4 tintTo_{1.0f};
    float tintDuration_ = 0.0f;
    float tintElapsed_ = 0.0f;
};

} // namespace engine
