/*
 * Reads scene and prefab JSON and builds detached object trees from it, with messages that name
 * the file and line at fault. Text goes from readFile through parse to SceneBuilder, which walks
 * the tree depth first, creates objects and components, and builds a placed prefab from its own
 * file in the same way. References between objects are put aside while the trees grow and are
 * filled in by one last pass, since an id may name an object further down. The first error stops
 * the build, and the caller then gets neither roots nor templates. Attaching the finished trees to
 * the live scene is left to the caller.
 */
#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace bp {

// Starts as an empty object rather than null: buildScene assigns through the pointer, and a scene
// without "settings" leaves it as it is.
BuiltScene::BuiltScene() : settings(std::make_unique<Json>(Json::object())) {}
// Defined where Json and Object are complete types, as the unique_ptrs released here require.
BuiltScene::~BuiltScene() = default;

// --- parsing with line numbers ------------------------------------------------------

namespace {

// Counts lines as the parser consumes characters. `consumed` is the line of the last
// character read: the parser reads one character past a number, and when that is the
// line's end the number still belongs to the line it was written on.
struct LineCountingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    // Both counters live outside the iterator, in parseText, because the parser takes its
    // iterators by value and the handler still has to see the count move. Copies share them, so
    // advancing two copies over the same text would count its line ends twice.
    int* next = nullptr;
    int* consumed = nullptr;
    reference operator*() const { return *p; }
    // `consumed` is set before the character is looked at, so a line end still belongs to the line
    // it closes. For "7\n8", reading the 7 and the line end leaves consumed at 1 and next at 2;
    // reading the 8 then sets consumed to 2.
    LineCountingIterator& operator++() {
        *consumed = *next;
        if (*p == '\n') ++*next;
        ++p;
        return *this;
    }
    LineCountingIterator operator++(int) { auto t = *this; ++*this; return t; }
    bool operator==(const LineCountingIterator& o) const { return p == o.p; }
    bool operator!=(const LineCountingIterator& o) const { return p != o.p; }
};

// Builds the Json tree from the parser's events and notes the line of each value on the way.
// Objects carry their line inside them, under kLineKey; when there is a table, it takes the lines
// of members and array elements too. `stack_` holds the containers still open, innermost last. A
// handler that returns false stops the parse and leaves the reason in `error` and `errorLine`.
class LineSax final : public nlohmann::json_sax<Json> {
public:
    // `line` is bound by reference and read afresh at each event, so it must outlive the handler.
    // `lines` may be null; then just the objects know their lines.
    LineSax(const int& line, JsonLines* lines) : line_(line), lines_(lines) {}
    Json root;
    int rootLine = 0;
    std::string error;
    int errorLine = 0;

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t&) override { return refuse("binary values are not JSON text"); }
    // The line stored is that of the opening brace, the last character consumed when this event
    // comes.
    bool start_object(std::size_t) override {
        if (!roomForOneMore()) return false;
        Json* o = open(Json::object());
        (*o)[SceneLoader::kLineKey] = line_;
        return true;
    }
    bool key(string_t& k) override {
        // The key is reserved for the loader: text that spells it out must not overwrite the line
        // start_object has stored. As "?" it is refused wherever unknown keys are.
        if (k == SceneLoader::kLineKey) k = "?";
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { stack_.pop_back(); return true; }
    bool start_array(std::size_t) override {
        if (!roomForOneMore()) return false;
        open(Json::array());
        return true;
    }
    bool end_array() override {
        // Only now do the elements stop moving, so only now can their places be noted.
        Open& top = stack_.back();
        if (lines_)
            for (std::size_t i = 0; i < top.elementLines.size(); ++i) lines_->set((*top.node)[i], top.elementLines[i]);
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        // The parser's own text opens with its exception's tag and, for syntax errors,
        // a line count of its own; the line goes in front as in every other message.
        std::string what = ex.what();
        if (what.starts_with("[json.exception.")) what = what.substr(std::min(what.size(), what.find("] ") + 2));
        if (what.starts_with("parse error at line ")) {
            const std::size_t colon = what.find(": ");
            if (colon != std::string::npos) what = what.substr(colon + 2);
        }
        // Syntax errors are 1xx; the rest (a number beyond a double, 406) is valid
        // JSON that no double can hold.
        if (ex.id >= 100 && ex.id < 200) what = "not valid JSON: " + what;
        return refuse(what);
    }

private:
    // A container still being filled. `node` stays valid for as long as it is open: the array
    // around it gets no further element until this one is closed, so nothing moves it.
    // `elementLines` is used for arrays and runs in step with their elements.
    struct Open {
        Json* node;
        std::vector<int> elementLines;
    };

    bool refuse(std::string what) {
        error = std::move(what);
        errorLine = line_;
        return false;
    }
    // Asked before a container is opened, so kMaxDepth levels pass and the next one is refused.
    // The limit also bounds the functions that later walk the tree by recursion, such as
    // stripLines.
    bool roomForOneMore() {
        if (stack_.size() < static_cast<std::size_t>(SceneLoader::kMaxDepth)) return true;
        return refuse("nested deeper than " + std::to_string(SceneLoader::kMaxDepth) + " arrays and objects");
    }
    // Puts a value where the parser stands: as the root, at the end of the open array, or under
    // the last key read. An array element gets its line but no table entry yet, since a later
    // push_back may move it. A member is entered at once, which counts on an object type that
    // keeps its members in place as others are added. A repeated key takes the later value and its
    // line.
    Json* place(Json&& v) {
        if (stack_.empty()) {
            root = std::move(v);
            rootLine = line_;
            return &root;
        }
        Open& top = stack_.back();
        if (top.node->is_array()) {
            top.node->push_back(std::move(v));
            top.elementLines.push_back(line_);
            return &top.node->back();
        }
        Json& slot = (*top.node)[key_];
        slot = std::move(v);
        if (lines_) lines_->set(slot, line_);
        return &slot;
    }
    bool put(Json&& v) { place(std::move(v)); return true; }
    Json* open(Json&& v) {
        Json* p = place(std::move(v));
        stack_.push_back({p, {}});
        return p;
    }

    const int& line_;
    JsonLines* lines_;
    std::vector<Open> stack_;
    std::string key_;
};

