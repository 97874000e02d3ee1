/*
 * Plays a text scenario against a live engine, one command a line. Each line is cut into tokens,
 * matched to a row of the command table, and its words are converted before the row's action
 * touches the engine, input, preferences or advertisements. Values are paths, walked step by step
 * from a script value, a static group or a selector; the same walk can note where its last value
 * lives, which is how `set` writes. All lines are checked before the first one runs. A wrong
 * script ends the run with 2, while a failed expectation is counted, lets the run go on and gives
 * 1.
 */
#include "app/ScenarioDriver.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/input/InputSystem.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/core/Prefs.h"
#include "platform/core/SceneLoader.h"
#include "platform/ui/UiSystem.h"

// Sections: tokens | values and paths | the command table | the run loop.

namespace bp {

namespace {

// Carries a script mistake from however deep in the reading or running of a line up to run(),
// which catches it and puts the file name and line number in front. Messages therefore leave the
// position out.
struct ScriptError {
    std::string message;
    bool usage = false;  // printed as "FILE:LINE: usage: ..." rather than as an error
};

// Being [[noreturn]], these two may end a function that returns a value with no return statement
// after them; several functions below do so.
[[noreturn]] void fail(std::string message) { throw ScriptError{std::move(message)}; }
[[noreturn]] void failUsage(std::string usage) { throw ScriptError{std::move(usage), true}; }

// --- tokens ------------------------------------------------------------------------

struct Token {
    // For a quoted word, the decoded string without its quotes. For any other word the text as
    // written, including the quotes and escapes of strings inside its calls.
    std::string text;
    // Keeps "5" or "true" in quotes a string in literal(), and keeps a quoted word from matching a
    // keyword of the command table.
    bool quoted = false;
};

// A carriage return counts as blank because getline removes the newline but leaves the \r of a
// script saved with Windows line ends.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Far more than a readable value holds: `Flow.say(Flow.name())` is two.
constexpr int kMostNestedCalls = 16;

// Reads a quoted string starting after its opening quote; `raw` keeps the escapes as
// written (for a string inside a call's parentheses, decoded when the call is read).
std::string readQuoted(const std::string& s, std::size_t& i, bool raw) {
    // On return `i` stands just past the closing quote, so the caller goes on from there. The
    // caller must already have stepped over the opening quote.
    std::string out;
    while (i < s.size()) {
        const char d = s[i++];
        if (d == '"') return out;
        if (d != '\\') { out += d; continue; }
        // Without this test the next read would go past the end of the line.
        if (i >= s.size()) fail("a backslash ends the line inside a string");
        const char e = s[i++];
        // Three escapes exist: \n, \" and \\. Another letter is an error rather than being passed
        // through, so a mistyped escape shows at once.
        if (e != 'n' && e != '"' && e != '\\') fail(std::string("unknown escape \\") + e + " in a string");
        // In raw mode \" stays two characters. If it were decoded here, the bare quote would look
        // like the end of the string when the argument is read a second time.
        if (raw) out += '\\', out += e;
        else out += e == 'n' ? '\n' : e;
    }
    fail("a string is not closed");
}

// Cuts one line into words. `expect A.b == "x y" # note` gives four tokens: expect, A.b, == and
// the quoted x y. A blank line or one that is only a comment gives none, which run() skips.
std::vector<Token> tokenize(const std::string& line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (blank(c)) { ++i; continue; }
        // A # opens a comment only where a new word would start. Inside a word, as in `Type#2`, it
        // is an ordinary character and selector() reads it as an index.
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            t.text = readQuoted(line, i, false);
            // Refuses `"a"b`, which would otherwise become two words without a space between them.
            if (i < line.size() && !blank(line[i])) fail("a string must be followed by a space");
        } else {
            // Inside a call's parentheses a string may hold spaces: `.say("two words")`.
            int depth = 0;
            // A blank ends the word even inside parentheses, unless it is within a string: `.f(
            // 1)` comes apart into `.f(` and `1)`.
            while (i < line.size() && !blank(line[i])) {
                const char d = line[i++];
                // Each call in a value is read by a call of its own in the driver: a
                // line nested thousands deep would exhaust the stack and the memory.
                if (d == '(') {
                    // The sixteenth open parenthesis is still accepted and the seventeenth fails.
                    if (++depth > kMostNestedCalls)
                        fail("calls nest deeper than " + std::to_string(kMostNestedCalls) + " in one value");
                } else if (d == ')' && depth > 0) {
                    // The count is not taken below zero, so a stray ) cannot hide a later ( from
                    // the nesting limit. The ) itself stays in the text for the path reader to
                    // judge.
                    --depth;
                }
                // Outside parentheses a quote in the middle of a word is a plain character. Inside
                // them the string is copied with its quotes put back, so that closingParen() and
                // argumentToken() can find its ends again.
                if (d == '"' && depth > 0) {
                    t.text += '"';
                    t.text += readQuoted(line, i, true);
                    t.text += '"';
                } else {
                    t.text += d;
                }
            }
        }
        out.push_back(std::move(t));
    }
    return out;
}

// The whole text has to be the number: for `1.5x` the scan stops at the x, short of `end`, and the
// result is false. from_chars also takes `inf` and `nan`, which is why the result must be finite
// as well.
bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// Refuses `12.0`, since the scan stops at the dot, and whole numbers that do not fit a long long.
// literal() then tries both as a double.
bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// A literal, or nothing when the token is a reference to read.
std::optional<Value> literal(const Token& t) {
    // The quoted case comes first, so nothing inside quotes is read as a number, a keyword or a
    // path.
    if (t.quoted) return Value(t.text);
    if (t.text == "true") return Value(true);
    if (t.text == "false") return Value(false);
    if (t.text == "null") return Value();
    long long i = 0;
    // Whole numbers are tried before doubles: `3` becomes an integer value and `3.0` a double.
    if (parseInt(t.text, i)) return Value(static_cast<std::int64_t>(i));
    double d = 0;
    if (parseDouble(t.text, d)) return Value(d);
    // Written as a number but beyond any double (1e999): not a name to look up.
    const char* end = t.text.data() + t.text.size();
    if (auto [p, ec] = std::from_chars(t.text.data(), end, d); ec == std::errc::result_out_of_range && p == end)
        fail("the number " + t.text + " is beyond what a number can hold");
    return std::nullopt;
}

// The argument text of a call as a token: a quoted string comes back decoded.
Token argumentToken(const std::string& text, const std::string& whole) {
    // An unquoted argument is handed on as written; value() decides later whether it is a literal
    // or another path to read, which may hold calls of its own.
    if (text.empty() || text[0] != '"') return Token{text, false};
    std::size_t i = 1;
    Token t{readQuoted(text, i, false), true};
    // For `.f("a","b")` the string ends at position 3 of a text 7 long, so the rest is refused
    // here instead of being dropped.
    if (i != text.size()) fail("\"" + whole + "\": a call's argument goes alone in its parentheses");
    return t;
}

}  // namespace

// --- values and paths ----------------------------------------------------------------

struct ScenarioDriver::Impl {
    // The references are borrowed from the driver for one run(), which builds an Impl on its
    // stack; none of them is owned here.
    Engine& engine;
    std::ostream& out;
    // May be empty, in which case runFrame() steps the engine itself.
    const std::function<void(float)>& frameRunner;
    // May be empty, in which case the `screenshot` command is a script error.
    const std::function<bool(const std::string&, std::string&)>& screenshotTaker;
    // The clock the driver holds, not a copy: what `dt`, `fps` and `frame-jitter` set here is
    // still in force when the same driver runs another text.
    FrameClock& clock;
    int screenshots = 0;  // taken so far: a picture-taking script checks by its pictures

