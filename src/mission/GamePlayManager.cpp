/*
 * Runs a mission from start to end: it prepares the scene, watches the shared GameConstants flags
 * and kill counts every frame, and answers the buttons for pause, restart, rating, rewarded video,
 * punch, shield and flight. A mission ends through GameOver or LevelComplete; once one has ended
 * it, adCheck makes later calls do nothing, while oneTimeCheck keeps the per-frame tests from
 * firing twice. Both ends stop game time, so the restart and main-menu exits set the scale back to
 * 1 before they load. Delayed steps are queued by name with invoke, under the names that reflect
 * registers.
 */
#include "mission/GamePlayManager.h"

#include "mission/DialogScript.h"
#include "mission/LevelManager.h"
#include "mission/Timer.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Links.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/AdsClient.h"
#include "platform/services/Screen.h"
#include "platform/ui/UiText.h"
#include "state/GameConstants.h"
#include "state/QRVAdHandler.h"


#include <string>

namespace bp {

namespace {

// The key of the rewarded-video subscription. Subscribing and unsubscribing must use the same one,
// or onDestroy would leave the callback in place.
constexpr const char* kRewardHandler = "testReward";
constexpr float kMusicVolume = 0.3f;
constexpr float kRewardListenerDelaySec = 2.f;
constexpr float kPauseReleaseDelaySec = 0.4f;
constexpr float kFadeHoldSec = 2.f;
constexpr float kFadeClearSec = 0.8f;
// A throw runs on these three: at 0.75 s the held shield is swapped for a flying copy, at 0.8 s
// the throw flag clears, and at 0.75 + 0.8 = 1.55 s the held shield is back.
constexpr float kShieldHideSec = 0.75f;
constexpr float kShieldResetSec = 0.8f;
constexpr float kShieldShowSec = 0.8f;
constexpr float kThrownShieldLifeSec = 10.f;
constexpr float kFlightStartSec = 1.f;

void play(const Ref<AudioSource>& s) {
    if (AudioSource* a = s.get()) a->play();
}

void setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get()) obj->setActive(active);
}

// The flags the per-frame step touches, looked up once so a frame does no name search.
struct HeroFlags {
    int isPatient = Animator::parameterId("isPatient");
    int isPatient2 = Animator::parameterId("isPatient2");
    int grounded = Animator::parameterId("Grounded");
    int fly = Animator::parameterId("Fly");
};
const HeroFlags& heroFlags() {
    // Built on the first call and kept, so the names are looked up during play and not during
    // static initialisation.
    static const HeroFlags flags;
    return flags;
}

}  // namespace

// --- lifecycle ------------------------------------------------------------------------

void GamePlayManager::onCreate() {
    // A scene without music simply plays none.
    if (Object* music = scene().findWithTag("Music"))
        if (AudioSource* src = music->getComponent<AudioSource>()) src->setVolume(kMusicVolume);
}

void GamePlayManager::onStart() {
    GameConstants::resetPerLevel();
    if (GameConstants::activeLevel == 8) setActive(nextBtn, false);
    // After the last level there is nothing to go on to: the panel ends the story and
    // leaves the way back to the menu, instead of starting an empty mission.
    const bool lastLevel = lm && !lm->levels.empty() && GameConstants::activeLevel >= static_cast<int>(lm->levels.size());
    // Levels count from 1, so with ten in the list level 10 is the last. Without a level manager,
    // or with an empty list, no level counts as last and the ending stays hidden.
    if (lastLevel) setActive(nextBtn, false);
    setActive(ending, lastLevel);
    if (engine().prefs().getInt(GameConstants::startCheck, 0) == 1) setActive(tutorialPanel, false);
    // Read after the saved flag has had its chance to hide the panel. A player who has dismissed
    // the tutorial before gets false here, and onUpdate then never brings the panel back.
    tutorialWanted_ = tutorialPanel && tutorialPanel->activeSelf();
    currency = engine().prefs().getInt(GameConstants::currency, 0);
    Screen::setOrientation(engine(), ScreenOrientation::LandscapeLeft);
    // Pause and both end panels leave the scale at 0, so a mission sets it running for itself.
    engine().setTimeScale(1.f);
    loadRewardedVideo();
}