// Looks inside the node first: a line stored there goes along when the node is copied, while the
// table knows nodes by address alone. 0 means unknown, and `at` then gives just the file.
int lineOf(const Json& node, const JsonLines* lines) {
    if (node.is_object())
        if (auto it = node.find(SceneLoader::kLineKey); it != node.end() && it->is_number_integer()) return it->get<int>();
    return lines ? lines->of(node) : 0;
}

void stripLines(Json& j) {
    if (j.is_object()) {
        j.erase(SceneLoader::kLineKey);
        for (auto& [k, v] : j.items()) stripLines(v);
    } else if (j.is_array()) {
        for (auto& v : j) stripLines(v);
    }
}

std::string at(const std::string& file, int line) { return line > 0 ? file + ":" + std::to_string(line) : file; }

// Leaves `out` untouched on failure, though `lines` may by then hold entries for the part that was
// read.
bool parseText(const std::string& text, const std::string& file, Json& out, JsonLines* lines, std::string& error) {
    int next = 1, consumed = 1;
    LineSax sax(consumed, lines);
    LineCountingIterator first{text.data(), &next, &consumed}, last{text.data() + text.size(), &next, &consumed};
    // Strict mode (true) makes anything but white space after the value an error; the last
    // argument keeps comments from being skipped, so they are errors too.
    const bool ok = Json::sax_parse(first, last, &sax, nlohmann::detail::input_format_t::json, true, false);
    if (!ok) {
        error = at(file, sax.errorLine) + ": " + (sax.error.empty() ? std::string("not valid JSON") : sax.error);
        return false;
    }
    out = std::move(sax.root);
    // The move leaves the nodes below the root at their addresses, but the root itself now lives
    // in `out`, so its line can be entered only here.
    if (lines) lines->set(out, sax.rootLine);
    return true;
}

}  // namespace

// Finds a node by its address, so a copy of a noted node is unknown here and gives 0.
int JsonLines::of(const Json& node) const {
    const auto it = lines_.find(&node);
    return it == lines_.end() ? 0 : it->second;
}

bool SceneLoader::parse(const std::string& text, const std::string& file, Json& out, std::string& error) {
    return parseText(text, file, out, nullptr, error);
}

bool SceneLoader::parse(const std::string& text, const std::string& file, Json& out, JsonLines& lines, std::string& error) {
    // An earlier document's memory may be used again, and an entry left under the same address
    // would give a new node a wrong line.
    lines.clear();
    return parseText(text, file, out, &lines, error);
}

// Fills `text` with the whole file, or returns false with a message that opens with the path. An
// empty file is read without complaint; it is the parser that refuses it.
bool SceneLoader::readFile(const std::string& path, std::string& text, std::string& error) {
    // Looked at before opening: opening a pipe waits for a writer, and a device may
    // never stop giving bytes.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": is not a regular file";
        return false;
    }
    // O_NONBLOCK keeps open from waiting should the path have become a pipe since stat, and
    // O_NOCTTY keeps a terminal from becoming the controlling one of this process.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = path + ": cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    text.clear();
    char buffer[65536];
    // fstat again: the path may have been swapped for something else since.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) error = path + ": is not a regular file";
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal came in before any byte was read, so trying again loses nothing.
            if (errno == EINTR) continue;
            error = path + ": cannot be read (" + std::strerror(errno) + ")";
            ok = false;
        } else if (text.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
            // The size is tested before the append, so `text` does not grow past kMaxFileBytes; a
            // file of just that size still passes. Counting the bytes as they come also covers a
            // file that grows while it is read. The shift by 20 turns bytes into MiB.
            error = path + ": is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
            ok = false;
        } else {
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // The part read before the failure must not pass for a whole file.
    if (!ok) text.clear();
    return ok;
}

// --- building --------------------------------------------------------------------------

