// The type registry: every component type's name, its fields and its operations,
// by name. The scene loader sets fields through it; buttons, animation events,
// named messages, delayed calls and scenario scripts read fields and call
// operations through it. The static game state registers as a named group.
//
//   TypeInfo / FieldInfo / OperationInfo  what one registered type offers
//   FieldCodec<T>                         how a C++ field type meets JSON and Value
//                                         (enums with an EnumNames table as words)
//   operation_detail                      what an operation may take and give back
//   TypeBuilder<T>                        the fluent registration calls
//   StaticGroup                           fields and operations of static state ("state.X")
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
#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace bp {

class Component;
class Engine;
class Object;
using Json = nlohmann::json;

// Resolves references while a scene or prefab is built; implemented by the loader.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // `j` names an object (id, "id/Child/Path", {"prefab": NAME} or null). `assign`
    // runs once every object exists; it returns false with `error` set when the
    // object does not fit. False here when `j` is no reference at all (an `error`
    // left empty means the loader has recorded the reason itself).
    virtual bool deferObject(const Json& j, std::function<bool(Object*, std::string& error)> assign, std::string& error) = 0;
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

// Every conversion below has the engine's one error shape: true when the value was
// taken; false, with `out` untouched and `error` saying why, when it was not.
namespace codec {
bool load(const Json& j, bool& out, std::string& error);
bool load(const Json& j, int& out, std::string& error);
bool load(const Json& j, float& out, std::string& error);
bool load(const Json& j, double& out, std::string& error);
bool load(const Json& j, std::string& out, std::string& error);
bool load(const Json& j, Vec2& out, std::string& error);
bool load(const Json& j, Vec3& out, std::string& error);
bool load(const Json& j, Vec4& out, std::string& error);
bool set(const Value& v, bool& out, std::string& error);
bool set(const Value& v, int& out, std::string& error);
bool set(const Value& v, float& out, std::string& error);
bool set(const Value& v, double& out, std::string& error);
bool set(const Value& v, std::string& out, std::string& error);
bool set(const Value& v, Vec2& out, std::string& error);
bool set(const Value& v, Vec3& out, std::string& error);
bool set(const Value& v, Vec4& out, std::string& error);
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
bool arraySize(const Json& j, std::size_t& n, std::string& error);
const Json& arrayElement(const Json& j, std::size_t i);
std::string describeJson(const Json& j);
// The float nearest `d`; false (with a reason) for a double no float can hold.
bool toFloat(double d, float& out, std::string& error);
// The word of an enum field: a string from the scene or a script; `allowed` lists
// the table for the message when it is none.
bool loadWord(const Json& j, std::string& word, const std::string& allowed, std::string& error);
bool setWord(const Value& v, std::string& word, const std::string& allowed, std::string& error);
std::string unknownWord(const std::string& word, const std::string& allowed);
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
        if constexpr (NamedEnum<T>) return "one of " + enumNameList<T>();
        else if constexpr (std::is_enum_v<T>) return "int";
        else return codec::kindOf<T>();
    }
    static bool load(const Json& j, T& out, LoadContext&, std::string& error) {
        if constexpr (NamedEnum<T>) {
            std::string word;
            return codec::loadWord(j, word, enumNameList<T>(), error) && fromWord(word, out, error);
        } else if constexpr (std::is_enum_v<T>) {
            int i = 0;
            if (!codec::load(j, i, error)) return false;
            out = static_cast<T>(i);
            return true;
        } else {
            return codec::load(j, out, error);
        }
    }
    static Value get(const T& v) {
        if constexpr (NamedEnum<T>) return Value(std::string(enumName(v)));
        else if constexpr (std::is_enum_v<T>) return Value(static_cast<int>(v));
        else return codec::get(v);
    }
    static bool set(const Value& val, T& out, std::string& error) {
        if constexpr (NamedEnum<T>) {
            std::string word;
            return codec::setWord(val, word, enumNameList<T>(), error) && fromWord(word, out, error);
        } else if constexpr (std::is_enum_v<T>) {
            int i = 0;
            if (!codec::set(val, i, error)) return false;
            out = static_cast<T>(i);
            return true;
        } else {
            return codec::set(val, out, error);
        }
    }
    static void copy(const T& src, T& dst, const CloneMap&) { dst = src; }

private:
    static bool fromWord(const std::string& word, T& out, std::string& error) {
        if constexpr (NamedEnum<T>) {
            if (enumFromName(word, out)) return true;
            error = codec::unknownWord(word, enumNameList<T>());
        }
        return false;
    }
};