    // One step of a path: `.name`, `[K]`, or a call `.name()` / `.name(ARG)`.
    struct Step {
        // Empty for an index step, where `index` is used instead.
        std::string name;
        bool isIndex = false;
        std::size_t index = 0;
        bool isCall = false;
        bool hasArg = false;
        // The text between the parentheses, with string escapes still as written. It is read only
        // when the step is taken, so a nested path sees the scene of that moment.
        std::string arg{};
    };

    // Where the last step of a path lives, so `set` can write it.
    struct Slot {
        // None marks a value that can be read but not stored, such as an operation's answer, an
        // array element or one coordinate of a vector. write() refuses it.
        enum class Kind { None, Field, Static, Enabled, Active, ActiveSelf, Name, Tag, Position, AnimParam, Named } kind = Kind::None;
        // The owner of the field or the enabled flag; for AnimParam it is the Animator, and
        // write() casts it back on that understanding.
        Component* comp = nullptr;
        const FieldInfo* field = nullptr;
        const StaticField* sfield = nullptr;
        // Set for the kinds that belong to the object itself: Active, ActiveSelf, Name, Tag and
        // Position.
        Object* obj = nullptr;
        std::string param{};  // the animation parameter, or the script value's name
    };

    Registry& registry() { return engine.registry(); }

    // `.name(ARG)`: the parentheses close at their match, strings inside skipped.
    static std::size_t closingParen(const std::string& s, std::size_t open, const std::string& whole) {
        // `open` must be the position of a (, and the result is the position of the ) that brings
        // the depth back to zero. In `.f(g(1))` the first ) lowers it from 2 to 1 and the second
        // ends the search.
        int depth = 0;
        for (std::size_t i = open; i < s.size(); ++i) {
            if (s[i] == '"') {
                // Steps over a string with the character after each backslash, so neither a )
                // inside it nor an escaped quote is mistaken for an end.
                for (++i; i < s.size() && s[i] != '"'; ++i)
                    if (s[i] == '\\') ++i;
            } else if (s[i] == '(') {
                ++depth;
            } else if (s[i] == ')' && --depth == 0) {
                return i;
            }
        }
        fail("unclosed ( in \"" + whole + "\"");
    }

    // Splits what follows the selector, starting at `pos` on a . or [. `.items[2].size()` gives
    // three steps: the name items, the index 2 and the call size with no argument.
    static std::vector<Step> splitPath(const std::string& s, std::size_t pos, const std::string& whole) {
        std::vector<Step> steps;
        while (pos < s.size()) {
            if (s[pos] == '.') {
                // The ) is among the stop characters so that a stray one is reported below instead
                // of becoming part of a name.
                const std::size_t end = s.find_first_of(".[()", pos + 1);
                Step st;
                st.name = s.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
                if (st.name.empty()) fail("empty step in \"" + whole + "\"");
                pos = end == std::string::npos ? s.size() : end;
                if (pos < s.size() && s[pos] == ')') fail("unmatched ) in \"" + whole + "\"");
                if (pos < s.size() && s[pos] == '(') {
                    const std::size_t close = closingParen(s, pos, whole);
                    st.isCall = true;
                    // Only the outer call is cut out here. Its argument may be a whole path and is
                    // split by its own trip through read().
                    st.arg = s.substr(pos + 1, close - pos - 1);
                    st.hasArg = !st.arg.empty();
                    pos = close + 1;
                }
                steps.push_back(std::move(st));
            } else if (s[pos] == '[') {
                const std::size_t close = s.find(']', pos);
                long long k = 0;
                // The test for a missing ] comes first, as the length passed to substr is computed
                // from `close`. Negative indexes are refused before the cast to an unsigned type.
                if (close == std::string::npos || !parseInt(s.substr(pos + 1, close - pos - 1), k) || k < 0)
                    fail("bad index in \"" + whole + "\"");
                Step st;
                st.isIndex = true;
                st.index = static_cast<std::size_t>(k);
                steps.push_back(std::move(st));
                pos = close + 1;
            } else {
                // Reached when something other than a . or [ follows a finished step, as the x in
                // `.f()x`.
                fail("cannot read \"" + whole + "\"");
            }
        }
        return steps;
    }

    // The object or component a selector names (null when the scene has none), and
    // the rest of the path.
    Value selector(const std::string& s, std::vector<Step>& rest) {
        // Takes `@NAME`, `Type`, `Type#K` or `Type[tag=T]`, and puts the steps after it in `rest`.
        Scene& scene = engine.scene();
        if (s[0] == '@') {
            // The name runs to the first . or [, so an object whose name holds either cannot be
            // reached this way. A # is part of the name here.
            const std::size_t end = s.find_first_of(".[", 1);
            const std::string name = s.substr(1, end == std::string::npos ? std::string::npos : end - 1);
            if (name.empty()) fail("an object selector needs a name after @");
            rest = splitPath(s, end == std::string::npos ? s.size() : end, s);
            return Value(scene.find(name, true));
        }
        std::size_t end = s.find_first_of(".#[");
        const std::string typeName = s.substr(0, end);
        const TypeInfo* type = registry().find(typeName);
        if (!type) {
            // read() tries script values and groups before it comes here, so a misspelt value name
            // ends up as an unknown selector too. That is why the message lists the values there
            // are.
            std::string known;
            for (const std::string& n : engine.scriptValues().names()) known += (known.empty() ? "" : ", ") + n;
            fail("unknown selector \"" + typeName + "\" (not a registered type, a static group nor @NAME; values: " + known + ")");
        }
        // A bare type name means index 0, the same as `Type#0`.
        int index = 0;
        std::string tag;
        bool byTag = false;
        if (end != std::string::npos && s[end] == '#') {
            const std::size_t e2 = s.find_first_of(".[", end + 1);
            long long k = 0;
            if (!parseInt(s.substr(end + 1, e2 == std::string::npos ? std::string::npos : e2 - end - 1), k) || k < 0)
                fail("bad index in selector \"" + s + "\"");
            index = static_cast<int>(k);
            end = e2;
        } else if (end != std::string::npos && s.compare(end, 5, "[tag=") == 0) {
            // The prefix `[tag=` is five characters long. In `Enemy[tag=Boss].hp` it starts at 5,
            // so the tag is cut from 10 up to the ] at 14, and the path goes on at the dot at 15.
            // Any other [ is left for splitPath() as an index.
            const std::size_t close = s.find(']', end);
            if (close == std::string::npos) fail("unclosed [tag=...] in \"" + s + "\"");
            tag = s.substr(end + 5, close - end - 5);
            byTag = true;
            end = close + 1 < s.size() ? close + 1 : std::string::npos;
        }
        rest = splitPath(s, end == std::string::npos ? s.size() : end, s);
        if (!byTag) return Value(scene.findComponent(*type, true, index));
        Component* found = nullptr;
        // The first object that has both the tag and the component wins. One with the tag alone
        // leaves `found` null, so the search goes on; once something is found the remaining visits
        // return at once.
        scene.forEachObject([&](Object& o) {
            if (found || o.tag() != tag) return;
            found = o.getComponent(*type);
        });
        return Value(found);
    }

