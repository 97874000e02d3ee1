// A gameplay scene built in code: the hero with an Animator, cameras, canvas,
// panels, the abilities' objects, sounds, ten empty levels with start markers and
// cut-scene cameras, the flow and (optionally) level set-up, on an engine with the
// local advertising client and, when asked, the render system for the fade.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mission/DialogScript.h"
#include "mission/GamePlayManager.h"
#include "mission/LevelManager.h"
#include "mission/MissionTypes.h"
#include "mission/Timer.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/services/AdsTypes.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTypes.h"
#include "state/GameConstants.h"
#include "state/QRVAdHandler.h"

namespace bp::test {

// framesIn multiplies by 60 on its own, so a change to this step must be made there as well.
constexpr float kFrameSec = 1.f / 60.f;

// Read once, while the fixture is being constructed; changing a copy afterwards has no effect on
// the scene.
struct MissionOptions {
    int level = 1;
    int mode = 1;                 // 1 missions, else free roam
    bool levelManager = false;    // add level set-up (its openings then run)
    bool render = false;          // install the render system (camera fade)
    // When off, no object tagged Music exists and the fixture's music pointer stays null.
    bool music = true;
    // This and the two values below are handed to level set-up, so they do nothing unless
    // levelManager is on.
    bool testMode = false;
    int testLevel = 1;
    int testCharacter = 1;
    std::string assetDir;         // where loadScene looks; "" = the build's assets
};

// The options it doesn't take keep their defaults, so the result is mission mode with music and
// without test mode.
inline MissionOptions levelOptions(int level, bool levelManager = false, bool render = false) {
    MissionOptions o;
    o.level = level;
    o.levelManager = levelManager;
    o.render = render;
    return o;
}

// The engine owns the systems and the scene's objects; the raw pointers here are shortcuts that
// are good while that scene lives. The registry is declared before the engine, so it is built
// first and destroyed last.
struct MissionFixture {
    Registry registry;
    std::unique_ptr<Engine> engine;
    LocalAdsClient* ads = nullptr;
    // Null unless the render option was set, so check the option before reading the fade.
    RenderSystem* render = nullptr;

    Object* root = nullptr;
    Object* hero = nullptr;
    Animator* heroAnim = nullptr;
    Object* mainCam = nullptr;
    Object* mainCanvas = nullptr;
    Object* pausePanel = nullptr;
    Object* failPanel = nullptr;
    Object* completePanel = nullptr;
    Object* confirmPanel = nullptr;
    Object* rateUsPanel = nullptr;
    Object* tutorialPanel = nullptr;
    Object* nextBtn = nullptr;
    Object* ending = nullptr;  // the completion panel's closing words after the last level
    Object* punchBtn = nullptr;
    Object* shield = nullptr;
    Object* shieldPOS = nullptr;
    Object* shieldTemplate = nullptr;
    Object* dialog = nullptr;
    Object* level2Start = nullptr;
    Object* level4Start = nullptr;
    AudioSource* music = nullptr;
    AudioSource* click = nullptr;
    std::vector<AudioSource*> accident;
    // The three lists share one index: position 0 holds Level1, Start1 and CutCam1.
    std::vector<Object*> levels, starts, cutCams;
    UiText* rewardText = nullptr;
    UiText* failReasonText = nullptr;  // the failure panel's line that says why
    GamePlayManager* gpm = nullptr;
    // Null when the levelManager option is off.
    LevelManager* lm = nullptr;

