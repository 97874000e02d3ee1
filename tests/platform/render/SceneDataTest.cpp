// The render components as scene files and scripts meet them: every field and
// operation by name, bad values refused with file and line, and the render
// system's choice of sun, volume and sky as objects come and go.
#include <nlohmann/json.hpp>

#include "RenderFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/Sky.h"

namespace bp::test {
namespace {

// Registers the types into a bare registry, without an engine, and looks up each name that scene
// files and scripts rely on. The table is a lower bound: a renamed or removed field or operation
// fails, while an extra one passes unnoticed.
TEST(RenderSceneData, EveryComponentRegistersItsFieldsAndOperations) {
    Registry r;
    registerRenderTypes(r);
    struct Expect {
        const char* type;
        std::vector<const char*> fields;
        std::vector<const char*> ops;
    };
    const Expect table[] = {
        {"Camera", {"fieldOfView", "depth", "near", "far", "clearColor", "clearMode", "viewport", "postProcessing"}, {}},
        {"MeshRenderer", {"mesh", "materials", "color", "castShadows", "receiveShadows"}, {"setMainMaterial"}},
        {"Light", {"kind", "color", "intensity", "range", "shadows", "shadowStrength", "shadowDistance"},
         {"setShadows", "hasShadows"}},
        {"PostProcessVolume", {"bloom", "bloomThreshold", "vignette", "exposure", "toneMapping"}, {}},
        {"PostProcessLayer", {}, {}},
        {"LineRenderer", {"start", "end", "width", "color", "intensity", "useWorldSpace"}, {"show", "hide"}},
        {"ParticleSystem", {"preset", "playOnAwake", "emitting", "collides", "scale", "rate"},
         {"play", "stop", "clear", "emit", "isPlaying", "particleCount"}},
        {"Sky", {"topColor", "horizonColor", "groundColor", "sunColor", "sunSize", "fogDensity", "ambientIntensity", "stars"}, {}},
    };
    for (const Expect& e : table) {
        const TypeInfo* t = r.find(e.type);
        // Stops the test here because the loops below go through t.
        ASSERT_NE(t, nullptr) << e.type;
        for (const char* f : e.fields) EXPECT_NE(t->field(f), nullptr) << e.type << "." << f;
        for (const char* o : e.ops) EXPECT_NE(t->operation(o), nullptr) << e.type << "." << o << "()";
    }
}

// Loads the Block scene and reads back one value of several kinds: number, word, vector, color and
// list of names. It also checks that the render system picked up the components the loader made.
TEST(RenderSceneData, ASceneSetsEveryKindOfField) {
    RenderEngine w;
    w.load("Block");
    auto* cam = w.scene().find("MainCamera")->getComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->fieldOfView, 60.f);
    auto* sun = w.scene().find("Sun")->getComponent<Light>();
    EXPECT_EQ(sun->shadows, ShadowMode::Hard);
    // Compared by address: the light found by name is the very one the render system chose.
    EXPECT_EQ(w.render->mainLight(), sun);
    auto* shot = w.scene().find("Shot")->getComponent<LineRenderer>();
    EXPECT_EQ(shot->end, Vec3(6.f, 2.5f, 2.f));
    EXPECT_EQ(shot->color, Color(1.f, 0.2f, 0.1f, 1.f));
    auto* tower = w.scene().find("Tower")->getComponent<MeshRenderer>();
    EXPECT_EQ(tower->materials, std::vector<std::string>{"Tower"});
    // These counts belong to the Block scene, so adding a mesh renderer or particle system to it
    // means changing them here.
    EXPECT_EQ(w.render->meshRenderers().size(), 7u);
    EXPECT_EQ(w.render->particleSystems().size(), 1u);
    EXPECT_NE(w.render->activeSky(), nullptr);
    EXPECT_NE(w.render->activeVolume(), nullptr);
    // The message is built only when the check fails, and then the log has a first line to show.
    EXPECT_TRUE(w.engine->log().lines().empty()) << w.engine->log().lines().front();
    // Headless: the logic runs, nothing is drawn.
    w.frames(3);
    EXPECT_EQ(w.render->drawCalls(), 0);
}

// Puts one faulty component at a time into an otherwise good scene and builds it in a fresh
// engine, so no case sees what another left behind.
TEST(RenderSceneData, BadValuesAreRefusedNamingFileLineObjectAndField) {
    struct Case {
        const char* component;
        const char* mustSay;
    };
    const Case cases[] = {
        {R"({"type": "Light", "intensity": "bright"})", "\"intensity\""},
        {R"({"type": "Camera", "fieldOfView": [60]})", "\"fieldOfView\""},
        {R"({"type": "MeshRenderer", "materials": "Red"})", "\"materials\""},
        {R"({"type": "MeshRenderer", "materials": ["Red", 3]})", "\"materials\""},
        {R"({"type": "LineRenderer", "start": [1, 2]})", "\"start\""},
        {R"({"type": "ParticleSystem", "collides": 1})", "\"collides\""},
        {R"({"type": "Sky", "cloudiness": 0.5})", "\"cloudiness\""},
        {R"({"type": "Lamp"})", "Lamp"},
        {R"({"type": "Light", "kind": "spot"})", "field \"kind\": unknown value \"spot\"; expected one of \"directional\", \"point\""},
        {R"({"type": "Light", "shadows": "soft"})", "field \"shadows\": unknown value \"soft\"; expected one of \"none\", \"hard\""},
        {R"({"type": "Light", "shadows": true})", "field \"shadows\": expected one of \"none\", \"hard\", found a bool"},
        {R"({"type": "Camera", "clearMode": "sideways"})", "field \"clearMode\": unknown value \"sideways\"; expected one of \"color\", \"depth\", \"none\""},
        {R"({"type": "MeshRenderer", "mesh": "teapot"})", "field \"mesh\": unknown value \"teapot\"; expected one of \"cube\", \"sphere\""},
        {R"({"type": "ParticleSystem", "preset": "confetti"})", "field \"preset\": unknown value \"confetti\"; expected one of \"thrust\", \"sparks\", \"explosion\", \"fire\""},
    };
    for (const Case& c : cases) {
        RenderEngine w;
        const std::string text = std::string("{\"objects\": [\n  {\"name\": \"Street\"},\n  {\"name\": \"Thing\",\n   \"components\": [") +
                                 c.component + "]}\n]}";
        Json doc;
        std::string error;
        // Each text is well-formed JSON and must parse; the refusal has to come from the build
        // step, which knows the types and fields.
        ASSERT_TRUE(SceneLoader::parse(text, "bad.json", doc, error)) << error;
        BuiltScene built;
        EXPECT_FALSE(w.engine->loader().build(w.scene(), doc, "bad.json", built, error)) << c.component;
        EXPECT_NE(error.find("bad.json:4"), std::string::npos) << error;
        EXPECT_NE(error.find("Thing"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mustSay), std::string::npos) << error;
    }
}

TEST(RenderSceneData, ScriptsReachLightsAndRenderersByOperationName) {
    std::string err;
    RenderEngine w;
    w.load("Block");
    auto* sun = w.scene().find("Sun")->getComponent<Light>();
    // Looked up once and then called for every word in the table below.
    const OperationInfo* set = sun->type()->operation("setShadows");
    ASSERT_NE(set, nullptr);
    struct Case {
        const char* arg;
        ShadowMode expect;
    };
    // The settings screen's light mode and full mode; an unknown word changes nothing.
    for (const Case& c : {Case{"none", ShadowMode::None}, Case{"hard", ShadowMode::Hard}, Case{"soft", ShadowMode::Hard},
                          Case{"none", ShadowMode::None}, Case{"", ShadowMode::None}}) {
        // The call itself succeeds even for a word the light does not know; only the mode tells
        // the difference. "soft" comes after "hard" and the empty word after "none", so each must
        // leave the mode set just before it.
        EXPECT_TRUE(Registry::callOperation(*sun, *set, Value(std::string(c.arg)), nullptr, err)) << err;
        EXPECT_EQ(sun->shadows, c.expect) << c.arg;
    }
    Value answer;
    EXPECT_TRUE(Registry::callOperation(*sun, *sun->type()->operation("hasShadows"), Value(), &answer, err)) << err;
    // The last case left the shadows at none, so the answer is false.
    EXPECT_FALSE(answer.asBool());

    auto* cube = w.scene().find("RedCube")->getComponent<MeshRenderer>();
    EXPECT_TRUE(Registry::callOperation(*cube, *cube->type()->operation("setMainMaterial"), Value(std::string("Warning")), nullptr, err)) << err;
    // The operation's one argument went into slot 0.
    EXPECT_EQ(cube->material(0), "Warning");
}

// Walks the render system's choice through objects that appear, hide, return and are destroyed,
// asking again after each step. Apart from the destroyed sky, no frame runs in between, so the
// choice has to follow activation at once.
TEST(RenderSceneData, TheFirstActiveSunVolumeAndSkyWinAndHidingThemCounts) {
    RenderEngine w;
    Light& lamp = w.add<Light>("Lamp");
    lamp.kind = LightKind::Point;
    EXPECT_EQ(w.render->mainLight(), nullptr);  // a lamp is no sun
    Light& sun = w.add<Light>("Sun");
    Light& moon = w.add<Light>("Moon");
    // Both lights are directional without being told so, and the one added first wins.
    EXPECT_EQ(w.render->mainLight(), &sun);
    sun.object().setActive(false);
    EXPECT_EQ(w.render->mainLight(), &moon);
    sun.object().setActive(true);
    // Coming back does not restore the sun's place: it now stands behind the moon, which stayed
    // active throughout. Code that hides the main light for a moment can therefore end up with
    // another one.
    EXPECT_EQ(w.render->mainLight(), &moon);

    PostProcessVolume& ppv = w.add<PostProcessVolume>("PPV");
    EXPECT_EQ(w.render->activeVolume(), &ppv);
    ppv.object().setActive(false);  // the settings screen's light mode
    // With no other volume in the scene there is nothing to fall back on, and the answer is null.
    EXPECT_EQ(w.render->activeVolume(), nullptr);
    ppv.object().setActive(true);
    EXPECT_EQ(w.render->activeVolume(), &ppv);

    Sky& sky = w.add<Sky>("Sky");
    EXPECT_EQ(w.render->activeSky(), &sky);
    w.scene().destroy(sky.object());
    // The sky is checked one frame after destroy, so the test does not ask for it to vanish within
    // the call itself.
    w.frames(1);
    EXPECT_EQ(w.render->activeSky(), nullptr);

    // A word nobody knows never reaches a light: a script's set is refused and the
    // light keeps what it had; a known word reads back as itself.
    Light& odd = w.add<Light>("Odd");
    const FieldInfo& kind = *odd.type()->field("kind");
    std::string err;
    EXPECT_FALSE(kind.set(odd, Value("spot"), err));
    EXPECT_EQ(err, "unknown value \"spot\"; expected one of \"directional\", \"point\"");
    // The kind was not set before the refused word, so this is the value a new light starts with.
    EXPECT_EQ(odd.kind, LightKind::Directional);
    ASSERT_TRUE(kind.set(odd, Value("point"), err)) << err;
    EXPECT_EQ(odd.kind, LightKind::Point);
    EXPECT_EQ(kind.get(odd).asString(), "point");
}

// Sets both ends by index, 0 for the start and 1 for the end, and reads them back with the object
// moved away from the origin, first in world space and then in the object's own.
TEST(RenderSceneData, LineEndsFollowTheObjectUnlessInWorldSpace) {
    RenderEngine w;
    LineRenderer& line = w.add<LineRenderer>("Gun");
    line.transform().setPosition({10.f, 0.f, 0.f});
    line.setPosition(0, {0.f, 1.f, 0.f});
    line.setPosition(1, {0.f, 1.f, 5.f});
    line.setPosition(7, {9.f, 9.f, 9.f});  // ignored
    // The object stands at x = 10 and the point is still unchanged, so a new line starts out in
    // world space.
    EXPECT_EQ(line.worldStart(), Vec3(0.f, 1.f, 0.f));
    EXPECT_EQ(line.worldEnd(), Vec3(0.f, 1.f, 5.f));
    line.useWorldSpace = false;
    // The same stored end is now read relative to the object: (0, 1, 5) plus the position (10, 0,
    // 0) gives (10, 1, 5).
    EXPECT_EQ(line.worldEnd(), Vec3(10.f, 1.f, 5.f));
    line.hide();
    EXPECT_FALSE(line.enabled());
    line.show();
    // Asks for more than enabled(): the object has to be active as well, so hide and show must not
    // have touched that.
    EXPECT_TRUE(line.isActiveAndEnabled());
}

}  // namespace
}  // namespace bp::test
