// Every menu screen and the gameplay HUD and panels, as the game loads them, laid out
// at the window and phone shapes the game runs in: 4:3, 16:9, 20:9, 21:9, a tall
// window and a small one. On each, the buttons, sliders, sticks and the texts that are
// no button's label are compared as drawn rectangles (a text by the lines its glyphs
// cover, in the game's own font): none overlaps another that is not its own parent or
// child, all are on the screen, every label stays inside its button, and the test
// advertisements' banner covers none of them.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "platform/ui/VirtualButton.h"
#include "state/GameConstants.h"

namespace bp {
namespace {

// Each test builds a Menus, brings the running game to a screen by loading a scene, tapping or
// showing panels, and hands that screen's root object to expectClean. That resizes the screen to
// one shape after another, runs a frame, gathers drawn rectangles afresh through elements and
// collect, and compares them pairwise. The steps of a test share one engine, so each screen
// depends on the taps and saved values before it. Text sizes come from the ImGui font, which has
// to exist before any frame is run.
constexpr float kFrameSec = 1.f / 60.f;
// The font the window draws with, at the size its atlas is made.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontPixels = 64.f;

struct Shape {
    const char* name;
    Vec2 size;
};
// Sizes are screen pixels. A shape added here is tried by every expectClean call, and its name
// appears in the trace of a failure.
const Shape kShapes[] = {
    {"800x600 (4:3)", {800, 600}},      {"1024x768 (4:3)", {1024, 768}},    {"1280x720 (16:9)", {1280, 720}},
    {"1920x1080 (16:9)", {1920, 1080}}, {"1600x720 (20:9)", {1600, 720}},   {"2400x1080 (20:9)", {2400, 1080}},
    {"2520x1080 (21:9)", {2520, 1080}}, {"1000x900 (tall)", {1000, 900}},   {"640x480 (small)", {640, 480}},
    // Browser windows of odd shapes: a portrait one and a letterbox.
    {"600x900 (portrait window)", {600, 900}}, {"1280x400 (letterbox window)", {1280, 400}},
};

// The ImGui context the window would have, with its font, so texts are measured as drawn.
struct FontContext {
    FontContext() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without this ImGui would read and write an imgui.ini in the working directory.
        io.IniFilename = nullptr;
        ImFontConfig config;
        config.OversampleH = config.OversampleV = 1;
        // The file is looked for first because ImGui asserts on a font file it cannot open. With
        // the fallback font the texts measure differently, so results can differ on a machine that
        // lacks this font.
        if (!std::filesystem::exists(kFontPath) || !io.Fonts->AddFontFromFileTTF(kFontPath, kFontPixels, &config))
            io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels builds the atlas, and with it the glyph sizes that text measuring
        // needs; the pixels themselves go unused.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~FontContext() { ImGui::DestroyContext(); }
};

// The object pointer is borrowed from the scene, so an Element is good only while that scene
// stands. It is null for the advertisements' banner, which is no scene object.
struct Element {
    Object* object;
    std::string what;
    UiScreenRect rect;
    bool control;  // a button, slider, stick or virtual button: its texts are its labels
};

std::string describe(const UiScreenRect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.0f,%.0f .. %.0f,%.0f]", r.min.x, r.min.y, r.max.x, r.max.y);
    return buf;
}

// The walk starts at b's parent, so an object is not its own ancestor.
bool isAncestor(const Object* a, const Object* b) {
    for (const Object* p = b->parent(); p; p = p->parent())
        if (p == a) return true;
    return false;
}

// More than a pixel each way in common: drawn over each other, not just touching.
bool overlap(const UiScreenRect& a, const UiScreenRect& b) {
    // The shared width is the nearer right edge less the farther left edge, negative when the two
    // are apart. Spans 0..100 and 99.5..200 share 0.5 and pass; 0..100 and 90..200 share 10 and
    // count, if the heights also share more than 1.
    return std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x) > 1.f &&
           std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y) > 1.f;
}