namespace {

// The ids of one file as placed once. Each placement of a prefab gets a Scope of its own, so two
// copies of a prefab can use the same ids without a clash. The scene cannot name an object inside
// a prefab by that object's id; it goes through the placed root, as in "tank/Turret".
struct Scope {
    std::string file;
    const JsonLines* lines = nullptr;  // none for a tree built in code
    std::unordered_map<std::string, Object*> ids;
    // Ids met more than once; `ids` keeps the first object. A clash becomes an error when a
    // reference uses the id, so ten objects named "Wall" are fine as long as nothing refers to
    // "Wall".
    std::unordered_set<std::string> duplicates;
};

// One object reference waiting for resolve. It holds either `reference` or `templateName`, with a
// copy of the field's place for messages, because the builder has moved on by the time it is
// filled in. `comp` and `field` let a later value for the same field cancel it.
struct Pending {
    int scope;
    std::string where;
    std::string reference;     // id or id/path
    std::string templateName;  // or a template
    Component* comp;
    std::string field;
    std::function<bool(Object*, std::string&)> assign;
    bool cancelled = false;
};

// kLineKey is listed because the parser adds it to each object. A key outside this set stops the
// build, so a misspelt one is reported rather than ignored.
const std::set<std::string, std::less<>> kObjectKeys = {"id", "name", "tag", "active", "position", "rotation", "scale",
                                                        "components", "children", "prefab", "override", SceneLoader::kLineKey};

}  // namespace

// Serves for one buildScene call: scopes, pending references and the recorded error are not reset.
// Field loaders call back into deferObject through LoadContext, so the cur* members must describe
// the field being loaded whenever a loader runs. Registry, scene and output are held by reference
// and must outlive it.
class SceneBuilder final : public LoadContext {
public:
    SceneBuilder(Registry& registry, Scene& scene, BuiltScene& out,
                 std::function<const Json*(const std::string&, const JsonLines*&, std::string&)> prefabDoc,
                 std::function<std::string(std::string_view)> prefabPath)
        : registry_(registry), scene_(scene), out_(out), prefabDoc_(std::move(prefabDoc)),
          prefabPath_(std::move(prefabPath)) {}

    bool buildScene(const Json& doc, const JsonLines* lines, const std::string& file, std::string& error) {
        const int scope = newScope(file, lines);
        if (!doc.is_object())
            return finish(error, at(scope, doc) + ": a scene file must be a JSON object with \"objects\", found " +
                                     codec::describeJson(doc));
        for (auto& [k, v] : doc.items())
            if (k != "objects" && k != "settings" && k != SceneLoader::kLineKey)
                return finish(error, at(scope, v, &doc) + ": unknown key \"" + k + "\" (expected \"objects\" and \"settings\")");
        const auto objects = doc.find("objects");
        if (objects == doc.end()) return finish(error, at(scope, doc) + ": a scene file needs \"objects\", an array");
        if (!objects->is_array())
            return finish(error, at(scope, *objects, &doc) + ": \"objects\" must be an array, found " + codec::describeJson(*objects));
        if (auto s = doc.find("settings"); s != doc.end()) {
            if (!s->is_object()) return finish(error, at(scope, *s, &doc) + ": \"settings\" must be an object");
            *out_.settings = *s;
            stripLines(*out_.settings);
            if (!checkSettings(*s, *out_.settings, scope)) return finish(error, {});
        }
        for (const Json& node : *objects) {
            std::unique_ptr<Object> o = buildObject(node, scope, *objects, doc);
            if (!o) return finish(error, {});
            out_.roots.push_back(std::move(o));
        }
        resolve();
        // resolve returns nothing and reports through error_; finish with an empty message passes
        // that on.
        return finish(error, {});
    }

    // Called back by a field's loader for a reference it meets. Null needs no look-up and is
    // assigned at once; the rest waits with its `assign` until resolve. When this returns false
    // with `error` left empty, error_ already holds the reason.
    bool deferObject(const Json& j, std::function<bool(Object*, std::string&)> assign, std::string& error) override {
        if (j.is_null()) return assign(nullptr, error);
        Pending p{curScope_, curWhere_, {}, {}, curComp_, curField_, std::move(assign)};
        if (j.is_string()) {
            p.reference = j.get<std::string>();
            if (p.reference.empty()) {
                error = "an empty object reference";
                return false;
            }
        } else if (j.is_object() && j.contains("prefab") && j["prefab"].is_string()) {
            p.templateName = j["prefab"].get<std::string>();
            if (!requestTemplate(p.templateName)) return false;  // the template's own error is recorded
        } else {
            error = "expected an object reference (an id, \"id/Child/Path\", null or {\"prefab\": NAME}), found " +
                    codec::describeJson(j);
            return false;
        }
        pending_.push_back(std::move(p));
        return true;
    }

private:
    // Each key of "settings" by the check its system registered; `plain` is the same
    // object without the loader's line keys, which is what the checks and the systems see.
    bool checkSettings(const Json& settings, const Json& plain, int scope) {
        const std::vector<std::string> known = registry_.sceneSettings();
        for (auto it = plain.begin(); it != plain.end(); ++it) {
            const Json& original = settings.at(it.key());
            const Registry::SettingCheck* check = registry_.sceneSetting(it.key());
            if (!check) {
                // A layer tested on its own registers none and takes what it is given.
                if (known.empty()) continue;
                std::string list;
                for (const std::string& k : known) list += (list.empty() ? "\"" : ", \"") + k + "\"";
                return fail(at(scope, original, &settings) + ": settings: unknown key \"" + it.key() + "\" (known: " +
                            list + ")");
            }
            const Json* wrong = nullptr;
            std::string why;
            if (!(*check)(it.value(), wrong, why)) {
                // The check points into the stripped copy, whose nodes have no lines, so the place
                // is carried over to the original. When the check names no node, the message falls
                // back to the line of the whole setting.
                const Json* place = wrong ? counterpart(it.value(), original, wrong) : nullptr;
                return fail(at(scope, place ? *place : original, &original) + ": settings \"" + it.key() + "\": " +
                            (why.empty() ? std::string("not taken") : why));
            }
        }
        return true;
    }

