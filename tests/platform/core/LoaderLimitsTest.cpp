// What a hostile set of scene and prefab files can make the loader do: chains of
// prefabs thousands deep (the builder's stack), files that each place the next one
// twice (memory), settings no system can use, and mistakes deep inside a component
// written over many lines (the line a message names).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Probe.h"
#include "platform/core/SceneLoader.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;

// An asset folder of the test's own, removed afterwards.
struct ScratchAssets {
    fs::path dir;
    ScratchAssets() {
        std::string pattern = (fs::temp_directory_path() / "bp-loader-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        fs::create_directories(dir / "prefabs");
    }
    ~ScratchAssets() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string prefabFile(const std::string& name) const { return (dir / "prefabs" / (name + ".json")).string(); }
    void prefab(const std::string& name, const std::string& text) const { std::ofstream(prefabFile(name)) << text; }
};

struct Limits : EngineFixture, ::testing::Test {
    ScratchAssets assets;

    // Builds `text` as the scene file "scene.json" with a loader of its own (a loader
    // keeps the prefabs it read); the error when refused, "" when built.
    std::string build(const std::string& text, BuiltScene* kept = nullptr) {
        SceneLoader loader(registry, assets.dir.string());
        Json j;
        JsonLines lines;
        std::string error;
        if (!SceneLoader::parse(text, "scene.json", j, lines, error)) return "parse: " + error;
        BuiltScene out;
        BuiltScene& into = kept ? *kept : out;
        if (loader.build(scene(), j, lines, "scene.json", into, error)) return "";
        EXPECT_TRUE(into.roots.empty() && into.templates.empty()) << "nothing of a refused scene is kept";
        return error.empty() ? "refused without a reason" : error;
    }

