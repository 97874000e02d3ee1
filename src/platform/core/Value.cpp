/*
 * Turns a Value into text for messages: describe() renders its contents and kindName() names its
 * kind. describe() visits the variant and calls itself for array elements; doubles, alone or as
 * vector components, go through number().
 */
#include "platform/core/Value.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace bp {

namespace {
std::string number(double d) {
    // Whole values print without a decimal point: 3.0 gives "3", while 2.5 falls through to
    // "%.6g". The finite and size tests come before the cast, because converting NaN, infinity or
    // a value beyond long long is undefined.
    if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", d);
    return buf;
}
}  // namespace

std::string Value::describe() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return number(d); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Vec3& p) const {
            return "(" + number(p.x) + ", " + number(p.y) + ", " + number(p.z) + ")";
        }
        std::string operator()(Object* o) const { return o ? "object \"" + o->name() + "\"" : "null"; }
        std::string operator()(Component* c) const {
            return c ? std::string(c->typeName()) + " on \"" + c->object().name() + "\"" : "null";
        }
        std::string operator()(const Array& a) const {
            std::string s = "[";
            for (std::size_t i = 0; i < a.size(); ++i) s += (i ? ", " : "") + a[i].describe();
            return s + "]";
        }
    };
    return std::visit(Visitor{}, v);
}

const char* Value::kindName() const {
    // The indices follow the order of the alternatives in Value::v, so a kind inserted there
    // shifts these cases. A null Object* is still "object" here, though describe() prints "null".
    switch (v.index()) {
        case 0: return "null";
        case 1: return "bool";
        case 2: return "int";
        case 3: return "float";
        case 4: return "string";
        case 5: return "vector3";
        case 6: return "object";
        case 7: return "component";
        default: return "array";
    }
}

}  // namespace bp