    // The node of `original` at the place `node` has in `copy` (the same tree less the
    // line keys), or null when `node` is not in `copy`.
    static const Json* counterpart(const Json& copy, const Json& original, const Json* node) {
        // Compared by address, not by value, since equal values may stand in several places. For
        // the copy {"a": [1, 1]} and its second element, the walk goes through "a" and index 1 and
        // returns that element of `original`.
        if (&copy == node) return &original;
        if (copy.is_array() && original.is_array() && copy.size() == original.size()) {
            for (std::size_t i = 0; i < copy.size(); ++i)
                if (const Json* f = counterpart(copy[i], original[i], node)) return f;
        } else if (copy.is_object() && original.is_object()) {
            for (auto it = copy.begin(); it != copy.end(); ++it)
                if (auto o = original.find(it.key()); o != original.end())
                    if (const Json* f = counterpart(it.value(), *o, node)) return f;
        }
        return nullptr;
    }

    // A message given here counts only if none was recorded before; with an empty one this just
    // hands out the state of the build, true when no error was met.
    bool finish(std::string& error, std::string msg) {
        if (!msg.empty() && error_.empty()) error_ = std::move(msg);
        error = error_;
        return error_.empty();
    }
    // Keeps the first message, the one nearest the cause, as callers further out may add theirs
    // while the failure travels up. The result is false in either case, so a caller can return it
    // directly.
    bool fail(std::string msg) {
        if (error_.empty()) error_ = std::move(msg);
        return false;
    }

    // Scopes stay until the builder goes, because resolve looks ids up long after a file has been
    // walked. Pending entries name them by index.
    int newScope(std::string file, const JsonLines* lines) {
        scopes_.push_back(std::make_unique<Scope>());
        scopes_.back()->file = std::move(file);
        scopes_.back()->lines = lines;
        return static_cast<int>(scopes_.size()) - 1;
    }

    // "file:LINE" of a node; a value without a line of its own (known only to the
    // table, which a tree built in code lacks) falls back to the object around it.
    std::string at(int scope, const Json& node, const Json* around = nullptr) const {
        const Scope& s = *scopes_[scope];
        int line = lineOf(node, s.lines);
        if (line == 0 && around) line = lineOf(*around, s.lines);
        // Qualified because the member `at` hides the free function of that name.
        return bp::at(s.file, line);
    }

    void registerId(int scope, const std::string& id, Object* o) {
        if (id.empty()) return;
        auto [it, inserted] = scopes_[scope]->ids.emplace(id, o);
        if (!inserted) scopes_[scope]->duplicates.insert(id);
    }

    std::string where(int scope, const Json& node, const std::string& objectName, const Json* around = nullptr) const {
        return at(scope, node, around) + ": object \"" + objectName + "\"";
    }

    // A missing key is no error: `out` keeps what it had and the result is true.
    bool getString(const Json& node, const char* key, std::string& out, int scope, const std::string& objName) {
        auto it = node.find(key);
        if (it == node.end()) return true;
        if (!it->is_string()) return fail(where(scope, node, objName) + ": \"" + key + "\" must be a string");
        out = it->get<std::string>();
        return true;
    }

    // Touches just what the node names. For a placed prefab the rest stays as the prefab's own
    // file left it, so an entry with nothing but a position moves the copy and keeps its tag and
    // scale.
    bool applyObjectKeys(Object& o, const Json& node, int scope) {
        const std::string w = where(scope, node, o.name());
        if (auto it = node.find("tag"); it != node.end()) {
            if (!it->is_string()) return fail(w + ": \"tag\" must be a string");
            o.setTag(it->get<std::string>());
        }
        if (auto it = node.find("active"); it != node.end()) {
            if (!it->is_boolean()) return fail(w + ": \"active\" must be true or false");
            o.setActive(it->get<bool>());
        }
        Vec3 v{0.f};
        std::string e;
        if (auto it = node.find("position"); it != node.end()) {
            if (!codec::load(*it, v, e)) return fail(w + ": \"position\": " + e);
            o.transform().setLocalPosition(v);
        }
        if (auto it = node.find("rotation"); it != node.end()) {
            if (!codec::load(*it, v, e)) return fail(w + ": \"rotation\": " + e);
            o.transform().setLocalEulerAngles(v);
        }
        if (auto it = node.find("scale"); it != node.end()) {
            float s = 1.f;
            // A single number scales all axes alike: 2 becomes (2, 2, 2). Anything else has to
            // load as a vector.
            if (it->is_number() && codec::load(*it, s, e)) v = Vec3(s);
            else if (!codec::load(*it, v, e)) return fail(w + ": \"scale\": " + e);
            o.transform().setLocalScale(v);
        }
        return true;
    }

