/*
 * Reads bindings from scene JSON and calls them by operation name. load() checks the keys, fills
 * in the operation, component and argument, and hands the target to the LoadContext to be
 * resolved. callBinding() looks the operation up among the target's components on each call, so a
 * name that no component has is not caught by load() but logged when the binding is called.
 */
#include "platform/core/Binding.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace bp {

namespace {

// Returns the error text, empty on success. Whole numbers and fractions stay apart: 3 becomes a
// 64-bit integer, 3.0 a double. Arrays and objects are refused.
std::string argumentFromJson(const Json& j, Value& out) {
    switch (j.type()) {
        case Json::value_t::null: out = Value(); return {};
        case Json::value_t::boolean: out = Value(j.get<bool>()); return {};
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: out = Value(static_cast<std::int64_t>(j.get<long long>())); return {};
        case Json::value_t::number_float: out = Value(j.get<double>()); return {};
        case Json::value_t::string: out = Value(j.get<std::string>()); return {};
        default: return "\"arg\" must be null, a bool, a number or a string";
    }
}

}  // namespace

bool FieldCodec<Binding>::load(const Json& j, Binding& out, LoadContext& ctx, std::string& error) {
    const auto fail = [&error](std::string why) {
        error = std::move(why);
        return false;
    };
    if (!j.is_object())
        return fail("expected a binding {\"target\": ID, \"operation\": NAME, \"arg\": VALUE}, found " + codec::describeJson(j));
    // A key that starts with the byte 1 is passed over without an error; an empty key is refused
    // as unknown.
    for (auto& [k, v] : j.items())
        if (k != "target" && k != "component" && k != "operation" && k != "arg" && k[0] != '\x01')
            return fail("binding: unknown key \"" + k + "\"");
    auto op = j.find("operation");
    if (op == j.end() || !op->is_string() || op->get<std::string>().empty()) return fail("binding: \"operation\" must be a name");
    out.operation = op->get<std::string>();
    if (auto c = j.find("component"); c != j.end()) {
        if (!c->is_string()) return fail("binding: \"component\" must be a type name");
        out.component = c->get<std::string>();
    }
    if (auto a = j.find("arg"); a != j.end())
        if (std::string err = argumentFromJson(*a, out.argument); !err.empty()) return fail("binding: " + err);
    auto t = j.find("target");
    if (t == j.end()) return fail("binding: \"target\" is missing");
    // The callback holds `out` by reference, so the Binding must stay at its address until the
    // context has run it.
    return ctx.deferObject(*t, [&out](Object* o, std::string&) { out.target = o; return true; }, error);
}

// The array holds target, operation and argument in that order; the component name is left out.
Value FieldCodec<Binding>::get(const Binding& b) {
    return Value(Value::Array{Value(b.target.get()), Value(b.operation), b.argument});
}

bool FieldCodec<Binding>::set(const Value&, Binding&, std::string& error) {
    error = "a binding is set in the scene file";
    return false;
}

bool callBinding(const Binding& binding, Log& log) { return callBinding(binding, binding.argument, log); }

bool callBinding(const Binding& binding, const Value& argument, Log& log) {
    Object* target = binding.target.get();
    if (!target) {
        log.error("binding " + binding.operation + ": its target is gone");
        return false;
    }
    for (const auto& c : target->components()) {
        if (!c->type() || (!binding.component.empty() && c->type()->name != binding.component)) continue;
        const OperationInfo* op = c->type()->operation(binding.operation);
        if (!op) continue;
        // The first component that has the operation decides the result: if its call fails, later
        // ones are not tried.
        if (std::string err; !Registry::callOperation(*c, *op, argument, nullptr, err)) {
            log.error("binding on \"" + target->name() + "\": " + err);
            return false;
        }
        return true;
    }
    log.error("binding: \"" + target->name() + "\" has no operation " + binding.operation);
    return false;
}

}  // namespace bp