    // Steps an object answers; on a component they mean its object's, so a scene
    // field may hold either without the script changing.
    static bool objectStep(const std::string& n) {
        // Names listed here make step() start again on the component's object when the component
        // has no field or query of that name.
        static const char* names[] = {"active", "activeSelf", "name", "tag", "position", "anim", "kinematic",
                                      "gravity", "text", "value", "interactable", "playing", "mute", "volume"};
        return std::find(std::begin(names), std::end(names), n) != std::end(names);
    }

    // The argument of a call step: a literal or another value.
    Value callArgument(const Step& st, const std::string& whole) { return value(argumentToken(st.arg, whole)); }

    // Calls `opName` on a component, or on the first component of an object that has
    // it, with `arg` when given, and yields the operation's answer (null for one
    // that answers nothing).
    Value invoke(const Value& target, const std::string& opName, const std::optional<Value>& arg, const std::string& where) {
        // The operation is looked up first, so that a target missing from the scene, a value that
        // can have no operations and a misspelt operation each get a message of their own.
        Component* comp = nullptr;
        const OperationInfo* op = nullptr;
        if (target.isComponent() && target.asComponent()) {
            comp = target.asComponent();
            op = comp->type() ? comp->type()->operation(opName) : nullptr;
        } else if (target.isObject() && target.asObject()) {
            // Components are asked in the order the object holds them, and the first that knows
            // the name takes the call even if a later one knows it too.
            for (const auto& cc : target.asObject()->components())
                if (cc->type() && (op = cc->type()->operation(opName))) { comp = cc.get(); break; }
        } else if (target.isNull()) {
            fail("\"" + where + "\" names nothing in the scene");
        } else {
            fail("\"" + where + "\" is " + target.kindName() + ", which has no operations");
        }
        if (!op) fail("no operation \"" + opName + "\" on \"" + where + "\"");
        // Checked before the call, since a missing argument is passed on below as a null value and
        // could no longer be told from a null that was given.
        checkArgument(opName, op->arg, arg.has_value());
        Value result;
        if (std::string err; !Registry::callOperation(*comp, *op, arg.value_or(Value()), &result, err)) fail(err);
        return result;
    }

    // Looks only at whether an argument is there. Its value goes on to callOperation, whose error
    // text becomes the script's error.
    static void checkArgument(const std::string& opName, ArgKind kind, bool given) {
        if (kind != ArgKind::None && !given) fail("operation " + opName + " needs an argument (" + argKindName(kind) + ")");
        if (kind == ArgKind::None && given) fail("operation " + opName + " takes no argument");
    }

    // Takes one step from `cur`. The order of the tests matters: indexes and calls come first,
    // then a null is refused, then the step is looked up by the kind of value it starts from.
    Value step(const Value& cur, const Step& st, const std::string& whole, Slot* slot) {
        // Cleared first, so a branch that does not fill it leaves the value marked as not
        // writable.
        if (slot) *slot = Slot{};
        if (st.isIndex) {
            if (!cur.isArray()) fail("\"" + whole + "\": [" + std::to_string(st.index) + "] on " + cur.kindName());
            if (st.index >= cur.asArray().size())
                fail("\"" + whole + "\": index " + std::to_string(st.index) + " past the end (" +
                     std::to_string(cur.asArray().size()) + " elements)");
            return cur.asArray()[st.index];
        }
        if (st.isCall) {
            std::optional<Value> arg;
            // The argument is worked out before the operation is called, so calls nested in it run
            // first.
            if (st.hasArg) arg = callArgument(st, whole);
            return invoke(cur, st.name, arg, whole);
        }
        // A path may end in null, but nothing can be taken of one.
        if (cur.isNull()) fail("\"" + whole + "\": cannot take ." + st.name + " of null");
        if (cur.isVec3()) {
            // No slot is filled for a single coordinate, so `set @A.position.x 1` is refused; a
            // position is written whole.
            if (st.name == "x") return Value(double{cur.asVec3().x});
            if (st.name == "y") return Value(double{cur.asVec3().y});
            if (st.name == "z") return Value(double{cur.asVec3().z});
            fail("\"" + whole + "\": a vector has .x, .y and .z, not ." + st.name);
        }
        if (cur.isComponent()) {
            Component* c = cur.asComponent();
            if (st.name == "object") return Value(&c->object());
            if (st.name == "enabled") {
                if (slot) *slot = {Slot::Kind::Enabled, c};
                return Value(c->enabled());
            }
            // The component's own names come first: a UI text's `.text` is its field.
            if (c->type()) {
                if (const FieldInfo* f = c->type()->field(st.name)) {
                    if (slot) *slot = {Slot::Kind::Field, c, f};
                    return f->get(*c);
                }
                // Only an operation that returns a value and takes no argument can be read without
                // parentheses. One that answers nothing has to be called openly, so reading a path
                // by its bare name does not set it off.
                if (const OperationInfo* op = c->type()->operation(st.name); op && op->returnsValue && op->arg == ArgKind::None)
                    return op->call(*c, Value());
            }
            // The slot goes along, so a `set` through the component writes to its object.
            if (objectStep(st.name)) return step(Value(&c->object()), st, whole, slot);
            // A type name leads to another component on the same object. A missing one is not
            // refused here, as it is when the same step is taken from the object.
            if (const TypeInfo* t = registry().find(st.name)) return Value(c->object().getComponent(*t));
            fail("\"" + whole + "\": " + std::string(c->typeName().empty() ? "component" : c->typeName()) +
                 " has no field \"" + st.name + "\"");
        }
        if (cur.isObject()) {
            Object* o = cur.asObject();
            using K = Slot::Kind;
            auto prop = [&](K k, Value v) {
                if (slot) *slot = {k, nullptr, nullptr, nullptr, o};
                return v;
            };
            if (st.name == "object") return cur;
            // `active` and `activeSelf` differ in what they read; write() passes both to the same
            // setActive. Under an inactive parent, `set @A.active true` can be followed by a read
            // that is still false.
            if (st.name == "active") return prop(K::Active, Value(o->activeInHierarchy()));
            if (st.name == "activeSelf") return prop(K::ActiveSelf, Value(o->activeSelf()));
            if (st.name == "name") return prop(K::Name, Value(o->name()));
            if (st.name == "tag") return prop(K::Tag, Value(o->tag()));
            if (st.name == "position") return prop(K::Position, Value(o->transform().position()));
            // walk() takes `.anim.PARAM` as a pair before it gets here, so on an object this is an
            // `.anim` with no plain name after it.
            if (st.name == "anim") fail("\"" + whole + "\": .anim needs a parameter name after it");
            // Type names are tried before the fields of the components, so a field that shares its
            // name with a registered type is reached through its component.
            if (const TypeInfo* t = registry().find(st.name)) {
                Component* c = o->getComponent(*t);
                if (!c) fail("\"" + whole + "\": object \"" + o->name() + "\" has no " + st.name);
                return Value(c);
            }
            // The UI, audio and body values of an object are fields of its components.
            for (const auto& c : o->components()) {
                // The first component with a matching field or query answers. Where two have the
                // same name, go through the type: `@A.Type.field`.
                if (!c->type()) continue;
                if (const FieldInfo* f = c->type()->field(st.name)) {
                    if (slot) *slot = {K::Field, c.get(), f};
                    return f->get(*c);
                }
                if (const OperationInfo* op = c->type()->operation(st.name); op && op->returnsValue && op->arg == ArgKind::None)
                    return op->call(*c, Value());
            }
            fail("\"" + whole + "\": object \"" + o->name() + "\" has no value \"" + st.name + "\"");
        }
        fail("\"" + whole + "\": cannot take ." + st.name + " of " + cur.kindName());
    }