    // Messages name the line of the value itself (`around` when it has none): a
    // component or override written over many lines is fixed where it is wrong.
    bool loadField(Component& c, const FieldInfo& f, const Json& value, const Json& around, int scope,
                   const std::string& objectName) {
        // A field can be loaded twice, first from the prefab's file and then from an override.
        // References left by the first load must go, or resolve would write them over the later
        // value, even over a null that was assigned at once. A field that takes several references
        // may have left several entries, so the loop does not stop at the first.
        for (Pending& p : pending_)
            if (p.comp == &c && p.field == f.name) p.cancelled = true;
        curScope_ = scope;
        curAt_ = at(scope, value, &around);
        curWhere_ = curAt_ + ": object \"" + objectName + "\": field \"" + f.name + "\"";
        curComp_ = &c;
        curField_ = f.name;
        std::string err;
        const bool ok = f.load(c, value, *this, err);
        // Asked before `ok`: a template built inside the load may have failed and recorded its own
        // message, which is closer to the cause than this field's.
        if (!error_.empty()) return false;
        if (!ok) return fail(curWhere_ + ": " + (err.empty() ? std::string("not taken") : err));
        return true;
    }

    bool buildComponents(Object& o, const Json& list, int scope, const Json& owner) {
        if (!list.is_array())
            return fail(where(scope, list, o.name(), &owner) + ": \"components\" must be an array, found " + codec::describeJson(list));
        for (const Json& cn : list) {
            const std::string cw = where(scope, cn, o.name(), &owner);
            if (!cn.is_object()) return fail(cw + ": a component must be a JSON object, found " + codec::describeJson(cn));
            auto t = cn.find("type");
            if (t == cn.end() || !t->is_string()) return fail(cw + ": a component needs a \"type\" string");
            const TypeInfo* type = registry_.find(t->get<std::string>());
            if (!type) return fail(cw + ": unknown component type \"" + t->get<std::string>() + "\"");
            // Counted before addComponent, so the one that breaks the limit is not created.
            if (!count(out_.components, SceneLoader::kMaxComponents, "components", scope, cn)) return false;
            Component& c = o.addComponent(*type);
            for (auto& [key, value] : cn.items()) {
                if (key == "type" || key == SceneLoader::kLineKey) continue;
                const std::string vw = where(scope, value, o.name(), &cn);
                // Taken before the type's fields are looked up, so a type's own field named
                // "enabled" could not be reached from a file.
                if (key == "enabled") {
                    if (!value.is_boolean()) return fail(vw + ": field \"enabled\": expected true or false");
                    c.setEnabled(value.get<bool>());
                    continue;
                }
                const FieldInfo* f = type->field(key);
                if (!f) return fail(vw + ": field \"" + key + "\": " + type->name + " has no such field");
                if (!loadField(c, *f, value, cn, scope, o.name())) return false;
            }
        }
        return true;
    }

    bool buildChildren(Object& o, const Json& list, int scope, const Json& owner) {
        if (!list.is_array())
            return fail(where(scope, list, o.name(), &owner) + ": \"children\" must be an array, found " + codec::describeJson(list));
        for (const Json& cn : list) {
            std::unique_ptr<Object> child = buildObject(cn, scope, list, owner);
            if (!child) return false;
            // The child joins its parent only once its whole subtree is built; when that fails,
            // the child is dropped and the failure travels up to buildScene.
            o.addChild(std::move(child));
        }
        return true;
    }

    // `list` and `owner`: the array the node sits in and the object around that, for
    // a node that cannot name its own line; a prefab's root has neither.
    std::unique_ptr<Object> buildObject(const Json& node, int scope, const Json& list, const Json& owner) {
        return buildObject(node, scope, &list, &owner);
    }
    std::unique_ptr<Object> buildObject(const Json& node, int scope, const Json* list = nullptr, const Json* owner = nullptr) {
        if (objectDepth_ >= SceneLoader::kMaxObjectDepth) {
            fail(at(scope, node, owner) + ": objects are nested more than " + std::to_string(SceneLoader::kMaxObjectDepth) +
                 " deep, counting those inside placed prefabs" + chainText());
            return nullptr;
        }
        // The work sits in a function of its own so that its many early returns all pass the
        // decrement below. A placed prefab uses up two levels for one object: one for the entry
        // and one for the root in the prefab's file.
        ++objectDepth_;
        out_.deepestObject = std::max(out_.deepestObject, objectDepth_);
        std::unique_ptr<Object> o = buildObjectAtDepth(node, scope, list, owner);
        --objectDepth_;
        return o;
    }
    std::unique_ptr<Object> buildObjectAtDepth(const Json& node, int scope, const Json* list, const Json* owner) {
        if (!node.is_object()) {
            const Json* around = owner;
            // The array is closer to the bad entry than the object around it, but an array has a
            // line only in the table; without one, the owner's line has to do.
            if (list && lineOf(*list, scopes_[scope]->lines) > 0) around = list;
            fail(at(scope, node, around) + ": an object entry must be a JSON object, found " + codec::describeJson(node));
            return nullptr;
        }
        std::string name, id;
        if (!getString(node, "name", name, scope, "?") || !getString(node, "id", id, scope, name)) return nullptr;
        for (auto& [k, v] : node.items())
            if (!kObjectKeys.contains(k)) {
                fail(where(scope, node, name) + ": unknown key \"" + k + "\"");
                return nullptr;
            }
        if (node.contains("override") && !node.contains("prefab")) {
            fail(where(scope, node, name) + ": \"override\" is only for prefab instances");
            return nullptr;
        }

        std::unique_ptr<Object> o;
        if (auto pf = node.find("prefab"); pf != node.end()) {
            if (!pf->is_string()) {
                fail(where(scope, node, name) + ": \"prefab\" must be a string");
                return nullptr;
            }
            // An entry without a name of its own is named after what it places.
            const std::string& prefab = pf->get_ref<const std::string&>();
            o = buildPrefabRoot(prefab, where(scope, node, name.empty() ? prefab : name), at(scope, node));
            if (!o) return nullptr;
            if (!name.empty()) o->setName(name);
        } else {
            // Not counted in the branch above: the entry and the prefab's root are one object, and
            // that root is counted while the prefab's own file is built.
            if (!count(out_.objects, SceneLoader::kMaxObjects, "objects", scope, node)) return nullptr;
            o = scene_.newDetachedObject(name);
        }
        // Without an id the name serves, which for an unnamed prefab entry is the name the
        // prefab's file gave its root. With neither, nothing is registered.
        registerId(scope, id.empty() ? o->name() : id, o.get());
        if (!applyObjectKeys(*o, node, scope)) return nullptr;
        // Done before this entry's own components and children are added, so paths and types in an
        // override are matched against what the prefab brought, not against what the entry adds.
        if (auto ov = node.find("override"); ov != node.end() && !applyOverrides(*o, *ov, scope, node)) return nullptr;
        if (auto cs = node.find("components"); cs != node.end() && !buildComponents(*o, *cs, scope, node)) return nullptr;
        if (auto ch = node.find("children"); ch != node.end() && !buildChildren(*o, *ch, scope, node)) return nullptr;
        return o;
    }

