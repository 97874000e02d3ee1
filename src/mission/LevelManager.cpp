/*
 * Arranges the gameplay scene at start from the shared GameConstants state. onCreate may overwrite
 * that state in test mode, then onStart reads the mode and takes either the mission path or the
 * free-roam path. On the mission path, loadLevel hides the HUD where an opening plays and queues
 * delayed calls; for the timed openings, resumeGame later hands the view back to the main camera.
 * Scene references go through small helpers that skip empty ones, so a partly wired scene loads
 * with those steps left out.
 */
#include "mission/LevelManager.h"

#include "mission/DialogScript.h"
#include "mission/GamePlayManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "state/GameConstants.h"


namespace bp {

namespace {
constexpr float kStartFadeSec = 5.f;
constexpr float kResumeSec = 6.2f;
constexpr float kAccident1Sec = 1.5f;
constexpr float kAccident2Sec = 3.5f;
constexpr float kOpeningFadeSec = 1.5f;

// The levels whose opening is a fixed-length cut-scene ending in a fade.
bool timedOpening(int level) {
    // resumeGame tests for the same five levels. A level added only here would have its opening
    // fade, but its main camera and canvas would stay off.
    return level == 1 || level == 3 || level == 4 || level == 5 || level == 8;
}
bool accidentOpening(int level) { return level == 2 || level == 6; }
}  // namespace

void LevelManager::setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get()) obj->setActive(active);
}

// The index is checked as a signed number before the cast, since a negative one would turn into a
// huge size_t. Lists shorter than the level count are allowed: the missing entry is ignored.
void LevelManager::setEntryActive(const std::vector<Ref<Object>>& list, int index, bool active) {
    if (index >= 0 && index < static_cast<int>(list.size())) setActive(list[static_cast<std::size_t>(index)], active);
}

void LevelManager::placeHero(int markerIndex) {
    if (!gpm || markerIndex < 0 || markerIndex >= static_cast<int>(startingPoints.size())) return;
    Object* hero = gpm->player.get();
    Object* marker = startingPoints[static_cast<std::size_t>(markerIndex)].get();
    if (!hero || !marker) return;
    hero->transform().setPosition(marker->transform().position());
    hero->transform().setRotation(marker->transform().rotation());
}

void LevelManager::playAccident(int index) {
    if (!gpm || index < 0 || index >= static_cast<int>(gpm->accidentSound.size())) return;
    if (AudioSource* s = gpm->accidentSound[static_cast<std::size_t>(index)].get()) s->play();
}

void LevelManager::onCreate() {
    // Runs before any start so the flow, the timer and the briefing all read the forced level.
    if (testMode) {
        // These are shared values, so the forced choice stays in force after this component is
        // gone, until something else writes them.
        GameConstants::activeLevel = level;
        GameConstants::activeCharacter = character;
    }
}

void LevelManager::onStart() {
    if (GameConstants::activeMode == 1)
        loadLevel();
    else
        loadFreeMode();
}

void LevelManager::loadLevel() {
    const int n = GameConstants::activeLevel;
    if (n < 1 || n > 10) return;
    setEntryActive(levels, n - 1, true);
    if (gpm) {
        // Level 10 matches neither branch, so its camera, canvas and hero keep the active state
        // they already had.
        if (n <= 8) {
            setActive(gpm->mainCam, false);
            setActive(gpm->mainCanvas, false);
        } else if (n == 9) {
            setActive(gpm->mainCam, true);
            setActive(gpm->player, true);
        }
    }
    if (timedOpening(n)) {
        invoke("startFade", kStartFadeSec);
        invoke("resumeGame", kResumeSec);
    } else if (accidentOpening(n)) {
        playAccident(0);
        invoke("test1", kAccident1Sec);
        invoke("test2", kAccident2Sec);
    }
    // The hero is placed at once, even while an opening still has the main camera off; level 3,
    // for example, uses marker 2.
    placeHero(n - 1);
}

void LevelManager::loadFreeMode() {
    const int start = engine().random().range(0, kFreeModeStarts);
    placeHero(start);
    setActive(freeRoam, true);
    if (!gpm) return;
    setActive(gpm->mainCanvas, true);
    setActive(gpm->mainCam, true);
    if (DialogScript* d = gpm->dialogScript.get()) d->object().setActive(true);
}

void LevelManager::resumeGame() {
    const int n = GameConstants::activeLevel;
    if (n != 1 && n != 3 && n != 4 && n != 5 && n != 8) return;
    setEntryActive(CutScenesCam, n - 1, false);
    if (n == 1) setActive(level2Start, true);
    // The cut-scene camera and level 1's follow-up object are handled above because they need no
    // manager.
    if (!gpm) return;
    setActive(gpm->mainCanvas, true);
    setActive(gpm->mainCam, true);
    if (DialogScript* d = gpm->dialogScript.get()) d->object().setActive(true);
    if (n == 8) silenceLevel8Guns();
}

void LevelManager::silenceLevel8Guns() {
    // The gunmen are actors, a layer above this one, so their guns are reached by the
    // registered names: EnemyAI2.muzzleFire, then MuzzleFire.shouldShow.
    const Registry& registry = engine().registry();
    const TypeInfo* gunman = registry.find("EnemyAI2");
    const TypeInfo* gunType = registry.find("MuzzleFire");
    const FieldInfo* gunField = gunman ? gunman->field("muzzleFire") : nullptr;
    const FieldInfo* showField = gunType ? gunType->field("shouldShow") : nullptr;
    // A found gunField also proves that gunman is not null, which the loop relies on when it
    // dereferences it.
    if (!gunField || !showField) return;
    for (const Ref<Object>& entry : level8Enemies) {
        // A gunman already removed (killed during the opening, say) is skipped.
        Object* o = entry.get();
        Component* ai = o ? o->getComponent(*gunman) : nullptr;
        if (!ai) continue;
        const Value gun = gunField->get(*ai);
        std::string error;
        // The order of the tests matters: the field is written only once the value is known to
        // hold a component, and a refused write is logged without stopping the remaining gunmen.
        if (gun.isComponent() && gun.asComponent() && !showField->set(*gun.asComponent(), Value(false), error))
            engine().log().error("LevelManager: level 8's gun on \"" + o->name() + "\": " + error);
    }
}

void LevelManager::startFade() {
    if (gpm) gpm->fadeIn(kOpeningFadeSec);
}

void LevelManager::test1() { playAccident(1); }
void LevelManager::test2() { playAccident(2); }

void LevelManager::reflect(Registry& r) {
    using L = LevelManager;
    // The names passed to invoke in loadLevel match operations registered here, so rename both
    // together.
    r.add<L>("LevelManager")
        .field("testMode", &L::testMode)
        .field("level", &L::level)
        .field("character", &L::character)
        .field("gpm", &L::gpm)
        .field("levels", &L::levels)
        .field("startingPoints", &L::startingPoints)
        .field("CutScenes", &L::CutScenes)
        .field("CutScenesCam", &L::CutScenesCam)
        .field("level2Start", &L::level2Start)
        .field("level4Start", &L::level4Start)
        .field("level8Enemies", &L::level8Enemies)
        .field("freeRoam", &L::freeRoam)
        .op("loadLevel", &L::loadLevel)
        .op("loadFreeMode", &L::loadFreeMode)
        .op("resumeGame", &L::resumeGame)
        .op("startFade", &L::startFade)
        .op("test1", &L::test1)
        .op("test2", &L::test2);
}

}  // namespace bp
