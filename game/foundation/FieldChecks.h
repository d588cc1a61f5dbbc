// FieldChecks: readers of designer fields whose values must keep a rule, for FieldSet's
// AddCustom. A value that breaks it is a load error naming the rule and the value:
//
//   f.AddCustom("range", [](Details& self, const engine::Json& j, engine::FieldReader& r) {
//       return ReadChecked(j, self.range, r, [](glm::vec2 v) { return v.x < v.y; }, "needs x < y");
//   });
#pragma once

#include <string>
#include <string_view>

#include "engine/data/Fields.h"

// Reads a T and keeps it only if `ok(value)` holds; else reports "<rule>, got <value>".
template <typename T, typename Ok>
bool ReadChecked(const engine::Json& j, T& out, engine::FieldReader& r, Ok ok, std::string_view rule) {
    T value{};
    if (!engine::FieldTraits<T>::Read(j, value, r)) return false;
    if (!ok(value)) {
        r.Error(std::string(rule) + ", got " + j.dump());
        return false;
    }
    out = value;
    return true;
}

// A number in 0..1.
bool ReadFraction(const engine::Json& j, float& out, engine::FieldReader& r);
// A number above 0.
bool ReadPositive(const engine::Json& j, float& out, engine::FieldReader& r);
// A number not below 0.
bool ReadNotNegative(const engine::Json& j, float& out, engine::FieldReader& r);