    // `w` names the placing object for messages, `place` the file and line that place it.
    std::unique_ptr<Object> buildPrefabRoot(const std::string& prefab, const std::string& w, const std::string& place) {
        // Pushed before the checks, so that the chain in a refusal shows the step that went too
        // far. Each way out of this function pops it again.
        chain_.push_back({prefab, place});
        const bool loop = std::find(prefabStack_.begin(), prefabStack_.end(), prefab) != prefabStack_.end();
        if (loop || static_cast<int>(chain_.size()) > SceneLoader::kMaxPrefabDepth) {
            fail(w + ": prefab \"" + prefab + "\" " +
                 (loop ? std::string("contains itself") :
                         "is placed " + std::to_string(chain_.size()) + " prefabs deep, deeper than the " +
                             std::to_string(SceneLoader::kMaxPrefabDepth) + " a scene may go") + chainText());
            chain_.pop_back();
            return nullptr;
        }
        out_.deepestPrefab = std::max(out_.deepestPrefab, static_cast<int>(chain_.size()));
        std::string err;
        const JsonLines* lines = nullptr;
        // `doc` and `lines` point into the loader's cache and stay in use while nested prefabs add
        // entries to it, so that cache must not move what it holds.
        const Json* doc = prefabDoc_(prefab, lines, err);
        if (!doc) {
            chain_.pop_back();
            fail(w + ": " + err);
            return nullptr;
        }
        // On the stack just while its content is built: the same prefab may stand twice side by
        // side, but not inside itself.
        prefabStack_.push_back(prefab);
        std::unique_ptr<Object> o = buildObject(*doc, newScope(prefabPath_(prefab), lines));
        prefabStack_.pop_back();
        chain_.pop_back();
        return o;
    }

    // ": FILE:LINE places "A", A's FILE:LINE places "B", ...": how the build got here. A
    // chain too long to read keeps its two ends.
    std::string chainText() const {
        if (chain_.empty()) return {};
        constexpr std::size_t kShown = 8;
        std::string text = ": ";
        for (std::size_t i = 0; i < chain_.size(); ++i) {
            // With 20 entries this prints 0 to 7, then "(4 more), ", and goes on from entry 12 to
            // 19. Up to 16 are printed in full.
            if (chain_.size() > 2 * kShown && i == kShown) {
                text += "(" + std::to_string(chain_.size() - 2 * kShown) + " more), ";
                i = chain_.size() - kShown;
            }
            text += chain_[i].place + " places \"" + chain_[i].prefab + "\"";
            if (i + 1 < chain_.size()) text += ", ";
        }
        return text;
    }

    // One more of what is counted against the scene's budget; false (the build refused)
    // when it is spent.
    bool count(std::size_t& n, std::size_t most, const char* what, int scope, const Json& node) {
        // `n` is a counter in out_, shared by the whole build, so templates draw on the same
        // budget as the roots. With a limit of 3 the third passes and the fourth is refused.
        if (n < most) {
            ++n;
            return true;
        }
        return fail(at(scope, node) + ": the scene builds more than " + std::to_string(most) + " " + what +
                    ", the most one scene may have" + chainText());
    }

