/*
 * Checks how a level starts, ends, pauses and hands over to other scenes. Tests set GameConstants
 * and stored preferences, then run frames or call the manager, and read panels, time scale, log
 * lines and the advertisement log. The first frame resets the level state, so failure flags and
 * enemy counts meant to take effect are set after it. A level ends once: whichever of failure and
 * completion comes first blocks the other. The last tests load real scenes, where a change takes
 * effect on a later frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "MissionFixture.h"
#include "platform/core/Links.h"

namespace bp::test {
namespace {

// Counts the half seconds of game time that pass, one routine step each.
class HalfSecondTicker : public Component {
public:
    int ticks = 0;
    // Never finishes by itself. The waits run on game time, so a time scale of zero stops the
    // count.
    Routine tick() {
        for (;;) {
            co_await waitSeconds(0.5f);
            ++ticks;
        }
    }
};

// Holds no mission of its own, because the tests need different options and some build several
// missions in a row. A mission local to the test body is already destroyed when TearDown resets
// the constants.
class GamePlayFlow : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

// What a freshly started scene asks the client for, before any level end.
const std::string kStartAds = "loadRewarded(7) hideBanner";

TEST_F(GamePlayFlow, StartResetsTheLevelStateSetsTimeAndAsksForTheRewardedVideo) {
    GameConstants::isLevelFail = true;
    GameConstants::enemyDeadCount = 7;
    GameConstants::hitCount = 3;
    GameConstants::isCarryingPatient = true;
    GameConstants::isAttacking = true;
    MissionFixture f;
    EXPECT_FLOAT_EQ(f.music->volume, 0.3f) << "the music volume is set at creation";
    // Time is stopped before the first frame, so the scale of 1 checked below must come from the
    // manager's start, which has to run even while time stands still.
    f.engine->setTimeScale(0.f);
    f.frames(1);
    EXPECT_FALSE(GameConstants::isLevelFail);
    EXPECT_EQ(GameConstants::enemyDeadCount, 0);
    EXPECT_EQ(GameConstants::hitCount, 0);
    EXPECT_FALSE(GameConstants::isCarryingPatient);
    EXPECT_FALSE(GameConstants::isAttacking);
    EXPECT_EQ(f.engine->timeScale(), 1.f);
    EXPECT_EQ(f.adsLog(), kStartAds);
    EXPECT_TRUE(f.tutorialPanel->activeSelf());
    EXPECT_TRUE(f.nextBtn->activeSelf());
}

TEST_F(GamePlayFlow, TutorialHiddenOnceDismissedAndLevelEightHidesNext) {
    {
        MissionFixture f;
        f.frames(1);
        f.gpm->hideTutorial();
        EXPECT_FALSE(f.tutorialPanel->activeSelf());
        EXPECT_EQ(f.prefs().getInt("startCheck"), 1);
    }
    MissionFixture f(levelOptions(8));
    // Stored before the first frame, because the start decides from it whether the tutorial is
    // shown.
    f.prefs().setInt("startCheck", 1);
    f.frames(1);
    EXPECT_FALSE(f.tutorialPanel->activeSelf());
    EXPECT_FALSE(f.nextBtn->activeSelf());
}

// Next is offered only where a level follows: not after level 8 (the car of level 9
// is chosen in the vehicle scene first), nor after the last level, whose panel closes
// the story in its place.
TEST_F(GamePlayFlow, TheCompletionPanelOffersNextOnlyWhereALevelFollows) {
    // One row per kind of level end. Level 11 is included because completing level 10 moves
    // activeLevel on to 11, and that must behave like the last level.
    struct Case {
        int level;
        bool next;
        bool ending;
    };
    for (const Case c : {Case{1, true, false}, Case{8, false, false}, Case{9, true, false}, Case{10, false, true},
                         Case{11, false, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        MissionFixture f(levelOptions(c.level, true));
        f.frames(1);
        f.gpm->LevelComplete();
        EXPECT_TRUE(f.completePanel->activeSelf());
        // activeInHierarchy also needs the parents to be on, so this checks what the player sees
        // in the open panel, not just the button's own switch.
        EXPECT_EQ(f.nextBtn->activeInHierarchy(), c.next);
        EXPECT_EQ(f.ending->activeInHierarchy(), c.ending);
    }
}

TEST_F(GamePlayFlow, FirstFailureShowsItsPanelOnceStopsTimeAndAsksForItsAdsInOrder) {
    MissionFixture f;
    f.frames(1);
    // Drops the requests made at the start, so the log holds just those of the failure.
    f.ads->clearLog();
    GameConstants::isLevelFail = true;
    f.frames(1);
    EXPECT_TRUE(f.failPanel->activeSelf());
    EXPECT_EQ(f.engine->timeScale(), 0.f);
    EXPECT_EQ(f.adsLog(), "interstitial(3) showBanner(0)");
    EXPECT_TRUE(f.logged("Game Over"));
    EXPECT_TRUE(f.gpm->oneTimeCheckValue());

    // Every later end, from the frame rule or from a trigger, does nothing.
    f.failPanel->setActive(false);
    // isLevelFail is still true here, so the poll meets the failure in each of these frames.
    // Hiding the panel first makes a second showing visible.
    f.frames(3);
    f.gpm->GameOver();
    f.gpm->LevelComplete();
    EXPECT_FALSE(f.failPanel->activeSelf());
    EXPECT_FALSE(f.completePanel->activeSelf());
    EXPECT_EQ(f.adsLog(), "interstitial(3) showBanner(0)");
    // Still 1, so the refused LevelComplete did not advance the level either.
    EXPECT_EQ(GameConstants::activeLevel, 1);
    int overs = 0;
    for (const auto& l : f.engine->log().lines()) overs += l == "Game Over";
    EXPECT_EQ(overs, 1);
}

TEST_F(GamePlayFlow, CompletionShowsItsPanelAdvancesAndAsksForSuccessAds) {
    MissionFixture f(levelOptions(2));
    // Equal to the level being played, which is the case where completion also raises the stored
    // value.
    f.prefs().setInt("unlockedLevels", 2);
    f.frames(1);
    f.ads->clearLog();
    f.gpm->LevelComplete();
    EXPECT_TRUE(f.completePanel->activeSelf());
    EXPECT_TRUE(GameConstants::isLevelComplete);
    EXPECT_EQ(f.engine->timeScale(), 0.f);
    EXPECT_EQ(f.adsLog(), "interstitial(2) showBanner(0)");
    EXPECT_TRUE(f.logged("Level Complete"));
    EXPECT_EQ(GameConstants::activeLevel, 3);
    EXPECT_EQ(f.prefs().getInt("unlockedLevels"), 3);
    // A second completion must not advance again: activeLevel stays at 3 rather than going to 4.
    f.gpm->LevelComplete();
    f.gpm->GameOver();
    EXPECT_EQ(GameConstants::activeLevel, 3);
    EXPECT_FALSE(f.failPanel->activeSelf());
    EXPECT_EQ(f.adsLog(), "interstitial(2) showBanner(0)");
}

TEST_F(GamePlayFlow, FailAndCompleteInOneFrameShowOnlyTheFirst) {
    {   // a trigger completes, then the failure flag is polled
        MissionFixture f;
        f.frames(1);
        // The flag is raised first, but it is polled only when a frame runs. The direct call below
        // therefore ends the level before the failure is seen.
        GameConstants::isLevelFail = true;
        f.gpm->LevelComplete();
        f.frames(1);
        EXPECT_TRUE(f.completePanel->activeSelf());
        EXPECT_FALSE(f.failPanel->activeSelf());
    }
    {   // level 3's third enemy falls in the frame the level fails: the failure rule comes first
        MissionFixture f(levelOptions(3));
        f.frames(1);
        GameConstants::isLevelFail = true;
        // Both end conditions now hold in the same poll. The failure wins and blocks the
        // completion, so activeLevel stays at 3.
        GameConstants::enemyDeadCount = 3;
        f.frames(1);
        EXPECT_TRUE(f.failPanel->activeSelf());
        EXPECT_FALSE(f.completePanel->activeSelf());
        EXPECT_EQ(GameConstants::activeLevel, 3);
    }
}

// An enemy count to set on a level and whether it should complete it. The free roam test reuses
// the type for levels and counts alone, since nothing completes there.
struct LevelRule {
    int level;
    int count;
    bool completes;
};

TEST_F(GamePlayFlow, EnemyCountRulesCompareForEquality) {
    // Levels 3, 5 and 8 complete at exactly 3, 5 and 6. One more or one fewer does nothing, levels
    // 1 and 2 have no such rule, and level 4 at its count of 4 changes stage instead of
    // completing.
    const LevelRule rules[] = {{3, 3, true}, {5, 5, true}, {8, 6, true}, {3, 4, false}, {5, 6, false},
                               {8, 5, false}, {1, 3, false}, {2, 6, false}, {4, 4, false}};
    for (const LevelRule& r : rules) {
        SCOPED_TRACE("level " + std::to_string(r.level) + " count " + std::to_string(r.count));
        GameConstants::resetAll();
        MissionFixture f(levelOptions(r.level));
        f.frames(1);
        GameConstants::enemyDeadCount = r.count;
        f.frames(2);
        EXPECT_EQ(f.completePanel->activeSelf(), r.completes);
    }
}

TEST_F(GamePlayFlow, LevelThreeCountJumpingFromTwoToFourNeverCompletes) {
    MissionFixture f(levelOptions(3));
    f.frames(1);
    // Two enemies falling between polls take the count from 2 to 4. No frame ever sees 3, so the
    // equality test misses it and the level runs on.
    GameConstants::enemyDeadCount = 2;
    f.frames(5);
    GameConstants::enemyDeadCount = 4;
    f.frames(60);
    EXPECT_FALSE(f.completePanel->activeSelf());
    EXPECT_EQ(f.engine->timeScale(), 1.f);
    // The rules are still live: a failure still ends it.
    GameConstants::isLevelFail = true;
    f.frames(1);
    EXPECT_TRUE(f.failPanel->activeSelf());
}

TEST_F(GamePlayFlow, LevelFourStageSwitchTurnsOffThePerFrameFailure) {
    MissionFixture f(levelOptions(4, true));
    f.frames(1);
    GameConstants::enemyDeadCount = 4;
    f.frames(1);
    EXPECT_TRUE(f.level4Start->activeSelf());
    EXPECT_FALSE(f.completePanel->activeSelf());
    // Raised after the stage switch, when the manager no longer polls it. Thirty frames pass
    // without a panel, though a poll would have caught it on the first.
    GameConstants::isLevelFail = true;
    f.frames(30);
    EXPECT_FALSE(f.failPanel->activeSelf());
    EXPECT_EQ(f.engine->timeScale(), 1.f);
    // Triggers that call the failure directly still reach the panel.
    f.gpm->GameOver();
    EXPECT_TRUE(f.failPanel->activeSelf());
}

// Free roam keeps whatever level the menus left in activeLevel; none of its fights or
// errands may end that level or unlock the next, while its clock and the hero's
// death still fail it.
TEST_F(GamePlayFlow, FreeRoamCompletesNoLevelByCountsOrCallsButStillFails) {
    // The levels that react to a count, each with the count that triggers it in the story mode.
    const LevelRule counts[] = {{3, 3, false}, {4, 4, false}, {5, 5, false}, {8, 6, false}};
    for (const LevelRule& r : counts) {
        SCOPED_TRACE("level " + std::to_string(r.level));
        GameConstants::resetAll();
        MissionOptions o = levelOptions(r.level, true);
        // Mode 2 is free roam. It is set in the options before the mission is built.
        o.mode = 2;
        MissionFixture f(o);
        // Stored equal to the level, so a completion that slipped through would raise it and be
        // caught below.
        f.engine->prefs().setInt(GameConstants::unlockedLevels, r.level);
        f.frames(1);
        GameConstants::enemyDeadCount = r.count;
        f.frames(2);
        EXPECT_FALSE(f.completePanel->activeSelf());
        EXPECT_FALSE(f.level4Start->activeSelf()) << "level 4's second stage stays off";
        // An errand's completion (the garbage truck's on level 1, say) ends only itself.
        f.gpm->LevelComplete();
        EXPECT_FALSE(f.completePanel->activeSelf());
        EXPECT_FALSE(GameConstants::isLevelComplete);
        EXPECT_EQ(GameConstants::activeLevel, r.level);
        EXPECT_EQ(f.engine->prefs().getInt(GameConstants::unlockedLevels, 0), r.level);
        EXPECT_EQ(f.engine->timeScale(), 1.f);
        EXPECT_TRUE(f.logged("Level Complete: free roam goes on"));
        // The per-frame failure is still live.
        GameConstants::isLevelFail = true;
        f.frames(1);
        EXPECT_TRUE(f.failPanel->activeSelf());
    }
}

// One completion: the stored value and level before it, and the active level and stored value
// after it.
struct Progress {
    int stored;       // "unlockedLevels" before; -1 for none
    int level;
    int nextLevel;
    int storedAfter;  // -1: nothing stored
};

TEST_F(GamePlayFlow, CompletingTheHighestUnlockedLevelStoresTheNextOnly) {
    // The active level goes up by one in each row, but storage changes only when the level played
    // is at least the stored one. Stored 1 and level 3 give 4, while stored 5 and level 2 leave 5,
    // so replaying an old level never lowers the progress.
    const Progress cases[] = {{2, 2, 3, 3}, {5, 2, 3, 5}, {1, 3, 4, 4}, {-1, 1, 2, 2}, {10, 10, 11, 11}, {11, 10, 11, 11}};
    for (const Progress& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + " level " + std::to_string(c.level));
        GameConstants::resetAll();
        MissionFixture f(levelOptions(c.level));
        if (c.stored >= 0) f.prefs().setInt("unlockedLevels", c.stored);
        f.frames(1);
        // Cleared so that a "temp:" line found afterwards can come only from this completion.
        f.engine->log().clear();
        f.gpm->LevelComplete();
        EXPECT_EQ(GameConstants::activeLevel, c.nextLevel);
        EXPECT_EQ(f.prefs().getInt("unlockedLevels", -1), c.storedAfter);
        // A missing value counts as 0, so a first completion stores. The log line is expected
        // exactly when a new value is written.
        const bool stores = c.level >= (c.stored < 0 ? 0 : c.stored);
        EXPECT_EQ(f.logged("temp: " + std::to_string(c.nextLevel)), stores);
    }
}

TEST_F(GamePlayFlow, RateUsComesAtEveryThirdCompletionUnlessRated) {
    auto complete = [](MissionFixture& f) {
        f.frames(1);
        f.gpm->LevelComplete();
        return f.rateUsPanel->activeSelf();
    };
    std::vector<bool> offered;
    for (int i = 0; i < 6; ++i) {
        // A new mission for each completion, since a level ends once. The counter is in
        // GameConstants and outlives the missions, which is how the third and sixth reach the
        // offer.
        MissionFixture f(levelOptions(1));
        offered.push_back(complete(f));
    }
    EXPECT_EQ(offered, (std::vector<bool>{false, false, true, false, false, true}));

    // Two completions already counted, so the next one is the third and would normally bring the
    // offer.
    GameConstants::rateUsCount = 2;
    MissionFixture f;
    f.prefs().setInt("rateUs", 1);
    EXPECT_FALSE(complete(f));
    EXPECT_EQ(GameConstants::rateUsCount, 0) << "the count starts over even when the offer is skipped";

    MissionFixture g;
    g.frames(1);
    GameConstants::rateUsCount = 2;
    g.gpm->LevelComplete();
    ASSERT_TRUE(g.rateUsPanel->activeSelf());
    g.gpm->RateUs();
    EXPECT_FALSE(g.rateUsPanel->activeSelf());
    EXPECT_EQ(g.prefs().getInt("rateUs"), 1);
    EXPECT_EQ(g.engine->links().last().value_or(""), GameConstants::rateUsLink);
}

TEST_F(GamePlayFlow, PauseHoldsDelayedCallsAndResumeReleasesPauseCheckLater) {
    MissionFixture f;
    f.frames(1);
    f.gpm->togglePunch(true);  // its reset is a delayed call one second out
    f.gpm->pauseGame();
    EXPECT_TRUE(GameConstants::pauseCheck);
    EXPECT_TRUE(f.pausePanel->activeSelf());
    EXPECT_EQ(f.engine->timeScale(), 0.f);
    EXPECT_FALSE(f.gpm->updateCheckValue());
    // Three seconds of real time, longer than both the punch's one second and the two seconds
    // before the reward handler subscribes. Both must still be waiting.
    f.frames(180);
    EXPECT_TRUE(GameConstants::isAttacking) << "a pause holds the punch's reset";
    EXPECT_FALSE(f.ads->isSubscribedRewardedCompleted(*f.gpm, "testReward"));

    f.gpm->resumeGame();
    EXPECT_EQ(f.engine->timeScale(), 1.f);
    EXPECT_FALSE(f.pausePanel->activeSelf());
    EXPECT_TRUE(f.gpm->updateCheckValue());
    // pauseCheck stays up for 0.4 s after the resume. This stops one frame short, and the next
    // frame must drop it.
    f.frames(MissionFixture::framesIn(0.4) - 1);
    EXPECT_TRUE(GameConstants::pauseCheck);
    f.frames(1);
    EXPECT_FALSE(GameConstants::pauseCheck);
}

TEST_F(GamePlayFlow, PausePanelHoldsRoutinesAndTheMissionTimer) {
    MissionFixture f;
    Object& o = f.scene().createObject("Clockwork");
    HalfSecondTicker& ticker = o.addComponent<HalfSecondTicker>();
    Timer& timer = o.addComponent<Timer>();
    f.frames(1);
    // Started after the first frame, so the second that follows holds exactly two half-second
    // steps.
    ticker.startRoutine(ticker.tick());
    f.frames(MissionFixture::framesIn(1.0));
    const int ticks = ticker.ticks;
    const float left = timer.timeLeft;
    EXPECT_EQ(ticks, 2);
    f.gpm->pauseGame();
    // Five seconds of frames, enough for ten ticks if the routine ignored the pause.
    f.frames(300);
    EXPECT_EQ(ticker.ticks, ticks);
    EXPECT_FLOAT_EQ(timer.timeLeft, left);
    f.gpm->resumeGame();
    f.frames(MissionFixture::framesIn(1.0));
    EXPECT_EQ(ticker.ticks, ticks + 2);
    EXPECT_NEAR(timer.timeLeft, left - 1.f, 0.02f);
}

TEST_F(GamePlayFlow, RewardHandlerSubscribesTwoSecondsInAndLeavesWithTheScene) {
    auto f = std::make_unique<MissionFixture>();
    f->frames(1);
    // Stops half a frame before the two-second mark, so rounding cannot tip the check, and the
    // next single frame crosses it.
    f->runUntil(2.0 - 1.0 / 120);
    EXPECT_FALSE(f->ads->isSubscribedRewardedCompleted(*f->gpm, "testReward"));
    f->frames(1);
    EXPECT_TRUE(f->ads->isSubscribedRewardedCompleted(*f->gpm, "testReward"));
    // Destroying the manager's object must also remove its handler, or the advertisement client
    // would keep calling into a component that is gone.
    f->scene().destroy(f->gpm->object());
    f->frames(1);
    EXPECT_EQ(f->ads->rewardedCompletedHandlerCount(), 0u);
}

TEST_F(GamePlayFlow, RewardedSkipWithoutAVideoSaysSo) {
    MissionFixture f;
    f.ads->setOffline(true);
    f.frames(1);
    f.ads->clearLog();
    // With nothing ready, the player gets a message and no show request reaches the client.
    f.gpm->ShowRewardedAd();
    EXPECT_EQ(f.rewardText->text, "No Reward At the Moment");
    EXPECT_EQ(f.adsLog(), "");
    f.ads->setReadyForScript(8, true);
    f.gpm->ShowRewardedAd();
    EXPECT_EQ(f.adsLog(), "showRewarded(8)");
}

TEST_F(GamePlayFlow, PanelToggles) {
    MissionFixture f;
    f.frames(1);
    f.gpm->toggleConfirmPanel(true);
    EXPECT_TRUE(f.confirmPanel->activeSelf());
    f.gpm->toggleConfirmPanel(false);
    EXPECT_FALSE(f.confirmPanel->activeSelf());
    f.gpm->LevelComplete();
    // Completion has stopped time, so closing its panel must also set the scale back to 1.
    f.gpm->toggleComplatePanel(false);
    EXPECT_FALSE(f.completePanel->activeSelf());
    EXPECT_EQ(f.engine->timeScale(), 1.f);
    f.gpm->toggleComplatePanel(true);
    EXPECT_TRUE(f.completePanel->activeSelf());
}

TEST_F(GamePlayFlow, FadeGoesBlackHoldsAndClears) {
    MissionFixture f(levelOptions(1, false, true));
    f.frames(1);
    const double t0 = f.engine->clock().now;
    f.gpm->fadeIn(1.5f);
    f.runUntil(t0 + 1.5 + 1e-3);
    EXPECT_NEAR(f.render->fade().opacity(), 1.f, 1e-3);
    // Still inside the hold: black is reached at 1.5 s and kept until about 2.0 s.
    f.runUntil(t0 + 1.95);
    EXPECT_NEAR(f.render->fade().opacity(), 1.f, 1e-3);
    EXPECT_EQ(f.render->fade().target(), 1.f);
    // Halfway through the 0.8 s clearing, so the target is already 0 while some black is left.
    f.runUntil(t0 + 2.0 + 0.4);
    EXPECT_EQ(f.render->fade().target(), 0.f);
    EXPECT_GT(f.render->fade().opacity(), 0.1f);
    f.runUntil(t0 + 2.0 + 0.8 + 0.02);
    EXPECT_NEAR(f.render->fade().opacity(), 0.f, 1e-3);
}

// --- scene changes: through small scenes under tests/data/mission --------------------------------

struct LoadedFlow {
    MissionFixture f{dataOptions()};
    static MissionOptions dataOptions() {
        MissionOptions o;
        o.assetDir = BP_TEST_DATA "/mission";
        return o;
    }
    // Loads the scene and runs one frame, so the manager has started when it is returned. The
    // pointer belongs to that scene and must be looked up again after a reload.
    GamePlayManager* load() {
        std::string err;
        EXPECT_TRUE(f.engine->loadSceneNow("GamePlay", err)) << err;
        f.frames(1);
        return f.scene().findComponent<GamePlayManager>(true);
    }
};

TEST_F(GamePlayFlow, RestartAfterCompletionReplaysAndRestartWithAdPlaysTheNext) {
    LoadedFlow l;
    GameConstants::activeLevel = 4;
    l.f.prefs().setInt("unlockedLevels", 9);
    GamePlayManager* g = l.load();
    ASSERT_TRUE(g);
    g->LevelComplete();
    ASSERT_EQ(GameConstants::activeLevel, 5);
    // Completion has already moved activeLevel on to 5, so a plain restart has to step back to
    // replay level 4.
    g->restartGame();
    l.f.frames(2);
    EXPECT_EQ(l.f.engine->sceneName(), "GamePlay");
    EXPECT_EQ(GameConstants::activeLevel, 4);
    EXPECT_EQ(l.f.engine->timeScale(), 1.f);
    EXPECT_FALSE(GameConstants::isLevelComplete) << "the new scene's start resets it";

    // The restart replaced the scene, so the earlier pointer no longer refers to a live manager.
    g = l.f.scene().findComponent<GamePlayManager>(true);
    ASSERT_TRUE(g);
    g->LevelComplete();
    l.f.ads->clearLog();
    g->restartGameWithAd();
    l.f.frames(1);
    EXPECT_EQ(l.f.engine->sceneName(), "GamePlay");
    EXPECT_EQ(GameConstants::activeLevel, 5);
    // Compares only the beginning of the log, because the new scene's start adds its own requests
    // after the interstitial.
    EXPECT_EQ(l.f.adsLog().rfind("interstitial(4)", 0), 0u) << l.f.adsLog();
}

TEST_F(GamePlayFlow, ExitsToTheMainMenuAskForTheirAds) {
    for (bool withAd : {false, true}) {
        LoadedFlow l;
        GamePlayManager* g = l.load();
        ASSERT_TRUE(g);
        g->pauseGame();
        l.f.ads->clearLog();
        withAd ? g->toMainMenuWithAd() : g->toMainMenu();
        // Checked before any frame runs, so the exit call itself must end the pause rather than
        // the next scene.
        EXPECT_EQ(l.f.engine->timeScale(), 1.f);
        EXPECT_EQ(l.f.adsLog(), withAd ? "interstitial(5) showBanner(0)" : "showBanner(0)");
        l.f.frames(1);
        EXPECT_EQ(l.f.engine->sceneName(), "MainMenu");
    }
}

TEST_F(GamePlayFlow, RewardedVideoFinishedAfterCompletionAdvancesAgainAndLeaves) {
    LoadedFlow l;
    GameConstants::activeLevel = 2;
    l.f.prefs().setInt("unlockedLevels", 2);
    GamePlayManager* g = l.load();
    ASSERT_TRUE(g);
    // Past the two-second mark at which the manager subscribes. A video finished earlier would
    // reach no handler.
    l.f.runUntil(2.1);
    ASSERT_TRUE(l.f.ads->isSubscribedRewardedCompleted(*g, "testReward"));
    g->LevelComplete();
    EXPECT_EQ(GameConstants::activeLevel, 3);
    // The video plays over the frozen completion panel (advertisements run on real time).
    l.f.ads->setReadyForScript(8, true);
    g->ShowRewardedAd();
    l.f.frames(1);
    l.f.engine->log().clear();
    ASSERT_TRUE(l.f.ads->completeShowingRewarded());
    l.f.frames(1);
    EXPECT_EQ(GameConstants::activeLevel, 4);
    EXPECT_EQ(l.f.prefs().getInt("unlockedLevels"), 4);
    const auto& lines = l.f.engine->log().lines();
    std::vector<std::string> said;
    // Keeps only the handler's own lines in their order, which shows that the new level is stored
    // between "1" and "2". Completion moved level 2 to 3, and the reward moves 3 to 4.
    for (const auto& s : lines)
        if (s == "1" || s == "2" || s == "3" || s.rfind("temp: ", 0) == 0) said.push_back(s);
    EXPECT_EQ(said, (std::vector<std::string>{"1", "temp: 4", "2", "3"}));
    // The handler asks for the scene change, which needs a further frame to take effect.
    l.f.frames(1);
    EXPECT_EQ(l.f.engine->sceneName(), "LevelSelection");
}

}  // namespace
}  // namespace bp::test
