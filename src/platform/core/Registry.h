// The type registry: every component type's name, its fields and its operations,
// by name. The scene loader sets fields through it; buttons, animation events,
// named messages, delayed calls and scenario scripts read fields and call
// operations through it. The static game state registers as a named group.
//
//   TypeInfo / FieldInfo / OperationInfo  what one registered type offers
//   FieldCodec<T>                         how a C++ field type meets JSON and Value
//   TypeBuilder<T>                        the fluent registration calls
//   StaticGroup                           fields of static state ("state.X")
//   Registry                              lookup by name and by C++ type
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace bp {

class Component;
class Object;
using Json = nlohmann::json;

// Resolves references while a scene or prefab is built; implemented by the loader.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // `j` names an object (id, "id/Child/Path", {"prefab": NAME} or null). `assign`
    // runs once every object exists and returns an error text or "".
    virtual std::string deferObject(const Json& j, std::function<std::string(Object*)> assign) = 0;
};

// Maps references into a copied subtree onto the copies; others stay as they are.
class CloneMap {
public:
    virtual ~CloneMap() = default;
    virtual Object* map(Object* o) const = 0;
    virtual Component* map(Component* c) const = 0;
};

enum class ArgKind { None, Bool, Int, Float, String };
const char* argKindName(ArgKind k);

namespace codec {
// Leaf conversions; each returns an error text, "" when the value was taken.
std::string load(const Json& j, bool& out);
std::string load(const Json& j, int& out);
std::string load(const Json& j, float& out);
std::string load(const Json& j, double& out);
std::string load(const Json& j, std::string& out);
std::string load(const Json& j, Vec2& out);
std::string load(const Json& j, Vec3& out);
std::string load(const Json& j, Vec4& out);
std::string set(const Value& v, bool& out);
std::string set(const Value& v, int& out);
std::string set(const Value& v, float& out);
std::string set(const Value& v, double& out);
std::string set(const Value& v, std::string& out);
std::string set(const Value& v, Vec2& out);
std::string set(const Value& v, Vec3& out);
std::string set(const Value& v, Vec4& out);
inline Value get(bool v) { return Value(v); }
inline Value get(int v) { return Value(v); }
inline Value get(float v) { return Value(v); }
inline Value get(double v) { return Value(v); }
inline Value get(const std::string& v) { return Value(v); }
inline Value get(const Vec2& v) { return Value(Value::Array{Value(v.x), Value(v.y)}); }
inline Value get(const Vec3& v) { return Value(v); }
inline Value get(const Vec4& v) { return Value(Value::Array{Value(v.x), Value(v.y), Value(v.z), Value(v.w)}); }
template <class T> const char* kindOf();
template <> inline const char* kindOf<bool>() { return "bool"; }
template <> inline const char* kindOf<int>() { return "int"; }
template <> inline const char* kindOf<float>() { return "float"; }
template <> inline const char* kindOf<double>() { return "float"; }
template <> inline const char* kindOf<std::string>() { return "string"; }
template <> inline const char* kindOf<Vec2>() { return "vector2"; }
template <> inline const char* kindOf<Vec3>() { return "vector3"; }
template <> inline const char* kindOf<Vec4>() { return "colour"; }

// Arrays are walked through these so this header needs no full JSON type.
std::string arraySize(const Json& j, std::size_t& n);
const Json& arrayElement(const Json& j, std::size_t i);
std::string describeJson(const Json& j);
std::string loadEnum(const Json& j, int& out);
Component* componentOfType(Object* o, bool (*isA)(const Component*));
std::string objectName(Object* o);
}  // namespace codec

template <class T>
struct FieldCodec {
    static_assert(std::is_enum_v<T> || std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                      std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                      std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>,
                  "this field type cannot be registered");
    static std::string kind() {
        if constexpr (std::is_enum_v<T>) return "int"; else return codec::kindOf<T>();
    }
    static std::string load(const Json& j, T& out, LoadContext&) {
        if constexpr (std::is_enum_v<T>) {
            int i = 0;
            std::string err = codec::loadEnum(j, i);
            if (err.empty()) out = static_cast<T>(i);
            return err;
        } else {
            return codec::load(j, out);
        }
    }
    static Value get(const T& v) {
        if constexpr (std::is_enum_v<T>) return Value(static_cast<int>(v)); else return codec::get(v);
    }
    static std::string set(const Value& val, T& out) {
        if constexpr (std::is_enum_v<T>) {
            int i = 0;
            std::string err = codec::set(val, i);
            if (err.empty()) out = static_cast<T>(i);
            return err;
        } else {
            return codec::set(val, out);
        }
    }
    static void copy(const T& src, T& dst, const CloneMap&) { dst = src; }
};