    // Reads three levels: child path, component type, field, as in {"Turret": {"Gun": {"rate":
    // 2}}}. `scope` is that of the placing file, so a reference in an override is looked up among
    // that file's ids; this is how a scene points a prefab's field at one of its own objects.
    bool applyOverrides(Object& root, const Json& ov, int scope, const Json& owner) {
        if (!ov.is_object()) return fail(where(scope, ov, root.name(), &owner) + ": \"override\" must be an object of child paths");
        for (auto& [path, types] : ov.items()) {
            // The parser puts a line key into the objects of all three levels, so each loop has to
            // step over it.
            if (path == SceneLoader::kLineKey) continue;
            // An override block spans many lines: point at the entry, not at the instance.
            const std::string pw = where(scope, types, root.name(), &ov);
            Object* target = root.findPath(path);
            if (!target) return fail(pw + ": override: no child at \"" + path + "\"");
            if (!types.is_object()) return fail(pw + ": override \"" + path + "\": expected an object of component types");
            for (auto& [typeName, fields] : types.items()) {
                if (typeName == SceneLoader::kLineKey) continue;
                const TypeInfo* type = registry_.find(typeName);
                if (!type) return fail(pw + ": override \"" + path + "\": unknown component type \"" + typeName + "\"");
                Component* c = target->getComponent(*type);
                if (!c) return fail(pw + ": override \"" + path + "\": object \"" + target->name() + "\" has no " + typeName);
                if (!fields.is_object())
                    return fail(where(scope, fields, root.name(), &types) + ": override \"" + path + "\": " + typeName +
                                ": expected an object of fields");
                for (auto& [key, value] : fields.items()) {
                    if (key == SceneLoader::kLineKey) continue;
                    const std::string tw = where(scope, value, target->name(), &fields);
                    if (key == "enabled") {
                        if (!value.is_boolean()) return fail(tw + ": field \"enabled\": expected true or false");
                        c->setEnabled(value.get<bool>());
                        continue;
                    }
                    const FieldInfo* f = type->field(key);
                    if (!f) return fail(tw + ": field \"" + key + "\": " + typeName + " has no such field");
                    if (!loadField(*c, *f, value, fields, scope, target->name())) return false;
                }
            }
        }
        return true;
    }

    // Builds each template once per scene; fields that name the same prefab get the same tree. A
    // name still in progress also counts as done: its root is not known yet, but it will be in
    // templateCache_ before resolve runs. So a spawner prefab that names itself ends: placing it
    // builds the file once for the instance and once for the template, whose own request finds the
    // name in progress.
    bool requestTemplate(const std::string& prefab) {
        if (templateCache_.contains(prefab) || templatesInProgress_.contains(prefab)) return true;
        templatesInProgress_.insert(prefab);
        // Building the template changes the current field context; keep ours.
        const int scope = curScope_;
        // Copies are needed, not references: buildPrefabRoot holds `w` and `place` by reference
        // while loadField, called further in, writes new values into curWhere_ and curAt_.
        const std::string w = curWhere_;
        const std::string place = curAt_;
        Component* comp = curComp_;
        const std::string field = curField_;
        // A template is a tree of its own: an instance that refers to its own
        // prefab as a template (a spawner of copies of itself) is no loop.
        std::vector<std::string> outerStack = std::exchange(prefabStack_, {});
        std::unique_ptr<Object> t = buildPrefabRoot(prefab, w, place);
        prefabStack_ = std::move(outerStack);
        // Put back because the outer field's load is not over: it may go on to another reference,
        // which deferObject would otherwise file under the template's last field.
        curScope_ = scope;
        curWhere_ = w;
        curAt_ = place;
        curComp_ = comp;
        curField_ = field;
        templatesInProgress_.erase(prefab);
        if (!t) return false;
        // The plain pointer stays good when ownership passes to out_.templates on the next line,
        // since the object itself does not move.
        templateCache_[prefab] = t.get();
        out_.templates.push_back(std::move(t));
        return true;
    }

    void resolve() {
        // Indexes: an assignment never adds entries, but keep it safe if one did.
        for (std::size_t i = 0; i < pending_.size() && error_.empty(); ++i) {
            Pending& p = pending_[i];
            if (p.cancelled) continue;
            Object* target = nullptr;
            if (!p.templateName.empty()) {
                // Filled by now: deferObject keeps such an entry only if the template was built or
                // in progress, and a template that failed would have set error_ and kept this loop
                // from running.
                target = templateCache_[p.templateName];
            } else {
                const Scope& s = *scopes_[p.scope];
                // For "door/Hinge/Pin" the id is "door" and the path "Hinge/Pin". Without a slash,
                // npos makes substr take the whole text as the id.
                const auto slash = p.reference.find('/');
                const std::string id = p.reference.substr(0, slash);
                // Asked before the look-up, which would quietly give the first object with that
                // id.
                if (s.duplicates.contains(id)) {
                    fail(p.where + ": reference \"" + id + "\" is ambiguous: several objects have that id");
                    return;
                }
                auto it = s.ids.find(id);
                if (it == s.ids.end()) {
                    fail(p.where + ": no object with id \"" + id + "\"");
                    return;
                }
                target = it->second;
                if (slash != std::string::npos) {
                    target = target->findPath(std::string_view(p.reference).substr(slash + 1));
                    if (!target) {
                        fail(p.where + ": object \"" + id + "\" has no child at \"" + p.reference.substr(slash + 1) + "\"");
                        return;
                    }
                }
            }
            // `assign` was supplied by the field's loader and may still refuse the target. Its
            // reason is put behind the place noted when the reference was read.
            if (std::string err; !p.assign(target, err)) {
                fail(p.where + ": " + err);
                return;
            }
        }
    }

