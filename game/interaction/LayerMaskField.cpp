/*
 * Turns a JSON value into a 32-bit layer mask, either taken directly from a non-negative integer
 * or built from a list of layer indices. Failures are reported through the reader and leave `out`
 * untouched.
 */
#include "game/interaction/LayerMaskField.h"

#include "engine/physics/Physics.h"

bool ReadLayerMask(const engine::Json& j, std::uint32_t& out, engine::FieldReader& r) {
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<long long>() >= 0)) {
        const auto value = j.get<unsigned long long>();
        if (value > 0xFFFFFFFFull) {
            r.Error("a layer mask has 32 bits; " + j.dump() + " is too large");
            return false;
        }
        out = static_cast<std::uint32_t>(value);
        return true;
    }
    if (!j.is_array()) {
        r.Error("expected a layer mask number or a list of layers 0..31, got " + engine::detail::JsonKind(j));
        return false;
    }
    std::uint32_t mask = 0;
    for (const auto& layer : j) {
        // The type test comes first because get<long long>() throws on a string. A float such as
        // 3.0 is rejected too.
        if (!layer.is_number_integer() || layer.get<long long>() < 0 || layer.get<long long>() > 31) {
            r.Error("layer " + layer.dump() + " is not a whole number 0..31");
            return false;
        }
        // OR makes duplicates harmless: [8, 9, 9] gives 256 | 512 = 768. An empty list gives 0.
        mask |= engine::Physics::LayerMask(layer.get<int>());
    }
    out = mask;
    return true;
}
