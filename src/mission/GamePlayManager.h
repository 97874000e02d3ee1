// GamePlayManager: the gameplay scene's hub. It turns the shared game state into a
// failed or completed level, owns the panels, the hero, the main camera and canvas
// and the shared sounds, runs pause, restarts and exits, the rate-us offer, the
// rewarded skip, the camera fades and the hero's on-screen abilities. Free roam
// (GameConstants::activeMode other than 1) has no mission to end: its fights count no
// level's enemies and a completion there ends nothing; its clock and the hero's death
// still fail it.
// Scene fields (all references default to none):
//   player, patinet, mainCam, mainCanvas          objects: hero, carried patient, main camera, HUD canvas
//   pausePanel, levelFailPanel, levelCompletePanel, confirmPanel, rateUsPanel, tutorialPanel  panels
//   lm, time, dialogScript                        LevelManager, Timer, DialogScript components
//   rewardText                                    UiText of the rewarded-skip button
//   failReasonText                                UiText of the failure panel that says why
//   nextBtn                                       next-level button of the completion panel
//   ending                                        the completion panel's closing words, shown in the
//                                                 next button's place after the last level
//   arrow                                         direction arrows (objects)
//   shield, shieldPrefab, shieldPOS, punchBtn     abilities: carried shield, thrown template, throw point, punch button
//   BtnSound, crashSound, typeWriterSound, shortScreamSound   AudioSource components
//   accidentSound                                 AudioSource list, openings of levels 2 and 6
//   objBox, radialProgressBar, loadingBar, phoneSound, listener   kept for the scene; unused
//   punchResetTime   seconds from a punch to its end. Default 1.0
//   jumpFactor       world units added to the hero's height per 1/60 s of the initial lift. Default 0.1
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Object;
class Registry;
class UiText;
class AudioSource;
class LevelManager;
class Timer;
class DialogScript;
enum class FailReason;

class GamePlayManager : public Component {
public:
    // --- scene references, in declaration order -------------------------------------
    Ref<Object> player;
    Ref<Object> patinet;
    Ref<Object> mainCam;
    Ref<Object> mainCanvas;
    Ref<Object> pausePanel;
    Ref<Object> levelFailPanel;
    Ref<Object> levelCompletePanel;
    Ref<Object> confirmPanel;
    Ref<Object> rateUsPanel;
    Ref<Object> tutorialPanel;
    Ref<LevelManager> lm;
    Ref<Timer> time;
    Ref<DialogScript> dialogScript;
    Ref<UiText> rewardText;
    Ref<UiText> failReasonText;
    Ref<Object> nextBtn;
    Ref<Object> ending;
    std::vector<Ref<Object>> arrow;
    Ref<Object> shield;
    Ref<Object> shieldPrefab;
    Ref<Object> shieldPOS;
    Ref<Object> punchBtn;
    Ref<AudioSource> BtnSound;
    Ref<AudioSource> crashSound;
    Ref<AudioSource> typeWriterSound;
    Ref<AudioSource> shortScreamSound;
    std::vector<Ref<AudioSource>> accidentSound;
    // Declared for the scene; nothing uses them.
    Ref<Object> objBox;
    Ref<Object> radialProgressBar;
    Ref<Object> loadingBar;
    Ref<AudioSource> phoneSound;
    Ref<Object> listener;

    // --- abilities --------------------------------------------------------------------
    float punchResetTime = 1.0f;
    bool reverseCheck = false;
    float jumpFactor = 0.1f;
    bool initialFlight = false;

    // --- level end --------------------------------------------------------------------
    void GameOver();
    // GameOver from a trigger that knows why the level failed: the panel names `why`
    // unless an earlier failure of this level already gave its own reason.
    void GameOver(FailReason why);
    void LevelComplete();
    void nextLevel();
    void toggleRatePanel(bool val);
    void RateUs();
    void hideTutorial();
    void ShowRewardedAd();
    void testReward();
    void gotoLevelSelection();

    // --- pause, restarts, exits -------------------------------------------------------
    void pauseGame();
    void resumeGame();
    void testing1();
    void restartGame();
    void restartGameWithAd();
    void toMainMenu();
    void toMainMenuWithAd();
    void toggleConfirmPanel(bool val);
    void toggleComplatePanel(bool val);

    // --- fades and ads ----------------------------------------------------------------
    void fadeIn(float time);
    void fadeOut();
    void loadRewardedVideo();
    void loadRewardListener();

    // --- abilities --------------------------------------------------------------------
    // A dead hero (his animator's "isDead" raised) neither punches nor throws.
    void togglePunch(bool val);
    void resetPunch();
    void throwShield();
    void hideShield();
    void resetShield();
    void showShield();
    void toggleFlying();
    void startFlying();
    void togglePatient(bool val);
    void toggleJoystick(bool val);

    // Flags read by tests and scripts.
    bool oneTimeCheckValue() const { return oneTimeCheck; }
    bool adCheckValue() const { return adCheck; }
    bool shieldCheckValue() const { return shieldCheck; }
    bool updateCheckValue() const { return updateCheck; }

    static void reflect(Registry& registry);

protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;
    void onDestroy() override;

private:
    bool oneTimeCheck = false;
    bool adCheck = false;
    bool shieldCheck = false;
    bool twoTimeCheck = false;
    bool sirenCheck = false;
    bool steeringCheck = false;
    bool updateCheck = true;
    bool tutorialWanted_ = false;  // the how-to-play panel is still to be sent away
    int objectiveCount = 1;
    int currency = 1;
};

}  // namespace bp