template <>
struct FieldCodec<Ref<Object>> {
    static std::string kind() { return "object"; }
    static std::string load(const Json& j, Ref<Object>& out, LoadContext& ctx) {
        return ctx.deferObject(j, [&out](Object* o) { out = o; return std::string(); });
    }
    static Value get(const Ref<Object>& v) { return Value(v.get()); }
    static std::string set(const Value& val, Ref<Object>& out);
    static void copy(const Ref<Object>& src, Ref<Object>& dst, const CloneMap& m) { dst = m.map(src.get()); }
};

template <class C>
struct FieldCodec<Ref<C>> {
    static_assert(std::is_base_of_v<Component, C>, "Ref fields point at objects or components");
    static bool isA(const Component* c) { return dynamic_cast<const C*>(c) != nullptr; }
    static std::string kind() { return "component"; }
    static std::string load(const Json& j, Ref<C>& out, LoadContext& ctx) {
        return ctx.deferObject(j, [&out](Object* o) -> std::string {
            if (!o) { out = nullptr; return {}; }
            Component* c = codec::componentOfType(o, &isA);
            if (!c) return "object \"" + codec::objectName(o) + "\" has no component of the field's type";
            out = static_cast<C*>(c);
            return {};
        });
    }
    static Value get(const Ref<C>& v) { return Value(static_cast<Component*>(v.get())); }
    static std::string set(const Value& val, Ref<C>& out) {
        if (val.isNull()) { out = nullptr; return {}; }
        if (val.isComponent())
            if (C* c = dynamic_cast<C*>(val.asComponent())) { out = c; return {}; }
        if (val.isObject())
            if (Component* c = codec::componentOfType(val.asObject(), &isA)) { out = static_cast<C*>(c); return {}; }
        return std::string("expected a component of the field's type, found ") + val.kindName();
    }
    static void copy(const Ref<C>& src, Ref<C>& dst, const CloneMap& m) {
        dst = static_cast<C*>(m.map(static_cast<Component*>(src.get())));
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static std::string kind() { return "array of " + FieldCodec<E>::kind(); }
    static std::string load(const Json& j, std::vector<E>& out, LoadContext& ctx) {
        std::size_t n = 0;
        if (std::string err = codec::arraySize(j, n); !err.empty()) return err;
        // Sized once: element references are filled in later through their addresses.
        out.assign(n, E{});
        for (std::size_t i = 0; i < n; ++i) {
            std::string err = FieldCodec<E>::load(codec::arrayElement(j, i), out[i], ctx);
            if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
        }
        return {};
    }
    static Value get(const std::vector<E>& v) {
        Value::Array a;
        a.reserve(v.size());
        for (const E& e : v) a.push_back(FieldCodec<E>::get(e));
        return Value(std::move(a));
    }
    static std::string set(const Value& val, std::vector<E>& out) {
        if (!val.isArray()) return std::string("expected an array, found ") + val.kindName();
        std::vector<E> tmp(val.asArray().size());
        for (std::size_t i = 0; i < tmp.size(); ++i) {
            std::string err = FieldCodec<E>::set(val.asArray()[i], tmp[i]);
            if (!err.empty()) return "[" + std::to_string(i) + "]: " + err;
        }
        out = std::move(tmp);
        return {};
    }
    static void copy(const std::vector<E>& src, std::vector<E>& dst, const CloneMap& m) {
        dst.assign(src.size(), E{});
        for (std::size_t i = 0; i < src.size(); ++i) FieldCodec<E>::copy(src[i], dst[i], m);
    }
};

struct FieldInfo {
    std::string name;
    std::string kind;
    std::function<Value(const Component&)> get;
    std::function<std::string(Component&, const Value&)> set;
    std::function<std::string(Component&, const Json&, LoadContext&)> load;
    std::function<void(const Component&, Component&, const CloneMap&)> copy;
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    bool returnsValue = false;
    // The argument is converted to `arg` by the caller (see Registry::callOperation).
    std::function<Value(Component&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType{typeid(void)};
    std::function<std::unique_ptr<Component>()> create;
    bool (*isA)(const Component*) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F, class C>
    TypeBuilder& field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        using Codec = FieldCodec<F>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = Codec::kind();
        f.get = [member](const Component& c) { return Codec::get(static_cast<const T&>(c).*member); };
        f.set = [member](Component& c, const Value& v) { return Codec::set(v, static_cast<T&>(c).*member); };
        f.load = [member](Component& c, const Json& j, LoadContext& ctx) {
            return Codec::load(j, static_cast<T&>(c).*member, ctx);
        };
        f.copy = [member](const Component& s, Component& d, const CloneMap& m) {
            Codec::copy(static_cast<const T&>(s).*member, static_cast<T&>(d).*member, m);
        };
        replace(info_.fields, std::move(f));
        return *this;
    }

