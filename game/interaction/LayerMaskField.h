// A designer field that names the physics layers a ray hits: a mask as a number, or the list
// of layers 0..31 ("blockMask": [8, 9]). Shared by the components that cast pointer rays.
#pragma once

#include <cstdint>

#include "engine/data/Fields.h"

bool ReadLayerMask(const engine::Json& j, std::uint32_t& out, engine::FieldReader& r);