    // `GROUP.FIELD...` of a static group, or null when `s` does not start with a group's name.
    std::optional<Value> readGroup(const std::string& s, Slot* slot) {
        // Once the part before the first dot is a group's name there is no way back to selectors:
        // an unknown member fails below. A group therefore hides a type registered under the same
        // name.
        const std::size_t dot = s.find('.');
        if (dot == std::string::npos) return std::nullopt;
        const StaticGroup* g = registry().findGroup(s.substr(0, dot));
        if (!g) return std::nullopt;
        std::vector<Step> rest = splitPath(s, dot, s);
        // There is a first step, because the text at `dot` is a dot and splitPath() either makes a
        // step of it or fails.
        const Step first = rest.front();
        rest.erase(rest.begin());
        if (first.isCall) {
            std::optional<Value> arg;
            if (first.hasArg) arg = callArgument(first, s);
            return walk(invokeStatic(*g, first.name, arg), rest, s, slot);
        }
        if (const StaticField* f = g->find(first.name)) {
            // Filled here only when the field ends the path, since walk() leaves the slot alone
            // when it has no steps to take. With more steps it is walk() that describes the last
            // one.
            if (rest.empty() && slot) *slot = {Slot::Kind::Static, nullptr, nullptr, f};
            return walk(f->get(), rest, s, slot);
        }
        // A query without parentheses, as on a component.
        if (const StaticOperation* op = g->findOperation(first.name); op && op->returnsValue && op->arg == ArgKind::None)
            return walk(invokeStatic(*g, first.name, std::nullopt), rest, s, slot);
        fail("unknown " + g->name + " field \"" + first.name + "\"");
    }

    // The group counterpart of invoke(): there is no component to find, so the operation is handed
    // the engine. Paths and the `call` command both come through here.
    Value invokeStatic(const StaticGroup& g, const std::string& opName, const std::optional<Value>& arg) {
        const StaticOperation* op = g.findOperation(opName);
        if (!op) fail("no operation \"" + opName + "\" in the group " + g.name);
        checkArgument(opName, op->arg, arg.has_value());
        Value result;
        if (std::string err; !Registry::callOperation(engine, *op, arg.value_or(Value()), &result, err)) fail(err);
        return result;
    }

    // Looks the text up in three places, and the first that knows it wins: script values, static
    // groups, then selectors.
    Value read(const std::string& s, Slot* slot = nullptr) {
        if (slot) *slot = Slot{};
        ScriptValues& values = engine.scriptValues();
        // The whole text is compared, dots included, so a script value's name may itself look like
        // a path and is not split.
        if (values.has(s)) {
            Value v;
            std::string error;
            if (!values.read(s, v, error)) fail(s + ": " + error);
            if (slot) {
                slot->kind = Slot::Kind::Named;
                slot->param = s;
            }
            return v;
        }
        if (auto v = readGroup(s, slot)) return *v;
        // The advertising client registers its values; say why they are missing.
        if (s.starts_with("ads.") && !engine.system<LocalAdsClient>()) fail(s + ": this run has no advertising client");
        std::vector<Step> rest;
        // walk() takes `rest` by reference and its body starts after selector() has returned, so
        // the steps are in place whatever order the arguments are evaluated in.
        return walk(selector(s, rest), rest, s, slot);
    }

