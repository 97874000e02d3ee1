/*
 * Drives buttons with fingers, keys, controller buttons, script taps and direct clicks, and checks
 * which bindings fired and in what order. Input set on `input` takes effect when a frame runs, so
 * the tests call frame() or frames() before they look at the result; tapAt, ui->tap and click()
 * need no frame call after them. The shared recorder keeps adding to its call list, so a test
 * either clears it before a new step or expects the running total. Positions are button centres in
 * canvas units, which screenAt turns into the points that fingers use. The later tests check what
 * the game's own input still reads once the UI has taken a press or a cover is up.
 */
#include <gtest/gtest.h>

#include "platform/ui/UiText.h"
#include "UiFixture.h"

namespace bp::test {
namespace {

// Both references are filled from fixture functions while the members are being built, which works
// because the UiFixture base is constructed before them. GoogleTest builds a new fixture for each
// test, so a test starts with an empty call list.
struct Buttons : UiFixture, ::testing::Test {
    Recorder& rec = recorder();
    Object& c = canvas();
};

TEST_F(Buttons, OnlyTheTopmostElementUnderTheFingerGetsTheClick) {
    // Two overlapping buttons: the later sibling is drawn over the earlier one.
    button(c, "Under", {400, 360}, {200, 100}, rec, "say", "under");
    button(c, "Over", {450, 360}, {200, 100}, rec, "say", "over");
    // Under spans x 300 to 500 and Over 350 to 550, so 420 lies on both, while 320 further down
    // lies on Under alone.
    tapAt(screenAt({420, 360}));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say over"}));

    rec.calls.clear();
    tapAt(screenAt({320, 360}));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say under"})) << "where Over leaves Under uncovered";

    // A canvas sorted above takes fingers first, whatever the creation order.
    Object& top = canvas("Popup", 5);
    Object& low = canvas("Hud", -1);
    button(low, "HudButton", {450, 360}, {50, 50}, rec, "say", "hud");
    // Four buttons now lie under {450, 360}. HudButton's canvas was created last, so choosing by
    // creation order would not give "popup"; the sort order 5 against -1 has to decide.
    button(top, "PopupButton", {450, 360}, {50, 50}, rec, "say", "popup");
    rec.calls.clear();
    tapAt(screenAt({450, 360}));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say popup"}));
}

TEST_F(Buttons, PanelsBlockWhatIsBeneathAndLabelsPassTheirFingerToTheirButton) {
    button(c, "Play", {640, 360}, {300, 100}, rec, "say", "play");
    // The button's label is a child covering it; a finger on it is a finger on the button.
    Object& playLabel = rect(*scene().find("Play"), "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // The label is made a target itself, so it is the topmost thing hit and the click has to reach
    // the button through its child.
    playLabel.addComponent<UiText>().raycastTarget = true;
    tapAt(screenAt({640, 360}));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say play"}));

    // A panel drawn over it: its background swallows the tap, its own button works.
    Object& panel = rect(c, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    panel.addComponent<UiImage>().color = Color(0, 0, 0, 0.5f);
    // Close spans x 1050 to 1150, well away from Play's 490 to 790, so a tap at the centre meets
    // only the panel's image.
    button(panel, "Close", {1100, 600}, {100, 100}, rec, "say", "close");
    rec.calls.clear();
    tapAt(screenAt({640, 360}));
    EXPECT_TRUE(rec.calls.empty()) << "the panel lies over the play button";
    tapAt(screenAt({1100, 600}));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say close"}));

    // An image that is not a raycast target, or a hidden panel, lets fingers through.
    panel.getComponent<UiImage>()->raycastTarget = false;
    rec.calls.clear();
    tapAt(screenAt({640, 360}));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say play"}));
    panel.getComponent<UiImage>()->raycastTarget = true;
    panel.setActive(false);
    rec.calls.clear();
    tapAt(screenAt({640, 360}));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say play"}));
}

TEST_F(Buttons, NonInteractableHiddenOrDisabledButtonsIgnoreClicks) {
    struct Case {
        const char* what;
        // Takes both the object and its button, because some cases change the object's active
        // state and others the component. The lambdas capture nothing, so they convert to plain
        // function pointers.
        void (*spoil)(Object& button, UiButton& b);
        const char* tapError;
    };
    const Case cases[] = {
        {"not interactable", [](Object&, UiButton& b) { b.interactable = false; }, "not interactable"},
        {"hidden", [](Object& o, UiButton&) { o.setActive(false); }, "not active"},
        {"hidden parent", [](Object& o, UiButton&) { o.parent()->setActive(false); }, "not active"},
        {"component disabled", [](Object&, UiButton& b) { b.setEnabled(false); }, "disabled"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A holder for each case lets the hidden parent take down its own button alone. It has no
        // image, so it does not block the buttons of other cases.
        Object& holder = rect(c, "Holder" + std::to_string(n), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        // The centres run 100, 250, 400, 550 with buttons 100 wide, so neighbours stay 50 apart.
        // `n` goes up here, after the holder's name has used it.
        const Vec2 at(100.f + 150.f * static_cast<float>(n++), 200.f);
        UiButton& b = button(holder, "B", at, {100, 100}, rec, "hit");
        Object& o = b.object();
        k.spoil(o, b);
        rec.calls.clear();
        tapAt(screenAt(at));
        EXPECT_TRUE(rec.calls.empty());
        std::string error;
        // The same refusal is checked by three routes: a finger, a script tap that must also give
        // its reason, and a direct click.
        EXPECT_FALSE(ui->tap(o, error));
        EXPECT_NE(error.find(k.tapError), std::string::npos) << error;
        b.click();
        EXPECT_TRUE(rec.calls.empty()) << "a direct click obeys the same rule";
        EXPECT_FALSE(b.pressed());
    }
    // A non-interactable button still stops the finger reaching what is beneath it.
    button(c, "Beneath", {800, 500}, {100, 100}, rec, "say", "beneath");
    // Dead has the same place and size as Beneath and is created second, so it lies on top and
    // meets the finger first.
    UiButton& dead = button(c, "Dead", {800, 500}, {100, 100}, rec, "say", "dead");
    dead.interactable = false;
    rec.calls.clear();
    tapAt(screenAt({800, 500}));
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Buttons, ClickNeedsTheFingerToComeUpOnTheButton) {
    UiButton& b = button(c, "Ok", {640, 360}, {200, 100}, rec, "hit");
    input->fingerDown(7, screenAt({640, 360}));
    frame();
    EXPECT_TRUE(b.pressed()) << "the pressed look shows while the finger is on it";
    // Compares addresses, not colours: tint() must refer to the pressedColor member itself, so two
    // equal colours could not pass by chance.
    EXPECT_EQ(&b.tint(), &b.pressedColor);
    // The button covers x 540 to 740 and y 310 to 410, so {1000, 100} is clear of it and the
    // release there must not click.
    input->fingerMove(7, screenAt({1000, 100}));
    frame();
    EXPECT_FALSE(b.pressed()) << "slid off";
    input->fingerUp(7, screenAt({1000, 100}));
    frame();
    EXPECT_TRUE(rec.calls.empty());

    // A paused game still takes taps: the pause panel's resume button needs them.
    engine->setTimeScale(0.f);
    tapAt(screenAt({640, 360}));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"hit"}));
    engine->setTimeScale(1.f);
    rec.calls.clear();

    // Down and up between two frames is still a click.
    input->fingerDown(8, screenAt({640, 360}));
    // No frame runs between down and up, so code that looked only at the finger's state once a
    // frame would miss this tap.
    input->fingerUp(8, screenAt({640, 360}));
    frame();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"hit"}));
    EXPECT_FALSE(b.pressed());
}