std::string pathOf(const Object& o) {
    std::string p = o.name();
    for (const Object* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
    return p;
}

class Menus {
public:
    Menus() {
        // These constants are static and outlive an engine, so they are reset both here and in the
        // destructor to keep one test's values out of the next.
        GameConstants::resetAll();
        registerPlatformTypes(registry_);
        registerGameTypes(registry_);
        engine_ = std::make_unique<Engine>(registry_, EngineOptions{});
        installPlatform(*engine_, {});
        ui_ = engine_->system<UiSystem>();
        ads_ = engine_->system<LocalAdsClient>();
    }
    ~Menus() { GameConstants::resetAll(); }

    Engine& engine() { return *engine_; }
    Prefs& prefs() { return engine_->prefs(); }
    // Takes a name or a path. "Settings/Panel/Card/Watch" is cut at the first slash: "Settings" is
    // sought in the whole scene, inactive objects included so that show can raise a hidden panel,
    // then "Panel/Card/Watch" is followed below it. Gives null when either part is not found.
    Object* find(const std::string& path) {
        const std::size_t slash = path.find('/');
        Object* o = engine_->scene().find(path.substr(0, slash), true);
        return o && slash != std::string::npos ? o->findPath(path.substr(slash + 1)) : o;
    }
    void load(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(engine_->loadSceneNow(scene, error)) << error;
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->runFrame(kFrameSec);
    }
    // Rounds to the nearest frame count. As a float 1/60 is slightly too large, so 2.0 seconds
    // divides to just under 120, and plain truncation would run 119 frames.
    void run(double sec) { frames(static_cast<int>(sec / kFrameSec + 0.5)); }
    void tap(const std::string& path) {
        Object* o = find(path);
        ASSERT_TRUE(o) << path;
        std::string error;
        ASSERT_TRUE(ui_->tap(*o, error)) << path << ": " << error;
        frames(1);
    }
    // Switches the object directly instead of playing up to it. An inactive parent still keeps it
    // hidden, which expectClean reports.
    void show(const std::string& path, bool active = true) {
        Object* o = find(path);
        ASSERT_TRUE(o) << path;
        o->setActive(active);
        frames(1);
    }

    // Everything below `root` a player reads or touches on this screen.
    std::vector<Element> elements(Object& root) {
        std::vector<Element> out;
        collect(root, false, out);
        return out;
    }

    // Checks the screen under `rootPath` at every shape.
    void expectClean(const std::string& screen, const std::string& rootPath) {
        Object* root = find(rootPath);
        // Only what lies below this root is compared; other panels that happen to be up are not
        // seen. A root that is down would yield no elements at all.
        ASSERT_TRUE(root && root->activeInHierarchy()) << screen << ": " << rootPath << " is not up";
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(screen + " at " + shape.name);
            // The frame after the resize lets the layout follow the new size before anything is
            // measured.
            engine_->setScreenSize(shape.size);
            frames(1);
            std::vector<Element> els = elements(*root);
            // An empty list would pass every comparison below without having checked anything.
            ASSERT_FALSE(els.empty());
            const Vec2 s = shape.size;
            // The banner joins the list as a control with no object: it is held against every
            // element, with no parent or child exempt, and the label check skips it. Panels of an
            // advertisement that covers the whole screen are left out.
            if (ads_ && ads_->bannerShowing())
                for (const auto& item : ads_->layout(s))
                    if (item.kind == LocalAdsClient::OverlayItem::Kind::Panel && !ads_->coversScreen())
                        els.push_back(Element{nullptr, "the advertisements' banner", {item.min, item.max}, true});
            for (std::size_t i = 0; i < els.size(); ++i) {
                const Element& a = els[i];
                EXPECT_TRUE(a.rect.min.x >= -1.f && a.rect.min.y >= -1.f && a.rect.max.x <= s.x + 1.f &&
                            a.rect.max.y <= s.y + 1.f)
                    << a.what << " " << describe(a.rect) << " is not all on the screen";
                // Starting at i + 1 meets each pair once and never an element with itself.
                for (std::size_t j = i + 1; j < els.size(); ++j) {
                    const Element& b = els[j];
                    if (a.object && b.object && (isAncestor(a.object, b.object) || isAncestor(b.object, a.object))) continue;
                    EXPECT_FALSE(overlap(a.rect, b.rect))
                        << a.what << " " << describe(a.rect) << " overlaps " << b.what << " " << describe(b.rect);
                }
            }
            // Labels are missing from the list because collect leaves out texts inside controls,
            // so they are fetched here and held against their control's rectangle, with a pixel of
            // slack.
            for (const Element& c : els) {
                if (!c.control || !c.object) continue;
                std::vector<UiText*> labels;
                c.object->getComponentsInChildren<UiText>(labels, false);
                for (UiText* t : labels) {
                    if (t->text.empty() || !t->isActiveAndEnabled()) continue;
                    UiScreenRect r;
                    ASSERT_TRUE(ui_->drawnRect(*engine_, t->object(), r));
                    EXPECT_TRUE(r.min.x >= c.rect.min.x - 1.f && r.max.x <= c.rect.max.x + 1.f &&
                                r.min.y >= c.rect.min.y - 1.f && r.max.y <= c.rect.max.y + 1.f)
                        << "the label \"" << t->text << "\" " << describe(r) << " spills out of " << c.what << " "
                        << describe(c.rect);
                }
            }
        }
        // Puts back a common size, so the taps that follow do not happen in the last shape of the
        // table.
        engine_->setScreenSize({1280, 720});
        frames(1);
    }

private:
    // Walks depth first, and an inactive object ends its whole branch. A control inside another
    // control is still listed, but a text below a control, at any depth, is not: insideControl
    // stays true all the way down.
    void collect(Object& o, bool insideControl, std::vector<Element>& out) {
        if (!o.activeInHierarchy()) return;
        bool control = false;
        if (auto* b = o.getComponent<UiButton>(); b && b->isActiveAndEnabled()) control = true;
        if (auto* s = o.getComponent<UiSlider>(); s && s->isActiveAndEnabled()) control = true;
        if (auto* j = o.getComponent<Joystick>(); j && j->isActiveAndEnabled()) control = true;
        if (auto* v = o.getComponent<VirtualButton>(); v && v->isActiveAndEnabled()) control = true;
        const auto* t = o.getComponent<UiText>();
        const bool text = !insideControl && !control && t && t->isActiveAndEnabled() && !t->text.empty();
        if (control || text) {
            UiScreenRect r;
            // An object with no drawn rectangle is left out, yet its children are still visited.
            if (ui_->drawnRect(*engine_, o, r)) out.push_back(Element{&o, pathOf(o), r, control});
        }
        for (const auto& child : o.children()) collect(*child, insideControl || control, out);
    }

    // Members are destroyed in reverse order, so the engine goes first, then the registry it was
    // built with, and the ImGui context last.
    FontContext font_;
    Registry registry_;
    std::unique_ptr<Engine> engine_;
    // Borrowed from engine_, as is ads_.
    UiSystem* ui_ = nullptr;
    LocalAdsClient* ads_ = nullptr;
};