    // Follows a path; `.anim.PARAM` takes two steps at once.
    Value walk(Value v, const std::vector<Step>& rest, const std::string& whole, Slot* slot) {
        // Starts from `v` and feeds the result of each step into the next; with no steps `v`
        // itself is the answer.
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const bool last = i + 1 == rest.size();
            if (!last && isAnimParam(v, rest[i], rest[i + 1])) {
                // An animation parameter belongs to the object, so a component here stands for the
                // object it is on.
                Object* o = v.isObject() ? v.asObject() : &v.asComponent()->object();
                Animator* animator = o->getComponent<Animator>();
                if (!animator) fail("\"" + whole + "\": object \"" + o->name() + "\" has no Animator");
                const std::string& param = rest[i + 1].name;
                // Asked before reading, so that a misspelt parameter is an error and its value is
                // not asked for.
                if (!animator->hasParameter(param))
                    fail("\"" + whole + "\": the animator of \"" + o->name() + "\" has no parameter \"" + param + "\"");
                // Steps onto the parameter's name; the loop's own increment then moves past it.
                // The test below relies on this having happened, as it asks whether the parameter
                // was the last step.
                ++i;
                if (slot && i + 1 == rest.size()) {
                    *slot = Slot{};
                    slot->kind = Slot::Kind::AnimParam;
                    slot->comp = animator;
                    slot->param = param;
                }
                v = animator->parameterValue(param);
                continue;
            }
            // Earlier steps get no slot, so what is recorded is the place of the last value and
            // not of something on the way to it.
            v = step(v, rest[i], whole, last ? slot : nullptr);
        }
        return v;
    }

    // Whether `.anim` then `next` on `v` names an animation parameter. A component
    // with a field of its own called `anim` keeps it, unless its object's animator
    // has that parameter.
    static bool isAnimParam(const Value& v, const Step& st, const Step& next) {
        // Both steps must be plain names: `.anim[0]` or `.anim.play()` is left to the ordinary
        // steps.
        if (st.isIndex || st.isCall || st.name != "anim" || next.isIndex || next.isCall) return false;
        if (v.isObject() && v.asObject()) return true;
        if (!v.isComponent() || !v.asComponent()) return false;
        const Component* c = v.asComponent();
        if (!c->type() || !c->type()->field("anim")) return true;
        const Animator* a = c->object().getComponent<Animator>();
        return a && a->hasParameter(next.name);
    }

    // Literals win over names, so a script value called `true` or `12` could not be read by that
    // name.
    Value value(const Token& t) {
        if (auto lit = literal(t)) return *lit;
        return read(t.text);
    }

    // Reads the target first, for the slot that comes with it. A target that cannot be read can
    // therefore not be set, and calls along its path are carried out by the `set`.
    void write(const std::string& target, const Value& v) {
        Slot slot;
        read(target, &slot);
        auto need = [&](bool ok, const char* what) {
            if (!ok) fail("set " + target + ": expected " + what + ", given " + v.describe());
        };
        using K = Slot::Kind;
        switch (slot.kind) {
            case K::Field:
                // The field itself judges whether the value suits it; its reason is passed on with
                // the target's name in front.
                if (std::string err; !slot.field->set(*slot.comp, v, err)) fail("set " + target + ": " + err);
                return;
            case K::Static:
                if (std::string err; !slot.sfield->set(v, err)) fail("set " + target + ": " + err);
                return;
            case K::Named: {
                std::string error;
                if (!engine.scriptValues().write(slot.param, v, error)) fail("set " + target + ": " + error);
                return;
            }
            // need() throws when the kind is wrong, so the conversion after it is reached only
            // with a value of the right kind.
            case K::Enabled: need(v.isBool(), "true or false"); slot.comp->setEnabled(v.asBool()); return;
            case K::Active:
            case K::ActiveSelf: need(v.isBool(), "true or false"); slot.obj->setActive(v.asBool()); return;
            case K::Name: need(v.isString(), "a string"); slot.obj->setName(v.asString()); return;
            case K::Tag: need(v.isString(), "a string"); slot.obj->setTag(v.asString()); return;
            case K::Position: {
                Vec3 p;
                // The codec's own error text is dropped for the same wording the other kinds use.
                if (std::string err; !codec::set(v, p, err)) need(false, "a position");
                slot.obj->transform().setPosition(p);
                return;
            }
            case K::AnimParam:
                // When the animator refuses the value, the kind of the parameter's present value
                // is used to say what was expected.
                if (!static_cast<Animator*>(slot.comp)->setParameterValue(slot.param, v))
                    fail("set " + target + ": expected a " + static_cast<Animator*>(slot.comp)->parameterValue(slot.param).kindName() +
                         ", given " + v.describe());
                return;
            // Leaves the switch for the failure below, which is where the values that can only be
            // read end up.
            case K::None: break;
        }
        fail("set " + target + ": that value cannot be written");
    }

    // Accepts a component in place of its object, so `tap` and `move` work with `Type` as well as
    // with `@NAME`.
    Object& objectOf(const std::string& selectorText) {
        Value v = read(selectorText);
        if (v.isComponent() && v.asComponent()) return v.asComponent()->object();
        if (v.isObject() && v.asObject()) return *v.asObject();
        if (v.isNull()) fail("\"" + selectorText + "\" names nothing in the scene");
        fail("\"" + selectorText + "\" is not an object");
    }

    void runFrame() {
        // The clock is advanced exactly once a frame. With jitter on, a second call here would use
        // up a duration that no frame was played with.
        const float dt = clock.next();
        // A frame runner takes over the whole frame: the engine is not stepped here as well.
        if (frameRunner) frameRunner(dt);
        else engine.runFrame(dt);
    }

    void runFrames(long long n) {
        for (long long i = 0; i < n; ++i) runFrame();
    }

    // As many frames as cover `seconds`, to the nearest frame. Steady frames are
    // counted out at once; uneven ones are taken while the next one ends nearer
    // `seconds` than it starts.
    void runSeconds(double seconds, long long steadyFrames) {
        // Without jitter the caller's count is used as it is; with jitter that count is ignored
        // and the loop below measures instead.
        if (!clock.jitter()) return runFrames(steadyFrames);
        // Compares the middle of the next frame with the goal. For 0.05 seconds with 0.04 covered,
        // a next frame of 0.016 has its middle at 0.048 and is played, while one of 0.03 has it at
        // 0.055 and is not.
        for (double covered = 0.0; covered + 0.5 * clock.peek() <= seconds;) {
            // The duration is added before the frame is played, because runFrame() takes it from
            // the clock and peek() would then show the one after.
            covered += clock.peek();
            runFrame();
        }
    }

    // Looked up at each use, and a run without the client is a script error, so the commands can
    // use the result without a null test.
    LocalAdsClient& adsClient() {
        LocalAdsClient* ads = engine.system<LocalAdsClient>();
        if (!ads) fail("this run has no advertising client");
        return *ads;
    }

    InputSystem& inputSystem() {
        InputSystem* input = engine.system<InputSystem>();
        if (!input) fail("this run has no input system");
        return *input;
    }

    // An ordering or `contains` with null on either side does not hold (the value
    // is absent, e.g. no link opened yet); it is a failed expectation, not a wrong
    // script.
    static bool compare(const Value& a, const std::string& op, const Value& b) {
        // Absorbs float rounding: 0.1 kept as a float still equals 0.1 in the script. `<=` and
        // `>=` allow for it too, but `<` and `>` are exact, so 1.00005 is both == 1 and > 1.
        constexpr double kTol = 1e-4;
        const bool ordering = op == "<" || op == "<=" || op == ">" || op == ">=";
        if ((ordering || op == "contains") && (a.isNull() || b.isNull())) return false;
        if (op == "contains") {
            if (a.isString()) {
                if (!b.isString()) fail(std::string("contains on a string takes a string, found ") + b.kindName());
                return a.asString().find(b.asString()) != std::string::npos;
            }
            if (a.isArray()) {
                // Elements are compared by the rules of ==, tolerance included, so an array
                // holding 2.00005 contains 2.
                for (const Value& e : a.asArray())
                    if (compare(e, "==", b)) return true;
                return false;
            }
            fail("contains takes a string or an array on its left, found " + std::string(a.kindName()));
        }
        if (a.isNumber() && b.isNumber()) {
            const double x = a.asNumber(), y = b.asNumber();
            if (op == "==") return std::abs(x - y) <= kTol;
            if (op == "!=") return std::abs(x - y) > kTol;
            if (op == "<") return x < y;
            if (op == "<=") return x <= y + kTol;
            if (op == ">") return x > y;
            // What is left by now is >=, since `contains` has returned or failed above.
            return x >= y - kTol;
        }
        if (ordering) {
            if (a.isString() && b.isString()) {
                // Strings are ordered character by character, not as numbers: "10" comes before
                // "9".
                const int c = a.asString().compare(b.asString());
                return op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == ">" ? c > 0 : c >= 0;
            }
            fail(op + " compares numbers or strings, found " + a.kindName() + " and " + b.kindName());
        }
        // Values of different kinds are simply unequal and not an error: "1" == 1 does not hold,
        // and "1" != 1 does.
        bool equal = false;
        if (a.isNull() || b.isNull()) equal = a.isNull() && b.isNull();
        else if (a.isVec3() && b.isVec3()) equal = glm::length(a.asVec3() - b.asVec3()) <= kTol;
        else if (a.isArray() && b.isArray()) {
            equal = a.asArray().size() == b.asArray().size();
            // Stops at the first pair that differs. The sizes are compared before it, so both
            // arrays have an element at `i`; nested arrays are compared the same way.
            for (std::size_t i = 0; equal && i < a.asArray().size(); ++i) equal = compare(a.asArray()[i], "==", b.asArray()[i]);
        } else if (a.v.index() == b.v.index()) {
            if (a.isBool()) equal = a.asBool() == b.asBool();
            else if (a.isString()) equal = a.asString() == b.asString();
            else if (a.isObject()) equal = a.asObject() == b.asObject();
            else if (a.isComponent()) equal = a.asComponent() == b.asComponent();
        }
        return op == "==" ? equal : !equal;
    }

    // --- the command table --------------------------------------------------------------

    // What one word after the command must be.
    struct Param {
        enum class Kind { Keyword, Word, Reference, Int, Number, Bool, Value, Comparison } kind;
        const char* keyword = nullptr;  // Keyword: the word itself
        // Used for whole numbers as well as for fractions. Both bounds are included unless
        // `loOpen` is set.
        double lo = -std::numeric_limits<double>::infinity();
        double hi = std::numeric_limits<double>::infinity();
        bool loOpen = false;            // the lower bound itself is refused
        // Needed for Int and Number, whose refusal is built from it; the other kinds have fixed
        // wording in convert().
        const char* what = nullptr;     // for "CMD takes WHAT"
        bool optional = false;          // only at the end
    };

    // One word as the action gets it: the token, and its number or value.
    struct Arg {
        // Points into the line's token vector, so that vector has to outlive the arguments. run()
        // and check() keep it for as long as they are used.
        const Token* token = nullptr;
        // Which of these is filled depends on the parameter's kind: Int sets `i` and also `d`,
        // Number sets `d`, Bool sets `b`, and Value sets `v` when the line is really run.
        long long i = 0;
        double d = 0.0;
        bool b = false;
        Value v{};
        const std::string& text() const { return token->text; }
    };
    using Args = std::vector<Arg>;

    // One form of a command. Several rows may share a name, one for each form. The action is a
    // plain function pointer, so the lambdas in the table capture nothing and reach the driver
    // through their first argument.
    struct Command {
        const char* name;
        std::vector<Param> params;
        const char* usage;
        bool expectation;  // counted in "N passed, M failed"
        // Returns false when an expectation did not hold, with the reason in `message`.
        bool (*action)(Impl&, const Args&, std::string& message);
    };

    // Keywords take up a place among the arguments too, so the word after one keyword is a[1] in
    // the action and not a[0].
    static Param kw(const char* w) { return {Param::Kind::Keyword, w}; }
    static Param anyWord() { return {Param::Kind::Word}; }
    static Param ref() { return {Param::Kind::Reference}; }
    static Param integer(double lo, double hi, const char* what) { return {Param::Kind::Int, nullptr, lo, hi, false, what}; }
    static Param num(double lo, double hi, bool loOpen, const char* what) { return {Param::Kind::Number, nullptr, lo, hi, loOpen, what}; }
    static Param num(const char* what) { return {Param::Kind::Number, nullptr, -INFINITY, INFINITY, false, what}; }
    static Param metres() {
        return num(-kFarthestMetres, kFarthestMetres, false, "three numbers from -1000000 to 1000000 (metres)");
    }
    static Param flag() { return {Param::Kind::Bool}; }
    static Param val() { return {Param::Kind::Value}; }
    static Param cmp() { return {Param::Kind::Comparison}; }
    // Works on a copy of the parameter. Words are matched to parameters by position, so nothing
    // required may follow an optional one.
    static Param opt(Param p) { p.optional = true; return p; }

    // The ranges of the numbers commands take. A day of game time is longer than any
    // scenario or soak; coordinates and axes beyond these are typos, and a float or
    // the physics would turn them into infinities.
    static constexpr double kMostSeconds = 86400.0;
    static constexpr double kMostFrames = static_cast<double>(ScenarioDriver::kMostFrames);
    // A short frame is allowed, but not together with a long run: 86400 seconds at this duration
    // would be 864 million frames, and framesFor() refuses that.
    static constexpr double kShortestFrameSec = 1e-4;
    static constexpr double kFarthestMetres = 1e6;
    static constexpr double kLargestAxis = 1e4;

    // The frames `run SECONDS` plays at frame duration `dt`.
    static long long framesFor(const Arg& seconds, float dt) {
        // Rounds to the nearest frame: at 1/60 of a second, `run 0.1` plays 6 frames, `run 0.01`
        // is 0.6 of a frame and plays one, and `run 0.005` is 0.3 and plays none.
        const double frames = std::round(seconds.d / dt);
        // Compared while still a double, before the conversion to a whole number.
        if (frames > kMostFrames) fail("run " + seconds.text() + " at this frame duration is more than 5184000 frames");
        return static_cast<long long>(frames);
    }

    static const std::vector<Command>& commands() {
        // Built on the first call and kept, so references to its rows stay valid. Forms of one
        // command must differ in word count or keywords, as the first that fits is taken: `move A
        // to B` has three words after the command and `move A X Y Z` has four.
        static const std::vector<Command> table = {
            {"load", {anyWord()}, "load SCENE", false, [](Impl& d, const Args& a, std::string&) {
                 std::string error;
                 // Like the other steps that cannot be carried out, a scene that does not load
                 // ends the script; it is not counted as a failed expectation.
                 if (!d.engine.loadSceneNow(a[0].text(), error)) fail(error);
                 return true;
             }},
            {"frames", {integer(0, kMostFrames, "a whole number from 0 to 5184000 (a day at 60 frames a second)")},
             "frames N", false, [](Impl& d, const Args& a, std::string&) { d.runFrames(a[0].i); return true; }},
            {"run", {num(0, kMostSeconds, false, "a number of seconds from 0 to 86400")}, "run SECONDS", false,
             [](Impl& d, const Args& a, std::string&) {
                 // The frame count is worked out before any frame is played, so the limit on
                 // frames holds with jitter on as well.
                 d.runSeconds(a[0].d, framesFor(a[0], d.clock.frameSec()));
                 return true;
             }},
            {"dt", {num(kShortestFrameSec, 1, false, "a frame duration from 0.0001 to 1 second")}, "dt SECONDS", false,
             [](Impl& d, const Args& a, std::string&) { d.clock.setFrameSec(static_cast<float>(a[0].d)); return true; }},
            {"fps", {num(FrameClock::kLowestFps, FrameClock::kHighestFps, false, "a number of frames a second from 10 to 1000")},
             "fps N", false, [](Impl& d, const Args& a, std::string&) {
                 // Kept as a duration: `fps 50` and `dt 0.02` set the same thing, and the later
                 // line counts.
                 d.clock.setFrameSec(static_cast<float>(1.0 / a[0].d));
                 return true;
             }},
            {"frame-jitter", {flag()}, "frame-jitter true|false", false,
             [](Impl& d, const Args& a, std::string&) { d.clock.setJitter(a[0].b); return true; }},
            {"prefs", {kw("clear")}, "prefs clear", false,
             [](Impl& d, const Args&, std::string&) { d.engine.prefs().deleteAll(); return true; }},
            {"prefs", {kw("set"), anyWord(), integer(INT32_MIN, INT32_MAX, "a whole number")}, "prefs set KEY INT", false,
             [](Impl& d, const Args& a, std::string&) { d.engine.prefs().setInt(a[1].text(), static_cast<int>(a[2].i)); return true; }},
            {"prefs", {kw("setf"), anyWord(), num(-FLT_MAX, FLT_MAX, false, "a number in the float range")}, "prefs setf KEY FLOAT", false,
             [](Impl& d, const Args& a, std::string&) { d.engine.prefs().setFloat(a[1].text(), static_cast<float>(a[2].d)); return true; }},
            {"prefs", {kw("del"), anyWord()}, "prefs del KEY", false,
             [](Impl& d, const Args& a, std::string&) { d.engine.prefs().deleteKey(a[1].text()); return true; }},
            {"set", {ref(), val()}, "set TARGET VALUE", false,
             [](Impl& d, const Args& a, std::string&) { d.write(a[0].text(), a[1].v); return true; }},
            {"call", {ref(), opt(val())}, "call SELECTOR.OPERATION [ARG]", false,
             [](Impl& d, const Args& a, std::string&) { d.call(a[0].text(), a.size() > 1 ? std::optional<Value>(a[1].v) : std::nullopt); return true; }},
            {"tap", {ref()}, "tap SELECTOR", false, [](Impl& d, const Args& a, std::string&) {
                 UiSystem* ui = d.engine.system<UiSystem>();
                 if (!ui) fail("tap: this run has no UI");
                 std::string error;
                 // A button the UI will not let be tapped stops the script, with the UI's reason.
                 if (!ui->tap(d.objectOf(a[0].text()), error)) fail("tap " + a[0].text() + ": " + error);
                 return true;
             }},
            {"axis", {anyWord(), num(-kLargestAxis, kLargestAxis, false, "a number from -10000 to 10000")}, "axis NAME VALUE",
             false, [](Impl& d, const Args& a, std::string&) {
                 d.inputSystem().setScriptAxis(a[0].text(), static_cast<float>(a[1].d));
                 return true;
             }},
            {"hold", {anyWord()}, "hold BUTTON", false,
             [](Impl& d, const Args& a, std::string&) { d.inputSystem().holdScriptButton(a[0].text(), true); return true; }},
            {"release", {anyWord()}, "release BUTTON", false,
             [](Impl& d, const Args& a, std::string&) { d.inputSystem().holdScriptButton(a[0].text(), false); return true; }},
            {"press", {anyWord()}, "press BUTTON", false,
             [](Impl& d, const Args& a, std::string&) { d.inputSystem().pressScriptButton(a[0].text()); return true; }},
            {"move", {ref(), kw("to"), ref()}, "move SELECTOR to SELECTOR", false,
             [](Impl& d, const Args& a, std::string&) {
                 Object& o = d.objectOf(a[0].text());
                 // The destination's position is copied once; the object does not follow it
                 // afterwards.
                 o.transform().setPosition(d.objectOf(a[2].text()).transform().position());
                 return true;
             }},
            {"move", {ref(), metres(), metres(), metres()}, "move SELECTOR X Y Z",
             false, [](Impl& d, const Args& a, std::string&) {
                 d.objectOf(a[0].text()).transform().setPosition(Vec3(a[1].d, a[2].d, a[3].d));
                 return true;
             }},
            {"ads", {kw("ready"), integer(0, AdsClient::kMaxPlacements - 1, "a placement index"), flag()},
             "ads ready INDEX true|false", false, [](Impl& d, const Args& a, std::string&) {
                 // The placement index was held to 0 up to kMaxPlacements - 1 when the word was
                 // converted, so the cast loses nothing.
                 d.adsClient().setReadyForScript(static_cast<int>(a[1].i), a[2].b);
                 return true;
             }},
            {"ads", {kw("complete")}, "ads complete", false, [](Impl& d, const Args&, std::string&) {
                 if (!d.adsClient().completeShowingRewarded()) fail("ads complete: no rewarded video is showing");
                 return true;
             }},
            {"ads", {kw("clear")}, "ads clear", false,
             [](Impl& d, const Args&, std::string&) { d.adsClient().clearLog(); return true; }},
            {"log", {kw("clear")}, "log clear", false,
             [](Impl& d, const Args&, std::string&) { d.engine.log().clear(); return true; }},
            {"screenshot", {anyWord()}, "screenshot FILE.png", false, [](Impl& d, const Args& a, std::string&) {
                 if (!d.screenshotTaker) fail("screenshot needs a window (--window)");
                 std::string error;
                 if (!d.screenshotTaker(a[0].text(), error)) fail("screenshot: " + error);
                 // Counted only after the picture was taken. run() accepts a scenario file without
                 // expectations if this is above zero.
                 ++d.screenshots;
                 return true;
             }},
            {"expect", {val(), cmp(), val()}, "expect VALUE OP VALUE", true,
             [](Impl&, const Args& a, std::string& message) {
                 if (compare(a[0].v, a[1].text(), a[2].v)) return true;
                 // Puts the quotes back around a string, so the message shows the words much as
                 // the script has them.
                 auto shown = [](const Token& tk) { return tk.quoted ? "\"" + tk.text + "\"" : tk.text; };
                 message = "expected " + shown(*a[0].token) + " " + a[1].text() + " " + shown(*a[2].token) + ", found " +
                           a[0].v.describe();
                 // A value read from the game on the right side is shown as well, since its name
                 // alone would not tell what the left side was compared with. A literal already
                 // shows itself.
                 if (!literal(*a[2].token)) message += " and " + a[2].v.describe();
                 return false;
             }},
            {"expect", {kw("log"), anyWord()}, "expect log TEXT", true, [](Impl& d, const Args& a, std::string& message) {
                 if (d.engine.log().contains(a[1].text())) return true;
                 message = "expected the log line \"" + a[1].text() + "\", found none";
                 return false;
             }},
            {"print", {val()}, "print VALUE", false, [](Impl& d, const Args& a, std::string&) {
                 // Text is printed bare, without the form describe() would give it.
                 d.out << (a[0].v.isString() ? a[0].v.asString() : a[0].v.describe()) << "\n";
                 return true;
             }},
        };
        return table;
    }

    // Compares only the number of words and the keywords. A word of the wrong kind still fits, so
    // that convert() can say what is wrong with it instead of the whole usage being shown. The
    // line must have at least its command word.
    static bool shapeFits(const Command& c, const std::vector<Token>& t) {
        const std::size_t given = t.size() - 1;
        const std::size_t required = static_cast<std::size_t>(
            std::count_if(c.params.begin(), c.params.end(), [](const Param& p) { return !p.optional; }));
        if (given < required || given > c.params.size()) return false;
        for (std::size_t i = 0; i < given; ++i)
            if (c.params[i].kind == Param::Kind::Keyword && (t[i + 1].quoted || t[i + 1].text != c.params[i].keyword))
                return false;
        return true;
    }

    // `live`: the value words are read in the running scene; without, only what the
    // line itself shows is checked (literals, numbers' ranges, shapes), as the whole
    // script is before its first step.
    Arg convert(const Command& c, const Param& p, const Token& tk, bool live = true) {
        // Names the form in messages by the command and the keywords that open it: a bad number
        // after `prefs set KEY` gives "prefs set takes a whole number".
        std::string who = c.name;
        for (const Param& q : c.params)
            if (q.kind == Param::Kind::Keyword) { who += ' '; who += q.keyword; }
            else break;
        auto takes = [&](const char* what) { fail(who + " takes " + what); };
        Arg a;
        a.token = &tk;
        switch (p.kind) {
            case Param::Kind::Keyword:
            case Param::Kind::Word:
                break;
            case Param::Kind::Reference:
                // A literal has no place in the scene, so `tap 3` or `set true 1` is refused
                // before anything is looked up.
                if (tk.quoted || literal(tk)) takes("a selector or a value's name, not a literal");
                break;
            case Param::Kind::Int:
                // The size is judged after the text has been read as a long long, so a number too
                // long for that type is refused with the same message as one out of range.
                if (!parseInt(tk.text, a.i) || a.i < p.lo || a.i > p.hi) takes(p.what);
                a.d = static_cast<double>(a.i);
                break;
            case Param::Kind::Number:
                if (!parseDouble(tk.text, a.d) || a.d < p.lo || (p.loOpen && a.d == p.lo) || a.d > p.hi) takes(p.what);
                break;
            case Param::Kind::Bool:
                if (tk.quoted || (tk.text != "true" && tk.text != "false")) takes("true or false");
                a.b = tk.text == "true";
                break;
            case Param::Kind::Value:
                // When only checking, literal() is called for the failure it may raise on a number
                // too large, and its result is dropped. A name is accepted as it stands, since the
                // scene it belongs to may not be loaded yet.
                if (live) a.v = value(tk);
                else literal(tk);
                break;
            case Param::Kind::Comparison: {
                static const char* ops[] = {"==", "!=", "<", "<=", ">", ">=", "contains"};
                if (tk.quoted || std::find(std::begin(ops), std::end(ops), tk.text) == std::end(ops))
                    fail("unknown comparison \"" + tk.text + "\" (use == != < <= > >= contains)");
                break;
            }
        }
        return a;
    }

    // The entry for a line; its shape checked, not yet its words.
    static const Command& lookup(const std::vector<Token>& t) {
        // The token list must not be empty; both callers in run() skip blank lines first.
        if (t[0].quoted) fail("a line starts with a command, not a string");
        std::string usages;
        for (const Command& c : commands()) {
            if (t[0].text != c.name) continue;
            if (shapeFits(c, t)) return c;
            // Gathers every form that has the right name but the wrong shape, so `ads foo` answers
            // with the usages of all the `ads` rows.
            usages += (usages.empty() ? "" : " | ") + std::string(c.usage);
        }
        if (!usages.empty()) failUsage(usages);
        // A command with several forms is named once, in the order of the table.
        std::vector<std::string> names;
        for (const Command& c : commands())
            if (std::find(names.begin(), names.end(), c.name) == names.end()) names.push_back(c.name);
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
        fail("unknown command \"" + t[0].text + "\" (commands: " + list + ")");
    }

    // Runs one line. `counted` says whether it was an expectation; the result
    // whether it held.
    bool command(const std::vector<Token>& t, bool& counted, std::string& message) {
        const Command& c = lookup(t);
        counted = c.expectation;
        Args args;
        args.reserve(t.size() - 1);
        // All words are read, left to right, before the action starts, so both sides of an
        // `expect` see the game with no frame played between them. shapeFits() has made sure that
        // each word has a parameter.
        for (std::size_t i = 1; i < t.size(); ++i) args.push_back(convert(c, c.params[i - 1], t[i]));
        return c.action(*this, args, message);
    }

    // Checks one line as far as it can be without running the lines before it; `dt`
    // follows the script's own `dt` lines, for `run`.
    void check(const std::vector<Token>& t, float& checkedDt) {
        // Uses the same lookup and conversion as a real run but calls no action. Whether a
        // selector, field or button exists is left to the run itself.
        const Command& c = lookup(t);
        Args args;
        for (std::size_t i = 1; i < t.size(); ++i) args.push_back(convert(c, c.params[i - 1], t[i], false));
        // Follows the script's frame duration from line to line: after `dt 0.001`, a `run 86400`
        // would need 86.4 million frames and is refused before anything has been played.
        if (std::string_view(c.name) == "dt") checkedDt = static_cast<float>(args[0].d);
        if (std::string_view(c.name) == "fps") checkedDt = static_cast<float>(1.0 / args[0].d);
        // Called only for the failure it may raise; the count is not used.
        if (std::string_view(c.name) == "run") framesFor(args[0], checkedDt);
    }

    // `call SELECTOR.OPERATION [ARG]`: an operation by name, as a scene binding calls
    // it; SELECTOR may also be a static group's name.
    void call(const std::string& s, const std::optional<Value>& arg) {
        // Splits at the last dot: `@Door.Lock.open` calls open on what `@Door.Lock` reads as. The
        // argument is a word of its own on the line.
        const std::size_t dot = s.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) failUsage("call SELECTOR.OPERATION [ARG]");
        const std::string where = s.substr(0, dot);
        // Groups are tried first, as in read(). What the operation answers is dropped; to use an
        // answer, read it as a path in `print` or `expect`.
        if (const StaticGroup* g = registry().findGroup(where)) invokeStatic(*g, s.substr(dot + 1), arg);
        else invoke(read(where), s.substr(dot + 1), arg, where);
    }
};