    // Takes over every field and operation of an already registered base type.
    template <class B>
    TypeBuilder& base(const TypeInfo& baseInfo) {
        static_assert(std::is_base_of_v<B, T>);
        for (const FieldInfo& f : baseInfo.fields) replace(info_.fields, FieldInfo(f));
        for (const OperationInfo& o : baseInfo.operations) replace(info_.operations, OperationInfo(o));
        return *this;
    }

    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)()) {
        return add(std::move(name), ArgKind::None, false, [fn](Component& c, const Value&) {
            (static_cast<T&>(c).*fn)();
            return Value();
        });
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(bool)) {
        return add(std::move(name), ArgKind::Bool, false, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(v.asBool());
            return Value();
        });
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(int)) {
        return add(std::move(name), ArgKind::Int, false, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(static_cast<int>(v.asInt()));
            return Value();
        });
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(float)) {
        return add(std::move(name), ArgKind::Float, false, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(static_cast<float>(v.asNumber()));
            return Value();
        });
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(std::string)) {
        return add(std::move(name), ArgKind::String, false, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(v.asString());
            return Value();
        });
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(const std::string&)) {
        return add(std::move(name), ArgKind::String, false, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(v.asString());
            return Value();
        });
    }
    // Queries with no argument whose answer scripts and tests may read.
    template <class C, class R>
    TypeBuilder& op(std::string name, R (C::*fn)()) {
        return add(std::move(name), ArgKind::None, true, [fn](Component& c, const Value&) {
            return Value((static_cast<T&>(c).*fn)());
        });
    }

private:
    template <class Info>
    static void replace(std::vector<Info>& list, Info&& item) {
        for (Info& existing : list)
            if (existing.name == item.name) { existing = std::move(item); return; }
        list.push_back(std::move(item));
    }
    TypeBuilder& add(std::string name, ArgKind arg, bool returns, std::function<Value(Component&, const Value&)> fn) {
        replace(info_.operations, OperationInfo{std::move(name), arg, returns, std::move(fn)});
        return *this;
    }
    TypeInfo& info_;
};

struct StaticField {
    std::string name;
    std::string kind;
    std::function<Value()> get;
    std::function<std::string(const Value&)> set;
};

struct StaticGroup {
    std::string name;
    std::vector<StaticField> fields;

    template <class F>
    StaticGroup& field(std::string fieldName, F* ptr) {
        using Codec = FieldCodec<F>;
        fields.push_back(StaticField{std::move(fieldName), Codec::kind(), [ptr] { return Codec::get(*ptr); },
                                     [ptr](const Value& v) { return Codec::set(v, *ptr); }});
        return *this;
    }
    const StaticField* find(std::string_view n) const;
};

class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    template <class T>
    TypeBuilder<T> add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        TypeInfo& info = slot(std::move(name), typeid(T));
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        info.isA = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        return TypeBuilder<T>(info);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index cppType) const;
    template <class T>
    const TypeInfo* of() const { return find(std::type_index(typeid(T))); }

    StaticGroup& group(std::string name);
    const StaticGroup* findGroup(std::string_view name) const;

    // Calls `op` on `target` with `arg` converted to the operation's argument kind.
    // Returns an error text ("" on success); `result` receives a query's answer.
    static std::string callOperation(Component& target, const OperationInfo& op, const Value& arg, Value* result = nullptr);

private:
    TypeInfo& slot(std::string name, std::type_index cppType);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::unique_ptr<StaticGroup>> groups_;
};

}  // namespace bp