template <>
struct FieldCodec<Ref<Object>> {
    static std::string kind() { return "object"; }
    static bool load(const Json& j, Ref<Object>& out, LoadContext& ctx, std::string& error) {
        return ctx.deferObject(j, [&out](Object* o, std::string&) { out = o; return true; }, error);
    }
    static Value get(const Ref<Object>& v) { return Value(v.get()); }
    static bool set(const Value& val, Ref<Object>& out, std::string& error);
    static void copy(const Ref<Object>& src, Ref<Object>& dst, const CloneMap& m) { dst = m.map(src.get()); }
};

template <class C>
struct FieldCodec<Ref<C>> {
    static_assert(std::is_base_of_v<Component, C>, "Ref fields point at objects or components");
    static bool isA(const Component* c) { return dynamic_cast<const C*>(c) != nullptr; }
    static std::string kind() { return "component"; }
    static bool load(const Json& j, Ref<C>& out, LoadContext& ctx, std::string& error) {
        return ctx.deferObject(j, [&out](Object* o, std::string& err) {
            if (!o) { out = nullptr; return true; }
            Component* c = codec::componentOfType(o, &isA);
            if (!c) {
                err = "object \"" + codec::objectName(o) + "\" has no component of the field's type";
                return false;
            }
            out = static_cast<C*>(c);
            return true;
        }, error);
    }
    static Value get(const Ref<C>& v) { return Value(static_cast<Component*>(v.get())); }
    static bool set(const Value& val, Ref<C>& out, std::string& error) {
        if (val.isNull()) { out = nullptr; return true; }
        if (val.isComponent())
            if (C* c = dynamic_cast<C*>(val.asComponent())) { out = c; return true; }
        if (val.isObject())
            if (Component* c = codec::componentOfType(val.asObject(), &isA)) { out = static_cast<C*>(c); return true; }
        error = std::string("expected a component of the field's type, found ") + val.kindName();
        return false;
    }
    static void copy(const Ref<C>& src, Ref<C>& dst, const CloneMap& m) {
        dst = static_cast<C*>(m.map(static_cast<Component*>(src.get())));
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static std::string kind() { return "array of " + FieldCodec<E>::kind(); }
    static bool load(const Json& j, std::vector<E>& out, LoadContext& ctx, std::string& error) {
        std::size_t n = 0;
        if (!codec::arraySize(j, n, error)) return false;
        // Sized once: element references are filled in later through their addresses.
        out.assign(n, E{});
        for (std::size_t i = 0; i < n; ++i)
            if (!FieldCodec<E>::load(codec::arrayElement(j, i), out[i], ctx, error)) {
                if (!error.empty()) error = "[" + std::to_string(i) + "]: " + error;
                return false;
            }
        return true;
    }
    static Value get(const std::vector<E>& v) {
        Value::Array a;
        a.reserve(v.size());
        for (const E& e : v) a.push_back(FieldCodec<E>::get(e));
        return Value(std::move(a));
    }
    static bool set(const Value& val, std::vector<E>& out, std::string& error) {
        if (!val.isArray()) {
            error = std::string("expected an array, found ") + val.kindName();
            return false;
        }
        std::vector<E> tmp(val.asArray().size());
        for (std::size_t i = 0; i < tmp.size(); ++i)
            if (!FieldCodec<E>::set(val.asArray()[i], tmp[i], error)) {
                error = "[" + std::to_string(i) + "]: " + error;
                return false;
            }
        out = std::move(tmp);
        return true;
    }
    static void copy(const std::vector<E>& src, std::vector<E>& dst, const CloneMap& m) {
        dst.assign(src.size(), E{});
        for (std::size_t i = 0; i < src.size(); ++i) FieldCodec<E>::copy(src[i], dst[i], m);
    }
};

// What an operation may take and give back. Arguments: bool, int, float or a
// string (by value, const reference or view); the caller's Value has already been
// checked against `kind` (Registry::callOperation). Results: nothing, anything a
// field codec can turn into a Value, or a pointer to a component or an object.
namespace operation_detail {
template <class A> struct Arg;
template <> struct Arg<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool from(const Value& v) { return v.asBool(); }
};
template <> struct Arg<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int from(const Value& v) { return static_cast<int>(v.asInt()); }
};
template <> struct Arg<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float from(const Value& v) { return static_cast<float>(v.asNumber()); }
};
template <> struct Arg<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static const std::string& from(const Value& v) { return v.asString(); }
};
template <> struct Arg<std::string_view> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string_view from(const Value& v) { return v.asString(); }
};

template <class R>
Value result(R&& r) {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Component, std::remove_cv_t<std::remove_pointer_t<D>>>)
        return Value(const_cast<Component*>(static_cast<const Component*>(r)));
    else if constexpr (std::is_pointer_v<D> && std::is_same_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>)
        return Value(const_cast<Object*>(r));
    else
        return FieldCodec<D>::get(r);
}