// --- the run loop -------------------------------------------------------------------

ScenarioDriver::ScenarioDriver(Engine& engine, std::ostream& out, std::ostream& err) : engine_(engine), out_(out), err_(err) {}
ScenarioDriver::~ScenarioDriver() = default;

// One entry for each row of the command table, in its order, with the same texts a misused command
// prints.
std::vector<std::string> ScenarioDriver::usages() {
    std::vector<std::string> out;
    for (const auto& c : Impl::commands()) out.push_back(c.usage);
    return out;
}

int ScenarioDriver::runFile(const std::string& path) {
    // No scenario is this long; the bound keeps a script that is mostly padding from
    // filling memory. Only a regular file is read, as for scenes: a pipe would wait for
    // a writer, a device never end.
    constexpr std::size_t kLongestScriptBytes = 16u << 20;
    // A file that cannot be run still prints the summary line, so whatever reads the output finds
    // one in this case too.
    const auto refuse = [&](const std::string& why) {
        err_ << why << "\n";
        out_ << "0 passed, 0 failed\n";
        return 2;
    };
    std::string text, error;
    if (!SceneLoader::readFile(path, text, error)) return refuse(error);
    if (text.size() > kLongestScriptBytes) return refuse(path + ": is larger than 16 MiB, far beyond any scenario script");
    // The last argument asks run() to insist that the script checks something; runText() does not
    // ask for that.
    return run(text, path, true);
}

