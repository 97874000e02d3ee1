#include <gtest/gtest.h>

#include "platform/ui/LookArea.h"
#include "platform/ui/VirtualButton.h"
#include "UiFixture.h"

namespace bp::test {
namespace {

// A HUD with a FLY virtual button, a pause button on Escape and a look area over the
// right of the screen, and above it on its own canvas a pause panel that leaves FLY
// uncovered, as the gameplay scene has them.
struct Modal : UiFixture, ::testing::Test {
    Recorder* hud = nullptr;
    Recorder* panelRec = nullptr;
    VirtualButton* fly = nullptr;
    LookArea* look = nullptr;
    Object* panel = nullptr;
    UiRect* panelRect = nullptr;
    const Vec2 flyAt = screenAt({1160, 300});

    Modal() {
        Object& c = canvas("Hud", 0);
        hud = &recorder();
        Object& lookObj = rect(c, "Look", {0.35f, 0.f}, {1.f, 1.f}, {0, 0}, {0, 0});
        look = &lookObj.addComponent<LookArea>();
        Object& flyObj = box(c, "Fly", {1160, 300}, {140, 140});
        flyObj.addComponent<UiImage>();
        fly = &flyObj.addComponent<VirtualButton>();
        fly->buttonName = "Fly";
        fly->onDown.push_back(Binding{Ref<Object>(&hud->object()), "", "say", Value(std::string("fly"))});
        button(c, "Pause", {1210, 660}, {90, 90}, *hud, "say", Value(std::string("pause"))).key = "Escape";

        Object& top = canvas("Panels", 10);
        panelRec = &recorder();
        panel = &box(top, "PausePanel", {640, 360}, {760, 520});
        panel->addComponent<UiImage>();
        panelRect = panel->getComponent<UiRect>();
        panelRect->modal = true;
        button(*panel, "Resume", {380, 350}, {360, 80}, *panelRec, "say", Value(std::string("resume"))).key = "Escape";
        frame();
    }
    void pressKey(const std::string& name) {
        in().setButton(InputSource::Script, name, true);
        frame();
        in().setButton(InputSource::Script, name, false);
        frame();
    }
};

TEST_F(Modal, NothingBeneathTheTopmostModalPanelTakesAFingerOrAKey) {
    // A finger on FLY: the button is not held and the game sees no "Fly".
    input->fingerDown(1, flyAt);
    frame();
    EXPECT_FALSE(fly->held());
    EXPECT_FALSE(in().held("Fly"));
    EXPECT_FALSE(in().sourceHeld(InputSource::Touch, "Fly"));
    input->fingerUp(1, flyAt);
    frame();

    // F on the keyboard: FLY's binding stays quiet and the game reads nothing.
    in().setButton(InputSource::Script, "Fly", true);
    frame();
    EXPECT_FALSE(in().pressed("Fly"));
    EXPECT_FALSE(in().held("Fly"));
    in().setButton(InputSource::Script, "Fly", false);
    frame();

    // A drag over the 3D view turns no camera; the panel's own background swallows it too.
    input->fingerDown(2, screenAt({1000, 600}));
    frame();
    input->fingerMove(2, screenAt({900, 600}));
    frame();
    EXPECT_FLOAT_EQ(in().axis("Mouse X"), 0.f);
    input->fingerUp(2, screenAt({900, 600}));
    frame();

    // Escape answers the panel's button only, not the HUD's pause button beneath.
    pressKey("Escape");
    EXPECT_TRUE(hud->calls.empty()) << hud->calls.front();
    EXPECT_EQ(panelRec->calls, (std::vector<std::string>{"say resume"}));

    std::string error;
    EXPECT_FALSE(ui->tap(*scene().find("Fly"), error));
    EXPECT_NE(error.find("PausePanel"), std::string::npos) << error;
    EXPECT_EQ(ui->modalPanel(), panel);
}

TEST_F(Modal, WithThePanelGoneOrNotModalTheHudWorksAsBefore) {
    for (const char* how : {"hidden", "not modal"}) {
        SCOPED_TRACE(how);
        hud->calls.clear();
        if (std::string(how) == "hidden") {
            panel->setActive(false);
        } else {
            panel->setActive(true);
            panelRect->modal = false;
        }
        frame();
        EXPECT_EQ(ui->modalPanel(), nullptr);
        input->fingerDown(1, flyAt);
        frame();
        EXPECT_TRUE(fly->held());
        EXPECT_TRUE(in().held("Fly"));
        input->fingerUp(1, flyAt);
        frame();
        in().setButton(InputSource::Script, "Fly", true);
        frame();
        EXPECT_TRUE(in().pressed("Fly"));
        in().setButton(InputSource::Script, "Fly", false);
        frame();
        EXPECT_EQ(hud->calls, (std::vector<std::string>{"say fly", "say fly"})) << "once for the finger, once for the key";
    }
}

TEST_F(Modal, APanelOverAModalPanelIsReachedAndTheKeyFocusStaysAboveIt) {
    // A second modal panel (a confirmation) on the same canvas, above the first.
    Object& confirm = box(*scene().find("Panels"), "Confirm", {640, 360}, {640, 300});
    confirm.addComponent<UiImage>();
    confirm.getComponent<UiRect>()->modal = true;
    Recorder& rec = recorder();
    button(confirm, "No", {320, 150}, {220, 80}, rec, "say", Value(std::string("no"))).key = "Escape";
    frame();
    EXPECT_EQ(ui->modalPanel(), &confirm);
    pressKey("Escape");
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say no"}));
    EXPECT_TRUE(panelRec->calls.empty()) << "the panel beneath the confirmation answered Escape";
    // The arrows and Return reach only the confirmation's button.
    pressKey("Down");
    ASSERT_NE(ui->focused(), nullptr);
    EXPECT_EQ(ui->focused()->name(), "No");
    pressKey("Up");
    EXPECT_EQ(ui->focused()->name(), "No");
    // Once it closes the pause panel is the modal one again.
    confirm.setActive(false);
    frame();
    EXPECT_EQ(ui->modalPanel(), panel);
}

}  // namespace
}  // namespace bp::test