void GamePlayManager::onUpdate(float /*dt*/) {
    Object* hero = player.get();
    Animator* anim = hero ? hero->getComponent<Animator>() : nullptr;

    // The lift keeps going while paused, as the hero did, so it runs on the frame's
    // real duration; jumpFactor is what it rises in a 1/60 s frame. Taken once a frame
    // as it stands, it would lift him 3 m in a second on a 30 frames a second phone
    // and 14 m on a 144 one.
    if (hero && initialFlight) {
        Vec3 p = hero->transform().position();
        // The frame's length counted in sixtieths of a second: a frame of 0.05 s gives 3, so the
        // hero rises three times jumpFactor.
        const float frames60 = engine().clock().unscaledDeltaTime * 60.f;
        hero->transform().setPosition(Vec3(p.x, p.y + jumpFactor * frames60, p.z));
    }

    // The how-to-play panel waits while a briefing is on the screen, and comes back
    // when it is sent away, so it never covers the briefing.
    if (tutorialWanted_ && tutorialPanel) {
        const bool briefing = dialogScript && dialogScript->onScreen();
        // The panel should be active exactly when no briefing is up. Equal values mean it is in
        // the wrong state, so setActive is called only on a change.
        if (tutorialPanel->activeSelf() == briefing) tutorialPanel->setActive(!briefing);
    }

    const HeroFlags& flags = heroFlags();
    // While a patient is carried, the pose holds on the ground and in flight, and drops only when
    // the hero is neither grounded nor flying. With no patient the flag is left as togglePatient
    // last set it.
    if (anim && GameConstants::isCarryingPatient)
        anim->setBool(flags.isPatient, anim->getBool(flags.grounded) ? true : anim->getBool(flags.fly));

    // Code that raises isLevelFail ends the mission here on the next pass. This stands before the
    // kill counts, so if the last enemy falls in the same frame as the failure, the failure wins.
    if (GameConstants::isLevelFail && !oneTimeCheck) {
        GameOver();
        oneTimeCheck = true;
    }

    // The counts belong to a mission's fight: free roam's street fights keep the
    // level the menus left in activeLevel from ending (or unlocking) anything.
    const int level = GameConstants::activeMode == 1 ? GameConstants::activeLevel : 0;
    // Outside mission mode `level` is 0, which matches none of the tests below.
    const int dead = GameConstants::enemyDeadCount;
    if (!oneTimeCheck && level == 3 && dead == 3) {
        LevelComplete();
        oneTimeCheck = true;
    }
    if (!oneTimeCheck && level == 4 && dead == 4) {
        // Level 4 does not end with its fourth kill: its briefing goes on to a rescue, so this
        // switches on the object for that next stage.
        if (lm) setActive(lm->level4Start, true);
        oneTimeCheck = true;
    }
    if (!oneTimeCheck && level == 5 && dead == 5) {
        LevelComplete();
        oneTimeCheck = true;
    }
    if (!oneTimeCheck && level == 8 && dead == 6) {
        LevelComplete();
        oneTimeCheck = true;
    }

    if (anim) anim->setBool(flags.isPatient2, GameConstants::joystickCheck);
}

// The subscribed callback holds a bare `this`, so it must be gone before the component is.
void GamePlayManager::onDestroy() {
    if (AdsClient* ads = engine().system<AdsClient>()) ads->unsubscribeRewardedCompleted(*this, kRewardHandler);
}

// --- ads at start -----------------------------------------------------------------------

void GamePlayManager::loadRewardedVideo() {
    QRVAdHandler::loadMediatedRewaredVideo(engine());
    QRVAdHandler::hideBanner(engine());
    // The listener is attached 2 s after the load request, in a separate step.
    invoke("loadRewardListener", kRewardListenerDelaySec);
}

void GamePlayManager::loadRewardListener() {
    if (AdsClient* ads = engine().system<AdsClient>())
        ads->subscribeRewardedCompleted(*this, kRewardHandler, [this] { testReward(); });
}