    // P0 places P1 ... P(n-1), each on its second line; `how` is the entry that places
    // the next one, with NEXT in its place.
    void chain(const std::string& p, int n, const std::string& how) {
        for (int i = 0; i < n; ++i) {
            std::string entry = how;
            entry.replace(entry.find("NEXT"), 4, p + std::to_string(i + 1));
            assets.prefab(p + std::to_string(i), i + 1 < n ? "{\"name\": \"c" + std::to_string(i) + "\",\n" + entry + "}"
                                                           : "{\"name\": \"last\"}");
        }
    }
};

const std::string kPlacesAsChild = R"("children": [{"prefab": "NEXT"}])";
const std::string kRefersAsTemplate = R"("components": [{"type": "Probe", "template": {"prefab": "NEXT"}}])";

TEST_F(Limits, PrefabChainsDeeperThanTheLimitAreRefusedWithTheChain) {
    const std::string deep = std::to_string(SceneLoader::kMaxPrefabDepth + 1);
    struct Case {
        const char* what;
        const char* prefix;
        const std::string& how;
        std::vector<std::string> said;  // in the message, in this order
    };
    const Case cases[] = {
        // Today's game goes 3 deep; a chain of 8000 files once overflowed the stack.
        {"8000 files placing the next as a child", "C", kPlacesAsChild,
         {assets.prefabFile("C31") + ":2: object \"C32\": prefab \"C32\" is placed " + deep +
              " prefabs deep, deeper than the 32 a scene may go: ",
          "scene.json:1 places \"C0\", " + assets.prefabFile("C0") + ":2 places \"C1\"", "(17 more)",
          assets.prefabFile("C31") + ":2 places \"C32\""}},
        // A template is built with its scene, so its chain counts the same.
        {"8000 files referring to the next as a template", "T", kRefersAsTemplate,
         {assets.prefabFile("T31") + ":2: object \"c31\": field \"template\": prefab \"T32\" is placed " + deep,
          assets.prefabFile("T31") + ":2 places \"T32\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chain(c.prefix, 8000, c.how);
        const std::string error = build(std::string("{\"objects\": [{\"prefab\": \"") + c.prefix + "0\"}]}");
        std::size_t from = 0;
        for (const std::string& part : c.said) {
            const std::size_t at = error.find(part, from);
            EXPECT_NE(at, std::string::npos) << "missing: " << part << "\n in: " << error.substr(0, 2000);
            if (at != std::string::npos) from = at + part.size();
        }
    }
    // Exactly as deep as the limit still builds, both ways.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = std::string("At") + c.prefix;
        chain(p, SceneLoader::kMaxPrefabDepth, c.how);
        BuiltScene out;
        EXPECT_EQ(build("{\"objects\": [{\"prefab\": \"" + p + "0\"}]}", &out), "");
        EXPECT_EQ(out.deepestPrefab, SceneLoader::kMaxPrefabDepth);
    }
}

TEST_F(Limits, APrefabThatPlacesItselfThroughAnyPathIsRefusedWithThePath) {
    assets.prefab("A", "{\"name\": \"a\",\n \"children\": [{\"prefab\": \"B\"}]}");
    assets.prefab("B", "{\"name\": \"b\", \"children\": [\n{\"name\": \"inner\", \"children\": [{\"prefab\": \"C\"}]}]}");
    assets.prefab("C", "{\"name\": \"c\",\n\n \"children\": [{\"prefab\": \"A\"}]}");
    // Through an override's template: a copy of A made inside A is a loop when built.
    assets.prefab("T", "{\"name\": \"t\", \"children\": [{\"prefab\": \"U\"}]}");
    assets.prefab("U", "{\"name\": \"u\", \"components\": [{\"type\": \"Probe\"}]}");
    struct Case { const char* scene; std::string said; };
    const Case cases[] = {
        {"{\"objects\": [\n{\"prefab\": \"A\"}]}",
         assets.prefabFile("C") + ":3: object \"A\": prefab \"A\" contains itself: scene.json:2 places \"A\", " +
             assets.prefabFile("A") + ":2 places \"B\", " + assets.prefabFile("B") + ":2 places \"C\", " +
             assets.prefabFile("C") + ":3 places \"A\""},
        // Entered half-way round, the same loop.
        {"{\"objects\": [{\"prefab\": \"B\"}]}",
         assets.prefabFile("A") + ":2: object \"B\": prefab \"B\" contains itself: scene.json:1 places \"B\""},
        {"{\"objects\": [{\"prefab\": \"T\", \"override\": {\"u\": {\"Probe\": {\"template\": {\"prefab\": \"T\"}}}}}]}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const std::string error = build(c.scene);
        if (c.said.empty()) EXPECT_EQ(error, "") << "a template of its own prefab is a spawner, not a loop";
        else EXPECT_EQ(error.rfind(c.said, 0), 0u) << error;
    }
}

TEST_F(Limits, ObjectsNestedBeyondTheLimitAcrossPrefabsAreRefused) {
    // Each file nests 20 objects: 13 files go past 256 without any file being deep.
    for (int i = 0; i < 13; ++i) {
        std::string text = "{\"name\": \"n" + std::to_string(i) + "\"";
        for (int d = 0; d < 19; ++d) text += ", \"children\": [{\"name\": \"d" + std::to_string(d) + "\"";
        text += i + 1 < 13 ? ", \"children\": [{\"prefab\": \"N" + std::to_string(i + 1) + "\"}]" : "";
        for (int d = 0; d < 19; ++d) text += "}]";
        assets.prefab("N" + std::to_string(i), text + "}");
    }
    const std::string error = build("{\"objects\": [{\"prefab\": \"N0\"}]}");
    EXPECT_NE(error.find("objects are nested more than 256 deep, counting those inside placed prefabs"), std::string::npos)
        << error.substr(0, 400);
    EXPECT_NE(error.find("places \"N12\""), std::string::npos) << "the chain is named";
}

// 30 files of a few lines where each places the one below twice would build 2^30
// objects (40 such files once took 15 GB in half a minute); the count stops at the
// budget long before the memory does.
TEST_F(Limits, AScenePastItsBudgetIsRefusedAsItIsBuilt) {
    struct Case { const char* what; std::string leaf; const char* said; };
    std::string manyComponents = "{\"name\": \"leaf\", \"components\": [";
    for (int i = 0; i < 1000; ++i) manyComponents += std::string(i ? ", " : "") + "{\"type\": \"Quiet\"}";
    manyComponents += "]}";
    const Case cases[] = {
        {"objects", "{\"name\": \"leaf\"}", "the scene builds more than 100000 objects, the most one scene may have"},
        {"components", manyComponents, "the scene builds more than 200000 components, the most one scene may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 30; ++i)
            assets.prefab("D" + std::to_string(i), i == 29 ? c.leaf
                                                           : "{\"name\": \"d\", \"children\": [\n{\"prefab\": \"D" + std::to_string(i + 1) +
                                                                 "\"},\n{\"prefab\": \"D" + std::to_string(i + 1) + "\"}]}");
        const std::string error = build("{\"objects\": [{\"prefab\": \"D0\"}]}");
        EXPECT_NE(error.find(c.said), std::string::npos) << error.substr(0, 400);
        EXPECT_NE(error.find("places \"D1\""), std::string::npos) << "the chain is named: " << error.substr(0, 400);
    }
}

// A setting a system registered is checked at the build like a field: a bad value is
// refused with the line of the value, and a key no system reads is refused too.
TEST_F(Limits, SettingsAreCheckedByTheirOwnersAndRefusedAtTheirLine) {
    registry.addSceneSetting("wind", [](const Json& v, const Json*& wrong, std::string& error) {
        if (!v.is_object()) return (error = "expected an object"), false;
        for (auto it = v.begin(); it != v.end(); ++it)
            if (!it.value().is_number() || it.value().get<double>() < 0) {
                wrong = &it.value();
                error = "\"" + it.key() + "\" must be 0 or more";
                return false;
            }
        return true;
    });
    registry.addSceneSetting("fog", [](const Json& v, const Json*&, std::string& error) {
        return v.is_number() || ((error = "expected a number"), false);
    });
    struct Case { const char* text; const char* said; };
    const Case cases[] = {
        {"{\"objects\": [], \"settings\": {\n\"wind\": {\n\"speed\": 2,\n\"gust\": -1}}}", "scene.json:4: settings \"wind\": \"gust\" must be 0 or more"},
        {"{\"objects\": [], \"settings\": {\"wind\": {},\n\"fog\": \"thick\"}}", "scene.json:2: settings \"fog\": expected a number"},
        {"{\"objects\": [], \"settings\": {\n\"wind\":\n 3}}", "scene.json:3: settings \"wind\": expected an object"},
        {"{\"objects\": [], \"settings\": {\"fog\": 1,\n\"gravty\": [0, -9.81, 0]}}",
         "scene.json:2: settings: unknown key \"gravty\" (known: \"fog\", \"wind\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(build(c.text), c.said);
    }
    BuiltScene out;
    EXPECT_EQ(build("{\"objects\": [], \"settings\": {\"wind\": {\"speed\": 2}, \"fog\": 0.1}}", &out), "");
    EXPECT_EQ(out.settings->dump(), R"({"fog":0.1,"wind":{"speed":2}})") << "the systems get the settings without line keys";
}

// A component or override written over many lines: the message names the line of the
// value that is wrong, not the line the component opens on.
TEST_F(Limits, ErrorsInsideAComponentOverManyLinesNameTheValuesLine) {
    assets.prefab("Box", "{\"name\": \"Box\", \"children\": [{\"name\": \"Lid\", \"components\": [{\"type\": \"Probe\"}]}]}");
    struct Case { const char* text; const char* said; };
    const Case cases[] = {
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\",\n\"label\": \"a\",\n\"speed\": 2,\n\n"
         "\"counter\": \"five\"}]}]}",
         "scene.json:5: object \"A\": field \"counter\": expected a whole number, found a string"},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\",\n\"label\": \"a\",\n\"colour\": 1}]}]}",
         "scene.json:3: object \"A\": field \"colour\": Probe has no such field"},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\",\n\"label\": \"a\",\n\"enabled\": 1}]}]}",
         "scene.json:3: object \"A\": field \"enabled\": expected true or false"},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\",\n\"list\": [\n\"A\",\n 3]}]}]}",
         "scene.json:2: object \"A\": field \"list\": [1]: expected an object reference"},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\",\n\"label\": \"a\",\n\"target\": \"ghost\"}]}]}",
         "scene.json:3: object \"A\": field \"target\": no object with id \"ghost\""},
        {"{\"objects\": [{\"prefab\": \"Box\", \"override\": {\"Lid\": {\"Probe\": {\n\"label\": \"x\",\n\"speed\": 1,\n"
         "\"mode\": \"frantic\"}}}}]}",
         "scene.json:4: object \"Lid\": field \"mode\": unknown value \"frantic\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error = build(c.text);
        EXPECT_EQ(error.rfind(c.said, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace bp::test
