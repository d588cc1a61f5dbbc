// What a header needs to declare a component's designer fields, without the field machinery:
// the FieldSet and FieldReader names, the Json name, enumeration names (BW_ENUM_NAMES) and
// TemplateRef. The DeclareFields body goes in the .cpp, which includes engine/data/Fields.h:
//
//   // Spinner.h                                    // Spinner.cpp
//   static void DeclareFields(                      void Spinner::DeclareFields(engine::FieldSet<Spinner>& f) {
//       engine::FieldSet<Spinner>& f);                  f.Add("speed", &Spinner::speed);
//                                                   }
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace engine {

using Json = nlohmann::json;

template <typename T>
class FieldSet;
class FieldReader;
class FieldList;

// Maps an enumeration's member names to values for designer files:
//   BW_ENUM_NAMES(GunMode, {"SAFE", GunMode::SAFE}, {"SINGLE", GunMode::SINGLE})
// (at global scope, after the enumeration).
template <typename E>
struct EnumNames;
#define BW_ENUM_NAMES(E, ...)                                                          \
    template <>                                                                        \
    struct engine::EnumNames<E> {                                                      \
        static constexpr std::pair<std::string_view, E> entries[] = {__VA_ARGS__};    \
        static constexpr std::string_view typeName = #E;                               \
    }

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::entries; };

template <NamedEnum E>
std::string_view EnumToString(E value) {
    for (const auto& [name, v] : EnumNames<E>::entries)
        if (v == value) return name;
    return {};
}

// A template named in designer data; instantiate it with engine::Instantiate (engine/data/Instantiate.h).
struct TemplateRef {
    std::string name;
    bool Empty() const { return name.empty(); }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

} // namespace engine