// --- level end ----------------------------------------------------------------------------

void GamePlayManager::GameOver() {
    // The first end wins: a failure reported after the level was completed, or a second failure,
    // must not put up another panel or another ad.
    if (adCheck) return;
    adCheck = true;
    if (UiText* why = failReasonText.get()) why->setText(GameConstants::failMessage(GameConstants::failReason));
    setActive(levelFailPanel, true);
    engine().setTimeScale(0.f);
    QRVAdHandler::showFailureInterstitial(engine());
    QRVAdHandler::showBanner(engine());
    engine().log().write("Game Over");
}

void GamePlayManager::GameOver(FailReason why) {
    // After the panel of either end is up the call changes nothing, its reason neither.
    if (!adCheck) GameConstants::noteFailReason(why);
    GameOver();
}

void GamePlayManager::LevelComplete() {
    // adCheck is set only at the bottom, past the free-roam return, so an errand finished in free
    // roam does not block a later GameOver.
    if (adCheck) return;
    // Free roam has no mission to complete: what ends a level's errand there (the
    // garbage truck's, by the level the menus left) ends only the errand.
    if (GameConstants::activeMode != 1) {
        engine().log().write("Level Complete: free roam goes on");
        return;
    }
    setActive(levelCompletePanel, true);
    GameConstants::isLevelComplete = true;
    // Moves activeLevel on at once, while the panel is still up. From here it names the next
    // level, which is why restartGame has to step back.
    nextLevel();
    toggleRatePanel(true);
    engine().log().write("Level Complete");
    engine().setTimeScale(0.f);
    QRVAdHandler::showSuccessInterstitial(engine());
    QRVAdHandler::showBanner(engine());
    adCheck = true;
}

// Advances activeLevel and saves progress only at the frontier. With 5 unlocked, finishing level 3
// just makes it 4; finishing level 5 makes it 6 and stores 6. Replaying an old level therefore
// never lowers the saved number.
void GamePlayManager::nextLevel() {
    Prefs& prefs = engine().prefs();
    const int unlocked = prefs.getInt(GameConstants::unlockedLevels, 0);
    if (GameConstants::activeLevel < unlocked) {
        ++GameConstants::activeLevel;
        return;
    }
    ++GameConstants::activeLevel;
    engine().log().write("temp: " + std::to_string(GameConstants::activeLevel));
    prefs.setInt(GameConstants::unlockedLevels, GameConstants::activeLevel);
    prefs.save();
}

// Asking to show the panel mostly just counts. From a count of 0, two calls raise it to 2 and the
// third shows the panel and starts over. Once the player has rated, the third call still resets
// the count but shows nothing.
void GamePlayManager::toggleRatePanel(bool val) {
    if (!val) {
        setActive(rateUsPanel, false);
        return;
    }
    if (GameConstants::rateUsCount == 2) {
        if (engine().prefs().getInt(GameConstants::rateUs, 0) != 1) setActive(rateUsPanel, true);
        GameConstants::rateUsCount = 0;
    } else {
        ++GameConstants::rateUsCount;
    }
}

void GamePlayManager::RateUs() {
    play(BtnSound);
    engine().links().open(GameConstants::rateUsLink);
    // Saved as soon as the link is opened, whether or not a rating follows; toggleRatePanel reads
    // it to stop asking.
    engine().prefs().setInt(GameConstants::rateUs, 1);
    engine().prefs().save();
    toggleRatePanel(false);
}

void GamePlayManager::hideTutorial() {
    // Cleared along with the panel, or onUpdate would show it again on the next frame without a
    // briefing.
    tutorialWanted_ = false;
    setActive(tutorialPanel, false);
    engine().prefs().setInt(GameConstants::startCheck, 1);
    engine().prefs().save();
}

// Only starts the video. The reward comes through the subscription, which calls testReward on
// completion.
void GamePlayManager::ShowRewardedAd() {
    play(BtnSound);
    if (QRVAdHandler::isMediatedRewardedAvailable2(engine()))
        QRVAdHandler::showMediatedRewardedVideo2(engine());
    else if (UiText* t = rewardText.get())
        t->setText("No Reward At the Moment");
}

