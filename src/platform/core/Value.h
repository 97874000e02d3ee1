// Value: a field or argument as seen from outside the C++ types: by the scene
// loader, UI bindings, named messages, animation events and scenario scripts.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Math.h"

namespace bp {

class Object;
class Component;

struct Value {
    using Array = std::vector<Value>;
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Vec3, Object*, Component*, Array> v;

    Value() = default;
    Value(bool b) : v(b) {}
    Value(int i) : v(std::int64_t{i}) {}
    Value(std::int64_t i) : v(i) {}
    Value(float f) : v(double{f}) {}
    Value(double d) : v(d) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const Vec3& p) : v(p) {}
    Value(Object* o) : v(o) {}
    Value(Component* c) : v(c) {}
    Value(Array a) : v(std::move(a)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v) ||
                                 (isObject() && !asObject()) || (isComponent() && !asComponent()); }
    bool isBool() const { return std::holds_alternative<bool>(v); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(v); }
    bool isNumber() const { return isInt() || std::holds_alternative<double>(v); }
    bool isString() const { return std::holds_alternative<std::string>(v); }
    bool isVec3() const { return std::holds_alternative<Vec3>(v); }
    bool isObject() const { return std::holds_alternative<Object*>(v); }
    bool isComponent() const { return std::holds_alternative<Component*>(v); }
    bool isArray() const { return std::holds_alternative<Array>(v); }

    bool asBool() const { return std::get<bool>(v); }
    double asNumber() const { return isInt() ? static_cast<double>(std::get<std::int64_t>(v)) : std::get<double>(v); }
    std::int64_t asInt() const { return isInt() ? std::get<std::int64_t>(v) : static_cast<std::int64_t>(std::get<double>(v)); }
    const std::string& asString() const { return std::get<std::string>(v); }
    const Vec3& asVec3() const { return std::get<Vec3>(v); }
    Object* asObject() const { return std::get<Object*>(v); }
    Component* asComponent() const { return std::get<Component*>(v); }
    const Array& asArray() const { return std::get<Array>(v); }

    // A short text for messages and `print`: 3, 0.5, true, "text", (1, 2, 3), object "Name".
    std::string describe() const;
    // The name of the kind of value, for error messages.
    const char* kindName() const;
};

}  // namespace bp