    Registry& registry_;
    Scene& scene_;
    BuiltScene& out_;
    std::function<const Json*(const std::string&, const JsonLines*&, std::string&)> prefabDoc_;
    std::function<std::string(std::string_view)> prefabPath_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<Pending> pending_;
    std::unordered_map<std::string, Object*> templateCache_;
    std::unordered_set<std::string> templatesInProgress_;
    std::vector<std::string> prefabStack_;  // the prefabs being placed, for loops; a template starts afresh
    struct Placement {
        std::string prefab;
        std::string place;  // FILE:LINE of the placing entry
    };
    // Not set aside for a template, unlike prefabStack_, so a long run of templates that ask for
    // further templates still meets kMaxPrefabDepth.
    std::vector<Placement> chain_;  // every prefab being built, templates included, for depth
    int objectDepth_ = 0;
    int curScope_ = 0;
    std::string curWhere_;
    std::string curAt_;  // FILE:LINE of the value being loaded
    Component* curComp_ = nullptr;
    std::string curField_;
    // Doubles as the failure flag: once it is set, loadField and resolve go no further.
    std::string error_;
};

// --- SceneLoader ------------------------------------------------------------------------

SceneLoader::SceneLoader(Registry& registry, std::string assetDir) : registry_(registry), assetDir_(std::move(assetDir)) {}
SceneLoader::~SceneLoader() = default;

// Joins the parts without looking at `name`; loadScene checks it first, as prefabDoc does for
// prefabPath.
std::string SceneLoader::scenePath(std::string_view name) const { return assetDir_ + "/scenes/" + std::string(name) + ".json"; }
std::string SceneLoader::prefabPath(std::string_view name) const { return assetDir_ + "/prefabs/" + std::string(name) + ".json"; }

// Reads a prefab's file at its first use and answers from the cache after that, so a change to the
// file goes unseen while its entry is there. Failures are not cached; a missing file is looked for
// again at the next request.
const SceneLoader::ParsedFile* SceneLoader::prefabDoc(const std::string& name, std::string& error) {
    if (auto it = prefabCache_.find(name); it != prefabCache_.end()) return &it->second;
    // Prefab names come from scene files; keep them inside the prefab folder.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') {
        // "enemies/tank" passes, since folders below the prefab folder are allowed. "/tank" and
        // "../tank" do not, nor does a name with two dots in a row anywhere in it.
        error = "prefab name \"" + name + "\" is not a name inside the prefab folder";
        return nullptr;
    }
    std::string text;
    const std::string path = prefabPath(name);
    if (std::string why; !readFile(path, text, why)) {
        error = "prefab \"" + name + "\" not found (" + why + ")";
        return nullptr;
    }
    // The tree sits behind a pointer, so moving the ParsedFile into the cache leaves the root at
    // the address under which `lines` knows it.
    ParsedFile parsed{std::make_unique<Json>(), {}};
    if (!parse(text, path, *parsed.doc, parsed.lines, error)) return nullptr;
    return &prefabCache_.emplace(name, std::move(parsed)).first->second;
}

bool SceneLoader::build(Scene& scene, const Json& doc, const std::string& file, BuiltScene& out, std::string& error) {
    return buildWith(scene, doc, nullptr, file, out, error);
}

// `lines` must come from parsing this very `doc`: the table goes by node addresses, so with a copy
// of the tree most lines would not be found.
bool SceneLoader::build(Scene& scene, const Json& doc, const JsonLines& lines, const std::string& file, BuiltScene& out,
                        std::string& error) {
    return buildWith(scene, doc, &lines, file, out, error);
}

bool SceneLoader::buildWith(Scene& scene, const Json& doc, const JsonLines* lines, const std::string& file, BuiltScene& out,
                            std::string& error) {
    SceneBuilder b(
        registry_, scene, out,
        [this](const std::string& n, const JsonLines*& l, std::string& e) -> const Json* {
            const ParsedFile* p = prefabDoc(n, e);
            if (!p) return nullptr;
            l = &p->lines;
            return p->doc.get();
        },
        [this](std::string_view n) { return prefabPath(n); });
    if (b.buildScene(doc, lines, file, error)) return true;
    // Some roots may have been finished before the error. They are dropped so that the caller is
    // not left with part of a scene to attach.
    out.roots.clear();
    out.templates.clear();
    return false;
}

bool SceneLoader::loadFile(Scene& scene, const std::string& path, BuiltScene& out, std::string& error) {
    std::string text;
    Json doc;
    JsonLines lines;
    if (!readFile(path, text, error) || !parse(text, path, doc, lines, error)) return false;
    // `doc` and `lines` end with this call; out.settings outlives them because buildScene made a
    // copy.
    return build(scene, doc, lines, path, out, error);
}

bool SceneLoader::loadScene(Scene& scene, std::string_view name, BuiltScene& out, std::string& error) {
    // Set before the checks, so the name asked for is in `out` after a failed load too.
    out.name = std::string(name);
    // Stricter than for prefabs: a slash is refused anywhere, so scenes have to lie directly in
    // the scenes folder.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos) {
        error = "scene name \"" + std::string(name) + "\" is not a plain name";
        return false;
    }
    const std::string path = scenePath(name);
    std::string text;
    if (std::string why; !readFile(path, text, why)) {
        error = "scene \"" + std::string(name) + "\" not found (" + why + ")";
        return false;
    }
    Json doc;
    JsonLines lines;
    if (!parse(text, path, doc, lines, error)) return false;
    return build(scene, doc, lines, path, out, error);
}

}  // namespace bp