// The reward for a watched video is the level itself: progress moves on as if it had been
// completed, then level selection opens.
void GamePlayManager::testReward() {
    Log& log = engine().log();
    log.write("1");
    nextLevel();
    log.write("2");
    gotoLevelSelection();
    log.write("3");
}

void GamePlayManager::gotoLevelSelection() {
    play(BtnSound);
    engine().loadScene("LevelSelection");
}

// --- pause, restarts, exits ----------------------------------------------------------------

void GamePlayManager::pauseGame() {
    // Raised first and lowered last: resumeGame clears it only through testing1, 0.4 s after the
    // tap.
    GameConstants::pauseCheck = true;
    play(BtnSound);
    engine().setTimeScale(0.f);
    updateCheck = false;
    setActive(pausePanel, true);
}

void GamePlayManager::resumeGame() {
    // pauseCheck stays up a moment longer so the tap that resumed is not taken as play input.
    invoke("testing1", kPauseReleaseDelaySec);
    play(BtnSound);
    // Invoked calls wait in game time, so the release queued above can come due only once the
    // scale is back at 1.
    engine().setTimeScale(1.f);
    updateCheck = true;
    setActive(pausePanel, false);
}

void GamePlayManager::testing1() { GameConstants::pauseCheck = false; }

void GamePlayManager::restartGame() {
    play(BtnSound);
    engine().setTimeScale(1.f);
    // LevelComplete has already moved activeLevel on. After finishing level 5 it holds 6, and
    // stepping back to 5 replays the level just played. The saved unlock stays at 6.
    if (GameConstants::isLevelComplete) --GameConstants::activeLevel;
    engine().loadScene(engine().sceneName());
}

void GamePlayManager::restartGameWithAd() {
    play(BtnSound);
    engine().setTimeScale(1.f);
    QRVAdHandler::showPauseRestartInterstitial(engine());
    // Reloads the level under way; activeLevel is not touched here.
    engine().loadScene(engine().sceneName());
}

void GamePlayManager::toMainMenu() {
    play(BtnSound);
    engine().setTimeScale(1.f);
    QRVAdHandler::showBanner(engine());
    engine().loadScene("MainMenu");
}

void GamePlayManager::toMainMenuWithAd() {
    play(BtnSound);
    QRVAdHandler::showPauseMenuInterstitial(engine());
    QRVAdHandler::showBanner(engine());
    engine().setTimeScale(1.f);
    engine().loadScene("MainMenu");
}

void GamePlayManager::toggleConfirmPanel(bool val) { setActive(confirmPanel, val); }

// Hiding the panel sets time running again, since LevelComplete had stopped it. Showing it leaves
// the time scale alone.
void GamePlayManager::toggleComplatePanel(bool val) {
    if (val) {
        setActive(levelCompletePanel, true);
        return;
    }
    engine().setTimeScale(1.f);
    setActive(levelCompletePanel, false);
}

// --- camera fades ----------------------------------------------------------------------------

void GamePlayManager::fadeIn(float seconds) {
    // Without a renderer (headless tests) the overlay is skipped but the chain keeps its timing.
    if (RenderSystem* rs = engine().system<RenderSystem>()) rs->fade().fadeTo(1.f, seconds);
    // The 2 s count from this call, not from the end of the fade. With `seconds` at 0.5 the screen
    // stays covered for 1.5 s, then clears over 0.8 s.
    invoke("fadeOut", kFadeHoldSec);
}

void GamePlayManager::fadeOut() {
    if (RenderSystem* rs = engine().system<RenderSystem>()) rs->fade().fadeTo(0.f, kFadeClearSec);
}

// --- abilities -------------------------------------------------------------------------------

