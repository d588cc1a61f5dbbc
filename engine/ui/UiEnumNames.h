// The member names that designer files use for the UI's enumerations. Include this where a
// designer field of one of these types is declared.
#pragma once

#include "engine/data/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutMath.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

// Each pair ties the text in a data file to an enumerator, so the string must stay stable even if
// the enumerator is renamed. An enumerator without a pair has no name that files could use, so a
// new one needs its entry here. The types are written with `engine::` because these lines stand
// outside the namespace.
BW_ENUM_NAMES(engine::RenderMode, {"ScreenSpaceOverlay", engine::RenderMode::ScreenSpaceOverlay},
              {"ScreenSpaceCamera", engine::RenderMode::ScreenSpaceCamera},
              {"WorldSpace", engine::RenderMode::WorldSpace});
BW_ENUM_NAMES(engine::ScaleMode, {"ConstantPixelSize", engine::ScaleMode::ConstantPixelSize},
              {"ScaleWithScreenSize", engine::ScaleMode::ScaleWithScreenSize});
BW_ENUM_NAMES(engine::ScreenMatchMode, {"MatchWidthOrHeight", engine::ScreenMatchMode::MatchWidthOrHeight},
              {"Expand", engine::ScreenMatchMode::Expand}, {"Shrink", engine::ScreenMatchMode::Shrink});
// The row comes first and the column second, three of each: "UpperLeft" is a name, "LeftUpper" is
// not.
BW_ENUM_NAMES(engine::TextAnchor, {"UpperLeft", engine::TextAnchor::UpperLeft},
              {"UpperCenter", engine::TextAnchor::UpperCenter}, {"UpperRight", engine::TextAnchor::UpperRight},
              {"MiddleLeft", engine::TextAnchor::MiddleLeft}, {"MiddleCenter", engine::TextAnchor::MiddleCenter},
              {"MiddleRight", engine::TextAnchor::MiddleRight}, {"LowerLeft", engine::TextAnchor::LowerLeft},
              {"LowerCenter", engine::TextAnchor::LowerCenter}, {"LowerRight", engine::TextAnchor::LowerRight});
BW_ENUM_NAMES(engine::HorizontalWrapMode, {"Wrap", engine::HorizontalWrapMode::Wrap},
              {"Overflow", engine::HorizontalWrapMode::Overflow});
// "Overflow" also names a horizontal mode. The two do not clash, since each list belongs to its
// own enumeration, but the alternatives differ: "Wrap" across, "Truncate" down.
BW_ENUM_NAMES(engine::VerticalWrapMode, {"Truncate", engine::VerticalWrapMode::Truncate},
              {"Overflow", engine::VerticalWrapMode::Overflow});
BW_ENUM_NAMES(engine::FontStyle, {"Normal", engine::FontStyle::Normal}, {"Bold", engine::FontStyle::Bold});
// The choice decides which UiImage fields matter: "Sliced" uses the sprite's border and
// `_fillCenter`, "Filled" uses the fill method, origin, amount and direction. A sliced image whose
// sprite has no border draws like "Simple".
BW_ENUM_NAMES(engine::ImageType, {"Simple", engine::ImageType::Simple}, {"Sliced", engine::ImageType::Sliced},
              {"Filled", engine::ImageType::Filled});
// UiImage::PopulateMesh tests for the first two and treats anything else as radial, so a further
// method needs its own branch there as well as a name here.
BW_ENUM_NAMES(engine::FillMethod, {"Horizontal", engine::FillMethod::Horizontal},
              {"Vertical", engine::FillMethod::Vertical}, {"Radial360", engine::FillMethod::Radial360});
BW_ENUM_NAMES(engine::Transition, {"None", engine::Transition::None}, {"ColorTint", engine::Transition::ColorTint});
BW_ENUM_NAMES(engine::SliderDirection, {"LeftToRight", engine::SliderDirection::LeftToRight},
              {"RightToLeft", engine::SliderDirection::RightToLeft},
              {"BottomToTop", engine::SliderDirection::BottomToTop},
              {"TopToBottom", engine::SliderDirection::TopToBottom});
BW_ENUM_NAMES(engine::ContentType, {"Standard", engine::ContentType::Standard},
              {"IntegerNumber", engine::ContentType::IntegerNumber},
              {"DecimalNumber", engine::ContentType::DecimalNumber},
              {"Alphanumeric", engine::ContentType::Alphanumeric});
BW_ENUM_NAMES(engine::MovementType, {"Unrestricted", engine::MovementType::Unrestricted},
              {"Elastic", engine::MovementType::Elastic}, {"Clamped", engine::MovementType::Clamped});
BW_ENUM_NAMES(engine::FitMode, {"Unconstrained", engine::FitMode::Unconstrained},
              {"MinSize", engine::FitMode::MinSize}, {"PreferredSize", engine::FitMode::PreferredSize});