int ScenarioDriver::runText(const std::string& text, const std::string& fileName) { return run(text, fileName, false); }

// Gives 0 when no expectation failed, 1 when one did and 2 when the script itself is wrong.
// `passed_` and `failed_` belong to the driver and are not set back here, so a driver that runs
// several texts reports the totals so far.
int ScenarioDriver::run(const std::string& text, const std::string& fileName, bool scenarioFile) {
    Impl impl{engine_, out_, frameRunner_, screenshotTaker_, clock_};
    // Every line is checked before the first runs: a typo after `run 3600` is found
    // at once, not an hour of game time later.
    {
        std::istringstream lines(text);
        std::string line;
        int lineNo = 0;
        // A copy, so that following the `dt` and `fps` lines here leaves the real clock alone for
        // the run below.
        float checkedDt = clock_.frameSec();
        while (std::getline(lines, line)) {
            // Counts blank and comment lines as well, so the number matches what an editor shows.
            ++lineNo;
            try {
                const std::vector<Token> tokens = tokenize(line);
                if (!tokens.empty()) impl.check(tokens, checkedDt);
            } catch (const ScriptError& e) {
                err_ << fileName << ":" << lineNo << ": " << (e.usage ? "usage: " : "error: ") << e.message << "\n";
                out_ << "0 passed, 0 failed\n";
                return 2;
            }
        }
    }
    // A second stream starts over at the first line, and the tokens are made afresh; nothing is
    // kept from the check.
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    int code = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        try {
            const std::vector<Token> tokens = tokenize(line);
            if (tokens.empty()) continue;
            std::string message;
            bool counted = false;
            const bool held = impl.command(tokens, counted, message);
            // Plain steps count neither as passed nor as failed; one that cannot be done has
            // thrown already.
            if (!counted) continue;
            if (held) {
                ++passed_;
            } else {
                ++failed_;
                err_ << fileName << ":" << lineNo << ": " << message << "\n";
            }
        } catch (const ScriptError& e) {
            err_ << fileName << ":" << lineNo << ": " << (e.usage ? "usage: " : "error: ") << e.message << "\n";
            // The loop is left rather than the function, so the summary below still reports the
            // expectations met before the mistake.
            code = 2;
            break;
        }
    }
    // A scenario that checks nothing passes whatever the game does: an empty file, one
    // of comments only, or steps with no expectation is a script to fix, not a pass.
    if (!code && scenarioFile && passed_ + failed_ == 0 && impl.screenshots == 0) {
        err_ << fileName << ": checks nothing: a scenario needs an expect line (or a screenshot it takes)\n";
        code = 2;
    }
    out_ << passed_ << " passed, " << failed_ << " failed\n";
    // A wrong script outranks failed expectations: when both happened the result is 2.
    if (code) return code;
    return failed_ ? 1 : 0;
}

}  // namespace bp
