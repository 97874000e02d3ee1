/*
 * Checks the mission dialog from its first activation to the return of the HUD. Tests bring it up
 * with openAtLevel, call DialogScript, then step frames and compare text, button, sound, animator
 * and HUD at exact times. In the main cycle showObjectiveBox locks the button and types the story,
 * the end of the last pause unlocks it, and hideDialog starts the slide and brings the HUD back
 * 0.9 s later. showObjBox and hideObjBox form a second path without typing or waiting. Typing and
 * the HUD's wait both run on scaled time, so a time scale of 0 holds them.
 */
#include <gtest/gtest.h>

#include "HudFixture.h"
#include "mission/DialogScript.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"

namespace bp::test {
namespace {

// Has 42 characters, which at 0.125 s each take 5.25 s. The timing tests below depend on that
// length.
constexpr const char* kDropPrompt = "Now Drop the Injured Civilian to Hospital!";

// The accessors look their object up on every call, so they stay usable after a test loads the
// scene again.
struct Briefing : HudFixture, ::testing::Test {
    DialogScript& dialog() { return component<DialogScript>("Dialog"); }
    const std::string& shown() { return component<UiText>("Text").text; }
    UiButton& button() { return component<UiButton>("Dialog"); }
    Animator& animator() { return component<Animator>("Dialog"); }
    AudioSource& typewriter() { return component<AudioSource>("TypeWriter"); }
    bool canvasOn() { return object("HUD").activeSelf(); }

    // The scene at the end of the opening: level set-up brings the dialog up.
    void openAtLevel(int level) {
        // The sentence is chosen at the dialog's first activation, so the level has to be set
        // before that. Loading the scene again gives every call a dialog that has not been
        // activated yet.
        GameConstants::activeLevel = level;
        load("Briefing");
        frames(1);
        object("Dialog").setActive(true);
        frames(1);
    }
    // Frames until the dialog's button takes taps, or -1 within `limit`.
    int framesUntilInteractable(int limit) {
        // A frame runs before the button is read, so the result is at least 1, even for a button
        // that was already enabled.
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (button().interactable) return i;
        }
        return -1;
    }
};

TEST_F(Briefing, EachLevelPutsUpItsOwnSentenceAtOnceAndHidesTheHud) {
    const char* const sentences[] = {
        "A Civilian was Injured in Gangster Fight, Take Him to the Hospital!",
        "There was an Accient near City Center Gas Station, Rescue the Civilian and Take Him to Hospital!",
        "Three Gangster are Causing Havoc in Mall, Stop them using Shield",
        "Stop Four Terrorist trying to Escape from Top of Sky Scraper, then Rescue the Injured Civilian",
        "Robbers are Trying to Loot the ATM, Stop them",
        "Ambulance had and Accident, Rescue the Injured Civilian and Take Him to Hospital",
        "Save Injured Man Hit by Speeding Car, take Him to Nearest Hospital!",
        "Police is Attacked by Some Terrorists. Kill Them All!",
        "Mr. President wants to Visit His Wife, Drop Him to His Personal Estate!",
        "Fire has Erupted on the Building Where Mr. President was having a Meeting, Rescue Him and Drop Him to The "
        "Hospital",
    };
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        openAtLevel(level);
        // Levels count from 1 and the array from 0.
        EXPECT_EQ(shown(), sentences[level - 1]);
        EXPECT_FALSE(canvasOn());
        EXPECT_FALSE(typewriter().playing()) << "the briefing is put up without typing";
    }
    // Free roam after the last level, or no level at all: the scene's text stays.
    for (int level : {0, 11, -1}) {
        SCOPED_TRACE("level " + std::to_string(level));
        openAtLevel(level);
        EXPECT_EQ(shown(), "Free roam");
        EXPECT_FALSE(canvasOn());
    }
}

TEST_F(Briefing, OnlyTheFirstActivationPutsUpTheBriefing) {
    openAtLevel(2);
    dialog().showObjBox("Somewhere else");
    object("Dialog").setActive(false);
    // The first activation hid the HUD. It is turned on by hand so that a second briefing, which
    // would hide it again, shows.
    object("HUD").setActive(true);
    GameConstants::activeLevel = 5;
    object("Dialog").setActive(true);
    frames(2);
    EXPECT_EQ(shown(), "Somewhere else");
    EXPECT_TRUE(canvasOn());
}

struct Typing {
    const char* story;
    float speedSec;
    // Every character is followed by a pause, the last one included, so 42 characters at 0.125 s
    // give 5.25 s and not 5.125 s.
    double enabledAfterSec;  // n characters x speed
};

