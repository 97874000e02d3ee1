#include "app/ScenarioDriver.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Links.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/input/InputSystem.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/ui/UiSystem.h"

// Sections: tokens | values and paths | commands | the run loop.

namespace bp {

namespace {

struct ScriptError {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw ScriptError{std::move(message)}; }

// --- tokens ------------------------------------------------------------------------

struct Token {
    std::string text;
    bool quoted = false;
};

std::vector<Token> tokenize(const std::string& line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') { closed = true; break; }
                if (d == '\\') {
                    if (i >= line.size()) fail("a backslash ends the line inside a string");
                    const char e = line[i++];
                    if (e == 'n') t.text += '\n';
                    else if (e == '"' || e == '\\') t.text += e;
                    else fail(std::string("unknown escape \\") + e + " in a string");
                } else {
                    t.text += d;
                }
            }
            if (!closed) fail("a string is not closed");
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                fail("a string must be followed by a space");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
        }
        out.push_back(std::move(t));
    }
    return out;
}

bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// A literal, or nothing when the token is a reference to read.
std::optional<Value> literal(const Token& t) {
    if (t.quoted) return Value(t.text);
    if (t.text == "true") return Value(true);
    if (t.text == "false") return Value(false);
    if (t.text == "null") return Value();
    long long i = 0;
    if (parseInt(t.text, i)) return Value(static_cast<std::int64_t>(i));
    double d = 0;
    if (parseDouble(t.text, d)) return Value(d);
    return std::nullopt;
}

}  // namespace

// --- values and paths ----------------------------------------------------------------

struct ScenarioDriver::Impl {
    Engine& engine;
    std::ostream& out;
    const std::function<void(float)>& frameRunner;
    const std::function<bool(const std::string&, std::string&)>& screenshotTaker;
    float dt = 1.f / 60.f;

    struct Step {
        std::string name;
        bool isIndex = false;
        std::size_t index = 0;
    };

    // Where the last step of a path lives, so `set` can write it.
    struct Slot {
        enum class Kind { None, Field, Static, Enabled, Active, ActiveSelf, Name, Tag, Position, TimeScale, AnimParam } kind = Kind::None;
        Component* comp = nullptr;
        const FieldInfo* field = nullptr;
        const StaticField* sfield = nullptr;
        Object* obj = nullptr;
        std::string param{};
    };

    Registry& registry() { return engine.registry(); }

    static std::vector<Step> splitPath(const std::string& s, std::size_t pos, const std::string& whole) {
        std::vector<Step> steps;
        while (pos < s.size()) {
            if (s[pos] == '.') {
                const std::size_t end = s.find_first_of(".[", pos + 1);
                const std::string name = s.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
                if (name.empty()) fail("empty step in \"" + whole + "\"");
                steps.push_back({name});
                pos = end == std::string::npos ? s.size() : end;
            } else if (s[pos] == '[') {
                const std::size_t close = s.find(']', pos);
                long long k = 0;
                if (close == std::string::npos || !parseInt(s.substr(pos + 1, close - pos - 1), k) || k < 0)
                    fail("bad index in \"" + whole + "\"");
                steps.push_back({"", true, static_cast<std::size_t>(k)});
                pos = close + 1;
            } else {
                fail("cannot read \"" + whole + "\"");
            }
        }
        return steps;
    }

