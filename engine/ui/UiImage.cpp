/*
 * Turns a sprite and the object's rectangle into textured quads, and works out the sprite's
 * natural size in canvas units. PopulateMesh first shrinks the rectangle if the aspect must be
 * kept, then takes one of four routes: a nine-part grid, a single quad, a cropped quad or a radial
 * fan. All of them derive texture coordinates from the two corners given by SpriteUv.
 * UnitsPerPixel serves both the natural size and the sliced borders, so the two scale alike.
 */
#include "engine/ui/UiImage.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The sprite's UV rectangle: min at its lower-left corner (v grows down the image rows).
void SpriteUv(const SpriteFrame* f, glm::vec2& uvLowerLeft, glm::vec2& uvUpperRight) {
    if (!f) {
        uvLowerLeft = {0, 1};
        uvUpperRight = {1, 0};
        return;
    }
    // The floor of 1 prevents a division by zero. A 64x32 frame at (64, 32) in a 256x128 texture
    // gives lower left (0.25, 0.5) and upper right (0.5, 0.25).
    const glm::vec2 ts = glm::max(f->textureSize, glm::vec2(1.0f));
    uvLowerLeft = {f->rect.x / ts.x, (f->rect.y + f->rect.height) / ts.y};
    uvUpperRight = {(f->rect.x + f->rect.width) / ts.x, f->rect.y / ts.y};
}

UiTexture TextureOf(const SpriteFrame* f) {
    if (!f) return {};
    // The result only refers to the sprite's texture and does not share ownership of it.
    return {UiTextureKind::Sprite, f->texture, nullptr, f->textureObject.get()};
}

} // namespace