    // The order matters: types are registered before the engine is made from the registry, systems
    // are added before the scene is built, and the globals are set before build fires the creation
    // steps.
    explicit MissionFixture(MissionOptions o = {}) {
        registerAnimTypes(registry);
        registerAudioTypes(registry);
        registerUiTypes(registry);
        registerAdsTypes(registry);
        registerStateTypes(registry);
        registerMissionTypes(registry);
        EngineOptions eo;
        eo.assetDir = o.assetDir;
        engine = std::make_unique<Engine>(registry, eo);
        auto client = std::make_unique<LocalAdsClient>(*engine);
        // The pointer is taken before ownership moves to the engine, since the unique_ptr is empty
        // afterwards. The render system below is handled the same way.
        ads = client.get();
        engine->addSystem(std::move(client));
        if (o.render) {
            auto rs = std::make_unique<RenderSystem>();
            render = rs.get();
            engine->addSystem(std::move(rs));
        }
        // Must come before build. Level set-up in test mode overwrites the level during build, and
        // setting it afterwards would undo the forced choice.
        GameConstants::activeLevel = o.level;
        GameConstants::activeMode = o.mode;
        // A static outlives the fixture, so it is cleared here to keep one test's state out of the
        // next.
        QRVAdHandler::cab.reset();
        build(o);
    }

