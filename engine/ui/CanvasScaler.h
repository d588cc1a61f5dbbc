// CanvasScaler: how a screen-space canvas on the same object scales to the screen.
// With ScaleWithScreenSize the canvas is designed at `_referenceResolution` and keeps its
// proportions on any window (see CanvasScaling.h for the maths).
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/CanvasScaling.h"

namespace engine {

template <typename T>
class FieldSet;

class CanvasScaler : public Component {
public:
    static void DeclareFields(FieldSet<CanvasScaler>& f);

    ScaleMode UiScaleMode() const { return _uiScaleMode; }
    void SetUiScaleMode(ScaleMode mode) { _uiScaleMode = mode; }
    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor) { _scaleFactor = factor; }
    glm::vec2 ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(glm::vec2 resolution) { _referenceResolution = resolution; }
    ScreenMatchMode GetScreenMatchMode() const { return _screenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) { _screenMatchMode = mode; }
    float MatchWidthOrHeight() const { return _matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match) { _matchWidthOrHeight = match; }
    // Sprite pixels per canvas unit at a scale of 1 (sprites made for 100 pixels per unit show at their pixel size).
    float ReferencePixelsPerUnit() const { return _referencePixelsPerUnit; }

    CanvasScaleSettings Settings() const {
        return {_uiScaleMode, _scaleFactor, _referenceResolution, _screenMatchMode, _matchWidthOrHeight};
    }

private:
    ScaleMode _uiScaleMode = ScaleMode::ConstantPixelSize;
    float _scaleFactor = 1.0f;
    glm::vec2 _referenceResolution{800.0f, 600.0f};
    ScreenMatchMode _screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float _matchWidthOrHeight = 0.0f;
    float _referencePixelsPerUnit = 100.0f;
};

} // namespace engine