TEST(MenuLayout, TheMainMenuAndItsPanels) {
    Menus m;
    m.load("MainMenu");
    m.expectClean("the privacy question", "PrivacyPanel");
    m.tap("AcceptButton");
    m.prefs().setFloat(GameConstants::currency, 1250.f);
    m.run(2.0);  // the banner that follows the consent is up
    m.expectClean("the main menu", "Canvas");
    m.tap("SettingsButton");
    m.expectClean("the settings", "Settings/Panel");
    m.tap("Settings/Panel/Card/Watch");
    m.expectClean("the free-coins offer", "Settings/Confirm");
    m.show("Settings/Confirm", false);
    m.show("Settings/Panel", false);
    m.show("ExitPanel");
    m.expectClean("the exit prompt", "ExitPanel");
}

TEST(MenuLayout, TheModeChoice) {
    Menus m;
    m.load("ModeSelection");
    m.expectClean("the mode choice", "Canvas");
}

TEST(MenuLayout, TheLevelChoice) {
    Menus m;
    // With 4 levels unlocked, Level7 is locked, and tapping it raises LockedPanel instead of
    // starting play.
    m.prefs().setInt(GameConstants::unlockedLevels, 4);
    m.load("LevelSelection");
    m.expectClean("the level choice", "Canvas");
    m.tap("Level7");
    m.expectClean("the locked notice", "LockedPanel");
}

TEST(MenuLayout, TheHeroShop) {
    Menus m;
    m.prefs().setFloat(GameConstants::currency, 1250.f);
    m.load("CharacterSelection");
    m.expectClean("an owned hero", "Canvas");
    m.tap("NextButton");
    m.expectClean("a hero for sale", "Canvas");
    // This second step forward reaches a hero that 1250 coins do not buy, so BuyButton brings up
    // NotEnoughPanel.
    m.tap("NextButton");
    m.tap("BuyButton");
    m.expectClean("not enough coins", "NotEnoughPanel");
    m.show("NotEnoughPanel", false);
    m.tap("HowToButton");
    m.expectClean("how to get coins", "HowToPanel");
}

TEST(MenuLayout, TheVehicleChoice) {
    Menus m;
    m.load("VehicleSelection");
    m.expectClean("the vehicle choice", "Canvas");
}

TEST(MenuLayout, TheGameplayHudAndPanels) {
    Menus m;
    // Set after Menus is built, since its constructor resets the constants, and before the load
    // that starts the level.
    GameConstants::activeMode = 1;
    GameConstants::activeLevel = 1;
    m.load("GamePlay");
    m.expectClean("how to play", "TutorialPanel");
    m.tap("GotItButton");
    // 378 frames, by which time the briefing has to be up or expectClean stops at its first check.
    m.run(6.3);
    m.expectClean("the briefing", "Dialog");
    m.run(8.0);
    m.tap("ContinueButton");
    m.run(1.5);
    m.expectClean("the HUD", "MainCanvas");
    // Each panel is raised by hand, without winning or losing the level, and put away before the
    // next.
    for (const char* panel : {"PausePanel", "ConfirmPanel", "RateUsPanel", "LevelFailPanel", "LevelCompletePanel"}) {
        m.show(panel);
        m.expectClean(panel, panel);
        m.show(panel, false);
    }
    m.show("SettingsPanel/Panel");
    m.expectClean("the settings in play", "SettingsPanel/Panel");
}

}  // namespace
}  // namespace bp
