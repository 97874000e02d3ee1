// Reading a controller file: parameters first (conditions and blends refer to
// them), then states, transitions and events, each checked as it is read.
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/anim/Clips.h"
#include "platform/core/SceneLoader.h"

namespace bp {

using Json = nlohmann::json;

// Returns the position in params, which is what conditions and blends store, or -1 for an
// undeclared name. The match is exact and case-sensitive. Stored indices stay right only while
// params keeps its order, so nothing may be inserted or sorted once states have been read.
int AnimatorController::paramIndex(std::string_view name) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name) return static_cast<int>(i);
    return -1;
}

// The -1 for an unknown name is the same value that marks an any-state source in
// TransitionDef::from, so a caller has to test the result before storing it. Otherwise a misspelt
// source would turn into a transition from everywhere.
int AnimatorController::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Hashes the name to 32 bits, so the same spelling gives the same id in game code and in a
// controller file without any shared table. Different names can collide; readParameters refuses
// that among the declared ones.
int animatorParameterId(std::string_view name) {
    std::uint32_t h = 2166136261u;  // FNV-1a offset basis
    // Reading the bytes as unsigned char matters for non-ASCII names: a signed char above 127
    // would sign-extend and flip the upper 24 bits too, giving ids that differ between platforms.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;  // FNV prime
    }
    // Ids may be negative, so a sign test cannot tell a valid id from a missing one. For example
    // "a" hashes to 0xE40C292C, which becomes -468965076.
    return static_cast<int>(h);
}

// Accepts 1 to 64 ASCII letters, digits, underscores and hyphens. A slash, dot or space fails, so
// a name that passes is a single path component without an extension. The ranges are spelled out
// rather than taken from isalnum, whose answer depends on the locale.
bool isValidControllerName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