TEST_F(Briefing, TheButtonTakesTapsOnlyOnceEveryCharacterHadItsPause) {
    const Typing cases[] = {
        {kDropPrompt, 0.125f, 5.25},
        {"Fly to the marked roof, quickly.", 0.125f, 4.0},
        {"Go!", 0.2f, 0.6},
        {"Héros", 0.25f, 1.25},  // five letters, six bytes
    };
    for (const Typing& c : cases) {
        SCOPED_TRACE(c.story);
        openAtLevel(1);
        // Leaves the button locked and the hide flag set, so the next call has to clear the flag
        // itself.
        call(dialog(), "hideDialog");
        // Lets the HUD return after its 0.9 s, so the check below shows that the new prompt hides
        // it again.
        frames(framesFor(1.0));
        dialog().speed = c.speedSec;
        call(dialog(), "showObjectiveBox", Value(std::string(c.story)));
        EXPECT_FALSE(button().interactable);
        EXPECT_FALSE(animator().getBool("hideDialog"));
        EXPECT_TRUE(object("Dialog").activeSelf());
        EXPECT_FALSE(canvasOn());
        EXPECT_TRUE(typewriter().playing());
        // At 60 frames a second 5.25 s is 315 frames. An exact count catches a button that opens
        // with the last character instead of after its pause.
        EXPECT_EQ(framesUntilInteractable(framesFor(10.0)), framesFor(c.enabledAfterSec));
        EXPECT_EQ(shown(), std::string(" ") + c.story) << "typed after the one space the prompt starts from";
        EXPECT_FALSE(typewriter().playing()) << "the sound stops with the last pause";
    }
}

struct Typed {
    int framesAfterCall;
    std::size_t characters;
};

// Frame 7 is at 0.117 s, before the first pause of 0.125 s ends, so one character stands; frame 8
// is at 0.133 s and shows two. At frame 60 eight pauses have passed and nine characters stand. At
// frame 314 all 42 are up, but the last pause still has a frame to go, so the button stays locked.
TEST_F(Briefing, CharactersAppearOneEverySpeedSecondsFromTheCall) {
    openAtLevel(1);
    call(dialog(), "showObjectiveBox", Value(std::string(kDropPrompt)));
    EXPECT_EQ(shown(), " N") << "the first character comes with the call";
    // At 60 frames a second a character lands every 7.5 frames.
    const Typed cases[] = {{7, 1}, {8, 2}, {14, 2}, {15, 3}, {60, 9}, {314, 42}};
    int ran = 0;
    for (const Typed& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.framesAfterCall));
        // The rows count from the call, so only the difference is run: 7 frames, then 1, then 6.
        frames(c.framesAfterCall - ran);
        ran = c.framesAfterCall;
        EXPECT_EQ(shown(), " " + std::string(kDropPrompt).substr(0, c.characters));
        EXPECT_FALSE(button().interactable);
    }
}

// With no characters there are no pauses, so typing ends inside the call and only the leading
// space is left.
TEST_F(Briefing, AnEmptyStoryEnablesTheButtonInTheSameFrame) {
    openAtLevel(1);
    call(dialog(), "hideDialog");
    call(dialog(), "showObjectiveBox", Value(std::string()));
    EXPECT_TRUE(button().interactable);
    EXPECT_FALSE(typewriter().playing()) << "played and stopped at once";
    EXPECT_EQ(shown(), " ");
    frames(5);
    EXPECT_EQ(shown(), " ");
}

TEST_F(Briefing, APauseHoldsTheTypingWhereItIs) {
    openAtLevel(1);
    call(dialog(), "showObjectiveBox", Value(std::string(kDropPrompt)));
    frames(framesFor(1.0));
    const std::string atPause = shown();
    engine->setTimeScale(0.f);
    // Three seconds pass in frames but none in scaled time, so neither text nor button may move.
    frames(framesFor(3.0));
    EXPECT_EQ(shown(), atPause);
    EXPECT_FALSE(button().interactable);
    engine->setTimeScale(1.f);
    // One second was used before the pause, which leaves 4.25 s. Starting the story over would
    // take the full 5.25 s.
    EXPECT_EQ(framesUntilInteractable(framesFor(10.0)), framesFor(4.25)) << "the rest of the 5.25 s";
    EXPECT_EQ(shown(), std::string(" ") + kDropPrompt);
}

TEST_F(Briefing, ASecondPromptReplacesTheOneBeingTyped) {
    openAtLevel(1);
    call(dialog(), "showObjectiveBox", Value(std::string(kDropPrompt)));
    frames(framesFor(1.0));
    call(dialog(), "showObjectiveBox", Value(std::string("Hurry!")));
    // Six characters take 0.75 s. If the first story were still being typed, its letters would mix
    // into the text.
    EXPECT_EQ(framesUntilInteractable(framesFor(10.0)), framesFor(0.75));
    EXPECT_EQ(shown(), " Hurry!");
}

TEST_F(Briefing, ARestartWhileTypingLeavesNoTypingOrReturnBehind) {
    openAtLevel(1);
    call(dialog(), "showObjectiveBox", Value(std::string(kDropPrompt)));
    call(dialog(), "hideDialog");
    // At this point the typing is still running and the HUD's return has 0.4 s left, so the reload
    // has one of each to drop.
    frames(framesFor(0.5));
    load("Briefing");
    EXPECT_EQ(scene().runningRoutines(), 0u);
    EXPECT_EQ(scene().pendingDelayedCalls(), 0u);
    // Longer than both the 5.25 s of typing and the 0.9 s wait, so anything left over from the old
    // dialog would have acted by now.
    frames(framesFor(6.0));
    EXPECT_TRUE(canvasOn()) << "the new scene's HUD, untouched by the old dialog";
    EXPECT_EQ(shown(), "Free roam");
}

