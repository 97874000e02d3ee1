/*
 * Checks what level set-up does to a scene: which level object it switches on, where it puts the
 * hero, and how it times the opening before handing over to the main camera. Each test builds a
 * MissionFixture, which fires the creation step in its constructor, then runs a first frame in
 * which level set-up acts, and reads the scene as game time moves on. The active level, mode and
 * character live in GameConstants, shared by the whole process, so they are reset around each test
 * and between rounds of a loop. Anything a test wants to change beforehand must be changed before
 * that first frame.
 */
#include <gtest/gtest.h>

#include <set>

#include "MissionFixture.h"

namespace bp::test {
namespace {

// SetUp runs once per test, not once per loop round, so tests that build several fixtures call
// resetAll themselves before each one.
class LevelSetUp : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

// Turns level set-up on, which MissionOptions leaves off. The render system is added just for
// tests that read the fade.
MissionOptions mission(int level, bool render = false) { return levelOptions(level, true, render); }

// The marker index counts from zero, so level 1 stands at marker 0. The heading is compared
// through the rotation left over between marker and hero, which is near zero when they agree; a
// hero moved but not turned fails here, because each marker has its own heading.
bool heroAt(const MissionFixture& f, int marker) {
    const Vec3 d = f.hero->transform().position() - f.starts[static_cast<std::size_t>(marker)]->transform().position();
    const float angle = glm::angle(glm::inverse(f.starts[static_cast<std::size_t>(marker)]->transform().rotation()) *
                                   f.hero->transform().rotation());
    return glm::length(d) < 1e-4f && std::abs(angle) < 1e-3f;
}

TEST_F(LevelSetUp, EachMissionActivatesOnlyItsLevelAndPlacesTheHero) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        GameConstants::resetAll();
        MissionFixture f(mission(n));
        f.frames(1);
        // Level n sits at index n - 1, so for n = 3 index 2 must be on and the other nine off.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(f.levels[static_cast<std::size_t>(i)]->activeSelf(), i == n - 1);
        EXPECT_TRUE(heroAt(f, n - 1));
        EXPECT_EQ(f.mainCam->activeSelf(), n >= 9) << "levels 1 to 8 open on a cut-scene";
        EXPECT_EQ(f.mainCanvas->activeSelf(), n >= 9);
    }
}

TEST_F(LevelSetUp, LevelOutsideTheTenDoesNothing) {
    MissionFixture f(mission(11));
    // The position is copied before the first frame, since that frame is where a valid level would
    // move the hero.
    const Vec3 before = f.hero->transform().position();
    f.frames(1);
    for (Object* l : f.levels) EXPECT_FALSE(l->activeSelf());
    EXPECT_EQ(f.hero->transform().position(), before);
    EXPECT_TRUE(f.mainCam->activeSelf());
    EXPECT_EQ(f.scene().pendingDelayedCalls(), 1u) << "only the flow's own reward listener waits";
}

TEST_F(LevelSetUp, LevelNineBringsCameraAndHeroAtOnce) {
    MissionFixture f(mission(9));
    // Both are switched off before the first frame, so finding them on afterwards shows that level
    // set-up did it and not the fixture's starting state.
    f.mainCam->setActive(false);
    f.hero->setActive(false);
    f.frames(1);
    EXPECT_TRUE(f.mainCam->activeSelf());
    EXPECT_TRUE(f.hero->activeSelf());
    // Eight seconds lies past the end of the timed opening, so a briefing scheduled by mistake
    // would have shown by now.
    f.runUntil(8.0);
    EXPECT_FALSE(f.dialog->activeSelf()) << "no opening, no briefing from level set-up";
}

