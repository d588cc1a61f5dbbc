// TransformDirection: a direction named in the local axes of a transform. Designer fields of
// detectors, handles and gun parts store it; Utils::GetWorldDirection maps it to the world.
#pragma once

#include "engine/data/FieldsFwd.h"

enum class TransformDirection { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, FORWARD = 4, BACKWARD = 5 };

BW_ENUM_NAMES(TransformDirection, {"UP", TransformDirection::UP}, {"DOWN", TransformDirection::DOWN},
              {"LEFT", TransformDirection::LEFT}, {"RIGHT", TransformDirection::RIGHT},
              {"FORWARD", TransformDirection::FORWARD}, {"BACKWARD", TransformDirection::BACKWARD});