    // The object or component a selector names (null when the scene has none), and
    // the rest of the path.
    Value selector(const std::string& s, std::vector<Step>& rest) {
        Scene& scene = engine.scene();
        if (s[0] == '@') {
            const std::size_t end = s.find_first_of(".[", 1);
            const std::string name = s.substr(1, end == std::string::npos ? std::string::npos : end - 1);
            if (name.empty()) fail("an object selector needs a name after @");
            rest = splitPath(s, end == std::string::npos ? s.size() : end, s);
            return Value(scene.find(name, true));
        }
        std::size_t end = s.find_first_of(".#[");
        const std::string typeName = s.substr(0, end);
        const TypeInfo* type = registry().find(typeName);
        if (!type) fail("unknown selector \"" + typeName + "\" (not a registered type, nor @NAME, state., prefs., time.)");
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
            const std::size_t close = s.find(']', end);
            if (close == std::string::npos) fail("unclosed [tag=...] in \"" + s + "\"");
            tag = s.substr(end + 5, close - end - 5);
            byTag = true;
            end = close + 1 < s.size() ? close + 1 : std::string::npos;
        }
        rest = splitPath(s, end == std::string::npos ? s.size() : end, s);
        if (!byTag) return Value(scene.findComponent(*type, true, index));
        Component* found = nullptr;
        scene.forEachObject([&](Object& o) {
            if (found || o.tag() != tag) return;
            found = o.getComponent(*type);
        });
        return Value(found);
    }

    Value step(const Value& cur, const Step& st, const std::string& whole, Slot* slot) {
        if (slot) *slot = Slot{};
        if (st.isIndex) {
            if (!cur.isArray()) fail("\"" + whole + "\": [" + std::to_string(st.index) + "] on " + cur.kindName());
            if (st.index >= cur.asArray().size())
                fail("\"" + whole + "\": index " + std::to_string(st.index) + " past the end (" +
                     std::to_string(cur.asArray().size()) + " elements)");
            return cur.asArray()[st.index];
        }
        if (cur.isNull()) fail("\"" + whole + "\": cannot take ." + st.name + " of null");
        if (cur.isVec3()) {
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
            if (c->type()) {
                if (const FieldInfo* f = c->type()->field(st.name)) {
                    if (slot) *slot = {Slot::Kind::Field, c, f};
                    return f->get(*c);
                }
                if (const OperationInfo* op = c->type()->operation(st.name); op && op->returnsValue && op->arg == ArgKind::None)
                    return op->call(*c, Value());
            }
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
            if (st.name == "active") return prop(K::Active, Value(o->activeInHierarchy()));
            if (st.name == "activeSelf") return prop(K::ActiveSelf, Value(o->activeSelf()));
            if (st.name == "name") return prop(K::Name, Value(o->name()));
            if (st.name == "tag") return prop(K::Tag, Value(o->tag()));
            if (st.name == "position") return prop(K::Position, Value(o->transform().position()));
            if (st.name == "anim") fail("\"" + whole + "\": .anim needs a parameter name after it");
            if (const TypeInfo* t = registry().find(st.name)) {
                Component* c = o->getComponent(*t);
                if (!c) fail("\"" + whole + "\": object \"" + o->name() + "\" has no " + st.name);
                return Value(c);
            }
            // The UI, audio and body values of an object are fields of its components.
            for (const auto& c : o->components()) {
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

    Value read(const std::string& s, Slot* slot = nullptr) {
        if (slot) *slot = Slot{};
        if (s.rfind("state.", 0) == 0) {
            const StaticGroup* g = registry().findGroup("state");
            const std::size_t end = s.find_first_of(".[", 6);
            const std::string name = s.substr(6, end == std::string::npos ? std::string::npos : end - 6);
            const StaticField* f = g ? g->find(name) : nullptr;
            if (!f) fail("unknown state field \"" + name + "\"");
            std::vector<Step> rest = splitPath(s, end == std::string::npos ? s.size() : end, s);
            Value v = f->get();
            if (rest.empty() && slot) *slot = {Slot::Kind::Static, nullptr, nullptr, f};
            return walk(std::move(v), rest, s, slot);
        }
        if (s.rfind("prefs.", 0) == 0) {
            const Prefs::Entry* e = engine.prefs().find(s.substr(6));
            if (!e) return Value();
            return e->kind == Prefs::Kind::Int ? Value(e->i) : Value(e->f);
        }
        if (s == "time.scale") {
            if (slot) slot->kind = Slot::Kind::TimeScale;
            return Value(engine.timeScale());
        }
        if (s == "time.now") return Value(engine.clock().now);
        if (s == "frame") return Value(static_cast<std::int64_t>(engine.clock().frame));
        if (s == "scene") return Value(engine.sceneName());
        if (s == "ads.log") return Value(adsClient().callLog());
        if (s == "links.last") {
            const auto& last = engine.links().last();
            return last ? Value(*last) : Value();
        }
        if (s == "app.quit") return Value(engine.quitRequested());
        std::vector<Step> rest;
        return walk(selector(s, rest), rest, s, slot);
    }

    // Follows a path; `.anim.PARAM` on an object takes two steps at once.
    Value walk(Value v, const std::vector<Step>& rest, const std::string& whole, Slot* slot) {
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const bool last = i + 1 == rest.size();
            if (v.isObject() && v.asObject() && !rest[i].isIndex && rest[i].name == "anim" && !last &&
                !rest[i + 1].isIndex) {
                Object* o = v.asObject();
                Animator* animator = o->getComponent<Animator>();
                if (!animator) fail("\"" + whole + "\": object \"" + o->name() + "\" has no Animator");
                const std::string& param = rest[i + 1].name;
                if (!animator->hasParameter(param))
                    fail("\"" + whole + "\": the animator of \"" + o->name() + "\" has no parameter \"" + param + "\"");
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
            v = step(v, rest[i], whole, last ? slot : nullptr);
        }
        return v;
    }

    Value value(const Token& t) {
        if (auto lit = literal(t)) return *lit;
        return read(t.text);
    }

    void write(const std::string& target, const Value& v) {
        Slot slot;
        read(target, &slot);
        auto need = [&](bool ok, const char* what) {
            if (!ok) fail("set " + target + ": expected " + what + ", given " + v.describe());
        };
        using K = Slot::Kind;
        switch (slot.kind) {
            case K::Field:
                if (std::string err; !slot.field->set(*slot.comp, v, err)) fail("set " + target + ": " + err);
                return;
            case K::Static:
                if (std::string err; !slot.sfield->set(v, err)) fail("set " + target + ": " + err);
                return;
            case K::Enabled: need(v.isBool(), "true or false"); slot.comp->setEnabled(v.asBool()); return;
            case K::Active:
            case K::ActiveSelf: need(v.isBool(), "true or false"); slot.obj->setActive(v.asBool()); return;
            case K::Name: need(v.isString(), "a string"); slot.obj->setName(v.asString()); return;
            case K::Tag: need(v.isString(), "a string"); slot.obj->setTag(v.asString()); return;
            case K::Position: {
                Vec3 p;
                if (std::string err; !codec::set(v, p, err)) need(false, "a position");
                slot.obj->transform().setPosition(p);
                return;
            }
            case K::TimeScale: need(v.isNumber(), "a number"); engine.setTimeScale(static_cast<float>(v.asNumber())); return;
            case K::AnimParam:
                if (!static_cast<Animator*>(slot.comp)->setParameterValue(slot.param, v))
                    fail("set " + target + ": expected a " + static_cast<Animator*>(slot.comp)->parameterValue(slot.param).kindName() +
                         ", given " + v.describe());
                return;
            case K::None: break;
        }
        fail("set " + target + ": that value cannot be written");
    }

    Object& objectOf(const std::string& selectorText) {
        Value v = read(selectorText);
        if (v.isComponent() && v.asComponent()) return v.asComponent()->object();
        if (v.isObject() && v.asObject()) return *v.asObject();
        if (v.isNull()) fail("\"" + selectorText + "\" names nothing in the scene");
        fail("\"" + selectorText + "\" is not an object");
    }

    void runFrames(long long n) {
        for (long long i = 0; i < n; ++i) {
            if (frameRunner) frameRunner(dt);
            else engine.runFrame(dt);
        }
    }

    // --- commands ---------------------------------------------------------------------

    LocalAdsClient& adsClient() {
        LocalAdsClient* ads = engine.system<LocalAdsClient>();
        if (!ads) fail("this run has no advertising client");
        return *ads;
    }

    void adsCommand(const std::vector<Token>& t) {
        static const char* usage = "usage: ads ready INDEX true|false | ads complete | ads clear";
        if (t.size() == 4 && t[1].text == "ready") {
            long long index = 0;
            if (!parseInt(t[2].text, index) || index < 0 || index > 1000) fail("ads ready takes a placement index");
            if (t[3].text != "true" && t[3].text != "false") fail(usage);
            adsClient().setReadyForScript(static_cast<int>(index), t[3].text == "true");
        } else if (t.size() == 2 && t[1].text == "complete") {
            if (!adsClient().completeShowingRewarded()) fail("ads complete: no rewarded video is showing");
        } else if (t.size() == 2 && t[1].text == "clear") {
            adsClient().clearLog();
        } else {
            fail(usage);
        }
    }

    InputSystem& inputSystem() {
        InputSystem* input = engine.system<InputSystem>();
        if (!input) fail("this run has no input system");
        return *input;
    }

    static void arity(const std::vector<Token>& t, std::size_t min, std::size_t max, const char* usage) {
        if (t.size() < min || t.size() > max) fail(std::string("usage: ") + usage);
    }

    static bool compare(const Value& a, const std::string& op, const Value& b) {
        constexpr double kTol = 1e-4;
        if (op == "contains") {
            if (a.isString() && b.isString()) return a.asString().find(b.asString()) != std::string::npos;
            if (a.isArray()) {
                for (const Value& e : a.asArray())
                    if (compare(e, "==", b)) return true;
                return false;
            }
            fail("contains takes a string or an array on its left, found " + std::string(a.kindName()));
        }
        const bool ordering = op == "<" || op == "<=" || op == ">" || op == ">=";
        if (a.isNumber() && b.isNumber()) {
            const double x = a.asNumber(), y = b.asNumber();
            if (op == "==") return std::abs(x - y) <= kTol;
            if (op == "!=") return std::abs(x - y) > kTol;
            if (op == "<") return x < y;
            if (op == "<=") return x <= y + kTol;
            if (op == ">") return x > y;
            return x >= y - kTol;
        }
        if (ordering) {
            if (a.isString() && b.isString()) {
                const int c = a.asString().compare(b.asString());
                return op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == ">" ? c > 0 : c >= 0;
            }
            fail(op + " compares numbers or strings, found " + a.kindName() + " and " + b.kindName());
        }
        bool equal = false;
        if (a.isNull() || b.isNull()) equal = a.isNull() && b.isNull();
        else if (a.isVec3() && b.isVec3()) equal = glm::length(a.asVec3() - b.asVec3()) <= kTol;
        else if (a.isArray() && b.isArray()) {
            equal = a.asArray().size() == b.asArray().size();
            for (std::size_t i = 0; equal && i < a.asArray().size(); ++i) equal = compare(a.asArray()[i], "==", b.asArray()[i]);
        } else if (a.v.index() == b.v.index()) {
            if (a.isBool()) equal = a.asBool() == b.asBool();
            else if (a.isString()) equal = a.asString() == b.asString();
            else if (a.isObject()) equal = a.asObject() == b.asObject();
            else if (a.isComponent()) equal = a.asComponent() == b.asComponent();
        }
        return op == "==" ? equal : !equal;
    }

    // Returns false when an expectation failed (with `message` set).
    bool command(const std::vector<Token>& t, std::string& message) {
        const std::string& c = t[0].text;
        if (t[0].quoted) fail("a line starts with a command, not a string");
        if (c == "load") {
            arity(t, 2, 2, "load SCENE");
            std::string error;
            if (!engine.loadSceneNow(t[1].text, error)) fail(error);
        } else if (c == "frames") {
            arity(t, 2, 2, "frames N");
            long long n = 0;
            if (!parseInt(t[1].text, n) || n < 0) fail("frames takes a whole number, 0 or more");
            runFrames(n);
        } else if (c == "run") {
            arity(t, 2, 2, "run SECONDS");
            double s = 0;
            if (!parseDouble(t[1].text, s) || s < 0) fail("run takes a number of seconds, 0 or more");
            runFrames(std::llround(s / dt));
        } else if (c == "dt") {
            arity(t, 2, 2, "dt SECONDS");
            double s = 0;
            if (!parseDouble(t[1].text, s) || s <= 0 || s > 1) fail("dt takes a frame duration above 0 and at most 1 second");
            dt = static_cast<float>(s);
        } else if (c == "prefs") {
            if (t.size() < 2) fail("usage: prefs clear | set KEY INT | setf KEY FLOAT | del KEY");
            Prefs& p = engine.prefs();
            const std::string& sub = t[1].text;
            if (sub == "clear") {
                arity(t, 2, 2, "prefs clear");
                p.deleteAll();
            } else if (sub == "set") {
                arity(t, 4, 4, "prefs set KEY INT");
                long long v = 0;
                if (!parseInt(t[3].text, v) || v < INT32_MIN || v > INT32_MAX) fail("prefs set takes a whole number");
                p.setInt(t[2].text, static_cast<int>(v));
            } else if (sub == "setf") {
                arity(t, 4, 4, "prefs setf KEY FLOAT");
                double v = 0;
                if (!parseDouble(t[3].text, v)) fail("prefs setf takes a number");
                p.setFloat(t[2].text, static_cast<float>(v));
            } else if (sub == "del") {
                arity(t, 3, 3, "prefs del KEY");
                p.deleteKey(t[2].text);
            } else {
                fail("usage: prefs clear | set KEY INT | setf KEY FLOAT | del KEY");
            }
        } else if (c == "set") {
            arity(t, 3, 3, "set TARGET VALUE");
            write(t[1].text, value(t[2]));
        } else if (c == "call") {
            arity(t, 2, 3, "call SELECTOR.OPERATION [ARG]");
            const std::string& s = t[1].text;
            const std::size_t dot = s.rfind('.');
            if (dot == std::string::npos || dot + 1 == s.size()) fail("usage: call SELECTOR.OPERATION [ARG]");
            const std::string opName = s.substr(dot + 1);
            const Value arg = t.size() == 3 ? value(t[2]) : Value();
            Value target = read(s.substr(0, dot));
            Component* comp = nullptr;
            const OperationInfo* op = nullptr;
            if (target.isComponent() && target.asComponent()) {
                comp = target.asComponent();
                op = comp->type() ? comp->type()->operation(opName) : nullptr;
            } else if (target.isObject() && target.asObject()) {
                for (const auto& cc : target.asObject()->components())
                    if (cc->type() && (op = cc->type()->operation(opName))) { comp = cc.get(); break; }
            } else {
                fail("\"" + s.substr(0, dot) + "\" names nothing in the scene");
            }
            if (!op) fail("no operation \"" + opName + "\" on \"" + s.substr(0, dot) + "\"");
            if (op->arg != ArgKind::None && t.size() < 3) fail("operation " + opName + " needs an argument (" + argKindName(op->arg) + ")");
            if (op->arg == ArgKind::None && t.size() == 3) fail("operation " + opName + " takes no argument");
            if (std::string err; !Registry::callOperation(*comp, *op, arg, nullptr, err)) fail(err);
        } else if (c == "move") {
            if (t.size() == 4 && t[2].text == "to" && !t[2].quoted) {
                Object& o = objectOf(t[1].text);
                o.transform().setPosition(objectOf(t[3].text).transform().position());
            } else {
                arity(t, 5, 5, "move SELECTOR X Y Z | move SELECTOR to SELECTOR");
                double x, y, z;
                if (!parseDouble(t[2].text, x) || !parseDouble(t[3].text, y) || !parseDouble(t[4].text, z))
                    fail("move takes three numbers");
                objectOf(t[1].text).transform().setPosition(Vec3(x, y, z));
            }
        } else if (c == "tap") {
            arity(t, 2, 2, "tap SELECTOR");
            UiSystem* ui = engine.system<UiSystem>();
            if (!ui) fail("tap: this run has no UI");
            std::string error;
            if (!ui->tap(objectOf(t[1].text), error)) fail("tap " + t[1].text + ": " + error);
        } else if (c == "axis") {
            arity(t, 3, 3, "axis NAME VALUE");
            double v = 0;
            if (!parseDouble(t[2].text, v)) fail("axis takes a number");
            inputSystem().setScriptAxis(t[1].text, static_cast<float>(v));
        } else if (c == "hold" || c == "release") {
            arity(t, 2, 2, (c + " BUTTON").c_str());
            inputSystem().holdScriptButton(t[1].text, c == "hold");
        } else if (c == "press") {
            arity(t, 2, 2, "press BUTTON");
            inputSystem().pressScriptButton(t[1].text);
        } else if (c == "ads") {
            adsCommand(t);
        } else if (c == "screenshot") {
            arity(t, 2, 2, "screenshot FILE.png");
            if (!screenshotTaker) fail("screenshot needs a window (--window)");
            std::string error;
            if (!screenshotTaker(t[1].text, error)) fail("screenshot: " + error);
        } else if (c == "log") {
            if (t.size() != 2 || t[1].text != "clear") fail("usage: log clear");
            engine.log().clear();
        } else if (c == "expect") {
            if (t.size() == 3 && t[1].text == "log" && !t[1].quoted) {
                if (engine.log().contains(t[2].text)) return true;
                message = "expected the log line \"" + t[2].text + "\", found none";
                return false;
            }
            arity(t, 4, 4, "expect VALUE OP VALUE | expect log TEXT");
            static const char* ops[] = {"==", "!=", "<", "<=", ">", ">=", "contains"};
            if (std::find(std::begin(ops), std::end(ops), t[2].text) == std::end(ops) || t[2].quoted)
                fail("unknown comparison \"" + t[2].text + "\" (use == != < <= > >= contains)");
            const Value a = value(t[1]), b = value(t[3]);
            if (compare(a, t[2].text, b)) return true;
            auto shown = [](const Token& tk) { return tk.quoted ? "\"" + tk.text + "\"" : tk.text; };
            message = "expected " + shown(t[1]) + " " + t[2].text + " " + shown(t[3]) + ", found " + a.describe();
            if (!literal(t[3])) message += " and " + b.describe();
            return false;
        } else if (c == "print") {
            arity(t, 2, 2, "print VALUE");
            const Value v = value(t[1]);
            out << (v.isString() ? v.asString() : v.describe()) << "\n";
        } else {
            fail("unknown command \"" + c + "\"");
        }
        return true;
    }
};

// --- the run loop -------------------------------------------------------------------

ScenarioDriver::ScenarioDriver(Engine& engine, std::ostream& out, std::ostream& err) : engine_(engine), out_(out), err_(err) {}
ScenarioDriver::~ScenarioDriver() = default;

int ScenarioDriver::runFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err_ << path << ": cannot be opened\n";
        out_ << "0 passed, 0 failed\n";
        return 2;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return runText(ss.str(), path);
}

int ScenarioDriver::runText(const std::string& text, const std::string& fileName) {
    Impl impl{engine_, out_, frameRunner_, screenshotTaker_};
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
            if (tokens[0].text == "expect" && !tokens[0].quoted) {
                if (impl.command(tokens, message)) ++passed_;
                else {
                    ++failed_;
                    err_ << fileName << ":" << lineNo << ": " << message << "\n";
                }
            } else {
                impl.command(tokens, message);
            }
        } catch (const ScriptError& e) {
            err_ << fileName << ":" << lineNo << ": error: " << e.message << "\n";
            code = 2;
            break;
        }
    }
    out_ << passed_ << " passed, " << failed_ << " failed\n";
    if (code) return code;
    return failed_ ? 1 : 0;
}

}  // namespace bp
