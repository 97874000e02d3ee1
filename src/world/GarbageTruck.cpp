/*
 * Runs the truck's errand as a chain of delayed calls: pickUpGarbage leads through dropGarbage and
 * startFade to returnToGame, each step booking the next by name. A second chain, begun by
 * CivilianReturn, turns the civilian round, lets him walk and then hides him. How the errand ends
 * depends on GameConstants, whose first-objective flag is carried from one errand to the next.
 */
#include "world/GarbageTruck.h"

#include <string>

#include "mission/GamePlayManager.h"
#include "mission/Timer.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "state/GameConstants.h"
#include "world/MyWayPoint.h"
#include "world/SceneRefs.h"

namespace bp {

namespace {
// Each delay counts from the step before it, so after the pick-up the drop comes at 7 s, the fade
// at 14 s, the return at 15.3 s and a completion at 16.8 s.
constexpr float kDropDelaySec = 7.f;
constexpr float kFadeDelaySec = 7.f;
constexpr float kFadeSec = 1.5f;
// Shorter than kFadeSec, so the return step runs 0.2 s before the requested fade time is up.
constexpr float kReturnDelaySec = 1.3f;
constexpr float kCompleteDelaySec = 1.5f;
constexpr float kCivilianWalkDelaySec = 0.5f;
constexpr float kCivilianGoneDelaySec = 4.5f;
}  // namespace

void GarbageTruck::onContactBegin(const Contact& contact) {
    engine().log().writeJoined({"GarbageTruck: contact with ", contact.otherTag});
    // Traffic vehicles carry the "Enemy" tag.
    if (contact.otherTag == "Enemy")
        if (GamePlayManager* g = gpm.get())
            if (Timer* t = g->time.get()) t->timeLeft -= kTrafficPenaltySec;
}

void GarbageTruck::pickUpGarbage() {
    if (Object* can = trashCan.get())
        if (Object* h = hooks.get()) can->setParent(h);
    if (Animator* anim = getComponent<Animator>()) anim->setBool("isPick", true);
    invoke("dropGarbage", kDropDelaySec);
}

void GarbageTruck::dropGarbage() {
    if (Animator* anim = getComponent<Animator>()) anim->setBool("isDrop", true);
    invoke("startFade", kFadeDelaySec);
}

void GarbageTruck::startFade() {
    if (GamePlayManager* g = gpm.get()) g->fadeIn(kFadeSec);
    invoke("returnToGame", kReturnDelaySec);
}

void GarbageTruck::returnToGame() {
    if (Object* can = trashCan.get()) can->setParent(&object());
    world::setActive(trashCan, false);
    world::setActive(garbage, false);
    GamePlayManager* g = gpm.get();
    if (g) {
        world::setActive(g->mainCam, true);
        world::setActive(g->mainCanvas, true);
        world::makeKinematic(g->player.get(), false);
    }
    const int level = GameConstants::activeLevel;
    // Levels 2 and 3 match neither branch, so there the errand books no ending and play goes on.
    if (level == 1) {
        invoke("Complete", kCompleteDelaySec);
    } else if (level >= 4) {
        // From level 4 up it takes two errands: the first finds the flag false, opens
        // nextDestination and sets the flag; the next finds it true and completes the level.
        if (GameConstants::firstObjectiveCleared) {
            invoke("Complete", kCompleteDelaySec);
        } else {
            world::setActive(nextDestination, true);
            GameConstants::firstObjectiveCleared = true;
        }
    }
}

void GarbageTruck::Complete() {
    if (GamePlayManager* g = gpm.get()) g->LevelComplete();
}

void GarbageTruck::Fail() {
    if (GamePlayManager* g = gpm.get()) g->GameOver();
}

void GarbageTruck::CivilianReturn() {
    if (Object* c = civilian.get()) {
        if (Animator* anim = c->getComponent<Animator>()) {
            anim->setBool("isIdle", true);
            anim->setBool("isWalking", true);
        }
        // Only the direction is set here; a walker standing with `go` false stays put until
        // CivilianReturn2, 0.5 s after his animator flags change.
        if (MyWayPoint* walker = c->getComponent<MyWayPoint>()) walker->reverse = true;
    }
    invoke("CivilianReturn2", kCivilianWalkDelaySec);
}

void GarbageTruck::CivilianReturn2() {
    if (Object* c = civilian.get())
        if (MyWayPoint* walker = c->getComponent<MyWayPoint>()) walker->go = true;
    // Time alone decides when he goes, not arrival: at MyWayPoint's default 1.5 m/s he covers
    // about 6.75 m first.
    invoke("CivilianReturn3", kCivilianGoneDelaySec);
}

void GarbageTruck::CivilianReturn3() { world::setActive(civilian, false); }

void GarbageTruck::reflect(Registry& r) {
    using G = GarbageTruck;
    // The names given to invoke above are these operation names, so renaming one means changing
    // both places.
    r.add<G>("GarbageTruck")
        .field("gpm", &G::gpm)
        .field("civilian", &G::civilian)
        .field("trashCan", &G::trashCan)
        .field("hooks", &G::hooks)
        .field("garbage", &G::garbage)
        .field("nextDestination", &G::nextDestination)
        .op("pickUpGarbage", &G::pickUpGarbage)
        .op("dropGarbage", &G::dropGarbage)
        .op("startFade", &G::startFade)
        .op("returnToGame", &G::returnToGame)
        .op("Complete", &G::Complete)
        .op("Fail", &G::Fail)
        .op("CivilianReturn", &G::CivilianReturn)
        .op("CivilianReturn2", &G::CivilianReturn2)
        .op("CivilianReturn3", &G::CivilianReturn3);
}

}  // namespace bp
