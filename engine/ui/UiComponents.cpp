/*
 * Ties the UI components' members to the names used in designer data, then registers the component
 * types under their own names. Each DeclareFields is a static member, so it can pass pointers to
 * private fields into a FieldSet; bounded numbers go through AddInRange, which turns a bad value
 * into a load error. Fields of a shared base are declared once and pulled into derived types with
 * Inherit. RegisterUiComponents then fills the component registry it is given and adds three
 * properties to the global registry of animatable values.
 */
#include "engine/ui/UiComponents.h"

#include "engine/anim/AnimatedProperty.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiEnumNames.h"

#include <cmath>
#include <sstream>

namespace engine {

namespace {

// Default stream formatting keeps six significant digits and drops trailing zeros, so 1.0f reads
// "1", 1e-3f reads "0.001" and kBig reads "1e+09". An int bound arrives as a double and is rounded
// the same way: 1048576 reads "1.04858e+06".
std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// A number field that must lie in [lo, hi]; out-of-range values are load errors naming the range.
template <typename T, typename V>
void AddInRange(FieldSet<T>& f, const char* name, V T::*member, V lo, V hi) {
    // The member pointer and both bounds are captured by value because the reader is kept in the
    // field set and runs after this call has returned.
    f.AddCustom(name, [member, lo, hi](T& self, const Json& j, FieldReader& r) {
        // Reads into a local first, so a value that fails to parse or lies out of range leaves the
        // component's member as it was.
        V v{};
        if (!FieldTraits<V>::Read(j, v, r)) return false;
        // Both bounds are inclusive. The test is written as a negated "inside" check so that NaN,
        // for which each comparison is false, is rejected too; `v < lo || v > hi` would let it
        // through.
        if (!(v >= lo && v <= hi)) {
            r.Error("must be from " + Number(lo) + " to " + Number(hi) + ", got " + j.dump());
            return false;
        }
        self.*member = v;
        return true;
    });
    // The custom field above only reads a value in; this property under the same name gives the
    // current value back as JSON.
    f.AddProperty(name, [member](const T& self) { return Json(self.*member); });
}

// Stands in for "no upper limit" in fields that only need a lower one. It is finite on purpose of
// the check in AddInRange: an infinite value compares above it and is refused.
constexpr float kBig = 1e9f;

} // namespace

void Padding::DeclareFields(FieldSet<Padding>& f) {
    f.Add("left", &Padding::left);
    f.Add("right", &Padding::right);
    f.Add("top", &Padding::top);
    f.Add("bottom", &Padding::bottom);
}

void ColorBlock::DeclareFields(FieldSet<ColorBlock>& f) {
    f.Add("normalColor", &ColorBlock::normalColor);
    f.Add("highlightedColor", &ColorBlock::highlightedColor);
    f.Add("pressedColor", &ColorBlock::pressedColor);
    f.Add("disabledColor", &ColorBlock::disabledColor);
    // V is deduced from the member and from both bounds, so the literals must have the member's
    // exact type: 1.0f for a float, 1 for an int. A mismatch does not compile.
    AddInRange(f, "colorMultiplier", &ColorBlock::colorMultiplier, 1.0f, 5.0f);
    AddInRange(f, "fadeDuration", &ColorBlock::fadeDuration, 0.0f, kBig);
}

void RectTransform::DeclareFields(FieldSet<RectTransform>& f) {
    f.Add("_anchorMin", &RectTransform::_anchorMin);
    f.Add("_anchorMax", &RectTransform::_anchorMax);
    f.Add("_pivot", &RectTransform::_pivot);
    f.Add("_anchoredPosition", &RectTransform::_anchoredPosition);
    f.Add("_sizeDelta", &RectTransform::_sizeDelta);
    // Computed by GetRect at each query and given as [x, y, width, height]. It is a property
    // without a reader; the rectangle is changed through the five fields above.
    f.AddProperty("rect", [](const RectTransform& rt) {
        const engine::Rect r = rt.GetRect();
        return Json::array({r.x, r.y, r.width, r.height});
    });
}

void Canvas::DeclareFields(FieldSet<Canvas>& f) {
    f.Add("_renderMode", &Canvas::_renderMode);
    f.Add("_worldCamera", &Canvas::_worldCamera);
    AddInRange(f, "_planeDistance", &Canvas::_planeDistance, 0.0f, kBig);
    f.Add("_sortingOrder", &Canvas::_sortingOrder);
    f.Add("_overrideSorting", &Canvas::_overrideSorting);
}

void CanvasScaler::DeclareFields(FieldSet<CanvasScaler>& f) {
    f.Add("_uiScaleMode", &CanvasScaler::_uiScaleMode);
    // The lower bound is a small positive number rather than 0, so a loaded scale can be neither
    // zero nor negative.
    AddInRange(f, "_scaleFactor", &CanvasScaler::_scaleFactor, 1e-3f, kBig);
    // AddInRange does not fit here: its bounds are inclusive and it compares one ordered value,
    // while both components must be strictly above 0. [1920, 0] is refused, and so is a NaN
    // component, again through the negated test.
    f.AddCustom("_referenceResolution", [](CanvasScaler& self, const Json& j, FieldReader& r) {
        glm::vec2 v{0.0f};
        if (!FieldTraits<glm::vec2>::Read(j, v, r)) return false;
        if (!(v.x > 0.0f && v.y > 0.0f)) {
            r.Error("must be above 0 in both components, got " + j.dump());
            return false;
        }
        self._referenceResolution = v;
        return true;
    });
    f.AddProperty("_referenceResolution", [](const CanvasScaler& self) {
        return Json::array({self._referenceResolution.x, self._referenceResolution.y});
    });
    f.Add("_screenMatchMode", &CanvasScaler::_screenMatchMode);
    AddInRange(f, "_matchWidthOrHeight", &CanvasScaler::_matchWidthOrHeight, 0.0f, 1.0f);
    // UiImage divides this number by a sprite's pixels per unit to size sprites and their borders,
    // so a value of 0 would collapse them to nothing.
    AddInRange(f, "_referencePixelsPerUnit", &CanvasScaler::_referencePixelsPerUnit, 1e-3f, kBig);
}

void CanvasGroup::DeclareFields(FieldSet<CanvasGroup>& f) {
    // Holds for loaded values only. An animated "alpha" arrives through SetAlpha, registered at
    // the end of RegisterUiComponents, and does not pass this check.
    AddInRange(f, "_alpha", &CanvasGroup::_alpha, 0.0f, 1.0f);
    f.Add("_interactable", &CanvasGroup::_interactable);
    f.Add("_blocksRaycasts", &CanvasGroup::_blocksRaycasts);
    f.Add("_ignoreParentGroups", &CanvasGroup::_ignoreParentGroups);
}

// Graphic is not registered as a component of its own; these two fields reach designer data
// through UiImage and Text, which inherit them.
void Graphic::DeclareFields(FieldSet<Graphic>& f) {
    f.Add("_color", &Graphic::_color);
    f.Add("_raycastTarget", &Graphic::_raycastTarget);
}

void UiImage::DeclareFields(FieldSet<UiImage>& f) {
    f.Inherit<Graphic>();
    f.Add("_sprite", &UiImage::_sprite);
    f.Add("_type", &UiImage::_type);
    f.Add("_preserveAspect", &UiImage::_preserveAspect);
    f.Add("_fillCenter", &UiImage::_fillCenter);
    f.Add("_fillMethod", &UiImage::_fillMethod);
    // UiImage::PopulateMesh uses this as an index into four start angles for radial fills; the
    // straight fills only ask whether it is 1.
    AddInRange(f, "_fillOrigin", &UiImage::_fillOrigin, 0, 3);
    // The reader writes the member directly and bypasses SetFillAmount, so the 0 to 1 rule is
    // repeated here. The outcome differs: 1.2 is a load error in data, while the setter clamps it
    // to 1.
    AddInRange(f, "_fillAmount", &UiImage::_fillAmount, 0.0f, 1.0f);
    f.Add("_fillClockwise", &UiImage::_fillClockwise);
}

void Text::DeclareFields(FieldSet<Text>& f) {
    f.Inherit<Graphic>();
    f.Add("_text", &Text::_text);
    f.Add("_font", &Text::_font);
    f.Add("_fontStyle", &Text::_fontStyle);
    AddInRange(f, "_fontSize", &Text::_fontSize, 1, 512);
    // Negative spacing is accepted. The symmetric bounds only keep out NaN, infinities and
    // magnitudes above 1e9.
    AddInRange(f, "_lineSpacing", &Text::_lineSpacing, -kBig, kBig);
    f.Add("_alignment", &Text::_alignment);
    f.Add("_horizontalOverflow", &Text::_horizontalOverflow);
    f.Add("_verticalOverflow", &Text::_verticalOverflow);
    f.Add("_bestFit", &Text::_bestFit);
    AddInRange(f, "_minSize", &Text::_minSize, 1, 512);
    AddInRange(f, "_maxSize", &Text::_maxSize, 1, 512);
    f.Add("_richText", &Text::_richText);
}

// Shared by Button, Toggle, Slider and InputField through Inherit, so a field added here appears
// in all four. Selectable itself is not registered.
void Selectable::DeclareFields(FieldSet<Selectable>& f) {
    f.Add("_interactable", &Selectable::_interactable);
    f.Add("_transition", &Selectable::_transition);
    f.Add("_colors", &Selectable::_colors);
    f.Add("_targetGraphic", &Selectable::_targetGraphic);
}

void Button::DeclareFields(FieldSet<Button>& f) {
    f.Inherit<Selectable>();
    f.Add("onClick", &Button::onClick);
    f.AddMethod("Press", &Button::Press);
}

void Toggle::DeclareFields(FieldSet<Toggle>& f) {
    f.Inherit<Selectable>();
    // Bound to the member and not to SetIsOn, so reading it from data does not go through Set and
    // its notification. The runtime pointer `registeredIn_` is deliberately not a field.
    f.Add("_isOn", &Toggle::_isOn);
    f.Add("_graphic", &Toggle::_graphic);
    f.Add("_group", &Toggle::_group);
    // This is the ActionList, the designer's bindings. The Event whose name differs only in its
    // capital O is for listeners in code and is not declared.
    f.Add("onValueChanged", &Toggle::onValueChanged);
}

// The list of toggles is not data: toggles enter and leave it through Register and Unregister.
void ToggleGroup::DeclareFields(FieldSet<ToggleGroup>& f) { f.Add("_allowSwitchOff", &ToggleGroup::_allowSwitchOff); }

void Slider::DeclareFields(FieldSet<Slider>& f) {
    f.Inherit<Selectable>();
    f.Add("_fillRect", &Slider::_fillRect);
    f.Add("_handleRect", &Slider::_handleRect);
    f.Add("_direction", &Slider::_direction);
    f.Add("_minValue", &Slider::_minValue);
    f.Add("_maxValue", &Slider::_maxValue);
    f.Add("_wholeNumbers", &Slider::_wholeNumbers);
    f.Add("_value", &Slider::_value);
    // `_value` is the stored number that data sets; "value" reports what Value() returns and
    // cannot be set under that name.
    f.AddProperty("value", [](const Slider& s) { return Json(s.Value()); });
    f.Add("onValueChanged", &Slider::onValueChanged);
}

void InputField::DeclareFields(FieldSet<InputField>& f) {
    f.Inherit<Selectable>();
    f.Add("_text", &InputField::_text);
    f.Add("_textComponent", &InputField::_textComponent);
    f.Add("_placeholder", &InputField::_placeholder);
    // Zero is a legal limit, and the largest is 1048576.
    AddInRange(f, "_characterLimit", &InputField::_characterLimit, 0, 1 << 20);
    f.Add("_contentType", &InputField::_contentType);
    f.Add("_readOnly", &InputField::_readOnly);
}

void ScrollRect::DeclareFields(FieldSet<ScrollRect>& f) {
    f.Add("_content", &ScrollRect::_content);
    f.Add("_viewport", &ScrollRect::_viewport);
    f.Add("_horizontal", &ScrollRect::_horizontal);
    f.Add("_vertical", &ScrollRect::_vertical);
    f.Add("_movementType", &ScrollRect::_movementType);
    AddInRange(f, "_elasticity", &ScrollRect::_elasticity, 0.0f, kBig);
    f.Add("_inertia", &ScrollRect::_inertia);
    AddInRange(f, "_decelerationRate", &ScrollRect::_decelerationRate, 0.0f, 1.0f);
    f.Add("_scrollSensitivity", &ScrollRect::_scrollSensitivity);
    // Velocity and content position are state of a running scroll view, so they are exposed as
    // properties for reading and have no loader.
    f.AddProperty("velocity", [](const ScrollRect& s) { return Json::array({s.velocity_.x, s.velocity_.y}); });
    f.AddProperty("contentPosition", [](const ScrollRect& s) {
        const glm::vec2 p = s.ContentPosition();
        return Json::array({p.x, p.y});
    });
}

// Holds the whole field list for both layout directions. The base is not registered, so data
// reaches these fields through the two derived groups below.
void HorizontalOrVerticalLayoutGroup::DeclareFields(FieldSet<HorizontalOrVerticalLayoutGroup>& f) {
    f.Add("_padding", &HorizontalOrVerticalLayoutGroup::_padding);
    f.Add("_childAlignment", &HorizontalOrVerticalLayoutGroup::_childAlignment);
    f.Add("_spacing", &HorizontalOrVerticalLayoutGroup::_spacing);
    f.Add("_childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::_childForceExpandWidth);
    f.Add("_childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::_childForceExpandHeight);
    f.Add("_childControlWidth", &HorizontalOrVerticalLayoutGroup::_childControlWidth);
    f.Add("_childControlHeight", &HorizontalOrVerticalLayoutGroup::_childControlHeight);
    f.Add("_reverseArrangement", &HorizontalOrVerticalLayoutGroup::_reverseArrangement);
}

// A FieldSet is typed by its component, so each direction needs its own function even though
// neither adds a field.
void HorizontalLayoutGroup::DeclareFields(FieldSet<HorizontalLayoutGroup>& f) {
    f.Inherit<HorizontalOrVerticalLayoutGroup>();
}

void VerticalLayoutGroup::DeclareFields(FieldSet<VerticalLayoutGroup>& f) {
    f.Inherit<HorizontalOrVerticalLayoutGroup>();
}

// No bounds are set here, unlike the AddInRange fields elsewhere, so the component's own code has
// to cope with unusual sizes.
void LayoutElement::DeclareFields(FieldSet<LayoutElement>& f) {
    f.Add("_ignoreLayout", &LayoutElement::_ignoreLayout);
    f.Add("_minWidth", &LayoutElement::_minWidth);
    f.Add("_minHeight", &LayoutElement::_minHeight);
    f.Add("_preferredWidth", &LayoutElement::_preferredWidth);
    f.Add("_preferredHeight", &LayoutElement::_preferredHeight);
    f.Add("_flexibleWidth", &LayoutElement::_flexibleWidth);
    f.Add("_flexibleHeight", &LayoutElement::_flexibleHeight);
    f.Add("_layoutPriority", &LayoutElement::_layoutPriority);
}

void ContentSizeFitter::DeclareFields(FieldSet<ContentSizeFitter>& f) {
    f.Add("_horizontalFit", &ContentSizeFitter::_horizontalFit);
    f.Add("_verticalFit", &ContentSizeFitter::_verticalFit);
}

void EventSystem::DeclareFields(FieldSet<EventSystem>& f) {
    AddInRange(f, "_dragThreshold", &EventSystem::_dragThreshold, 0, 10000);
}

// The strings are what data refers to, so changing one breaks the files that use it, while the C++
// class can be renamed freely. The animated properties go to a global registry and not to
// `registry`: calling this for a second registry adds them there again.
void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Add<RectTransform>("RectTransform");
    registry.Add<Canvas>("Canvas");
    registry.Add<CanvasScaler>("CanvasScaler");
    registry.Add<CanvasGroup>("CanvasGroup");
    registry.Add<RectMask>("RectMask");
    registry.Add<UiImage>("UiImage");
    registry.Add<Text>("Text");
    registry.Add<Button>("Button");
    registry.Add<Toggle>("Toggle");
    registry.Add<ToggleGroup>("ToggleGroup");
    registry.Add<Slider>("Slider");
    registry.Add<InputField>("InputField");
    registry.Add<ScrollRect>("ScrollRect");
    registry.Add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    registry.Add<VerticalLayoutGroup>("VerticalLayoutGroup");
    registry.Add<LayoutElement>("LayoutElement");
    registry.Add<ContentSizeFitter>("ContentSizeFitter");
    registry.Add<EventSystem>("EventSystem");
    // What clips may animate on UI components (the panel fades).
    AnimatedPropertyRegistry::Global().Add<CanvasGroup>(
        "CanvasGroup", "alpha", [](CanvasGroup& g) { return g.Alpha(); }, [](CanvasGroup& g, float a) { g.SetAlpha(a); });
    // ... and the horizontal anchors of a rectangle (a highlight sliding along a bar).
    AnimatedPropertyRegistry::Global().Add<RectTransform>(
        "RectTransform", "anchorMin.x", [](RectTransform& r) { return r.AnchorMin().x; },
        [](RectTransform& r, float x) { r.SetAnchorMin({x, r.AnchorMin().y}); });
    // Anchors are set as a pair, so the setter reads y back and replaces only x: (0.25, 1)
    // animated to 0.5 becomes (0.5, 1). The two x values are separate properties; a clip that
    // slides a rectangle without changing its anchored width must move both by the same amount.
    AnimatedPropertyRegistry::Global().Add<RectTransform>(
        "RectTransform", "anchorMax.x", [](RectTransform& r) { return r.AnchorMax().x; },
        [](RectTransform& r, float x) { r.SetAnchorMax({x, r.AnchorMax().y}); });
}

} // namespace engine
