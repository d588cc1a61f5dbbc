/*
 * Binds ReadChecked to three float rules; a rejected value leaves out unchanged.
 */
#include "game/foundation/FieldChecks.h"

bool ReadFraction(const engine::Json& j, float& out, engine::FieldReader& r) {
    // Both ends pass: 1 is kept, 1.01 is reported.
    return ReadChecked(j, out, r, [](float v) { return v >= 0.0f && v <= 1.0f; }, "must lie in 0..1");
}

bool ReadPositive(const engine::Json& j, float& out, engine::FieldReader& r) {
    // Strict, so 0 fails here though ReadNotNegative accepts it.
    return ReadChecked(j, out, r, [](float v) { return v > 0.0f; }, "must be above 0");
}

bool ReadNotNegative(const engine::Json& j, float& out, engine::FieldReader& r) {
    return ReadChecked(j, out, r, [](float v) { return v >= 0.0f; }, "must not be below 0");
}