namespace {
// Null when there is no hero or he has no Animator, so callers test it before use. heroDown takes
// null as not down, and a hero without an animator can still strike.
Animator* heroAnimator(const Ref<Object>& player) {
    Object* hero = player.get();
    return hero ? hero->getComponent<Animator>() : nullptr;
}
// The hero's death raises "isDead" on this same animator; from then on the punch
// and shield controls must not hurt anyone, though the buttons stay on screen.
bool heroDown(const Animator* anim) { return anim && anim->getBool("isDead"); }

// The hero's aim help (a component of his) turns him to whom he strikes at; a hero
// without one strikes where he faces.
void aimStrike(const Ref<Object>& player, const char* strike) {
    if (Object* hero = player.get()) hero->scene().sendMessage(*hero, strike, {}, false);
}
}  // namespace

// True starts a punch and queues its end; false only lowers the animation flag. isAttacking is
// cleared in resetPunch, so calling this with false does not by itself end the attack.
void GamePlayManager::togglePunch(bool val) {
    Animator* anim = heroAnimator(player);
    if (val) {
        if (heroDown(anim)) return;
        aimStrike(player, "aimPunch");
        if (anim) anim->setBool("punch", true);
        GameConstants::isAttacking = true;
        invoke("resetPunch", punchResetTime);
    } else if (anim) {
        anim->setBool("punch", false);
    }
}

void GamePlayManager::resetPunch() {
    togglePunch(false);
    GameConstants::isAttacking = false;
}

void GamePlayManager::throwShield() {
    Animator* anim = heroAnimator(player);
    // shieldCheck refuses a second throw until resetShield clears it at 0.8 s.
    if (shieldCheck || heroDown(anim)) return;
    aimStrike(player, "aimThrow");
    if (anim) anim->setBool("throw", true);
    invoke("hideShield", kShieldHideSec);
    invoke("resetShield", kShieldResetSec);
    shieldCheck = true;
}

// The throw's release: the flying shield is a fresh copy of the template, placed at shieldPOS or
// at the origin if that is not set, and the one in the hand disappears. Without a template the
// held shield still hides and returns.
void GamePlayManager::hideShield() {
    if (Object* tmpl = shieldPrefab.get()) {
        Vec3 pos{0.f};
        Quat rot{1.f, 0.f, 0.f, 0.f};
        if (Object* at = shieldPOS.get()) {
            pos = at->transform().position();
            rot = at->transform().rotation();
        }
        Object& copy = scene().instantiate(*tmpl, pos, rot);
        // The delay makes each copy remove itself after 10 s, so thrown shields do not pile up in
        // the scene.
        scene().destroy(copy, kThrownShieldLifeSec);
    }
    setActive(shield, false);
    invoke("showShield", kShieldShowSec);
}

void GamePlayManager::resetShield() {
    if (Animator* anim = heroAnimator(player)) anim->setBool("throw", false);
    shieldCheck = false;
}

void GamePlayManager::showShield() { setActive(shield, true); }

// Alternates between take-off and landing by reverseCheck. Take-off hides the punch button and
// lifts the hero until startFlying ends it; at 1 s and normal time scale that is about 60 times
// jumpFactor. Landing only brings the button back.
void GamePlayManager::toggleFlying() {
    if (!reverseCheck) {
        setActive(punchBtn, false);
        reverseCheck = true;
        initialFlight = true;
        invoke("startFlying", kFlightStartSec);
    } else {
        setActive(punchBtn, true);
        reverseCheck = false;
    }
}

void GamePlayManager::startFlying() { initialFlight = false; }

void GamePlayManager::togglePatient(bool val) {
    if (Animator* anim = heroAnimator(player)) anim->setBool("isPatient", val);
}

// Only the shared flag is set here; onUpdate copies it to the animator's isPatient2 every frame.
void GamePlayManager::toggleJoystick(bool val) { GameConstants::joystickCheck = val; }

// --- registration ----------------------------------------------------------------------------

