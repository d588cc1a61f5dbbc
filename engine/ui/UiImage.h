// UiImage: draws a sprite (or a plain colour without one) in its rectangle.
//
//   Simple  the sprite stretched over the rectangle (or fitted with `_preserveAspect`)
//   Sliced  nine slices: the sprite's borders keep their size, the middle stretches
//   Filled  only `_fillAmount` of it: from the left/right (Horizontal, origin 0/1), the
//           bottom/top (Vertical, origin 0/1), or swept round the centre (Radial360,
//           starting at the bottom, right, top or left for origin 0..3)
// Its preferred size is the sprite's size in canvas units.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UiSprite.h"

#include <string>

namespace engine {

template <typename T>
class FieldSet;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class UiImage : public Graphic, public ILayoutElement {
public:
    static void DeclareFields(FieldSet<UiImage>& f);

    const std::string& Sprite() const { return _sprite; }
    // The sprite by name; an empty name draws the plain colour.
    void SetSprite(std::string name) { _sprite = std::move(name); }
    const SpriteFrame* SpriteInfo() const { return UiSprites::Find(_sprite); }
    ImageType Type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool value) { _preserveAspect = value; }
    bool FillCenter() const { return _fillCenter; }
    void SetFillCenter(bool value) { _fillCenter = value; }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    int FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    float FillAmount() const { return _fillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool value) { _fillClockwise = value; }

    // The sprite's size in canvas units (0 without a sprite).
    glm::vec2 NativeSize() const;
    void SetNativeSize();

    void PopulateMesh(UiMesh& mesh, float pixelsPerUnit) override;

    float PreferredWidth() const override { return NativeSize().x; }
    float PreferredHeight() const override { return NativeSize().y; }

private:
    float UnitsPerPixel(const SpriteFrame& frame) const;

    std::string _sprite;
    ImageType _type = ImageType::Simple;
    bool _preserveAspect = false;
    bool _fillCenter = true;
    FillMethod _fillMethod = FillMethod::Horizontal;
    int _fillOrigin = 0;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
};

} // namespace engine
