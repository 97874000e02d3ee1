/*
 * Loads UI components from scene JSON and checks that the values arrive in their fields, and that
 * a wrong field name or enum word is refused with a message that points at the place. Two tests
 * load scene files from the asset folder the fixture sets up; the third parses short texts in
 * memory and hands them to the engine's loader. Loaded components are fetched by object name
 * through on<T>(), and some are read a second time through the registry, the way scripts see them.
 * The expected values mirror the data files, so a change in one needs the same change in the
 * other.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/SceneLoader.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/LookArea.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/VirtualButton.h"
#include "UiFixture.h"

namespace bp::test {
namespace {

struct SceneData : UiFixture, ::testing::Test {
    // Fetches the T on the named object, which must exist and carry one. The checks are EXPECT
    // because ASSERT expands to a plain return, which a function returning a reference can't
    // contain.
    template <class T>
    T& on(const char* name) {
        Object* o = scene().find(name, true);
        EXPECT_TRUE(o) << name;
        T* c = o ? o->getComponent<T>() : nullptr;
        EXPECT_TRUE(c) << name;
        return *c;
    }
};

TEST_F(SceneData, EveryFieldLoadsFromAScene) {
    std::string error;
    // A failed load ends the test here, with the loader's own message, since the lookups below
    // need the scene.
    ASSERT_TRUE(engine->loadSceneNow("EveryField", error)) << error;
    const auto& canvas = on<Canvas>("Canvas");
    EXPECT_EQ(canvas.referenceResolution, Vec2(1920, 1080));
    EXPECT_EQ(canvas.screenMatchMode, ScreenMatchMode::Shrink);
    EXPECT_FLOAT_EQ(canvas.matchWidthOrHeight, 0.5f);
    EXPECT_EQ(canvas.sortOrder, 3);
    const auto& r = on<UiRect>("Rect");
    EXPECT_EQ(r.anchorMin, Vec2(0.1f, 0.2f));
    EXPECT_EQ(r.anchorMax, Vec2(0.3f, 0.4f));
    EXPECT_EQ(r.pivot, Vec2(0, 1));
    EXPECT_EQ(r.anchoredPosition, Vec2(5, -6));
    EXPECT_EQ(r.size, Vec2(70, 80));
    // The object "Rect" carries a UiRect, a UiImage and a UiText at once, so the same name is
    // looked up with three types.
    const auto& im = on<UiImage>("Rect");
    EXPECT_EQ(im.sprite, UiSprite::Ring);
    EXPECT_EQ(im.color, Color(1, 0, 0, 0.5f));
    EXPECT_FALSE(im.raycastTarget);
    EXPECT_FLOAT_EQ(im.angle, 90.f);
    const auto& t = on<UiText>("Rect");
    EXPECT_EQ(t.text, "Two\nlines");
    EXPECT_EQ(t.alignment, TextAlign::Right);
    EXPECT_EQ(t.verticalAlignment, TextVAlign::Top);
    EXPECT_FALSE(t.wrap);
    EXPECT_FLOAT_EQ(t.lineSpacing, 1.5f);
    EXPECT_EQ(t.shadowColor, Color(0, 0, 0, 0.5f));
    EXPECT_EQ(t.shadowOffset, Vec2(2, -3));
    EXPECT_TRUE(t.raycastTarget);
    const auto& b = on<UiButton>("Button");
    EXPECT_FALSE(b.interactable);
    EXPECT_EQ(b.key, "P");
    EXPECT_EQ(b.moreKeys, (std::vector<std::string>{"F2"}));
    EXPECT_EQ(b.controllerButton, "Start");
    // The size is asserted first because the next check indexes the list.
    ASSERT_EQ(b.onClick.size(), 1u);
    // The scene's reference must have resolved to the very object, so pointers are compared and
    // not names.
    EXPECT_EQ(b.onClick[0].target.get(), scene().find("Recorder"));
    const auto& s = on<UiSlider>("Slider");
    EXPECT_FLOAT_EQ(s.value, 2.f);
    EXPECT_TRUE(s.wholeNumbers);
    EXPECT_FALSE(s.interactable);
    EXPECT_EQ(s.handleColor, Color(1, 1, 0, 1));
    EXPECT_EQ(s.onValueChanged.size(), 1u);
    const auto& j = on<Joystick>("Stick");
    EXPECT_EQ(j.horizontalAxis, "Steer");
    EXPECT_EQ(j.verticalAxis, "Throttle");
    EXPECT_FLOAT_EQ(j.deadZone, 0.1f);
    EXPECT_EQ(j.onDown.size(), 1u);
    EXPECT_EQ(j.onUp.size(), 1u);
    const auto& l = on<LookArea>("Look");
    EXPECT_EQ(l.xAxis, "Yaw");
    EXPECT_FLOAT_EQ(l.sensitivity, 0.1f);
    const auto& v = on<VirtualButton>("Fly");
    EXPECT_EQ(v.buttonName, "Fly");
    EXPECT_EQ(v.pressedColor, Color(0, 0, 1, 1));
    EXPECT_EQ(v.onUp.size(), 1u);

    // Scripts read the UI values by the names the scenes use.
    const TypeInfo* text = registry.find("UiText");
    // Stops here if the type or field is unknown, as the next checks dereference both.
    ASSERT_TRUE(text && text->field("text"));
    EXPECT_EQ(text->field("text")->get(t).asString(), "Two\nlines");
    // Enum fields read back as the lower-case words of the scene format, not as numbers.
    EXPECT_EQ(text->field("alignment")->get(t).asString(), "right");
    EXPECT_EQ(registry.find("UiImage")->field("sprite")->get(im).asString(), "ring");
    ASSERT_TRUE(registry.find("UiSlider")->field("value"));
    ASSERT_TRUE(registry.find("UiButton")->field("interactable"));
    ASSERT_TRUE(registry.find("UiButton")->operation("setInteractable"));
}

TEST_F(SceneData, AMisspeltFieldIsRefusedWithFileAndLine) {
    std::string error;
    // The load must return false; filling in the error text alone isn't enough.
    EXPECT_FALSE(engine->loadSceneNow("BadField", error));
    // The line of the misspelt field, not of the component's opening one above it.
    EXPECT_NE(error.find("BadField.json:7: object \"Title\": field \"fontSise\""), std::string::npos) << error;
    EXPECT_NE(error.find("fontSise"), std::string::npos) << error;
}

TEST_F(SceneData, AWordOutsideAnEnumFieldsTableIsRefusedWithTheAllowedOnes) {
    struct Case { const char* component; const char* message; };
    // "center" is a valid horizontal alignment but not a vertical one, where the word is "middle":
    // each field has its own table. The sprite message is compared only up to its first allowed
    // word, so the list after "rect" is left open.
    const Case cases[] = {
        {R"({"type": "UiText", "alignment": "centre"})",
         "field \"alignment\": unknown value \"centre\"; expected one of \"left\", \"center\", \"right\""},
        {R"({"type": "UiText", "verticalAlignment": "center"})",
         "field \"verticalAlignment\": unknown value \"center\"; expected one of \"top\", \"middle\", \"bottom\""},
        {R"({"type": "UiImage", "sprite": "star"})", "field \"sprite\": unknown value \"star\"; expected one of \"rect\""},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("{\"objects\": [\n  {\"name\": \"Label\", \"components\": [") + c.component + "]}]}";
        Json doc;
        std::string error;
        // The text is well-formed JSON, so parsing has to succeed and the refusal has to come from
        // build().
        ASSERT_TRUE(SceneLoader::parse(text, "bad.json", doc, error)) << error;
        BuiltScene built;
        EXPECT_FALSE(engine->loader().build(scene(), doc, "bad.json", built, error)) << c.component;
        EXPECT_NE(error.find(std::string("bad.json:2: object \"Label\": ") + c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace bp::test