TEST_F(Briefing, TheHudComesBackNineTenthsOfASecondAfterTheDialogIsSentAway) {
    openAtLevel(4);
    frames(framesFor(5.0));
    call(dialog(), "showObjectiveBox", Value(std::string("Ok")));
    // Two characters at 0.125 s each, just enough to unlock the button.
    frames(framesFor(0.25));
    ASSERT_TRUE(button().interactable);
    call(dialog(), "hideDialog");
    EXPECT_FALSE(button().interactable);
    EXPECT_TRUE(animator().getBool("hideDialog"));
    EXPECT_TRUE(object("Dialog").activeSelf()) << "code never deactivates the dialog";
    // The wait is 54 frames. The HUD must still be off after 53 and on after one more.
    frames(framesFor(0.9) - 1);
    EXPECT_FALSE(canvasOn());
    frames(1);
    EXPECT_TRUE(canvasOn());
}

TEST_F(Briefing, TheDialogsOwnButtonDismissesItOnlyOnceTheTypingIsDone) {
    openAtLevel(1);
    call(dialog(), "showObjectiveBox", Value(std::string("Land on the roof")));  // 16 characters: 2 s
    frames(framesFor(1.0));
    // Clicks the button itself instead of calling hideDialog, so both the lock and the button's
    // link to the dialog are tested. Half of the 2 s have passed.
    button().click();
    EXPECT_FALSE(animator().getBool("hideDialog")) << "a tap while typing does nothing";
    frames(framesFor(1.0));
    ASSERT_TRUE(button().interactable);
    button().click();
    EXPECT_TRUE(animator().getBool("hideDialog"));
    EXPECT_FALSE(button().interactable) << "no second dismissal while it slides away";
    frames(framesFor(0.9));
    EXPECT_TRUE(canvasOn());
}

TEST_F(Briefing, APauseSoonAfterHidingHoldsTheHudBackForTheRestOfTheWait) {
    openAtLevel(4);
    call(dialog(), "hideDialog");
    frames(framesFor(0.5));
    engine->setTimeScale(0.f);
    frames(framesFor(2.0));
    EXPECT_FALSE(canvasOn());
    engine->setTimeScale(1.f);
    // Half a second ran before the pause, so 0.4 s of the 0.9 s is left; the 2 s spent paused do
    // not count.
    frames(framesFor(0.4) - 1);
    EXPECT_FALSE(canvasOn());
    frames(1);
    EXPECT_TRUE(canvasOn());
}

TEST_F(Briefing, APromptReplacesTheTextAtOnceWithoutSoundOrButton) {
    openAtLevel(1);
    call(dialog(), "hideDialog");
    // Waits out the HUD's return from hideDialog, which could otherwise turn the HUD on behind the
    // prompt.
    frames(framesFor(1.0));
    object("HUD").setActive(true);
    engine->log().clear();
    call(dialog(), "showObjBox", Value(std::string(kDropPrompt)));
    EXPECT_EQ(shown(), kDropPrompt);
    EXPECT_FALSE(canvasOn());
    EXPECT_FALSE(animator().getBool("complete"));
    EXPECT_FALSE(typewriter().playing());
    EXPECT_FALSE(button().interactable) << "left as hideDialog made it";
    EXPECT_TRUE(engine->log().contains(kDropPrompt));
    EXPECT_TRUE(engine->log().contains("Dialog"));

    call(dialog(), "hideObjBox");
    EXPECT_TRUE(animator().getBool("complete"));
    // hideObjBox brings the HUD back within the call, unlike hideDialog with its 0.9 s wait.
    EXPECT_TRUE(canvasOn());
    call(dialog(), "scaleDown");
    EXPECT_EQ(shown(), kDropPrompt);
}

TEST_F(Briefing, HideDialogReachesAnAnimatorBeneathWhenTheDialogHasNone) {
    openAtLevel(1);
    // A dialog whose sliding part is a child: "hideDialog" goes there, "complete" nowhere.
    Object& bare = scene().createObject("BareDialog");
    Object& panel = scene().createObject("Panel", &bare);
    Animator& slide = panel.addComponent<Animator>();
    DialogScript& d = bare.addComponent<DialogScript>();
    // A dialog built in code has none of the scene's links, so it borrows this one from the
    // scene's dialog.
    d.gpm = dialog().gpm;
    frames(1);
    d.hideDialog();
    EXPECT_TRUE(slide.getBool("hideDialog"));
    d.showObjBox("x");
    // A null value means that the parameter was never set on the child at all, which is stronger
    // than finding it false.
    EXPECT_TRUE(slide.parameterValue("complete").isNull()) << "complete belongs to the dialog's own animator";
}

}  // namespace
}  // namespace bp::test
