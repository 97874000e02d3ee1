/*
 * Converts JSON and Value data into C++ fields and keeps the by-name tables of component types,
 * static groups and scene settings. JSON enters through the load overloads and a Value through the
 * set overloads; both check first and write `out` once the input is accepted, reporting refusals
 * through `error`. Operation calls pass their argument through convertArgument before the stored
 * function runs. The registry owns its types and groups on the heap, so the lookup maps and
 * callers can hold plain pointers while more are registered.
 */
#include "platform/core/Registry.h"

#include <algorithm>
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
    // Reached when the value is outside the enum, since every enumerator returns above.
    return "?";
}

namespace codec {

// A double a float cannot hold would become infinity, which bodies and layout
// then spread through the scene.
bool toFloat(double d, float& out, std::string& error) {
    // Tested as a double, before the cast, because narrowing an out-of-range double is undefined.
    // NaN needs the isfinite test, as it compares false with any limit. 1e39 is refused, while
    // 1e-50 passes and becomes 0.
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) {
        error = "number out of range";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Names the JSON type for the "found ..." half of a message, never the value itself. Signed and
// unsigned integers read the same to the user, so they share one wording.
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

namespace {

// Takes `why` by value, so callers may build the new message out of the old `error`: the text is
// complete before `error` is overwritten. Returning false lets a check refuse in one statement.
bool fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}
bool expected(std::string& error, const char* what, const Json& j) {
    return fail(error, std::string("expected ") + what + ", found " + describeJson(j));
}
bool expectedValue(std::string& error, const char* what, const Value& v) {
    return fail(error, std::string("expected ") + what + ", found " + v.kindName());
}


// A wrong length is reported like a wrong type: [1, 2] for a Vec3 gives "expected an array of 3
// numbers, found an array". The element index is added when a number is there but cannot be taken,
// so [0, 1e39, 0] gives "an array of 3 numbers: [1]: number out of range".
template <int N, class V>
bool loadVector(const Json& j, V& out, const char* what, std::string& error) {
    if (!j.is_array() || j.size() != N) return expected(error, what, j);
    // Elements are gathered in a copy, so a bad third number does not leave the first two written
    // to `out`.
    V v = out;
    for (int i = 0; i < N; ++i) {
        float f = 0.f;
        if (!j[i].is_number()) return expected(error, what, j);
        if (!load(j[i], f, error)) return fail(error, std::string(what) + ": [" + std::to_string(i) + "]: " + error);
        v[i] = f;
    }
    out = v;
    return true;
}

template <int N, class V>
bool setVector(const Value& v, V& out, std::string& error) {
    // A Value has a form of its own for three-component vectors, which fits a Vec3 field directly.
    // For the other sizes that form is not an array and is refused just below.
    if (N == 3 && v.isVec3()) {
        for (int i = 0; i < N; ++i) out[i] = v.asVec3()[i];
        return true;
    }
    if (!v.isArray() || v.asArray().size() != N)
        return fail(error, "expected " + std::to_string(N) + " numbers, found " + v.kindName());
    // Filled apart from `out` for the same reason as in loadVector: a refusal partway through must
    // not leave a half-written vector.
    V r = out;
    for (int i = 0; i < N; ++i) {
        if (!v.asArray()[i].isNumber()) return fail(error, "expected numbers");
        if (!toFloat(v.asArray()[i].asNumber(), r[i], error)) return fail(error, "[" + std::to_string(i) + "]: " + error);
    }
    out = r;
    return true;
}

}  // namespace

bool load(const Json& j, bool& out, std::string& error) {
    if (!j.is_boolean()) return expected(error, "true or false", j);
    out = j.get<bool>();
    return true;
}

bool load(const Json& j, int& out, std::string& error) {
    // Goes by the JSON type, not the numeric value: 2 is taken, but 2.0 is stored as a floating
    // number and refused. The Value overload of set does take 2.0.
    if (!j.is_number_integer()) return expected(error, "a whole number", j);
    const auto v = j.get<long long>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return fail(error, "whole number out of range");
    out = static_cast<int>(v);
    return true;
}

bool load(const Json& j, double& out, std::string& error) {
    if (!j.is_number()) return expected(error, "a number", j);
    const double d = j.get<double>();
    if (!std::isfinite(d)) return fail(error, "number is not finite");
    out = d;
    return true;
}

// Goes through the double overload for the type check, then toFloat for the narrower range. `d` is
// local, so `out` changes only if both succeed.
bool load(const Json& j, float& out, std::string& error) {
    double d = 0;
    if (!load(j, d, error)) return false;
    return toFloat(d, out, error);
}

bool load(const Json& j, std::string& out, std::string& error) {
    if (!j.is_string()) return expected(error, "a string", j);
    out = j.get<std::string>();
    return true;
}

bool load(const Json& j, Vec2& out, std::string& error) { return loadVector<2>(j, out, "an array of 2 numbers", error); }
bool load(const Json& j, Vec3& out, std::string& error) { return loadVector<3>(j, out, "an array of 3 numbers", error); }
bool load(const Json& j, Vec4& out, std::string& error) {
    // Colours may leave out alpha.
    if (j.is_array() && j.size() == 3) {
        // Three numbers are read as a Vec3 and given alpha 1, so [1, 0, 0] becomes (1, 0, 0, 1).
        // Arrays of another length fall through to the four-number form, whose message names both
        // lengths.
        Vec3 rgb{0.f};
        if (!loadVector<3>(j, rgb, "an array of 3 or 4 numbers", error)) return false;
        out = Vec4(rgb, 1.f);
        return true;
    }
    return loadVector<4>(j, out, "an array of 3 or 4 numbers", error);
}

bool set(const Value& v, bool& out, std::string& error) {
    if (!v.isBool()) return expectedValue(error, "true or false", v);
    out = v.asBool();
    return true;
}
bool set(const Value& v, int& out, std::string& error) {
    if (!v.isNumber()) return expectedValue(error, "a whole number", v);
    const double d = v.asNumber();
    // Also turns away NaN, which is unequal to itself. Infinity equals its own floor and gets past
    // here, so the range test that follows must stay ahead of the cast.
    if (d != std::floor(d)) return fail(error, "expected a whole number, found " + v.describe());
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return fail(error, "whole number out of range");
    out = static_cast<int>(d);
    return true;
}
bool set(const Value& v, float& out, std::string& error) {
    if (!v.isNumber()) return expectedValue(error, "a number", v);
    return toFloat(v.asNumber(), out, error);
}
bool set(const Value& v, double& out, std::string& error) {
    if (!v.isNumber()) return expectedValue(error, "a number", v);
    if (!std::isfinite(v.asNumber())) return fail(error, "number is not finite");
    out = v.asNumber();
    return true;
}
bool set(const Value& v, std::string& out, std::string& error) {
    if (!v.isString()) return expectedValue(error, "a string", v);
    out = v.asString();
    return true;
}
bool set(const Value& v, Vec2& out, std::string& error) { return setVector<2>(v, out, error); }
bool set(const Value& v, Vec3& out, std::string& error) { return setVector<3>(v, out, error); }
// Needs all four numbers; the short form without alpha is accepted from JSON only.
bool set(const Value& v, Vec4& out, std::string& error) { return setVector<4>(v, out, error); }

bool arraySize(const Json& j, std::size_t& n, std::string& error) {
    if (!j.is_array()) return expected(error, "an array", j);
    n = j.size();
    return true;
}
// The index is not checked here: `i` must be below the size that arraySize gave for the same `j`.
const Json& arrayElement(const Json& j, std::size_t i) { return j[i]; }

// Checks only that the value is a string. FieldCodec then looks the word up in the enum's table
// and uses unknownWord for the message when it is not there.
bool loadWord(const Json& j, std::string& word, const std::string& allowed, std::string& error) {
    if (!j.is_string()) return fail(error, "expected one of " + allowed + ", found " + describeJson(j));
    word = j.get<std::string>();
    return true;
}

bool setWord(const Value& v, std::string& word, const std::string& allowed, std::string& error) {
    if (!v.isString()) return fail(error, "expected one of " + allowed + ", found " + v.kindName());
    word = v.asString();
    return true;
}

std::string unknownWord(const std::string& word, const std::string& allowed) {
    return "unknown value \"" + word + "\"; expected one of " + allowed;
}

// The first match in the object's component order wins when several fit. The `isA` that FieldCodec
// passes is a dynamic_cast test, so a component derived from the wanted type counts too. A null
// object gives null.
Component* componentOfType(Object* o, bool (*isA)(const Component*)) {
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (isA(c.get())) return c.get();
    return nullptr;
}

std::string objectName(Object* o) { return o ? o->name() : std::string("null"); }

}  // namespace codec

