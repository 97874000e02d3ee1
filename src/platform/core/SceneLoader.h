// SceneLoader: builds scenes and prefabs from their JSON files under assets/.
//
// A scene file:   {"objects": [OBJECT, ...], "settings": {...}}
//   with the settings the systems register (Registry::addSceneSetting: "gravity",
//   "navigation"), each checked like a field at the build.
// OBJECT:         {"id": "hero", "name": "Hero", "tag": "Player", "active": true,
//                  "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z] or s,
//                  "components": [{"type": "Timer", "enabled": true, "field": value, ...}],
//                  "children": [OBJECT, ...]}
// A prefab file is one OBJECT. A prefab instance is an OBJECT with "prefab": NAME (a path
// below assets/prefabs without ".json", e.g. "levels/Level3"), whose own keys override the
// prefab root's, plus
//                  "override": {"Child/Path": {"Type": {"field": value}}}   ("" is the root)
// Object references are ids ("hero"), paths below an id ("hero/Hand/Shield"), null,
// or {"prefab": NAME} for a template to copy at run time. An id defaults to the
// object's name; ids are scoped to their file, and a reference made in a prefab
// stays inside that prefab. A field that takes one of a few words (a light's "kind",
// a mesh) takes exactly those; any other word is refused like any wrong value.
//
// Everything is built detached from the live scene and only handed over when the
// whole file checked out; errors read `file:line: object "X": field "y": what is wrong`,
// the line being the wrong value's own. A build stops at the limits below: prefabs
// nested deeper than kMaxPrefabDepth or placing themselves, objects nested deeper than
// kMaxObjectDepth, more than kMaxObjects objects or kMaxComponents components.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace bp {

class Object;
class Registry;
class Scene;
using Json = nlohmann::json;

// Where each value of a parsed file starts. Objects also carry their line under
// SceneLoader::kLineKey; this table knows the lines of arrays, numbers and strings too,
// which cannot carry one, so a refusal of any value can name its line. The entries
// point into the document, which must not be changed while the table is used.
class JsonLines {
public:
    // 0 when unknown: a value built in code, or one of another document.
    int of(const Json& node) const;
    void set(const Json& node, int line) { lines_[&node] = line; }
    void clear() { lines_.clear(); }

private:
    std::unordered_map<const Json*, int> lines_;
};

struct BuiltScene {
    BuiltScene();
    ~BuiltScene();
    std::string name;
    std::vector<std::unique_ptr<Object>> roots;
    std::vector<std::unique_ptr<Object>> templates;
    std::unique_ptr<Json> settings;
    // What the build made, templates included, and how deep prefabs went inside one
    // another and objects inside objects: what the limits below are weighed against.
    std::size_t objects = 0;
    std::size_t components = 0;
    int deepestPrefab = 0;
    int deepestObject = 0;
};

class SceneLoader {
public:
    SceneLoader(Registry& registry, std::string assetDir);
    ~SceneLoader();

    std::string scenePath(std::string_view name) const;
    std::string prefabPath(std::string_view name) const;

    // Parses JSON text; every object node gets its line under kLineKey for messages, and
    // `lines` (when given) the line of every value. Refuses nesting deeper than
    // kMaxDepth arrays and objects, which no asset needs and which would otherwise
    // exhaust the stack of whatever walks the tree; every refusal reads "file:LINE: ...".
    static bool parse(const std::string& text, const std::string& file, Json& out, std::string& error);
    static bool parse(const std::string& text, const std::string& file, Json& out, JsonLines& lines, std::string& error);
    // A regular file of at most kMaxFileBytes; a folder, device or pipe is refused unread.
    static bool readFile(const std::string& path, std::string& text, std::string& error);

    bool build(Scene& scene, const Json& doc, const std::string& file, BuiltScene& out, std::string& error);
    bool build(Scene& scene, const Json& doc, const JsonLines& lines, const std::string& file, BuiltScene& out,
               std::string& error);
    // read + parse + build
    bool loadScene(Scene& scene, std::string_view name, BuiltScene& out, std::string& error);
    bool loadFile(Scene& scene, const std::string& path, BuiltScene& out, std::string& error);

    static constexpr const char* kLineKey = "\x01line";
    // The deepest asset is 16 levels (the hero's rig); eight times that is room to grow.
    static constexpr int kMaxDepth = 128;
    // The whole city is well under a megabyte of JSON.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;
    // Prefabs placed inside prefabs (templates they refer to included), and objects
    // inside objects across all of them. The gameplay scene goes 3 prefabs and 13
    // objects deep; each level is a few frames of the builder's stack, and a chain of
    // files thousands deep would exhaust it.
    static constexpr int kMaxPrefabDepth = 32;
    static constexpr int kMaxObjectDepth = 256;
    // What one scene may build, templates included, counted as it is built, so a few
    // small files that each place the next one twice are refused before they fill the
    // memory. The gameplay scene, the city with every level, builds some 4,500 objects
    // and 4,700 components (SceneBudget's test keeps every scene under a quarter).
    static constexpr std::size_t kMaxObjects = 100000;
    static constexpr std::size_t kMaxComponents = 200000;

private:
    struct ParsedFile {
        std::unique_ptr<Json> doc;
        JsonLines lines;
    };
    const ParsedFile* prefabDoc(const std::string& name, std::string& error);
    bool buildWith(Scene& scene, const Json& doc, const JsonLines* lines, const std::string& file, BuiltScene& out,
                   std::string& error);

    Registry& registry_;
    std::string assetDir_;
    std::map<std::string, ParsedFile, std::less<>> prefabCache_;
};

}  // namespace bp