// Runs `call` with the argument taken out of `v` (none when A is void) and turns
// its answer into a Value (none when R is void).
template <class R, class A, class Call>
Value run(Call&& call, const Value& v) {
    if constexpr (std::is_void_v<A>) {
        if constexpr (std::is_void_v<R>) { call(); return Value(); }
        else return result(call());
    } else {
        if constexpr (std::is_void_v<R>) { call(Arg<std::remove_cvref_t<A>>::from(v)); return Value(); }
        else return result(call(Arg<std::remove_cvref_t<A>>::from(v)));
    }
}
}  // namespace operation_detail

// A by-value or const-reference parameter of one of the argument types.
template <class A>
concept OperationArgument = requires { operation_detail::Arg<std::remove_cvref_t<A>>::kind; } &&
                            (std::is_same_v<A, std::remove_cvref_t<A>> || std::is_same_v<A, const std::remove_cvref_t<A>&>);

template <class A>
constexpr ArgKind argKindOf() {
    if constexpr (std::is_void_v<A>) return ArgKind::None;
    else return operation_detail::Arg<std::remove_cvref_t<A>>::kind;
}

struct FieldInfo {
    std::string name;
    std::string kind;
    std::function<Value(const Component&)> get;
    std::function<bool(Component&, const Value&, std::string& error)> set;
    std::function<bool(Component&, const Json&, LoadContext&, std::string& error)> load;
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
        f.set = [member](Component& c, const Value& v, std::string& error) {
            return Codec::set(v, static_cast<T&>(c).*member, error);
        };
        f.load = [member](Component& c, const Json& j, LoadContext& ctx, std::string& error) {
            return Codec::load(j, static_cast<T&>(c).*member, ctx, error);
        };
        f.copy = [member](const Component& s, Component& d, const CloneMap& m) {
            Codec::copy(static_cast<const T&>(s).*member, static_cast<T&>(d).*member, m);
        };
        replace(info_.fields, std::move(f));
        return *this;
    }

    // A field the registry reads and writes through the component's own getter and
    // setter, so the component hears of every write (the loader's, a copy's, a
    // script's): a collider's shape fields, which the physics world must rebuild.
    // Plain values only; references are resolved through the member itself.
    template <class C, class G, class S>
    TypeBuilder& property(std::string name, G (C::*getter)() const, void (C::*setter)(S)) {
        static_assert(std::is_base_of_v<C, T>);
        using F = std::remove_cvref_t<G>;
        static_assert(std::is_same_v<F, std::remove_cvref_t<S>>, "the getter and the setter take the same type");
        static_assert(std::is_enum_v<F> || std::is_arithmetic_v<F> || std::is_same_v<F, std::string> ||
                          std::is_same_v<F, Vec2> || std::is_same_v<F, Vec3> || std::is_same_v<F, Vec4>,
                      "a property holds a plain value");
        using Codec = FieldCodec<F>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = Codec::kind();
        f.get = [getter](const Component& c) { return Codec::get((static_cast<const T&>(c).*getter)()); };
        f.set = [getter, setter](Component& c, const Value& v, std::string& error) {
            T& self = static_cast<T&>(c);
            F value = (self.*getter)();
            if (!Codec::set(v, value, error)) return false;
            (self.*setter)(value);
            return true;
        };
        f.load = [getter, setter](Component& c, const Json& j, LoadContext& ctx, std::string& error) {
            T& self = static_cast<T&>(c);
            F value = (self.*getter)();
            if (!Codec::load(j, value, ctx, error)) return false;
            (self.*setter)(value);
            return true;
        };
        f.copy = [getter, setter](const Component& s, Component& d, const CloneMap&) {
            (static_cast<T&>(d).*setter)((static_cast<const T&>(s).*getter)());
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

    // Any member function with no argument or one (see OperationArgument), with or
    // without a result. Of overloads the one of a registrable shape is taken; two
    // of the same shape (f(int), f(string_view)) need a cast to pick one.
    template <class C, class R>
    TypeBuilder& op(std::string name, R (C::*fn)()) {
        return member<C, R, void>(std::move(name), fn);
    }
    template <class C, class R>
    TypeBuilder& op(std::string name, R (C::*fn)() const) {
        return member<C, R, void>(std::move(name), fn);
    }
    template <class C, class R, OperationArgument A>
    TypeBuilder& op(std::string name, R (C::*fn)(A)) {
        return member<C, R, A>(std::move(name), fn);
    }
    template <class C, class R, OperationArgument A>
    TypeBuilder& op(std::string name, R (C::*fn)(A) const) {
        return member<C, R, A>(std::move(name), fn);
    }

private:
    template <class Info>
    static void replace(std::vector<Info>& list, Info&& item) {
        for (Info& existing : list)
            if (existing.name == item.name) { existing = std::move(item); return; }
        list.push_back(std::move(item));
    }
    template <class C, class R, class A, class Fn>
    TypeBuilder& member(std::string name, Fn fn) {
        static_assert(std::is_base_of_v<C, T>);
        auto call = [fn](Component& c, const Value& v) {
            T& self = static_cast<T&>(c);
            return operation_detail::run<R, A>([&](auto&&... a) -> decltype(auto) {
                return (self.*fn)(std::forward<decltype(a)>(a)...);
            }, v);
        };
        replace(info_.operations, OperationInfo{std::move(name), argKindOf<A>(), !std::is_void_v<R>, std::move(call)});
        return *this;
    }
    TypeInfo& info_;
};

struct StaticField {
    std::string name;
    std::string kind;
    // A constant (a key name, a store link): `set` refuses it.
    bool readOnly = false;
    std::function<Value()> get;
    std::function<bool(const Value&, std::string& error)> set;
};

// An operation of static state: a free function of the engine whose services it
// uses, with no argument or one, with or without a result.
struct StaticOperation {
    std::string name;
    ArgKind arg = ArgKind::None;
    bool returnsValue = false;
    std::function<Value(Engine&, const Value&)> call;
};

struct StaticGroup {
    std::string name;
    std::vector<StaticField> fields;
    std::vector<StaticOperation> operations;

    // A `const` variable registers as read-only.
    template <class F>
    StaticGroup& field(std::string fieldName, F* ptr) {
        using Codec = FieldCodec<std::remove_const_t<F>>;
        StaticField f{std::move(fieldName), Codec::kind(), std::is_const_v<F>, [ptr] { return Codec::get(*ptr); }, {}};
        if constexpr (std::is_const_v<F>) {
            f.set = [group = name, n = f.name](const Value&, std::string& error) {
                error = group + "." + n + " is a constant; it cannot be set";
                return false;
            };
        } else {
            f.set = [ptr](const Value& v, std::string& error) { return Codec::set(v, *ptr, error); };
        }
        fields.push_back(std::move(f));
        return *this;
    }

    template <class R>
    StaticGroup& op(std::string opName, R (*fn)(Engine&)) {
        return function<R, void>(std::move(opName), fn);
    }
    template <class R, OperationArgument A>
    StaticGroup& op(std::string opName, R (*fn)(Engine&, A)) {
        return function<R, A>(std::move(opName), fn);
    }

    const StaticField* find(std::string_view n) const;
    const StaticOperation* findOperation(std::string_view n) const;

private:
    template <class R, class A, class Fn>
    StaticGroup& function(std::string opName, Fn fn) {
        auto call = [fn](Engine& engine, const Value& v) {
            return operation_detail::run<R, A>([&](auto&&... a) -> decltype(auto) {
                return fn(engine, std::forward<decltype(a)>(a)...);
            }, v);
        };
        StaticOperation o{std::move(opName), argKindOf<A>(), !std::is_void_v<R>, std::move(call)};
        for (StaticOperation& existing : operations)
            if (existing.name == o.name) { existing = std::move(o); return *this; }
        operations.push_back(std::move(o));
        return *this;
    }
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

    // A key of a scene file's "settings", checked when the scene is built by the system
    // that reads it, so a bad value is refused with its file and line like a bad field.
    // The check returns false with `error` set when it does not take `value`, and may
    // point `wrong` at the part of it that is wrong (its line is named).
    using SettingCheck = std::function<bool(const Json& value, const Json*& wrong, std::string& error)>;
    void addSceneSetting(std::string key, SettingCheck check);
    const SettingCheck* sceneSetting(std::string_view key) const;
    // The keys, sorted, for messages; none in a registry of a layer that reads none.
    std::vector<std::string> sceneSettings() const;

    // Everything registered, in the order it was added: for tools and tests that
    // walk every type or group (a script reaches each by name).
    std::vector<const TypeInfo*> types() const;
    std::vector<const StaticGroup*> groups() const;

    // Calls `op` on `target` with `arg` converted to the operation's argument kind
    // (ignored for an operation without one); `result`, when given, receives the
    // answer (null for an operation without one). False, with `error` set, when the
    // argument does not fit.
    static bool callOperation(Component& target, const OperationInfo& op, const Value& arg, Value* result,
                              std::string& error);
    static bool callOperation(Engine& engine, const StaticOperation& op, const Value& arg, Value* result,
                              std::string& error);

private:
    TypeInfo& slot(std::string name, std::type_index cppType);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::unique_ptr<StaticGroup>> groups_;
    std::vector<std::pair<std::string, SettingCheck>> settings_;
};

}  // namespace bp
