// SceneLoader: builds scenes and prefabs from their JSON files under assets/.
//
// A scene file:   {"objects": [OBJECT, ...], "settings": {...}}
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
// whole file checked out; errors read `file:line: object "X": field "y": what is wrong`.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace bp {

class Object;
class Registry;
class Scene;
using Json = nlohmann::json;

struct BuiltScene {
    BuiltScene();
    ~BuiltScene();
    std::string name;
    std::vector<std::unique_ptr<Object>> roots;
    std::vector<std::unique_ptr<Object>> templates;
    std::unique_ptr<Json> settings;
};

class SceneLoader {
public:
    SceneLoader(Registry& registry, std::string assetDir);
    ~SceneLoader();

    std::string scenePath(std::string_view name) const;
    std::string prefabPath(std::string_view name) const;

    // Parses JSON text; every object node gets its line under kLineKey for messages.
    static bool parse(const std::string& text, const std::string& file, Json& out, std::string& error);
    static bool readFile(const std::string& path, std::string& text, std::string& error);

    bool build(Scene& scene, const Json& doc, const std::string& file, BuiltScene& out, std::string& error);
    // read + parse + build
    bool loadScene(Scene& scene, std::string_view name, BuiltScene& out, std::string& error);
    bool loadFile(Scene& scene, const std::string& path, BuiltScene& out, std::string& error);

    static constexpr const char* kLineKey = "\x01line";

private:
    const Json* prefabDoc(const std::string& name, std::string& error);

    Registry& registry_;
    std::string assetDir_;
    std::map<std::string, std::unique_ptr<Json>, std::less<>> prefabCache_;
};

}  // namespace bp