// Null clears the reference, and a component stands for the object it belongs to, so a caller
// holding either can set an object field.
bool FieldCodec<Ref<Object>>::set(const Value& val, Ref<Object>& out, std::string& error) {
    if (val.isNull()) { out = nullptr; return true; }
    if (val.isObject()) { out = val.asObject(); return true; }
    if (val.isComponent()) { out = &val.asComponent()->object(); return true; }
    error = std::string("expected an object, found ") + val.kindName();
    return false;
}

// A linear search by exact name. The pointer leads into the `fields` vector, so adding fields to
// this type later can invalidate it.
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

const StaticOperation* StaticGroup::findOperation(std::string_view n) const {
    for (const StaticOperation& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

// A known name gives back its existing entry, so adding it again goes on with the same fields and
// operations instead of starting an empty type.
TypeInfo& Registry::slot(std::string name, std::type_index cppType) {
    if (auto it = byName_.find(name); it != byName_.end()) return *it->second;
    // Each TypeInfo has its own allocation, so growing `types_` moves only the owning pointers.
    // The maps and any TypeBuilder still at work keep valid addresses.
    types_.push_back(std::make_unique<TypeInfo>());
    TypeInfo& info = *types_.back();
    info.name = name;
    info.cppType = cppType;
    // The name was copied into the entry above, so the parameter can be moved into the map key
    // here.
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

// Finds the group or makes an empty one, so registration code in several places can add to the
// same name. The returned reference survives later additions, as groups are allocated one by one.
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

void Registry::addSceneSetting(std::string key, SettingCheck check) {
    // A repeated key replaces the earlier check, which keeps one check for each key.
    for (auto& [k, c] : settings_)
        if (k == key) { c = std::move(check); return; }
    settings_.emplace_back(std::move(key), std::move(check));
}

// Null means nobody registered the key. The result points into `settings_`, so use it before the
// next addSceneSetting, which may move the entries.
const Registry::SettingCheck* Registry::sceneSetting(std::string_view key) const {
    for (const auto& [k, c] : settings_)
        if (k == key) return &c;
    return nullptr;
}

std::vector<std::string> Registry::sceneSettings() const {
    std::vector<std::string> out;
    for (const auto& [k, c] : settings_) out.push_back(k);
    // Sorts the copy; `settings_` itself stays in registration order.
    std::sort(out.begin(), out.end());
    return out;
}

// Walks the owning vector rather than the hash maps, whose order is unspecified. The registry
// still owns what the pointers lead to.
std::vector<const TypeInfo*> Registry::types() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

std::vector<const StaticGroup*> Registry::groups() const {
    std::vector<const StaticGroup*> out;
    for (const auto& g : groups_) out.push_back(g.get());
    return out;
}

namespace {

// The caller's argument as the operation's parameter kind: whole numbers given as
// 2.0 are taken, text for a number is not.
bool convertArgument(const std::string& opName, ArgKind kind, const Value& given, Value& out, std::string& error) {
    switch (kind) {
        case ArgKind::None:
            // Whatever was given is ignored and `out` stays as the caller made it.
            return true;
        case ArgKind::Bool:
            if (!given.isBool()) return codec::fail(error, "operation " + opName + " takes true or false, given " + given.describe());
            out = given;
            return true;
        case ArgKind::Int:
            // NaN fails the floor comparison and infinity fails the limits, so asInt is reached
            // only with a whole number an int can hold.
            if (!given.isNumber() || given.asNumber() != std::floor(given.asNumber()) ||
                given.asNumber() < static_cast<double>(std::numeric_limits<int>::min()) ||
                given.asNumber() > static_cast<double>(std::numeric_limits<int>::max()))
                return codec::fail(error, "operation " + opName + " takes a whole number, given " + given.describe());
            out = Value(given.asInt());
            return true;
        case ArgKind::Float:
            if (!given.isNumber()) return codec::fail(error, "operation " + opName + " takes a number, given " + given.describe());
            // `f` only probes the range; the full double is passed on and narrowed when the
            // operation takes its argument. The reason toFloat writes is then replaced by one that
            // names the operation.
            if (float f = 0.f; !codec::toFloat(given.asNumber(), f, error))
                return codec::fail(error, "operation " + opName + " takes a number in the float range, given " + given.describe());
            out = Value(given.asNumber());
            return true;
        case ArgKind::String:
            if (!given.isString()) return codec::fail(error, "operation " + opName + " takes a string, given " + given.describe());
            out = given;
            return true;
    }
    return codec::fail(error, "operation " + opName + " has an unknown argument kind");
}

}  // namespace

// The stored function casts `target` to its registered type without a check, so `op` must come
// from the TypeInfo of the target's own type or one of its bases. When the argument is refused,
// the operation does not run and `result` is left alone.
bool Registry::callOperation(Component& target, const OperationInfo& op, const Value& arg, Value* result,
                             std::string& error) {
    // Kept as a local until the call returns, because string parameters are taken from it by
    // reference or view.
    Value converted;
    if (!convertArgument(op.name, op.arg, arg, converted, error)) return false;
    Value r = op.call(target, converted);
    if (result) *result = std::move(r);
    return true;
}

// The same steps for static state, with the engine handed over in place of a component. The answer
// is dropped when `result` is null, but the operation still runs.
bool Registry::callOperation(Engine& engine, const StaticOperation& op, const Value& arg, Value* result,
                             std::string& error) {
    Value converted;
    if (!convertArgument(op.name, op.arg, arg, converted, error)) return false;
    Value r = op.call(engine, converted);
    if (result) *result = std::move(r);
    return true;
}

}  // namespace bp