    Scene& scene() { return engine->scene(); }
    Prefs& prefs() { return engine->prefs(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
    // Rounds to the nearest whole frame, so 1.5 s gives 90 and 6.18 s gives 371. It only converts
    // and runs nothing.
    static int framesIn(double sec) { return static_cast<int>(std::lround(sec * 60.0)); }
    // Runs frames until game time reaches `sec` (from the engine's start).
    void runUntil(double sec) {
        while (engine->clock().now + 1e-6 < sec) engine->runFrame(kFrameSec);
    }
    bool logged(const std::string& line) const { return engine->log().contains(line); }
    std::string adsLog() const { return ads->callLog(); }

private:
    // A null parent means the root, which keeps the new object under the inactive root until build
    // has finished. The flag sets the object's own state, not that of its parents.
    Object& obj(const std::string& name, Object* parent, bool active = true) {
        Object& x = scene().createObject(name, parent ? parent : root);
        if (!active) x.setActive(false);
        return x;
    }
    // The clip is looked up by name and written straight into the source. An unknown name fails
    // the test with that name in the message, but building carries on.
    AudioSource& sound(const std::string& name, const std::string& clip) {
        AudioSource& s = obj(name, nullptr).addComponent<AudioSource>();
        EXPECT_TRUE(enumFromName(clip, s.clip)) << clip;
        return s;
    }

    // Works in three stages: make the objects, fill in the components' references to them, then
    // activate the root. A new object or reference belongs before that last step, or creation
    // steps will run without it.
    void build(const MissionOptions& o) {
        // Built under an inactive root so every field is in place before any creation step.
        root = &scene().createObject("GamePlayRoot");
        root->setActive(false);
        hero = &obj("Hero", nullptr);
        hero->setTag("Player");
        heroAnim = &hero->addComponent<Animator>();
        mainCam = &obj("MainCamera", nullptr);
        mainCanvas = &obj("MainCanvas", nullptr);
        punchBtn = &obj("PunchButton", mainCanvas);
        pausePanel = &obj("PausePanel", nullptr, false);
        failPanel = &obj("LevelFailPanel", nullptr, false);
        completePanel = &obj("LevelCompletePanel", nullptr, false);
        // On by itself but under an inactive panel, so it shows as soon as the panel does; the
        // Ending below needs switching on separately.
        nextBtn = &obj("NextButton", completePanel);
        ending = &obj("Ending", completePanel, false);
        confirmPanel = &obj("ConfirmPanel", nullptr, false);
        rateUsPanel = &obj("RateUsPanel", nullptr, false);
        // Starts on, unlike the other panels.
        tutorialPanel = &obj("TutorialPanel", nullptr);
        rewardText = &obj("RewardText", completePanel).addComponent<UiText>();
        failReasonText = &obj("FailReasonText", failPanel).addComponent<UiText>();
        shield = &obj("Shield", hero);
        shieldPOS = &obj("ShieldPoint", hero);
        shieldPOS->transform().setLocalPosition(Vec3(0.f, 1.f, 0.5f));
        // Kept inactive because it is the template the flow gets as its shieldPrefab, not a shield
        // in play.
        shieldTemplate = &obj("ThrownShield", nullptr, false);
        shieldTemplate->setTag("shield");
        if (o.music) {
            Object& m = obj("Music", nullptr);
            m.setTag("Music");
            music = &m.addComponent<AudioSource>();
            music->clip = AudioClipId::Music;
            music->loop = true;
        }
        click = &sound("Click", "click");
        for (int i = 0; i < 3; ++i) accident.push_back(&sound("Accident" + std::to_string(i), "accident"));
        level2Start = &obj("Level2Start", nullptr, false);
        level4Start = &obj("Level4Start", nullptr, false);
        for (int i = 0; i < 10; ++i) {
            const std::string n = std::to_string(i + 1);
            levels.push_back(&obj("Level" + n, nullptr, false));
            Object& s = obj("Start" + n, nullptr);
            // Each marker gets its own place and heading, so a test can tell which one the hero
            // was put on. Start1 is at (10, 0, -5) turned 9 degrees, Start6 at (60, 0, -30) turned
            // 54. The hero begins at the origin, away from all ten.
            s.transform().setLocalPosition(Vec3(10.f * float(i + 1), 0.f, -5.f * float(i + 1)));
            s.transform().setLocalEulerAngles(Vec3(0.f, 9.f * float(i + 1), 0.f));
            starts.push_back(&s);
            // These cameras start switched on while the levels start off, so a test finding one
            // off knows it was switched off during the run.
            cutCams.push_back(&obj("CutCam" + n, nullptr));
        }

        Object& flow = obj("GamePlayManager", nullptr);
        gpm = &flow.addComponent<GamePlayManager>();
        gpm->player = hero;
        gpm->mainCam = mainCam;
        gpm->mainCanvas = mainCanvas;
        gpm->pausePanel = pausePanel;
        gpm->levelFailPanel = failPanel;
        gpm->levelCompletePanel = completePanel;
        gpm->confirmPanel = confirmPanel;
        gpm->rateUsPanel = rateUsPanel;
        gpm->tutorialPanel = tutorialPanel;
        gpm->rewardText = rewardText;
        gpm->failReasonText = failReasonText;
        gpm->nextBtn = nextBtn;
        gpm->ending = ending;
        gpm->shield = shield;
        gpm->shieldPrefab = shieldTemplate;
        gpm->shieldPOS = shieldPOS;
        gpm->punchBtn = punchBtn;
        gpm->BtnSound = click;
        // Added in order, so index i in the flow is the same source as accident[i] here.
        for (AudioSource* a : accident) gpm->accidentSound.push_back(a);

        // Starts inactive, so a test that finds it on knows something opened it. The dialog and
        // the flow point at each other, which is why the flow is made first.
        dialog = &obj("Dialog", nullptr, false);
        DialogScript& ds = dialog->addComponent<DialogScript>();
        ds.gpm = gpm;
        gpm->dialogScript = &ds;

        // Comes after the lists are filled, since their contents are copied over in order and
        // index i has to mean the same level in all three. Flow and level set-up then refer to
        // each other.
        if (o.levelManager) {
            Object& lmo = obj("LevelManager", nullptr);
            lm = &lmo.addComponent<LevelManager>();
            lm->testMode = o.testMode;
            lm->level = o.testLevel;
            lm->character = o.testCharacter;
            lm->gpm = gpm;
            for (Object* x : levels) lm->levels.push_back(x);
            for (Object* x : starts) lm->startingPoints.push_back(x);
            for (Object* x : cutCams) lm->CutScenesCam.push_back(x);
            lm->level2Start = level2Start;
            lm->level4Start = level4Start;
            gpm->lm = lm;
        }
        // The creation steps run inside this call, with every reference in place. Start steps wait
        // for the first frame, which gives tests a moment to adjust the scene.
        root->setActive(true);
    }
};

}  // namespace bp::test
