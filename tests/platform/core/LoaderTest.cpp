/*
 * Checks how JSON scene files become objects and how mistakes in them are refused. Text goes
 * through SceneLoader::parse into a Json tree, with an optional table of line numbers, and then
 * through the loader's build into a BuiltScene, whose roots join the live scene through
 * attachRoots. Both steps return false on failure and leave the reason in an error string, which
 * the table-driven tests compare with the expected file, line, object and field. Other tests use
 * the engine's own load calls, which either load at once or switch scenes at the end of a frame.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Probe.h"
#include "platform/core/SceneLoader.h"

namespace bp::test {
namespace {

struct Loader : EngineFixture, ::testing::Test {
    // The result is null both when no object has the name and when the object has no Probe, so a
    // null does not tell which of the two went wrong.
    Probe* probeOn(const char* name) {
        Object* o = scene().find(name, true);
        return o ? o->getComponent<Probe>() : nullptr;
    }
};

TEST_F(Loader, BuildsObjectsFieldsReferencesAndPrefabInstances) {
    std::string error;
    // This has to be an ASSERT: the rest of the test follows pointers into the loaded scene, which
    // would be null after a failed load.
    ASSERT_TRUE(engine->loadSceneNow("Basic", error)) << error;
    EXPECT_EQ(engine->sceneName(), "Basic");
    // Exact equality works here because the file's number and the literal are both read to the
    // nearest double.
    EXPECT_EQ(engine->sceneSettings()["gravity"][1].get<double>(), -9.81);

    Object* hub = scene().find("Hub");
    ASSERT_TRUE(hub);
    EXPECT_EQ(hub->tag(), "Hub");
    EXPECT_EQ(hub->transform().position(), Vec3(1, 2, 3));
    // The angle gets a tolerance because it has been through float rotation maths; the position
    // above is stored as given and compares exactly.
    EXPECT_NEAR(hub->transform().eulerAngles().y, 90.f, 1e-3f);
    Probe& hp = *hub->getComponent<Probe>();
    EXPECT_EQ(hp.label, "hub");
    EXPECT_EQ(hp.counter, 5);
    EXPECT_FLOAT_EQ(hp.speed, 2.5f);
    ASSERT_TRUE(hp.target);
    EXPECT_EQ(hp.target->name(), "Hand");
    EXPECT_EQ(hp.target->transform().localScale(), Vec3(2.f));
    EXPECT_FALSE(hp.target->activeInHierarchy()) << "the arm was stored inactive";
    ASSERT_TRUE(hp.partner);
    EXPECT_EQ(hp.partner->object().name(), "Lid");
    // An empty entry keeps its place in the list, so the size is 3 although the last reference
    // points at nothing.
    ASSERT_EQ(hp.list.size(), 3u);
    EXPECT_EQ(hp.list[0].get(), hub);
    EXPECT_EQ(hp.list[1]->name(), "BigCrate");
    EXPECT_FALSE(hp.list[2]);

    // The instance keeps the prefab's inner references and takes the overrides.
    Probe* crate = probeOn("BigCrate");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->object().tag(), "Crate");
    EXPECT_EQ(crate->object().transform().position(), Vec3(0, 0, 10));
    EXPECT_EQ(crate->counter, 9);
    EXPECT_EQ(crate->label, "crate");
    // The reference is compared by address with this instance's own child. Matching the name alone
    // would not show which Lid it points at.
    EXPECT_EQ(crate->target.get(), crate->object().child("Lid"));
    Probe* lid = probeOn("Lid");
    EXPECT_EQ(lid->label, "lid-override");
    EXPECT_EQ(lid->target.get(), hub) << "an override's reference is read in the scene's own ids";
    ASSERT_EQ(lid->list.size(), 2u);
    EXPECT_EQ(lid->list[0].get(), &crate->object());

    // The template is kept outside the scene, and a copy of it is a fresh crate.
    ASSERT_TRUE(hp.templ);
    EXPECT_FALSE(hp.templ->activeInHierarchy());
    EXPECT_EQ(scene().find("Crate", true), nullptr) << "templates are not part of the scene";
    // Clearing here leaves just the copy's steps for the last check of this test.
    journal.lines.clear();
    Object& copy = scene().instantiate(*hp.templ, {5, 0, 0}, quatFromEuler({0, 0, 0}));
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_EQ(copy.transform().position(), Vec3(5, 0, 0));
    Probe& cp = *copy.getComponent<Probe>();
    // The template still has the prefab's counter of 1. The 9 seen above belongs to the BigCrate
    // instance, so an instance's override does not leak into the template.
    EXPECT_EQ(cp.counter, 1);
    EXPECT_EQ(cp.target.get(), copy.child("Lid")) << "references inside a copy point at the copy";
    // The parent gets both create and enable before its child gets either.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"crate:create", "crate:enable", "lid:create", "lid:enable"}));
}

// Two kinds of recursion are told apart. A prefab that refers to itself as a template needs one
// shared template, so the build ends with exactly one. A prefab that places itself as content
// would never end, so the build has to refuse it and name the prefab.
TEST_F(Loader, SelfReferencingTemplateBuildsOnceAndSelfContainingPrefabIsRefused) {
    const char* doc = R"({"objects": [{"prefab": "SelfSpawner"}]})";
    Json j;
    std::string error;
    ASSERT_TRUE(SceneLoader::parse(doc, "t.json", j, error));
    BuiltScene out;
    ASSERT_TRUE(engine->loader().build(scene(), j, "t.json", out, error)) << error;
    EXPECT_EQ(out.templates.size(), 1u);

    // j is reused, so this parse has to replace the earlier tree before the second build reads it.
    ASSERT_TRUE(SceneLoader::parse(R"({"objects": [{"prefab": "Loop"}]})", "t.json", j, error));
    BuiltScene loop;
    EXPECT_FALSE(engine->loader().build(scene(), j, "t.json", loop, error));
    EXPECT_NE(error.find("prefab \"Loop\" contains itself"), std::string::npos) << error;
}

TEST_F(Loader, BadSceneDataIsRefusedWithFileLineObjectAndField) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"{\"objects\": [\n{\"name\": \"A\",\n \"components\": [{\"type\": \"Nope\"}]}]}",
         "bad.json:3: object \"A\": unknown component type \"Nope\""},
        {"{\"objects\": [\n{\"name\": \"A\", \"components\": [\n{\"type\": \"Probe\", \"colour\": 1}]}]}",
         "bad.json:3: object \"A\": field \"colour\": Probe has no such field"},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\", \"counter\": \"five\"}]}]}",
         "bad.json:1: object \"A\": field \"counter\": expected a whole number, found a string"},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\", \"counter\": 2.5}]}]}",
         "object \"A\": field \"counter\": expected a whole number, found a number"},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [\n{\"type\": \"Probe\", \"mode\": \"frantic\"}]}]}",
         "bad.json:2: object \"A\": field \"mode\": unknown value \"frantic\"; expected one of \"calm\", \"busy\""},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\", \"mode\": 1}]}]}",
         "object \"A\": field \"mode\": expected one of \"calm\", \"busy\", found an int"},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\", \"target\": \"ghost\"}]}]}",
         "object \"A\": field \"target\": no object with id \"ghost\""},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\", \"target\": \"A/Missing\"}]}]}",
         "object \"A\": field \"target\": object \"A\" has no child at \"Missing\""},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\", \"partner\": \"B\"}]}, {\"name\": \"B\"}]}",
         "object \"A\": field \"partner\": object \"B\" has no component of the field's type"},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Probe\", \"list\": [\"A\", 3]}]}]}",
         "object \"A\": field \"list\": [1]: expected an object reference"},
        {"{\"objects\": [{\"name\": \"A\"}, {\"name\": \"A\"}, {\"name\": \"C\", \"components\": [{\"type\": \"Probe\", \"target\": \"A\"}]}]}",
         "object \"C\": field \"target\": reference \"A\" is ambiguous"},
        {"{\"objects\": [{\"name\": \"A\", \"position\": [1, 2]}]}", "object \"A\": \"position\": expected an array of 3 numbers"},
        {"{\"objects\": [{\"name\": \"A\", \"colour\": 1}]}", "object \"A\": unknown key \"colour\""},
        {"{\"objects\": [{\"prefab\": \"Absent\"}]}", "prefab \"Absent\" not found"},
        {"{\"objects\": [{\"prefab\": \"../scenes/Basic\"}]}", "is not a name inside the prefab folder"},
        {"{\"objects\": [{\"prefab\": \"Crate\", \"override\": {\"Nope\": {}}}]}", "override: no child at \"Nope\""},
        {"{\"objects\": [{\"prefab\": \"Crate\", \"override\": {\"Lid\": {\"Quiet\": {}}}}]}", "object \"Lid\" has no Quiet"},
        {"{\"objects\": {}}", "bad.json:1: \"objects\" must be an array"},
        {"{\"objects\": [], \"extra\": 1}", "unknown key \"extra\""},
        {"{\"objects\": [\n\n{\"name\": }]}", "bad.json:3: not valid JSON"},
        {"", "bad.json:1: not valid JSON"},
    };
    // Each case gets a fresh tree, error and output, so no message or root from one case can
    // satisfy the next.
    for (const Case& c : cases) {
        Json j;
        std::string error;
        BuiltScene out;
        // The && stops at a failed parse, so the builder never sees a tree from text that is not
        // valid JSON. For those cases the error is the parser's own.
        const bool ok = SceneLoader::parse(c.text, "bad.json", j, error) && engine->loader().build(scene(), j, "bad.json", out, error);
        EXPECT_FALSE(ok) << c.text;
        // A substring search, because some expected messages give just the middle or the end of
        // the full error.
        EXPECT_NE(error.find(c.message), std::string::npos) << "for " << c.text << "\n got: " << error;
        EXPECT_TRUE(out.roots.empty());
    }
    // These two checks come after the loop and so cover the whole table: one root or one journal
    // line left behind by any case would fail them.
    EXPECT_TRUE(scene().roots().empty()) << "nothing of a refused file reaches the scene";
    EXPECT_TRUE(journal.lines.empty()) << "no lifecycle step ran for a refused file";
}

// A scene assembled from prefabs is fixed in the file that holds the mistake: an error
// inside a placed prefab names the prefab's file and line, a bad override names the
// line of the scene (or outer prefab) that wrote it.
TEST_F(Loader, ErrorsNameTheFileAndLineOfThePartThatIsWrong) {
    // Errors inside a prefab carry its full path, so the expected text is put together from the
    // same data folder that the build was given.
    const std::string prefabs = std::string(BP_TEST_DATA) + "/prefabs/";
    struct Case { const char* text; std::string where; const char* what; };
    const Case cases[] = {
        {"{\"objects\": [\n{\"name\": \"Levels\", \"children\": [\n  {\"prefab\": \"levels/BadField\", \"id\": \"level1\"}]}]}",
         prefabs + "levels/BadField.json:3: ", "object \"Marker\": field \"counter\": expected a whole number, found a string"},
        // The prefab's ids are its own: the scene's "gameplay" is out of its reach.
        {"{\"objects\": [\n{\"id\": \"gameplay\", \"name\": \"GamePlay\"},\n{\"prefab\": \"levels/ReachesOut\"}]}",
         prefabs + "levels/ReachesOut.json:3: ", "object \"Marker\": field \"target\": no object with id \"gameplay\""},
        // An override written inside a prefab that places another prefab.
        {"{\"objects\": [\n{\"prefab\": \"CratePile\"}]}",
         prefabs + "CratePile.json:5: ", "object \"Lid\": field \"counter\": expected a whole number, found a number"},
        // Overrides in the scene point at the line of the entry, not of the instance.
        {"{\"objects\": [\n{\"id\": \"gameplay\", \"name\": \"GamePlay\"},\n{\"prefab\": \"Crate\", \"name\": \"Box\", \"override\": {\n"
         "  \"\": {\"Probe\": {\"label\": \"box\", \"target\": \"gameplay\"}},\n  \"Lid\": {\"Probe\": {\"target\": \"nobody\"}}}}]}",
         "scene.json:5: ", "object \"Lid\": field \"target\": no object with id \"nobody\""},
        {"{\"objects\": [\n{\"prefab\": \"Crate\", \"name\": \"Box\", \"override\": {\n  \"\": {\"Probe\": {\"label\": \"box\"}},\n"
         "  \"Lid\": {\"Quiet\": {}}}}]}",
         "scene.json:4: ", "object \"Box\": override \"Lid\": object \"Lid\" has no Quiet"},
        {"{\"objects\": [\n{\"prefab\": \"Crate\", \"name\": \"Box\", \"override\": {\n  \"\": {\"Probe\": {\"label\": \"box\"}},\n"
         "  \"Handle\": {\"Probe\": {}}}}]}",
         "scene.json:4: ", "object \"Box\": override: no child at \"Handle\""},
    };
    for (const Case& c : cases) {
        Json j;
        std::string error;
        BuiltScene out;
        // The parse must succeed here, since each mistake in this table is one of content that the
        // builder has to find.
        ASSERT_TRUE(SceneLoader::parse(c.text, "scene.json", j, error)) << error;
        EXPECT_FALSE(engine->loader().build(scene(), j, "scene.json", out, error)) << c.text;
        // The whole error is compared, not a part of it, so extra text before or after the message
        // also fails the case.
        EXPECT_EQ(error, c.where + c.what) << "for " << c.text;
    }
    // The same prefabs load once the mistakes are out: the instance takes the good override.
    Json j;
    std::string error;
    BuiltScene out;
    // The key "" addresses the root of the placed prefab, while a key such as "Lid" addresses a
    // child below it.
    ASSERT_TRUE(SceneLoader::parse(R"({"objects": [{"prefab": "Crate", "name": "Box", "override": {"": {"Probe": {"label": "box"}}}}]})",
                                   "scene.json", j, error));
    ASSERT_TRUE(engine->loader().build(scene(), j, "scene.json", out, error)) << error;
    ASSERT_EQ(out.roots.size(), 1u);
    EXPECT_EQ(out.roots[0]->getComponent<Probe>()->label, "box");
}

TEST_F(Loader, BindingsCallTheirOperationWithTheBoundArgument) {
    // Panel has a Quiet in front of its Probe, and the binding names just the object. The build
    // therefore has to pick the component that offers setCounter and cannot simply take the first
    // one.
    const char* doc = R"({"objects": [
        {"name": "Button", "components": [{"type": "Probe", "label": "button",
            "onClick": {"target": "Panel", "operation": "setCounter", "arg": 4}}]},
        {"name": "Panel", "components": [{"type": "Quiet"}, {"type": "Probe", "label": "panel"}]}]})";
    Json j;
    std::string error;
    ASSERT_TRUE(SceneLoader::parse(doc, "b.json", j, error));
    BuiltScene out;
    ASSERT_TRUE(engine->loader().build(scene(), j, "b.json", out, error)) << error;
    // build leaves the new roots in out. They have to be moved into the scene before probeOn can
    // find them by name.
    scene().attachRoots(std::move(out.roots));
    Probe* button = probeOn("Button");
    Probe* panel = probeOn("Panel");
    EXPECT_TRUE(callBinding(button->onClick, engine->log()));
    EXPECT_EQ(panel->counter, 4);
    EXPECT_TRUE(callBinding(button->onClick, Value(9), engine->log())) << "a caller's own value replaces the bound one";
    EXPECT_EQ(panel->counter, 9);
    // A text value is not converted to a number: the call reports failure and the counter keeps
    // the 9 from the call before.
    EXPECT_FALSE(callBinding(button->onClick, Value("nine"), engine->log()));
    EXPECT_EQ(panel->counter, 9);
    scene().destroy(*scene().find("Panel"));
    // Destruction waits for the end of the frame, so the frame has to run before the binding can
    // see its target gone. The panel pointer must not be used from here on.
    frames(1);
    EXPECT_FALSE(callBinding(button->onClick, engine->log())) << "a destroyed target is reported, not called";

    // The first text leaves out the operation, the second gives an array as its argument. Both are
    // refused while building, before any call is made.
    for (const char* bad : {R"({"objects": [{"name": "B", "components": [{"type": "Probe", "onClick": {"target": "B"}}]}]})",
                            R"({"objects": [{"name": "B", "components": [{"type": "Probe", "onClick": {"target": "B", "operation": "ping", "arg": [1]}}]}]})"}) {
        ASSERT_TRUE(SceneLoader::parse(bad, "b.json", j, error));
        BuiltScene o2;
        EXPECT_FALSE(engine->loader().build(scene(), j, "b.json", o2, error));
        EXPECT_NE(error.find("field \"onClick\": binding:"), std::string::npos) << error;
    }
}

// The parser's refusals read "file:LINE: why" like the builder's, for syntax errors,
// numbers no double holds and nesting deep enough to exhaust the stack of whatever
// walks the tree.
TEST_F(Loader, ParseRefusalsNameTheLine) {
    // All the openings are written first and then as many closings: depth 3 with "[" and "]" gives
    // "[[[]]]".
    const auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    struct Case { std::string text; std::string message; };
    // The depth cases go one past the limit, at 129 arrays, and far past it: 20000 repeats of an
    // object holding an array make 40000 levels. The second shows that the parser stops at the
    // limit and does not first descend through the whole text.
    const Case cases[] = {
        {"{\n\"objects\": [\n,]}", "f.json:3: not valid JSON: syntax error"},
        {"{\"objects\": [\n{\"position\": [1, 1e999,\n 2]}]}", "f.json:2: number overflow parsing '1e999'"},
        // The parser reads one character past a number; a line's end there is still that line.
        {"{\"a\":\n-1e400\n}", "f.json:2: number overflow"},
        {"\n\n" + nested(SceneLoader::kMaxDepth + 1, "[", "]"), "f.json:3: nested deeper than 128 arrays and objects"},
        {"{\"objects\": [" + nested(20000, "{\"name\": \"a\", \"children\": [", "]}") + "]}",
         "f.json:1: nested deeper than 128"},
    };
    for (const Case& c : cases) {
        Json j;
        JsonLines lines;
        std::string error;
        // The deepest text runs to hundreds of thousands of characters, so a failure prints just
        // its first 80.
        EXPECT_FALSE(SceneLoader::parse(c.text, "f.json", j, lines, error)) << c.text.substr(0, 80);
        // rfind with position 0 anchors the message at the start of the error; text after it, such
        // as the parser's own detail, is allowed.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
    }
    // Exactly at the limit is still taken.
    Json j;
    std::string error;
    // An array at the top is accepted here, so parse judges syntax, numbers and depth. That a
    // scene must be an object is a rule of the builder.
    EXPECT_TRUE(SceneLoader::parse(nested(SceneLoader::kMaxDepth, "[", "]"), "f.json", j, error)) << error;
}

// Values that are not objects carry no line of their own; the table the parser fills
// gives them theirs, so these refusals point at the offending value, not at the top.
TEST_F(Loader, RefusalsOfValuesThatAreNotObjectsNameTheirLine) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"\n[1, 2]", "bad.json:2: a scene file must be a JSON object"},
        {"{\"objects\":\n {}}", "bad.json:2: \"objects\" must be an array"},
        {"{\n\"settings\": {}}", "bad.json:1: a scene file needs \"objects\""},
        {"{\"objects\": [],\n \"settings\": 3}", "bad.json:2: \"settings\" must be an object"},
        {"{\"objects\": [\n{\"name\": \"A\"},\n 7]}", "bad.json:3: an object entry must be a JSON object, found an int"},
        {"{\"objects\": [{\"name\": \"A\", \"children\": [\n\"B\"]}]}", "bad.json:2: an object entry must be a JSON object"},
        {"{\"objects\": [{\"name\": \"A\",\n \"children\": 1}]}", "bad.json:2: object \"A\": \"children\" must be an array"},
        {"{\"objects\": [{\"name\": \"A\",\n \"components\": \"Probe\"}]}", "bad.json:2: object \"A\": \"components\" must be an array"},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [\n[]]}]}", "bad.json:2: object \"A\": a component must be a JSON object"},
        {"{\"objects\": [{\"prefab\": \"Crate\",\n \"override\": 1}]}", "bad.json:2: object \"Crate\": \"override\" must be an object"},
        {"{\"objects\": [{\"prefab\": \"Crate\", \"override\": {\n\"Lid\": 1}}]}", "bad.json:2: object \"Crate\": override \"Lid\": expected an object of component types"},
        {"{\"objects\": [{\"prefab\": \"Crate\", \"override\": {\"Lid\": {\n\"Probe\": 1}}}]}",
         "bad.json:2: object \"Crate\": override \"Lid\": Probe: expected an object of fields"},
    };
    for (const Case& c : cases) {
        Json j;
        JsonLines lines;
        std::string error;
        BuiltScene out;
        // The table that parse fills must be handed to build together with the same tree, since it
        // describes the values of that tree.
        const bool ok = SceneLoader::parse(c.text, "bad.json", j, lines, error) &&
                        engine->loader().build(scene(), j, lines, "bad.json", out, error);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "for " << c.text << "\n got: " << error;
    }
    // A tree built in code has no table: such a value falls back to the object around it.
    Json j;
    std::string error;
    BuiltScene out;
    ASSERT_TRUE(SceneLoader::parse("{\"objects\": [\n{\"name\": \"A\", \"children\": [\n3]}]}", "bad.json", j, error));
    EXPECT_FALSE(engine->loader().build(scene(), j, "bad.json", out, error));
    EXPECT_EQ(error.rfind("bad.json:2: an object entry", 0), 0u) << error;
}

// Scene files come from anywhere a scene name reaches; a folder or device in their
// place is refused without being read.
TEST_F(Loader, OnlyRegularFilesAreRead) {
    std::string text, error;
    EXPECT_FALSE(SceneLoader::readFile(BP_TEST_DATA, text, error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    // Reading /dev/zero never reaches an end, so the kind of file has to be checked before any
    // reading starts.
    EXPECT_FALSE(SceneLoader::readFile("/dev/zero", text, error));
    EXPECT_NE(error.find("/dev/zero: is not a regular file"), std::string::npos) << error;
    // A missing file gets a message of its own, apart from the one for folders and devices.
    EXPECT_FALSE(SceneLoader::readFile(std::string(BP_TEST_DATA) + "/no-such-file.json", text, error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
    EXPECT_TRUE(SceneLoader::readFile(std::string(BP_TEST_DATA) + "/scenes/Basic.json", text, error)) << error;
    EXPECT_NE(text.find("\"objects\""), std::string::npos);
}

TEST_F(Loader, SceneSwitchReplacesAllButTheKeptObjectAtTheEndOfTheFrame) {
    std::string error;
    ASSERT_TRUE(engine->loadSceneNow("Basic", error)) << error;
    Object& keeper = scene().createObject("Keeper");
    scene().keepAcrossLoads(keeper);
    keeper.addComponent<Probe>().label = "keeper";
    // The call is due after 0.5 s. One frame runs before the switch, one with it and 30 after it,
    // 32 in all or about 0.533 s, so it falls due only in the new scene.
    keeper.getComponent<Probe>()->invoke("ping", 0.5f);
    frames(1);
    journal.lines.clear();
    // This call just asks for the switch. Hub can still be found until the frame below has run to
    // its end.
    engine->loadScene("Second");
    EXPECT_TRUE(scene().find("Hub")) << "the switch waits for the end of the frame";
    frames(1);
    EXPECT_EQ(engine->sceneName(), "Second");
    EXPECT_EQ(scene().find("Hub", true), nullptr);
    EXPECT_TRUE(journal.has("hub:destroy"));
    EXPECT_TRUE(journal.has("second:create"));
    // The new scene is created at the end of the frame, after that frame's start stage.
    EXPECT_FALSE(journal.has("second:start")) << "start-ups come with the next frame";
    EXPECT_FALSE(journal.has("keeper:destroy"));
    ASSERT_TRUE(scene().find("Keeper"));
    frames(30);
    EXPECT_TRUE(journal.has("second:start"));
    // The reference taken before the switch is still used here, which holds because the kept
    // object itself lives on and is not copied into the new scene.
    EXPECT_EQ(keeper.getComponent<Probe>()->counter, 1) << "the kept object's delayed call survived the switch";
}

TEST_F(Loader, FailedSwitchKeepsTheCurrentSceneAndLogs) {
    std::string error;
    ASSERT_TRUE(engine->loadSceneNow("Basic", error)) << error;
    // No error string is passed here, so the failure can be seen in the log alone.
    engine->loadScene("NoSuchScene");
    frames(1);
    EXPECT_EQ(engine->sceneName(), "Basic");
    EXPECT_TRUE(scene().find("Hub"));
    // back() on an empty list is undefined, so the test has to stop here if nothing was logged.
    ASSERT_FALSE(engine->log().lines().empty());
    EXPECT_NE(engine->log().lines().back().find("scene \"NoSuchScene\" not found"), std::string::npos);
}

TEST_F(Loader, AsyncLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    std::string error;
    ASSERT_TRUE(engine->loadSceneNow("Basic", error)) << error;
    auto load = engine->loadSceneAsync("Second");
    // This must be set before the first frame runs; otherwise the switch could happen as soon as
    // the load is ready.
    load->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        frames(1);
        progress.push_back(load->progress());
    }
    // Progress grows by 0.3 a frame, reaches 0.9 in the third and stays there. The floats are
    // compared exactly, so the engine has to produce these very values, without rounding drift
    // from repeated adding.
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(engine->sceneName(), "Basic");
    load->allowSceneActivation = true;
    // One frame is enough once activation is allowed: the switch, the done flag and the final 1.0
    // all arrive in it.
    frames(1);
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.f);
    EXPECT_EQ(engine->sceneName(), "Second");
}

}  // namespace
}  // namespace bp::test