TEST_F(Buttons, TapForScriptsReportsWhyItCannotPress) {
    UiButton& b = button(c, "Ok", {640, 360}, {200, 100}, rec, "hit");
    std::string error;
    EXPECT_TRUE(ui->tap(b.object(), error)) << error;
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"hit"}));

    // The cover spans 440 to 840 by 160 to 560, hiding the whole button, and is hidden again
    // afterwards so that it cannot affect the later checks.
    Object& cover = box(c, "Cover", {640, 360}, {400, 400});
    cover.addComponent<UiImage>();
    EXPECT_FALSE(ui->tap(b.object(), error));
    EXPECT_NE(error.find("under \"Cover\""), std::string::npos) << error;
    cover.setActive(false);

    Object& offscreen = button(c, "Far", {5000, 360}, {100, 100}, rec, "hit").object();
    EXPECT_FALSE(ui->tap(offscreen, error));
    EXPECT_NE(error.find("off the screen"), std::string::npos) << error;

    // Created straight in the scene, so this button has no canvas above it.
    Object& loose = scene().createObject("Loose");
    loose.addComponent<UiButton>();
    EXPECT_FALSE(ui->tap(loose, error));
    EXPECT_NE(error.find("canvas"), std::string::npos) << error;
    EXPECT_FALSE(ui->tap(rec.object(), error));
    EXPECT_NE(error.find("no UiButton"), std::string::npos) << error;
    // Still the one hit from the first tap: the four refused taps ran no binding.
    EXPECT_EQ(rec.calls.size(), 1u);
}

