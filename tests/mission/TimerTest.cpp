/*
 * Loads the Countdown scene for a chosen level and checks the countdown, the text it shows and the
 * moment it fails the level. The level goes into GameConstants first, then the scene is loaded and
 * one frame run, because the timer reads the level when it starts. Tests then write `timeLeft`
 * directly to reach a moment without counting down to it. The count steps per frame, while a
 * separate routine refreshes the display beside it.
 */
#include <gtest/gtest.h>

#include "HudFixture.h"
#include "mission/Timer.h"
#include "platform/ui/UiText.h"

namespace bp::test {
namespace {

struct TimerScene : HudFixture, ::testing::Test {
    Timer& timer() { return component<Timer>("Timer"); }
    const std::string& shown() { return component<UiText>("TimerText").text; }
    // The level has to be set before the load and first frame; changing it later would not alter
    // the time already taken. Calling this again replaces the scene with a fresh timer.
    void startAtLevel(int level) {
        GameConstants::activeLevel = level;
        load("Countdown");
        frames(1);
    }
};

struct LevelTime {
    int level;
    float seconds;
};

TEST_F(TimerScene, EachLevelStartsFromItsOwnTimeAndOthersFromFiveMinutes) {
    // 0, 11 and -2 lie outside the ten levels and fall back to 300 s. For level 3 the first frame
    // leaves 120 - 2/60, about 119.967 s.
    const LevelTime cases[] = {{1, 240}, {2, 150}, {3, 120}, {4, 260}, {5, 160}, {6, 160}, {7, 220},
                               {8, 140}, {9, 300}, {10, 300}, {0, 300}, {11, 300}, {-2, 300}};
    for (const LevelTime& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        startAtLevel(c.level);
        // The start counts the first frame once and the frame's own step once more.
        EXPECT_NEAR(timer().timeLeft, c.seconds - 2 * kFrameSec, 1e-4);
        EXPECT_FALSE(timer().stop);
    }
}

TEST_F(TimerScene, LevelThreeShowsOneFiftyNineInItsFirstFrame) {
    startAtLevel(3);
    EXPECT_EQ(shown(), "1:59") << "the step run by the start already takes the frame off 2:00";
}

struct Face {
    float timeLeft;
    const char* text;
};

TEST_F(TimerScene, ShowsWholeMinutesAndSecondsCappedAtFiftyNine) {
    startAtLevel(1);
    // Frames of no duration show the time left exactly as it was set.
    const Face cases[] = {{240.f, "4:00"}, {119.7f, "1:59"}, {59.4f, "0:59"}, {5.2f, "0:05"},
                          {59.6f, "0:59"}, {60.5f, "1:01"}, {600.f, "10:00"}, {0.4f, "0:00"}};
    for (const Face& c : cases) {
        SCOPED_TRACE(c.text);
        timer().timeLeft = c.timeLeft;
        engine->runFrame(0.f);
        EXPECT_EQ(shown(), c.text);
    }
}

TEST_F(TimerScene, FailsTheLevelOnceOneSecondOrLessIsLeftAndKeepsFailing) {
    startAtLevel(3);
    timer().timeLeft = 1.06f;  // what is left after a garbage truck took its toll
    frames(3);                 // 1.043, 1.027, 1.010
    EXPECT_FALSE(GameConstants::isLevelFail);
    EXPECT_EQ(shown(), "0:01");
    frames(1);                 // 0.993
    EXPECT_TRUE(GameConstants::isLevelFail) << "a second before zero, not at zero";
    EXPECT_FALSE(timer().stop);
    // Cleared by hand so that the next frame has to set it again.
    GameConstants::isLevelFail = false;
    frames(1);
    EXPECT_TRUE(GameConstants::isLevelFail) << "set again every frame while failed";

    // The failure panel stops time: the face stays where it was.
    engine->setTimeScale(0.f);
    const float left = timer().timeLeft;
    frames(120);
    EXPECT_EQ(timer().timeLeft, left);
    EXPECT_EQ(shown(), "0:01");
}

TEST_F(TimerScene, RunningOutStopsTheCountAndTheDisplayAtZero) {
    startAtLevel(2);
    EXPECT_EQ(scene().runningRoutines(), 1u) << "the display refresh runs beside the count";
    // Three frames use up 0.05 s; the fourth makes sure the count has gone through zero despite
    // rounding.
    timer().timeLeft = 0.05f;
    frames(4);
    EXPECT_TRUE(timer().stop);
    EXPECT_EQ(shown(), "0:00");
    // Scripts read the private split of the time by name.
    EXPECT_EQ(timer().type()->field("minutes")->get(timer()).asNumber(), 0.0);
    EXPECT_EQ(timer().type()->field("seconds")->get(timer()).asNumber(), 0.0);
    frames(15);  // longer than one refresh period
    EXPECT_EQ(scene().runningRoutines(), 0u) << "the refresh ends once it sees the count stopped";
    const float left = timer().timeLeft;
    frames(10);
    EXPECT_EQ(timer().timeLeft, left) << "a stopped timer counts no more";

    // Restarting (as a script may) counts again from the new time.
    call(timer(), "startTimer", Value(30.f));
    EXPECT_FALSE(timer().stop);
    frames(1);
    // One frame leaves about 29.98 s, which rounds up to 30.
    EXPECT_EQ(shown(), "0:30");
    call(timer(), "startTimer", Value(45.f));
    frames(1);
    EXPECT_EQ(shown(), "0:45");
    EXPECT_EQ(scene().runningRoutines(), 1u) << "a restart keeps a single refresh";
}

TEST_F(TimerScene, TimeScaleZeroFreezesTheCountAndTheFace) {
    startAtLevel(1);
    frames(framesFor(10.0));
    // The first frame left about 239.967 s, so ten seconds later 229.967 s remain: 3 minutes and
    // 49.967 s, rounded to 50.
    EXPECT_EQ(shown(), "3:50");
    engine->setTimeScale(0.f);
    const float left = timer().timeLeft;
    frames(framesFor(5.0));
    EXPECT_EQ(timer().timeLeft, left);
    EXPECT_EQ(shown(), "3:50");
    engine->setTimeScale(1.f);
    frames(framesFor(2.0));
    EXPECT_NEAR(timer().timeLeft, left - 2.f, 1e-3);
    EXPECT_EQ(shown(), "3:48");
}

}  // namespace
}  // namespace bp::test
