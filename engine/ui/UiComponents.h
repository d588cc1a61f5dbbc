// Registration of engine/ui with the data layer: the component types designer files may
// name (Canvas, CanvasScaler, CanvasGroup, RectTransform, RectMask, UiImage, Text, Button,
// Toggle, ToggleGroup, Slider, InputField, ScrollRect, HorizontalLayoutGroup,
// VerticalLayoutGroup, LayoutElement, ContentSizeFitter, EventSystem).
//
// A UI object's place comes from its RectTransform fields; the object's "position" pose
// key only gives the anchored depth (z).
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterUiComponents(ComponentRegistry& registry);

} // namespace engine