TEST_F(LevelSetUp, TimedOpeningFadesAtFiveSwitchesAtSixPointTwoAndClearsAtSeven) {
    for (int n : {1, 3, 4, 5, 8}) {
        SCOPED_TRACE("level " + std::to_string(n));
        GameConstants::resetAll();
        MissionFixture f(mission(n, true));
        f.frames(1);
        // Level set-up acts during the first frame, so the delays are measured from the clock
        // after it.
        const double start = f.engine->clock().now;
        // The small extra keeps rounding from deciding the outcome. A step due at 5.0 s falls on
        // frame 300 after start; asking for 5.0001 runs frame 301 too, so the step has surely
        // happened. Asking for 4.97 stops at frame 299, about 4.983 s, still before it.
        auto at = [&](double sec) { f.runUntil(start + sec + 1e-4); };
        at(4.97);
        EXPECT_EQ(f.render->fade().target(), 0.f);
        EXPECT_EQ(f.render->fade().opacity(), 0.f);
        at(5.0);
        EXPECT_EQ(f.render->fade().target(), 1.f);
        at(6.18);
        EXPECT_TRUE(f.cutCams[static_cast<std::size_t>(n - 1)]->activeSelf());
        EXPECT_FALSE(f.mainCam->activeSelf());
        // The picture is mostly covered just before the cameras change, so the cut happens behind
        // the fade.
        EXPECT_GT(f.render->fade().opacity(), 0.7f);
        at(6.2);
        EXPECT_FALSE(f.cutCams[static_cast<std::size_t>(n - 1)]->activeSelf());
        EXPECT_TRUE(f.mainCam->activeSelf());
        EXPECT_TRUE(f.dialog->activeSelf()) << "the briefing comes up with the main camera";
        // Of these five levels, level 1 alone switches this object on; the others must leave it
        // off.
        EXPECT_EQ(f.level2Start->activeSelf(), n == 1);
        EXPECT_EQ(f.render->fade().target(), 1.f);
        at(7.0);
        EXPECT_EQ(f.render->fade().target(), 0.f);
        // The fade-out gets 0.8 s from its start at 7.0, plus about a frame of slack before the
        // opacity is compared with zero.
        at(7.8 + 0.02);
        EXPECT_NEAR(f.render->fade().opacity(), 0.f, 1e-3f);
    }
}

TEST_F(LevelSetUp, TimedOpeningKeepsItsTimingWithoutARenderer) {
    // Without the render option the fixture's render pointer stays null, so this test reads
    // cameras and no fade.
    MissionFixture f(mission(3));
    f.frames(1);
    const double start = f.engine->clock().now;
    f.runUntil(start + 6.18);
    EXPECT_FALSE(f.mainCam->activeSelf());
    f.runUntil(start + 6.2 + 1e-4);
    EXPECT_TRUE(f.mainCam->activeSelf());
}

TEST_F(LevelSetUp, PauseDuringTheOpeningHoldsIt) {
    MissionFixture f(mission(1));
    f.frames(1);
    const double start = f.engine->clock().now;
    f.runUntil(start + 3.0);
    f.gpm->pauseGame();
    // 600 frames are ten seconds, far more than the 3.2 s the opening has left, so a delay that
    // ignored the pause would have fired.
    f.frames(600);
    EXPECT_FALSE(f.mainCam->activeSelf());
    f.gpm->resumeGame();
    // The target is game time, so this also needs the clock to have stood still during the pause.
    // Had it moved on, the loop would run no frame and the camera would still be off.
    f.runUntil(start + 6.2 + 1e-4);
    EXPECT_TRUE(f.mainCam->activeSelf());
}

TEST_F(LevelSetUp, AccidentOpeningPlaysItsSoundsAtZeroOneAndAHalfAndThreeAndAHalf) {
    for (int n : {2, 6}) {
        SCOPED_TRACE("level " + std::to_string(n));
        GameConstants::resetAll();
        MissionFixture f(mission(n));
        f.frames(1);
        const double start = f.engine->clock().now;
        EXPECT_TRUE(f.accident[0]->playing());
        EXPECT_FALSE(f.accident[1]->playing());
        // Stops at frame 89, about 1.483 s, one frame before the second sound is due; 3.47 below
        // does the same for the third.
        f.runUntil(start + 1.47);
        EXPECT_FALSE(f.accident[1]->playing());
        f.runUntil(start + 1.5 + 1e-4);
        EXPECT_TRUE(f.accident[1]->playing());
        f.runUntil(start + 3.47);
        EXPECT_FALSE(f.accident[2]->playing());
        f.runUntil(start + 3.5 + 1e-4);
        EXPECT_TRUE(f.accident[2]->playing());
        f.runUntil(start + 8.0);
        EXPECT_FALSE(f.mainCam->activeSelf()) << "the level's own triggers end this opening";
    }
}

