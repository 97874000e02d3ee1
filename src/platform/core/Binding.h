// Binding: an operation of a scene object that a button, slider or other element
// calls, with an optional argument — what the scene writes as
//   {"target": "gameplay", "operation": "toggleConfirmPanel", "arg": true}
// ("component": "GamePlayManager" picks the component when several have the
// operation; without it the first component that has it is called).
#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/Value.h"

namespace bp {

class Log;

struct Binding {
    Ref<Object> target;
    std::string component;
    std::string operation;
    Value argument;
};

// Calls the binding; a missing target or operation or a wrong argument is logged
// and nothing else happens. Returns whether the operation ran.
bool callBinding(const Binding& binding, Log& log);
// The argument to pass when the caller supplies the value itself (a slider's
// value, a toggle's state): used in place of the bound argument.
bool callBinding(const Binding& binding, const Value& argument, Log& log);

template <>
struct FieldCodec<Binding> {
    static std::string kind() { return "binding"; }
    static bool load(const Json& j, Binding& out, LoadContext& ctx, std::string& error);
    static Value get(const Binding& b);
    static bool set(const Value& v, Binding& out, std::string& error);
    static void copy(const Binding& src, Binding& dst, const CloneMap& m) {
        dst = src;
        dst.target = m.map(src.target.get());
    }
};

}  // namespace bp