void UiImage::SetFillAmount(float amount) {
    // NaN and infinities are ignored and the old amount stays; clamp alone would pass NaN on.
    if (std::isfinite(amount)) _fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

float UiImage::UnitsPerPixel(const SpriteFrame& frame) const {
    float reference = 100.0f;
    if (Canvas* canvas = GetCanvas())
        if (auto* scaler = canvas->RootCanvas().Owner().GetComponent<CanvasScaler>())
            reference = scaler->ReferencePixelsPerUnit();
    // With a reference of 100, a sprite at 50 pixels per unit gives 2, so 64 pixels become 128
    // units.
    const float ppu = frame.pixelsPerUnit > 0.0f ? frame.pixelsPerUnit : 100.0f;
    return reference / ppu;
}

glm::vec2 UiImage::NativeSize() const {
    const SpriteFrame* f = SpriteInfo();
    return f ? f->Size() * UnitsPerPixel(*f) : glm::vec2(0.0f);
}

void UiImage::SetNativeSize() {
    const glm::vec2 size = NativeSize();
    // Without a sprite the size is zero, and the rectangle is left alone.
    if (size.x <= 0 || size.y <= 0) return;
    RectTransform& rt = Rect();
    // The anchors are made to coincide first, so that the size delta alone is the size.
    rt.SetAnchorMax(rt.AnchorMin());
    rt.SetSizeDelta(size);
}

void UiImage::PopulateMesh(UiMesh& mesh, float) {
    const SpriteFrame* f = SpriteInfo();
    engine::Rect r = Rect().GetRect();
    const glm::vec4 color = DrawColor();
    const UiTexture tex = TextureOf(f);
    glm::vec2 uvA, uvB;
    SpriteUv(f, uvA, uvB);

    if (f && _preserveAspect && _type != ImageType::Sliced && f->rect.width > 0 && f->rect.height > 0) {
        const float spriteAspect = f->rect.width / f->rect.height;
        const float rectAspect = r.width / std::max(r.height, 1e-6f);
        const glm::vec2 pivot = Rect().Pivot();
        // The spare room is split by the pivot. A 2:1 sprite in a 100x100 rectangle gets height
        // 50, and a pivot y of 0.5 moves it up by 25.
        if (spriteAspect > rectAspect) {
            const float h = r.width / spriteAspect;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        } else {
            const float w = r.height * spriteAspect;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        }
    }
    const auto uvAt = [&](glm::vec2 p) {
        const glm::vec2 t = (p - r.Min()) / glm::max(r.Size(), glm::vec2(1e-6f));
        return uvA + (uvB - uvA) * t;
    };

    if (_type == ImageType::Sliced && f && f->HasBorder()) {
        const float k = UnitsPerPixel(*f);
        glm::vec4 b = f->border * k; // left, bottom, right, top
        // Borders that don't fit shrink in proportion: left 30 and right 10 in a width of 20
        // become 15 and 5.
        if (b.x + b.z > r.width && b.x + b.z > 0) {
            const float s = r.width / (b.x + b.z);
            b.x *= s;
            b.z *= s;
        }
        if (b.y + b.w > r.height && b.y + b.w > 0) {
            const float s = r.height / (b.y + b.w);
            b.y *= s;
            b.w *= s;
        }
        const glm::vec2 ts = glm::max(f->textureSize, glm::vec2(1.0f));
        const float xs[4] = {r.x, r.x + b.x, r.Max().x - b.z, r.Max().x};
        const float ys[4] = {r.y, r.y + b.y, r.Max().y - b.w, r.Max().y};
        // Texture cuts use the border in texels, not the scaled `b`, so squeezed corners still
        // show their whole image. The v cuts are mirrored because v falls as y rises.
        const float us[4] = {uvA.x, uvA.x + f->border.x / ts.x, uvB.x - f->border.z / ts.x, uvB.x};
        const float vs[4] = {uvA.y, uvA.y - f->border.y / ts.y, uvB.y + f->border.w / ts.y, uvB.y};
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                if (x == 1 && y == 1 && !_fillCenter) continue;
                const engine::Rect cell = engine::Rect::MinMax({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]});
                if (cell.width <= 0 || cell.height <= 0) continue;
                mesh.AddRect(cell, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, color, tex);
            }
        }
        return;
    }

    if (_type != ImageType::Filled) {
        mesh.AddRect(r, uvA, uvB, color, tex);
        return;
    }
    // Without this, a radial fill of 0 would still add an empty triangle.
    if (_fillAmount <= 0.0f) return;

    if (_fillMethod == FillMethod::Horizontal || _fillMethod == FillMethod::Vertical) {
        const int axis = _fillMethod == FillMethod::Horizontal ? 0 : 1;
        glm::vec2 lo = r.Min(), hi = r.Max();
        const float span = (hi[axis] - lo[axis]) * _fillAmount;
        // Origin 1 fills from the far end: 0 to 200 at a quarter covers 150 to 200. uvAt crops the
        // image to match instead of squeezing it.
        if (_fillOrigin == 1)
            lo[axis] = hi[axis] - span;
        else
            hi[axis] = lo[axis] + span;
        mesh.AddRect(engine::Rect::MinMax(lo, hi), uvAt(lo), uvAt(hi), color, tex);
        return;
    }

    // Radial: a fan of triangles (quads with the last corner doubled) from the centre to
    // the rectangle's edge, from the origin direction through the swept angle.
    const glm::vec2 c = r.Center();
    const glm::vec2 half = r.Size() * 0.5f;
    static constexpr float startAngles[4] = {-90.0f, 0.0f, 90.0f, 180.0f}; // bottom, right, top, left
    const float start = startAngles[std::clamp(_fillOrigin, 0, 3)];
    const float sign = _fillClockwise ? -1.0f : 1.0f;
    const float sweep = 360.0f * _fillAmount;
    const auto edgePoint = [&](float along) {
        const float a = glm::radians(start + sign * along);
        const glm::vec2 d{std::cos(a), std::sin(a)};
        // The ray stops at the nearer side. A component near zero is skipped to avoid dividing by
        // it; the other one is then close to 1, so `t` ends up finite.
        float t = INFINITY;
        if (std::abs(d.x) > 1e-6f) t = std::min(t, half.x / std::abs(d.x));
        if (std::abs(d.y) > 1e-6f) t = std::min(t, half.y / std::abs(d.y));
        return c + d * t;
    };
    // Angles (along the sweep) where the edge turns a corner.
    float corners[4];
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 corner{i == 0 || i == 3 ? half.x : -half.x, i < 2 ? half.y : -half.y};
        float a = glm::degrees(std::atan2(corner.y, corner.x));
        float along = (a - start) * sign;
        // fmod keeps the sign, hence the second pass to reach 0 to 360. Clockwise from -90, the
        // corner at 45 gives -135, which becomes 225.
        along = std::fmod(std::fmod(along, 360.0f) + 360.0f, 360.0f);
        corners[i] = along;
    }
    // The fan is built in sweep order, which differs from the corners' own order.
    std::sort(corners, corners + 4);
    glm::vec2 prev = edgePoint(0.0f);
    const auto addTriangle = [&](glm::vec2 a, glm::vec2 b) {
        UiMesh::Quad q;
        q.position[0] = c;
        q.position[1] = a;
        q.position[2] = b;
        q.position[3] = b;
        for (int i = 0; i < 4; ++i) q.uv[i] = uvAt(q.position[i]);
        q.color = color;
        q.texture = tex;
        mesh.AddQuad(q);
    };
    for (float corner : corners) {
        // Corners at the start or beyond the sweep add nothing. A quarter fill of a square from
        // the bottom passes one corner, at 45, and so makes two triangles.
        if (corner <= 0.0f || corner >= sweep) continue;
        const glm::vec2 next = edgePoint(corner);
        addTriangle(prev, next);
        prev = next;
    }
    addTriangle(prev, edgePoint(sweep));
}

} // namespace engine
