// EnumNames: the words a scene, a script or a log line uses for the values of an
// enum. An enum that takes part gives its table once, next to its declaration:
//
//   enum class LightKind { Directional, Point };
//   template <> struct EnumNames<LightKind> {
//       static constexpr EnumName<LightKind> list[] = {{"directional", LightKind::Directional},
//                                                      {"point", LightKind::Point}};
//   };
//
// The registry then stores such a field as the enum, refuses any other word at load
// and when a script sets it, and reads it back as its word.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace bp {

template <class E>
struct EnumName {
    std::string_view name;
    E value;
};

// No table by default: such an enum is stored and exchanged as its whole number.
template <class E>
struct EnumNames {};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::list[0]; };

// The word for `value`; "" for a value the table leaves out.
template <NamedEnum E>
constexpr std::string_view enumName(E value) {
    for (const EnumName<E>& n : EnumNames<E>::list)
        if (n.value == value) return n.name;
    return {};
}

// False, with `out` untouched, for a word that is not in the table (names are exact).
template <NamedEnum E>
constexpr bool enumFromName(std::string_view name, E& out) {
    for (const EnumName<E>& n : EnumNames<E>::list)
        if (n.name == name) {
            out = n.value;
            return true;
        }
    return false;
}

// "\"directional\", \"point\"": the allowed words, for messages.
template <NamedEnum E>
std::string enumNameList() {
    std::string s;
    for (const EnumName<E>& n : EnumNames<E>::list) {
        if (!s.empty()) s += ", ";
        s += '"';
        s += n.name;
        s += '"';
    }
    return s;
}

}  // namespace bp
