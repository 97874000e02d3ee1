// Sections: start-up and motion, contacts, the trigger dispatch, delayed steps, registration.
#include "world/DestinationPoint.h"

#include <string>

#include "camera/MyLookAt.h"
#include "mission/DialogScript.h"
#include "mission/GamePlayManager.h"
#include "mission/LevelManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "state/GameConstants.h"
#include "world/SceneRefs.h"

namespace bp {

namespace {
constexpr float kFadeSec = 1.5f;
constexpr float kOpeningFadeDelaySec = 5.f;
constexpr float kOpeningResumeDelaySec = 6.2f;
constexpr float kCompleteDelaySec = 1.2f;
constexpr float kShowSceneDelaySec = 1.3f;

// The active level counts from 1 and the per-level lists from 0, so level 3 uses entry 2.
int currentLevelIndex() { return GameConstants::activeLevel - 1; }
}  // namespace

// --- start-up and motion ------------------------------------------------------------

void DestinationPoint::onStart() {
    const Object& self = object();
    if (self.compareTag("Water") || self.compareTag("Heli") || self.compareTag("Player")) return;
    if (GamePlayManager* g = gpm.get()) MyLookAt::retarget(g->arrow, &object());
}

void DestinationPoint::onUpdate(float dt) {
    // Scaling by dt makes the speed independent of the frame rate: a frame of 0.02 s moves the
    // point 0.2 m.
    if (updateCheck) transform().translate(transform().forward() * (dt * kDriveSpeed));
}

// --- contacts -------------------------------------------------------------------------

void DestinationPoint::onContactBegin(const Contact& contact) {
    engine().log().writeJoined({"DestinationPoint: contact of ", contact.otherTag, " with ", object().tag()});
    if (object().compareTag("Water") && contact.otherTag == "Player" && !oneTimeCheck) {
        if (GamePlayManager* g = gpm.get()) g->GameOver(FailReason::Water);
        oneTimeCheck = true;
    }
}

// --- the trigger dispatch ---------------------------------------------------------------
//
//   this point   entering   steps
//   "Enemy"      "sno"      explosion, cut-scene set, stop constant motion, patient; end the opening
//   "Enemy"      "basket"   the struck object's "hit" animation; end the opening
//   "Start"      "Player"   pick-up: fade, prompt, carried patient, next point, patient flags
//   "Finish"     "Player"   drop-off: hero held, fade, Complete 1.2 s later
//   "basket"     "Player"   hero held, fade
//   "sno"        "Player"   hero held, fade, this point off
//   "fire"       "Player"   hero held, fade, this point off
// A point has one tag and so does the object entering it: at most one row applies.

void DestinationPoint::onTriggerEnter(const TriggerContact& contact) {
    const std::string_view other = contact.otherTag;
    engine().log().writeJoined({"DestinationPoint: ", other, " entered ", object().tag()});
    Object& self = object();
    GamePlayManager* g = gpm.get();

    if (self.compareTag("Enemy") && other == "sno") {
        world::setActive(explosion, true);
        world::setActive(sceneToShow, true);
        world::setConstantMotionsEnabled(self, false);
        world::setActive(patient, true);
        endOpening();
    } else if (self.compareTag("Enemy") && other == "basket") {
        if (Object* struck = contact.other)
            if (Animator* anim = struck->getComponentInParent<Animator>()) anim->setBool("hit", true);
        endOpening();
    } else if (self.compareTag("Start") && other == "Player") {
        if (g) {
            g->fadeIn(kFadeSec);
            if (DialogScript* d = g->dialogScript.get()) d->showObjBox(kDropPrompt);
            world::setActive(g->patinet, true);
        }
        self.setActive(false);
        world::setActive(nextDestination, true);
        if (g) {
            g->togglePatient(true);
            if (LevelManager* lm = g->lm.get()) world::setEntryActive(lm->CutScenes, currentLevelIndex(), false);
        }
        GameConstants::isPatient = true;
        GameConstants::isCarryingPatient = true;
    } else if (self.compareTag("Finish") && other == "Player") {
        world::makeKinematic(contact.other, true);
        if (g) g->fadeIn(kFadeSec);
        invoke("Complete", kCompleteDelaySec);
    } else if (self.compareTag("basket") && other == "Player") {
        world::makeKinematic(contact.other, true);
        if (g) g->fadeIn(kFadeSec);
        world::requestOptional(*this, "showScene2", kShowSceneDelaySec);
    } else if (self.compareTag("sno") && other == "Player") {
        world::makeKinematic(contact.other, true);
        if (g) g->fadeIn(kFadeSec);
        world::requestOptional(*this, "showScene3", kShowSceneDelaySec);
        self.setActive(false);
    } else if (self.compareTag("fire") && other == "Player") {
        world::makeKinematic(contact.other, true);
        if (g) g->fadeIn(kFadeSec);
        world::requestOptional(*this, "showScene4", kShowSceneDelaySec);
        self.setActive(false);
    }
}

// Both delays count from the strike, not from one another. Play resumes 6.2 - 5 = 1.2 s after the
// fade begins, less than the 1.5 s passed to fadeIn, so a change to one constant moves the switch
// relative to the fade.
void DestinationPoint::endOpening() {
    invoke("startFade", kOpeningFadeDelaySec);
    invoke("resumeGame", kOpeningResumeDelaySec);
}

// --- delayed steps ------------------------------------------------------------------------

void DestinationPoint::startFade() {
    if (GamePlayManager* g = gpm.get()) g->fadeIn(kFadeSec);
}

// Hands the view back: the level's cut-scene camera goes off before the main camera comes on, so
// the two are not switched on together.
void DestinationPoint::resumeGame() {
    GamePlayManager* g = gpm.get();
    if (g)
        if (LevelManager* lm = g->lm.get()) world::setEntryActive(lm->CutScenesCam, currentLevelIndex(), false);
    // Placed ahead of the manager test so that the next point opens even when no manager is bound.
    world::setActive(nextDestination, true);
    if (!g) return;
    world::setActive(g->mainCanvas, true);
    world::setActive(g->mainCam, true);
    if (DialogScript* d = g->dialogScript.get()) d->object().setActive(true);
}

void DestinationPoint::Complete() {
    engine().log().write("DestinationPoint: complete");
    // A hero who enters the drop-off again queues a second Complete; this test keeps it from
    // finishing the level twice.
    if (completeTimeCheck) return;
    if (GamePlayManager* g = gpm.get()) {
        world::setActive(g->mainCanvas, true);
        g->LevelComplete();
    }
    completeTimeCheck = true;
}

// The rows that hold the hero leave him held; a mission ends there, but a rescue in
// free roam goes on, so the step after the fade gives play back while the view is black.
void DestinationPoint::showScene() {
    GamePlayManager* g = gpm.get();
    if (g) world::makeKinematic(g->player.get(), false);
    if (GameConstants::isCarryingPatient) {
        if (g) {
            world::setActive(g->patinet, false);
            g->togglePatient(false);
        }
        GameConstants::isCarryingPatient = false;
        GameConstants::isPatient = false;
    }
    world::setActive(sceneToShow, true);
    world::setActive(nextDestination, true);
}

// Undoes just the showing of the cut-scene set; the cameras, the canvas and the next point are
// left to resumeGame.
void DestinationPoint::returnToGame() { world::setActive(sceneToShow, false); }

// Gives no reason, unlike the water contact, which passes FailReason::Water.
void DestinationPoint::Fail() {
    if (GamePlayManager* g = gpm.get()) g->GameOver();
}

// --- registration ---------------------------------------------------------------------------

void DestinationPoint::reflect(Registry& r) {
    using D = DestinationPoint;
    r.add<D>("DestinationPoint")
        .field("gpm", &D::gpm)
        .field("nextDestination", &D::nextDestination)
        .field("sceneToShow", &D::sceneToShow)
        .field("patient", &D::patient)
        .field("updateCheck", &D::updateCheck)
        .field("oneTimeCheck", &D::oneTimeCheck)
        .field("completeTimeCheck", &D::completeTimeCheck)
        .field("explosion", &D::explosion)
        .op("startFade", &D::startFade)
        .op("resumeGame", &D::resumeGame)
        .op("Complete", &D::Complete)
        .op("returnToGame", &D::returnToGame)
        .op("Fail", &D::Fail)
        .op("showScene2", &D::showScene2)
        .op("showScene3", &D::showScene3)
        .op("showScene4", &D::showScene4);
}

}  // namespace bp