namespace {

std::string named(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The parser stamps every JSON object with its line under this key; the table knows
// the lines of the other values.
bool isLineKey(std::string_view k) { return k == SceneLoader::kLineKey; }
// Returns 0 when no line is known. An object without an integer stamp falls through to the table,
// as do arrays, strings, numbers and booleans.
int lineOf(const Json& j, const JsonLines* lines) {
    if (j.is_object())
        if (auto it = j.find(SceneLoader::kLineKey); it != j.end() && it->is_number_integer()) return it->get<int>();
    return lines ? lines->of(j) : 0;
}

// Sets the line that errors name while a node is read, and puts the outer one back.
class AtLine {
public:
    AtLine(int& current, const Json& node, const JsonLines* lines) : current_(current), saved_(current) {
        if (int l = lineOf(node, lines); l > 0) current_ = l;
    }
    ~AtLine() { current_ = saved_; }
    // Copying is off because a second copy would write the saved line back at its own, later end
    // of scope.
    AtLine(const AtLine&) = delete;
    AtLine& operator=(const AtLine&) = delete;

private:
    int& current_;
    int saved_;
};

// Builds the list shown when a motion names an unknown clip, in the order of allClips().
std::string clipNames() {
    std::string out;
    for (const ClipInfo& c : allClips()) {
        if (!out.empty()) out += ", ";
        out += c.name;
    }
    return out;
}

// Fills the controller in a single pass over the parsed document. The read functions return false
// at the first problem, and each caller passes that straight up, so error holds one message and c_
// may be left half filled. The caller must then throw the controller away, as
// parseAnimatorController does.
class Reader {
public:
    Reader(const std::string& file, const JsonLines& lines, AnimatorController& out) : file_(file), lines_(lines), c_(out) {}

    // The order of the steps is fixed by name lookups: states need the parameters for their
    // blends, and the default state, transitions and events need the full list of states. The
    // per-state transition lists come last, when both vectors have their final size.
    bool read(const Json& doc) {
        AtLine at(line_, doc, &lines_);
        if (!doc.is_object()) return fail("", "a controller must be a JSON object");
        for (auto& [k, v] : doc.items()) {
            (void)v;
            // The parser's line stamp sits among the real keys, so each loop that refuses unknown
            // keys has to skip it first, or every stamped object would be rejected.
            if (isLineKey(k)) continue;
            if (k != "parameters" && k != "states" && k != "transitions" && k != "default" && k != "events")
                return fail("", "unknown key " + named(k) +
                                    " (expected parameters, states, transitions, default, events)");
        }
        // Parameters may be left out altogether; a blend or condition that names one then fails as
        // undeclared.
        if (auto it = doc.find("parameters"); it != doc.end() && !readParameters(*it)) return false;
        auto states = doc.find("states");
        // The error points at the faulty value when there is one, and at the whole document when
        // the key is absent, because a missing value has no line of its own.
        if (states == doc.end() || !states->is_array() || states->empty())
            return failAt(states == doc.end() ? doc : *states, "", "\"states\" must be a non-empty array");
        for (const Json& s : *states)
            if (!readState(s)) return false;
        auto def = doc.find("default");
        if (def == doc.end() || !def->is_string()) return failAt(def == doc.end() ? doc : *def, "", "\"default\" must name a state");
        // Since "states" cannot be empty and the name must be found, a controller that loads has a
        // valid index here and never -1.
        c_.defaultState = c_.stateIndex(def->get<std::string>());
        if (c_.defaultState < 0) return failAt(*def, "", "default state " + named(def->get<std::string>()) + " is not a state");
        if (auto it = doc.find("transitions"); it != doc.end()) {
            if (!it->is_array()) return failAt(*it, "", "\"transitions\" must be an array");
            for (std::size_t i = 0; i < it->size(); ++i)
                if (!readTransition((*it)[i], i)) return false;
        }
        if (auto it = doc.find("events"); it != doc.end()) {
            if (!it->is_array()) return failAt(*it, "", "\"events\" must be an array");
            for (std::size_t i = 0; i < it->size(); ++i)
                if (!readEvent((*it)[i], i)) return false;
        }
        // Events were appended in file order, so they are put in time order here. The stable sort
        // keeps events of equal time in the order the file lists them.
        for (StateDef& s : c_.states)
            std::stable_sort(s.events.begin(), s.events.end(),
                             [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        // Any-state transitions count for every state; file order decides priority.
        for (std::size_t t = 0; t < c_.transitions.size(); ++t) {
            const TransitionDef& tr = c_.transitions[t];
            for (std::size_t s = 0; s < c_.states.size(); ++s) {
                // An any-state transition skips its own target, which would otherwise re-enter
                // itself; an explicit self-transition is kept. With states 0 to 2, transition 0
                // from 0 to 1 and transition 1 from "*" to 2, state 0 gets [0, 1], state 1 gets
                // [1] and state 2 gets none.
                const bool fromHere = tr.from == static_cast<int>(s) || (tr.from < 0 && tr.to != static_cast<int>(s));
                if (fromHere) c_.states[s].transitions.push_back(static_cast<int>(t));
            }
        }
        return true;
    }

    std::string error;

private:
    // Returns false so that a reader can record the message and give up in one statement. The text
    // looks like `file:12: state "run": ...`; the line is dropped when it is 0 and the place when
    // it is empty.
    bool fail(const std::string& where, const std::string& what) {
        error = file_ + (line_ > 0 ? ":" + std::to_string(line_) : std::string()) + ": " +
                (where.empty() ? "" : where + ": ") + what;
        return false;
    }

    // For a value that has no AtLine of its own. The message is built before the guard puts the
    // outer line back, so it carries the node's line.
    bool failAt(const Json& node, const std::string& where, const std::string& what) {
        AtLine at(line_, node, &lines_);
        return fail(where, what);
    }

    // The kind of a parameter follows from its default: true or false makes a bool, a number a
    // float, and the string "trigger" a trigger. nlohmann::json keeps object keys sorted, so
    // params ends up in name order, not file order.
    bool readParameters(const Json& j) {
        AtLine at(line_, j, &lines_);
        if (!j.is_object()) return fail("parameters", "must be an object of name: default");
        for (auto& [name, v] : j.items()) {
            // Here the skip matters even more: the stamp is an integer and would otherwise be
            // declared as a float parameter.
            if (isLineKey(name)) continue;
            const std::string where = "parameter " + named(name);
            if (name.empty()) return fail("parameters", "a parameter needs a name");
            ParamDef p;
            p.name = name;
            p.id = animatorParameterId(name);
            if (v.is_boolean()) {
                p.type = ParamType::Bool;
                // Flags share the float field with numbers, as 1 and 0.
                p.defaultValue = v.get<bool>() ? 1.f : 0.f;
            } else if (v.is_number()) {
                p.type = ParamType::Float;
                p.defaultValue = v.get<float>();
            } else if (v.is_string() && v.get<std::string>() == "trigger") {
                p.type = ParamType::Trigger;
            } else {
                return fail(where, "the default must be a number, true, false or \"trigger\"");
            }
            // Animator finds values by id alone, so two names with one id would share a value. The
            // check covers the hash collision between different names.
            for (const ParamDef& other : c_.params)
                if (other.id == p.id) return fail(where, "has the same id as " + named(other.name) + "; rename one");
            c_.params.push_back(std::move(p));
        }
        return true;
    }

    // Resolves a blend parameter to its index. On failure the message is already recorded, ok is
    // false and the result is -1, so the caller only needs to test ok and return.
    int floatParam(const Json& j, const std::string& where, bool& ok) {
        ok = false;
        if (!j.is_string()) { fail(where, "\"blend\" must name a float parameter"); return -1; }
        const int i = c_.paramIndex(j.get<std::string>());
        if (i < 0) { fail(where, "blend parameter " + named(j.get<std::string>()) + " is not declared"); return -1; }
        if (c_.params[i].type != ParamType::Float) { fail(where, "blend parameter " + named(j.get<std::string>()) + " is not a float"); return -1; }
        ok = true;
        return i;
    }

    // Writes out one component at a time, so a bad third element leaves the first two changed.
    // That does no harm here because the caller drops the whole state on false. It records no
    // message; the caller does.
    static bool readVec3(const Json& j, Vec3& out) {
        if (!j.is_array() || j.size() != 3) return false;
        for (std::size_t i = 0; i < 3; ++i) {
            if (!j[i].is_number()) return false;
            out[static_cast<int>(i)] = j[i].get<float>();
        }
        return true;
    }

    // Reads one motion, both for a blend entry and for the single clip of a plain state. hasRoot
    // is only ever set, never cleared, so the caller can pass the same flag for all motions of a
    // blend.
    bool readMotion(const Json& m, const std::string& where, Motion& out, bool& hasRoot) {
        AtLine at(line_, m, &lines_);
        if (!m.is_object()) return fail(where, "a motion must be an object with \"clip\"");
        for (auto& [k, v] : m.items()) {
            (void)v;
            if (isLineKey(k)) continue;
            if (k != "clip" && k != "threshold" && k != "rootSpeed")
                return fail(where, "unknown motion key " + named(k) + " (expected clip, threshold, rootSpeed)");
        }
        auto clip = m.find("clip");
        if (clip == m.end() || !clip->is_string()) return fail(where, "a motion needs \"clip\"");
        out.clip = findClip(clip->get<std::string>());
        if (!out.clip)
            return fail(where, "clip " + named(clip->get<std::string>()) + " is not a known clip (known: " + clipNames() + ")");
        if (auto t = m.find("threshold"); t != m.end()) {
            if (!t->is_number()) return fail(where, "\"threshold\" must be a number");
            out.threshold = t->get<float>();
        }
        if (auto r = m.find("rootSpeed"); r != m.end()) {
            if (!r->is_number()) return fail(where, "\"rootSpeed\" must be a number of metres per second");
            out.rootSpeed = r->get<float>();
            // Set by the presence of the key, not its value: a rootSpeed of 0 still makes the
            // state one with root motion.
            hasRoot = true;
        }
        return true;
    }

    // Builds the state in a local and appends it only after the last check, so a rejected state
    // never reaches c_.states. That is also why the duplicate test can look the name up without
    // finding itself.
    bool readState(const Json& j) {
        AtLine at(line_, j, &lines_);
        if (!j.is_object()) return fail("states", "a state must be an object with \"name\"");
        auto name = j.find("name");
        if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
            return fail("states", "a state needs a \"name\"");
        StateDef s;
        s.name = name->get<std::string>();
        const std::string where = "state " + named(s.name);
        if (c_.stateIndex(s.name) >= 0) return fail(where, "is declared twice");
        static const char* const kKeys[] = {"name", "clip", "blend", "motions", "loop", "length",
                                            "speed", "rootSpeed", "from", "to"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (isLineKey(k)) continue;
            if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* key) { return k == key; }) == std::end(kKeys))
                return fail(where, "unknown key " + named(k));
        }
        const bool hasClip = j.contains("clip"), hasMotions = j.contains("motions");
        // Equal means both or neither was given, and both cases are errors.
        if (hasClip == hasMotions) return fail(where, "needs either \"clip\" or \"blend\" with \"motions\"");
        bool hasRoot = false;
        if (hasClip) {
            if (j.contains("blend")) return fail(where, "\"blend\" goes with \"motions\", not \"clip\"");
            // Wraps the single clip in a motion object so that it passes through the same checks
            // as a blend entry. Only clip and rootSpeed are carried over; a "threshold" on the
            // state itself was already refused as an unknown key.
            Json m = Json::object();
            m["clip"] = j["clip"];
            if (j.contains("rootSpeed")) m["rootSpeed"] = j["rootSpeed"];
            Motion motion;
            if (!readMotion(m, where, motion, hasRoot)) return false;
            s.motions.push_back(motion);
        } else {
            if (j.contains("rootSpeed")) return fail(where, "give \"rootSpeed\" per motion in a blend");
            const Json& ms = j["motions"];
            if (!ms.is_array() || ms.empty()) return fail(where, "\"motions\" must be a non-empty array");
            for (const Json& m : ms) {
                Motion motion;
                if (!readMotion(m, where, motion, hasRoot)) return false;
                // Thresholds must rise strictly, in file order: 0, 2, 5 passes, while 0, 2, 2 and
                // 0, 5, 2 fail. Two entries that both leave the threshold out have the same
                // default and fail too. The rule also holds for a blend over two parameters.
                if (!s.motions.empty() && motion.threshold <= s.motions.back().threshold)
                    return fail(where, "motion thresholds must rise");
                s.motions.push_back(motion);
            }
            auto blend = j.find("blend");
            if (blend == j.end()) return fail(where, "a blend needs \"blend\": a float parameter, or two");
            bool ok = false;
            if (blend->is_array()) {
                if (blend->size() != 2) return fail(where, "\"blend\" as a list takes two float parameters");
                s.blendParam = floatParam((*blend)[0], where, ok);
                // The first result has to be tested here, because the second call overwrites ok.
                // The second one shares the test after the branches with the single-parameter
                // form.
                if (!ok) return false;
                s.blendParam2 = floatParam((*blend)[1], where, ok);
            } else {
                s.blendParam = floatParam(*blend, where, ok);
            }
            if (!ok) return false;
        }
        s.rootMotion = hasRoot;
        // Without an explicit "loop", a state loops only if all its clips do, so one one-shot clip
        // in a blend makes the whole state a one-shot. The "loop" key below overrides this, and
        // readEvent relies on the final value.
        s.loop = std::all_of(s.motions.begin(), s.motions.end(), [](const Motion& m) { return m.clip->loop; });
        if (auto l = j.find("loop"); l != j.end()) {
            if (!l->is_boolean()) return fail(where, "\"loop\" must be true or false");
            s.loop = l->get<bool>();
        }
        if (auto l = j.find("length"); l != j.end()) {
            // The test uses the float that gets stored, so a tiny number that rounds to 0 as a
            // float is refused as well. A speed of 0, in contrast, is allowed below.
            if (!l->is_number() || l->get<float>() <= 0.f) return fail(where, "\"length\" must be a number of seconds above 0");
            s.lengthSec = l->get<float>();
        }
        if (auto sp = j.find("speed"); sp != j.end()) {
            if (!sp->is_number() || sp->get<float>() < 0.f) return fail(where, "\"speed\" must be a number, 0 or more");
            s.speed = sp->get<float>();
        }
        if (auto f = j.find("from"); f != j.end() && !readVec3(*f, s.from)) return fail(where, "\"from\" must be [x, y, z]");
        if (auto t = j.find("to"); t != j.end() && !readVec3(*t, s.to)) return fail(where, "\"to\" must be [x, y, z]");
        c_.states.push_back(std::move(s));
        return true;
    }

    // Turns a condition into a parameter index and an operator. The string form and the list form
    // of a flag end in the same IsTrue or IsFalse, so the two spellings cannot behave differently.
    bool readCondition(const Json& j, const std::string& where, Condition& out) {
        std::string name;
        if (j.is_string()) {
            name = j.get<std::string>();
            // The mark is stripped before the lookup. A lone "!" leaves an empty name, which
            // cannot be declared and so fails. A parameter whose own name begins with "!" can be
            // reached only through the list form.
            const bool negated = !name.empty() && name[0] == '!';
            if (negated) name.erase(0, 1);
            out.op = negated ? Condition::Op::IsFalse : Condition::Op::IsTrue;
            out.param = c_.paramIndex(name);
            if (out.param < 0) return fail(where, "condition parameter " + named(name) + " is not declared");
            if (c_.params[out.param].type == ParamType::Float)
                return fail(where, "float parameter " + named(name) + " needs a comparison, e.g. [\"" + name + "\", \">\", 0.1]");
            return true;
        }
        if (!j.is_array() || j.size() != 3 || !j[0].is_string() || !j[1].is_string())
            return fail(where, "a condition is \"Flag\", \"!Flag\" or [parameter, operator, value]");
        name = j[0].get<std::string>();
        const std::string op = j[1].get<std::string>();
        out.param = c_.paramIndex(name);
        if (out.param < 0) return fail(where, "condition parameter " + named(name) + " is not declared");
        // From here bools and triggers take the same path; only floats get the ordering operators
        // and a stored value.
        const ParamType type = c_.params[out.param].type;
        const Json& v = j[2];
        if (type == ParamType::Float) {
            if (!v.is_number()) return fail(where, "float parameter " + named(name) + " compares with a number");
            out.value = v.get<float>();
            using O = Condition::Op;
            if (op == ">") out.op = O::Greater;
            else if (op == "<") out.op = O::Less;
            else if (op == ">=") out.op = O::GreaterEqual;
            else if (op == "<=") out.op = O::LessEqual;
            else if (op == "==") out.op = O::Equal;
            else if (op == "!=") out.op = O::NotEqual;
            else return fail(where, "unknown operator " + named(op) + " (expected > < >= <= == !=)");
            return true;
        }
        if (!v.is_boolean()) return fail(where, "bool parameter " + named(name) + " compares with true or false");
        if (op != "==" && op != "!=") return fail(where, "bool parameter " + named(name) + " compares with == or !=");
        // Folds value and operator into one wish: [flag, "!=", true] compares true with false and
        // gives IsFalse, while [flag, "!=", false] compares false with false and gives IsTrue.
        const bool wantTrue = v.get<bool>() == (op == "==");
        out.op = wantTrue ? Condition::Op::IsTrue : Condition::Op::IsFalse;
        return true;
    }

    // index is the position in the file's array and serves messages only. It can differ from the
    // position in c_.transitions, because one entry with a list of sources yields several.
    bool readTransition(const Json& j, std::size_t index) {
        const std::string where = "transition " + std::to_string(index);
        AtLine at(line_, j, &lines_);
        if (!j.is_object()) return fail(where, "must be an object with \"from\" and \"to\"");
        for (auto& [k, v] : j.items()) {
            (void)v;
            if (isLineKey(k)) continue;
            if (k != "from" && k != "to" && k != "when" && k != "exitTime" && k != "duration")
                return fail(where, "unknown key " + named(k) + " (expected from, to, when, exitTime, duration)");
        }
        TransitionDef t;
        auto to = j.find("to");
        if (to == j.end() || !to->is_string()) return fail(where, "\"to\" must name a state");
        t.to = c_.stateIndex(to->get<std::string>());
        if (t.to < 0) return fail(where, "target " + named(to->get<std::string>()) + " is not a state");
        if (auto w = j.find("when"); w != j.end()) {
            if (!w->is_array()) return fail(where, "\"when\" must be an array of conditions");
            for (const Json& c : *w) {
                Condition cond;
                if (!readCondition(c, where, cond)) return false;
                t.when.push_back(cond);
            }
        }
        if (auto e = j.find("exitTime"); e != j.end()) {
            if (!e->is_number() || e->get<float>() < 0.f) return fail(where, "\"exitTime\" must be a number, 0 or more");
            t.exitTime = e->get<float>();
        }
        if (auto d = j.find("duration"); d != j.end()) {
            if (!d->is_number() || d->get<float>() < 0.f) return fail(where, "\"duration\" must be seconds, 0 or more");
            t.durationSec = d->get<float>();
        }
        // A negative exitTime stands for "not given", which works because a negative value in the
        // file was refused above. An exitTime of 0 counts as given. An empty "when" list counts as
        // no conditions.
        if (t.when.empty() && t.exitTime < 0.f)
            return fail(where, "needs conditions (\"when\"), an \"exitTime\" or both");
        // "from" last: a list turns into one transition per source.
        auto from = j.find("from");
        if (from == j.end()) return fail(where, "\"from\" must name a state, a list of states or \"*\"");
        std::vector<int> sources;
        // Adds one source, or records the error and returns false. It reads t.to and t.exitTime,
        // so both must be filled in before it is called.
        auto source = [&](const Json& f) -> bool {
            if (!f.is_string()) return fail(where, "\"from\" must name a state, a list of states or \"*\"");
            const std::string n = f.get<std::string>();
            // Tested before the state lookup, so "*" means any state even if a state has that
            // name. It needs no self-transition check, since read() leaves the target out when it
            // hands transitions to the states.
            if (n == "*") { sources.push_back(-1); return true; }
            const int s = c_.stateIndex(n);
            if (s < 0) return fail(where, "source " + named(n) + " is not a state");
            // Re-entering the same state on a lasting condition would restart it every frame.
            if (s == t.to && t.exitTime < 0.f) return fail(where, "a transition back into " + named(n) + " needs an \"exitTime\"");
            sources.push_back(s);
            return true;
        };
        if (from->is_array()) {
            if (from->empty()) return fail(where, "\"from\" lists no state");
            for (const Json& f : *from)
                if (!source(f)) return false;
        } else if (!source(*from)) {
            return false;
        }
        // The copies go in next to each other, which keeps file order as the priority: if entry 0
        // lists two sources it becomes transitions 0 and 1, and entry 1 starts at 2.
        for (int s : sources) {
            TransitionDef copy = t;
            copy.from = s;
            c_.transitions.push_back(std::move(copy));
        }
        return true;
    }

    // Attaches the event to its state straight away; read() sorts the lists once all events are
    // in.
    bool readEvent(const Json& j, std::size_t index) {
        const std::string where = "event " + std::to_string(index);
        AtLine at(line_, j, &lines_);
        if (!j.is_object()) return fail(where, "must be an object with state, time and operation");
        for (auto& [k, v] : j.items()) {
            (void)v;
            if (isLineKey(k)) continue;
            if (k != "state" && k != "time" && k != "operation" && k != "arg")
                return fail(where, "unknown key " + named(k) + " (expected state, time, operation, arg)");
        }
        auto state = j.find("state");
        if (state == j.end() || !state->is_string()) return fail(where, "\"state\" must name a state");
        const int s = c_.stateIndex(state->get<std::string>());
        if (s < 0) return fail(where, "state " + named(state->get<std::string>()) + " is not a state");
        AnimationEvent e;
        auto time = j.find("time");
        if (time == j.end() || !time->is_number() || time->get<float>() < 0.f)
            return fail(where, "\"time\" must be a normalized time, 0 or more");
        e.time = time->get<float>();
        // In a looping state the time is a point within a cycle, where 1 would be the start of the
        // next one. A one-shot may have events at 1 or later.
        if (c_.states[s].loop && e.time >= 1.f)
            return fail(where, "state " + named(c_.states[s].name) + " loops, so \"time\" must be below 1");
        auto op = j.find("operation");
        if (op == j.end() || !op->is_string() || op->get<std::string>().empty())
            return fail(where, "\"operation\" must name an operation");
        e.operation = op->get<std::string>();
        if (auto a = j.find("arg"); a != j.end()) {
            // The integer test must come before the general number test, which is true for
            // integers as well and would turn 3 into 3.0. A missing "arg" leaves the default
            // Value, but an explicit null is an error.
            if (a->is_boolean()) e.arg = Value(a->get<bool>());
            else if (a->is_number_integer()) e.arg = Value(a->get<std::int64_t>());
            else if (a->is_number()) e.arg = Value(a->get<double>());
            else if (a->is_string()) e.arg = Value(a->get<std::string>());
            else return fail(where, "\"arg\" must be true, false, a number or a string");
        }
        c_.states[s].events.push_back(std::move(e));
        return true;
    }

    // References, not copies: the file name, line table and controller must outlive the Reader,
    // which parseAnimatorController ensures by keeping all of them in its own scope.
    const std::string& file_;
    const JsonLines& lines_;
    AnimatorController& c_;
    int line_ = 0;  // of the node being read, for messages
};

}  // namespace

// Returns null with error filled in by either the JSON parser or the Reader. The file argument is
// not opened here; it labels messages and is kept in the controller. The result is const because
// Animator holds pointers to its events, which a change to the state or event vectors would leave
// dangling.
std::shared_ptr<const AnimatorController> parseAnimatorController(const std::string& text, const std::string& file,
                                                                  std::string& error) {
    Json doc;
    JsonLines lines;
    if (!SceneLoader::parse(text, file, doc, lines, error)) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    c->file = file;
    Reader r(file, lines, *c);
    if (!r.read(doc)) {
        error = r.error;
        return nullptr;
    }
    return c;
}

std::shared_ptr<const AnimatorController> loadAnimatorController(const std::string& path, std::string& error) {
    // Binary mode hands the bytes to the parser as they are, without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": no such controller file";
        return nullptr;
    }
    std::ostringstream ss;
    // An empty file puts nothing into the stream, so the parser receives an empty text and decides
    // what to report.
    ss << in.rdbuf();
    return parseAnimatorController(ss.str(), path, error);
}

}  // namespace bp