TEST_F(Buttons, KeyAndControllerShortcutsClickOnlyWhenATapWould) {
    UiButton& pause = button(c, "Pause", {1200, 650}, {80, 80}, rec, "say", "pause");
    pause.key = "P";
    pause.controllerButton = "Start";
    input->pressScriptButton("P");
    frame();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say pause"}));
    frame();
    frame();
    EXPECT_EQ(rec.calls.size(), 1u) << "a key clicks once per press";

    // The button's field says "Start" but the device name is "Pad Start". Held over two frames, it
    // adds one click, taking the total from 1 to 2.
    input->holdScriptButton("Pad Start", true);
    frame();
    frame();
    input->holdScriptButton("Pad Start", false);
    frame();
    EXPECT_EQ(rec.calls.size(), 2u);

    // The back key opens a panel whose close button also listens to it: one press, one click.
    pause.key = "Escape";
    Object& panel = rect(c, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    panel.addComponent<UiImage>();
    UiButton& close = button(panel, "Close", {640, 360}, {100, 100}, rec, "say", "close");
    close.key = "Escape";
    panel.setActive(false);
    rec.panel = &panel;
    // Added behind the existing binding, so one click says "pause" first and then shows the panel,
    // the order expected below.
    pause.onClick.push_back(Binding{Ref<Object>(&rec.object()), "", "showPanel", {}});
    rec.calls.clear();
    input->pressScriptButton("Escape");
    // Extra frames give the newly shown close button time to react to the same press; if it did,
    // "say close" would join the list.
    frames(3);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say pause", "showPanel"}));
    EXPECT_TRUE(panel.activeInHierarchy());
    rec.calls.clear();
    input->pressScriptButton("Escape");
    frames(3);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say close"})) << "the panel over the pause button blocks its key";
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// Reopening the unnamed namespace in the same source file continues the earlier one, so the
// Buttons fixture is still visible here.
TEST_F(Buttons, ACoverOverTheScreenSwallowsFingersAndKeysButNotScriptTaps) {
    bool covered = false;
    // The blocker reads `covered` by reference, so assigning the variable raises or lowers the
    // cover for the frames that follow.
    ui->setInputBlocker([&covered] { return covered; });
    UiButton& b = button(c, "Ok", {640, 360}, {200, 100}, rec, "hit");
    b.key = "Return";

    // A finger already on the button when the cover comes up lets go without a click.
    input->fingerDown(1, screenAt({640, 360}));
    frame();
    EXPECT_TRUE(b.pressed());
    covered = true;
    frame();
    EXPECT_FALSE(b.pressed());
    // The finger comes up right on the button, yet its press was already dropped when the cover
    // rose, so this release completes nothing.
    input->fingerUp(1, screenAt({640, 360}));
    frame();
    tapAt(screenAt({640, 360}));
    input->pressScriptButton("Return");
    frames(2);
    EXPECT_TRUE(rec.calls.empty());

    // A drag on the cover is the cover's, not the camera's.
    input->fingerDown(2, screenAt({100, 100}));
    frame();
    input->fingerMove(2, screenAt({150, 100}));
    frame();
    EXPECT_FLOAT_EQ(in().axis("Mouse X"), 0.f);
    input->fingerUp(2, screenAt({150, 100}));
    frame();

    std::string error;
    EXPECT_TRUE(ui->tap(b.object(), error)) << error;
    EXPECT_EQ(rec.calls.size(), 1u);

    covered = false;
    tapAt(screenAt({640, 360}));
    EXPECT_EQ(rec.calls.size(), 2u);
}

TEST_F(Buttons, ACoverOverTheScreenTakesTheGamesInputWhileItIsUpAndInTheFrameAfter) {
    bool covered = true;
    ui->setInputBlocker([&covered] { return covered; });
    // Jump stays held throughout, so the three reads differ only by the cover: false while it is
    // up, false in the next frame, true in the one after.
    input->holdScriptButton("Jump", true);
    frame();
    EXPECT_FALSE(in().held("Jump")) << "the game beneath an advertisement reads nothing";
    covered = false;
    frame();
    EXPECT_FALSE(in().held("Jump")) << "the frame it went away in is still the advertisement's";
    frame();
    EXPECT_TRUE(in().held("Jump"));
}

// The menus read the back key themselves (the main menu's exit prompt on its release):
// a press that a panel's back button answered is the button's alone.
TEST_F(Buttons, AShortcutThatClicksTakesItsPressFromTheGame) {
    Object& panel = rect(c, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    panel.addComponent<UiImage>();
    UiButton& close = button(panel, "Close", {640, 360}, {100, 100}, rec, "say", "close");
    close.key = "Back";
    close.controllerButton = "B";
    struct Case {
        const char* device;
        const char* name;  // what the game reads
    };
    for (const Case& k : {Case{"Back", "Back"}, Case{"Pad B", "Pad B"}}) {
        SCOPED_TRACE(k.device);
        panel.setActive(true);
        rec.calls.clear();
        int seen = 0;
        input->holdScriptButton(k.device, true);
        frame();
        // Adds up the bools from the press, hold and release frames, so a total of 0 proves that
        // none of these reads saw the button.
        seen += in().pressed(k.name) + in().held(k.name);
        frame();
        seen += in().held(k.name);
        input->holdScriptButton(k.device, false);
        frame();
        seen += in().released(k.name);
        EXPECT_EQ(rec.calls, (std::vector<std::string>{"say close"}));
        EXPECT_EQ(seen, 0) << "the game saw the press the close button took";
        // With nothing to answer it, the key is the game's.
        panel.setActive(false);
        input->holdScriptButton(k.device, true);
        frame();
        EXPECT_TRUE(in().pressed(k.name));
        input->holdScriptButton(k.device, false);
        frame();
        EXPECT_TRUE(in().released(k.name));
        // Runs one frame past the release, so the next device starts without it.
        frame();
    }
}

}  // namespace
}  // namespace bp::test