TEST_F(LevelSetUp, FreeModeUsesOnlyTheFirstSixMarkers) {
    std::set<int> used;
    // The seeds are fixed, so the spread of starts is the same on each run. Sixty rounds are
    // needed because one seed shows one start.
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        GameConstants::resetAll();
        MissionOptions o = mission(1);
        o.mode = 2;
        MissionFixture f(o);
        // Seeding comes after the fixture is built and before the first frame, because the start
        // is picked in that frame.
        f.engine->random().seed(seed);
        f.mainCam->setActive(false);
        f.mainCanvas->setActive(false);
        f.frames(1);
        // Stays -1 when the hero stands at no marker, and the ASSERT below then ends the test. The
        // markers lie far apart, so two can't match at once.
        int at = -1;
        for (int i = 0; i < 10; ++i)
            if (heroAt(f, i)) at = i;
        ASSERT_GE(at, 0);
        ASSERT_LT(at, 6);
        used.insert(at);
        for (Object* l : f.levels) EXPECT_FALSE(l->activeSelf());
        EXPECT_TRUE(f.mainCam->activeSelf());
        EXPECT_TRUE(f.dialog->activeSelf());
        EXPECT_EQ(f.scene().pendingDelayedCalls(), 1u);
    }
    EXPECT_EQ(used.size(), 6u) << "every one of the six starts comes up";
}

TEST_F(LevelSetUp, FreeRoamsSetComesOnInFreeModeOnly) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        GameConstants::resetAll();
        MissionOptions o = mission(3);
        o.mode = mode;
        MissionFixture f(o);
        Object& set = f.scene().createObject("FreeRoamSet");
        set.setActive(false);
        // The fixture doesn't fill this field itself. Setting it after the build is early enough,
        // as level set-up reads it in the first frame.
        f.lm->freeRoam = &set;
        f.frames(1);
        EXPECT_EQ(set.activeSelf(), mode != 1);
        EXPECT_EQ(f.levels[2]->activeSelf(), mode == 1);
    }
}

TEST_F(LevelSetUp, TestModeForcesLevelAndCharacterBeforeAnyoneReadsThem) {
    // The starting values, character 3 and level 2, differ from the forced ones, so a match later
    // can't be a leftover.
    GameConstants::activeCharacter = 3;
    MissionOptions o = mission(2);
    o.testMode = true;
    o.testLevel = 6;
    o.testCharacter = 2;
    {
        // The inner scope destroys the fixture and its engine before the last two checks, which
        // read the globals alone.
        MissionFixture f(o);
        EXPECT_EQ(GameConstants::activeLevel, 6) << "set at creation, before any start";
        EXPECT_EQ(GameConstants::activeCharacter, 2);
        f.frames(1);
        EXPECT_TRUE(f.levels[5]->activeSelf());
        EXPECT_FALSE(f.levels[1]->activeSelf());
        // Level 6 has the accident opening, so this shows the opening follows the forced level
        // too.
        EXPECT_TRUE(f.accident[0]->playing());
    }
    EXPECT_EQ(GameConstants::activeLevel, 6) << "the forced choice stays after the scene";
    EXPECT_EQ(GameConstants::activeCharacter, 2);
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// Level set-up sits last in this scene, so only its creation step can put the forced
// level in place before the timer, placed first, starts.
TEST_F(LevelSetUp, TestModeLevelIsWhatTheTimerStartsFrom) {
    GameConstants::activeLevel = 1;
    MissionOptions o;
    o.assetDir = BP_TEST_DATA "/mission";
    MissionFixture f(o);
    std::string err;
    ASSERT_TRUE(f.engine->loadSceneNow("TestMode", err)) << err;
    f.frames(1);
    EXPECT_EQ(GameConstants::activeLevel, 3);
    EXPECT_EQ(GameConstants::activeCharacter, 2);
    // The fixture's own pointers belong to the scene it built in code, so everything here is
    // looked up in the loaded scene.
    Timer* timer = f.scene().findComponent<Timer>();
    ASSERT_TRUE(timer);
    // One frame has already run, taking about 0.017 s off the timer; the tolerance leaves room for
    // that.
    EXPECT_NEAR(timer->timeLeft, Timer::levelTimeSec(3), 0.05f);
    Object* level3 = f.scene().find("Level3", true);
    ASSERT_TRUE(level3);
    EXPECT_TRUE(level3->activeSelf());
    EXPECT_FALSE(f.scene().find("Level1", true)->activeSelf());
    EXPECT_NEAR(f.scene().find("Hero")->transform().position().x, 3.f, 1e-5f);
}

}  // namespace
}  // namespace bp::test
