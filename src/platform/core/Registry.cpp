#include "platform/core/Registry.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace bp {

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
    }
    return "?";
}

namespace codec {

std::string describeJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an int";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "an unsupported value";
    }
}

static std::string expected(const char* what, const Json& j) { return std::string("expected ") + what + ", found " + describeJson(j); }

std::string load(const Json& j, bool& out) {
    if (!j.is_boolean()) return expected("true or false", j);
    out = j.get<bool>();
    return {};
}

std::string load(const Json& j, int& out) {
    if (!j.is_number_integer()) return expected("a whole number", j);
    const auto v = j.get<long long>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return "whole number out of range";
    out = static_cast<int>(v);
    return {};
}

std::string loadEnum(const Json& j, int& out) { return load(j, out); }

std::string load(const Json& j, double& out) {
    if (!j.is_number()) return expected("a number", j);
    out = j.get<double>();
    if (!std::isfinite(out)) return "number is not finite";
    return {};
}

std::string load(const Json& j, float& out) {
    double d = 0;
    if (std::string err = load(j, d); !err.empty()) return err;
    if (std::abs(d) > std::numeric_limits<float>::max()) return "number out of range";
    out = static_cast<float>(d);
    return {};
}

std::string load(const Json& j, std::string& out) {
    if (!j.is_string()) return expected("a string", j);
    out = j.get<std::string>();
    return {};
}

template <int N, class V>
static std::string loadVector(const Json& j, V& out, const char* what) {
    if (!j.is_array() || j.size() != N) return expected(what, j);
    for (int i = 0; i < N; ++i) {
        float f = 0.f;
        if (std::string err = load(j[i], f); !err.empty()) return expected(what, j);
        out[i] = f;
    }
    return {};
}

std::string load(const Json& j, Vec2& out) { return loadVector<2>(j, out, "an array of 2 numbers"); }
std::string load(const Json& j, Vec3& out) { return loadVector<3>(j, out, "an array of 3 numbers"); }
std::string load(const Json& j, Vec4& out) {
    // Colours may leave out alpha.
    if (j.is_array() && j.size() == 3) {
        Vec3 rgb;
        if (std::string err = loadVector<3>(j, rgb, "an array of 3 or 4 numbers"); !err.empty()) return err;
        out = Vec4(rgb, 1.f);
        return {};
    }
    return loadVector<4>(j, out, "an array of 3 or 4 numbers");
}

static std::string expectedValue(const char* what, const Value& v) { return std::string("expected ") + what + ", found " + v.kindName(); }

std::string set(const Value& v, bool& out) {
    if (!v.isBool()) return expectedValue("true or false", v);
    out = v.asBool();
    return {};
}
std::string set(const Value& v, int& out) {
    if (!v.isNumber()) return expectedValue("a whole number", v);
    const double d = v.asNumber();
    if (d != std::floor(d)) return "expected a whole number, found " + v.describe();
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return "whole number out of range";
    out = static_cast<int>(d);
    return {};
}
std::string set(const Value& v, float& out) {
    if (!v.isNumber()) return expectedValue("a number", v);
    out = static_cast<float>(v.asNumber());
    return {};
}
std::string set(const Value& v, double& out) {
    if (!v.isNumber()) return expectedValue("a number", v);
    out = v.asNumber();
    return {};
}
std::string set(const Value& v, std::string& out) {
    if (!v.isString()) return expectedValue("a string", v);
    out = v.asString();
    return {};
}
template <int N, class V>
static std::string setVector(const Value& v, V& out) {
    if (N == 3 && v.isVec3()) { for (int i = 0; i < N; ++i) out[i] = v.asVec3()[i]; return {}; }
    if (!v.isArray() || v.asArray().size() != N) return "expected " + std::to_string(N) + " numbers, found " + v.kindName();
    for (int i = 0; i < N; ++i) {
        if (!v.asArray()[i].isNumber()) return "expected numbers";
        out[i] = static_cast<float>(v.asArray()[i].asNumber());
    }
    return {};
}
std::string set(const Value& v, Vec2& out) { return setVector<2>(v, out); }
std::string set(const Value& v, Vec3& out) { return setVector<3>(v, out); }
std::string set(const Value& v, Vec4& out) { return setVector<4>(v, out); }

std::string arraySize(const Json& j, std::size_t& n) {
    if (!j.is_array()) return expected("an array", j);
    n = j.size();
    return {};
}
const Json& arrayElement(const Json& j, std::size_t i) { return j[i]; }

Component* componentOfType(Object* o, bool (*isA)(const Component*)) {
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (isA(c.get())) return c.get();
    return nullptr;
}

std::string objectName(Object* o) { return o ? o->name() : std::string("null"); }

}  // namespace codec

std::string FieldCodec<Ref<Object>>::set(const Value& val, Ref<Object>& out) {
    if (val.isNull()) { out = nullptr; return {}; }
    if (val.isObject()) { out = val.asObject(); return {}; }
    if (val.isComponent()) { out = &val.asComponent()->object(); return {}; }
    return std::string("expected an object, found ") + val.kindName();
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view n) const {
    for (const OperationInfo& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

const StaticField* StaticGroup::find(std::string_view n) const {
    for (const StaticField& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

TypeInfo& Registry::slot(std::string name, std::type_index cppType) {
    if (auto it = byName_.find(name); it != byName_.end()) return *it->second;
    types_.push_back(std::make_unique<TypeInfo>());
    TypeInfo& info = *types_.back();
    info.name = name;
    info.cppType = cppType;
    byName_[std::move(name)] = &info;
    byType_[cppType] = &info;
    return info;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index cppType) const {
    auto it = byType_.find(cppType);
    return it == byType_.end() ? nullptr : it->second;
}

StaticGroup& Registry::group(std::string name) {
    for (auto& g : groups_)
        if (g->name == name) return *g;
    groups_.push_back(std::make_unique<StaticGroup>());
    groups_.back()->name = std::move(name);
    return *groups_.back();
}

const StaticGroup* Registry::findGroup(std::string_view name) const {
    for (auto& g : groups_)
        if (g->name == name) return g.get();
    return nullptr;
}

std::string Registry::callOperation(Component& target, const OperationInfo& op, const Value& arg, Value* result) {
    Value converted;
    switch (op.arg) {
        case ArgKind::None:
            break;
        case ArgKind::Bool:
            if (!arg.isBool()) return "operation " + op.name + " takes true or false, given " + arg.describe();
            converted = arg;
            break;
        case ArgKind::Int:
            if (!arg.isNumber() || arg.asNumber() != std::floor(arg.asNumber()))
                return "operation " + op.name + " takes a whole number, given " + arg.describe();
            converted = Value(arg.asInt());
            break;
        case ArgKind::Float:
            if (!arg.isNumber()) return "operation " + op.name + " takes a number, given " + arg.describe();
            converted = Value(arg.asNumber());
            break;
        case ArgKind::String:
            if (!arg.isString()) return "operation " + op.name + " takes a string, given " + arg.describe();
            converted = arg;
            break;
    }
    Value r = op.call(target, converted);
    if (result) *result = std::move(r);
    return {};
}

}  // namespace bp