void GamePlayManager::reflect(Registry& r) {
    using G = GamePlayManager;
    auto b = r.add<G>("GamePlayManager");
    b.field("player", &G::player)
        .field("patinet", &G::patinet)
        .field("mainCam", &G::mainCam)
        .field("mainCanvas", &G::mainCanvas)
        .field("pausePanel", &G::pausePanel)
        .field("levelFailPanel", &G::levelFailPanel)
        .field("levelCompletePanel", &G::levelCompletePanel)
        .field("confirmPanel", &G::confirmPanel)
        .field("rateUsPanel", &G::rateUsPanel)
        .field("tutorialPanel", &G::tutorialPanel)
        .field("lm", &G::lm)
        .field("time", &G::time)
        .field("dialogScript", &G::dialogScript)
        .field("rewardText", &G::rewardText)
        .field("failReasonText", &G::failReasonText)
        .field("nextBtn", &G::nextBtn)
        .field("ending", &G::ending)
        .field("arrow", &G::arrow)
        .field("shield", &G::shield)
        .field("shieldPrefab", &G::shieldPrefab)
        .field("shieldPOS", &G::shieldPOS)
        .field("punchBtn", &G::punchBtn)
        .field("BtnSound", &G::BtnSound)
        .field("crashSound", &G::crashSound)
        .field("typeWriterSound", &G::typeWriterSound)
        .field("shortScreamSound", &G::shortScreamSound)
        .field("accidentSound", &G::accidentSound)
        .field("objBox", &G::objBox)
        .field("radialProgressBar", &G::radialProgressBar)
        .field("loadingBar", &G::loadingBar)
        .field("phoneSound", &G::phoneSound)
        .field("listener", &G::listener)
        .field("punchResetTime", &G::punchResetTime)
        .field("reverseCheck", &G::reverseCheck)
        .field("jumpFactor", &G::jumpFactor)
        .field("initialFlight", &G::initialFlight)
        .field("oneTimeCheck", &G::oneTimeCheck)
        .field("adCheck", &G::adCheck)
        .field("shieldCheck", &G::shieldCheck)
        .field("twoTimeCheck", &G::twoTimeCheck)
        .field("sirenCheck", &G::sirenCheck)
        .field("steeringCheck", &G::steeringCheck)
        .field("updateCheck", &G::updateCheck)
        .field("objectiveCount", &G::objectiveCount)
        .field("currency", &G::currency);
    // GameOver is overloaded, so the cast picks the version without arguments. The names must stay
    // in step with the strings given to invoke, such as "fadeOut" and "resetPunch".
    b.op("GameOver", static_cast<void (G::*)()>(&G::GameOver))
        .op("LevelComplete", &G::LevelComplete)
        .op("nextLevel", &G::nextLevel)
        .op("toggleRatePanel", &G::toggleRatePanel)
        .op("RateUs", &G::RateUs)
        .op("hideTutorial", &G::hideTutorial)
        .op("ShowRewardedAd", &G::ShowRewardedAd)
        .op("testReward", &G::testReward)
        .op("gotoLevelSelection", &G::gotoLevelSelection)
        .op("pauseGame", &G::pauseGame)
        .op("resumeGame", &G::resumeGame)
        .op("testing1", &G::testing1)
        .op("restartGame", &G::restartGame)
        .op("restartGameWithAd", &G::restartGameWithAd)
        .op("toMainMenu", &G::toMainMenu)
        .op("toMainMenuWithAd", &G::toMainMenuWithAd)
        .op("toggleConfirmPanel", &G::toggleConfirmPanel)
        .op("toggleComplatePanel", &G::toggleComplatePanel)
        .op("fadeIn", &G::fadeIn)
        .op("fadeOut", &G::fadeOut)
        .op("loadRewardedVideo", &G::loadRewardedVideo)
        .op("loadRewardListener", &G::loadRewardListener)
        .op("togglePunch", &G::togglePunch)
        .op("resetPunch", &G::resetPunch)
        .op("throwShield", &G::throwShield)
        .op("hideShield", &G::hideShield)
        .op("resetShield", &G::resetShield)
        .op("showShield", &G::showShield)
        .op("toggleFlying", &G::toggleFlying)
        .op("startFlying", &G::startFlying)
        .op("togglePatient", &G::togglePatient)
        .op("toggleJoystick", &G::toggleJoystick);
}

}  // namespace bp
