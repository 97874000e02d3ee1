#include "world/HoldUntilControl.h"

#include "mission/DialogScript.h"
#include "mission/GamePlayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/nav/PathMover.h"
#include "platform/physics/RigidBody.h"
#include "world/SceneRefs.h"
#include "world/Traffic.h"

namespace bp {

// At creation, not at start: nothing of the level has had a frame to move in yet.
void HoldUntilControl::onCreate() {
    if (!gpm) return;
    for (const Ref<Object>& ref : held) {
        Object* o = ref.get();
        if (!o) continue;
        Held h;
        h.object = o;
        if (RigidBody* body = o->getComponent<RigidBody>(); body && !body->isKinematic) {
            body->setKinematic(true);
            h.bodyTaken = true;
        }
        if (PathMover* mover = o->getComponent<PathMover>(); mover && !mover->paused) {
            mover->pause();
            world::setConstantMotionsEnabled(*o, false);
            h.moverTaken = true;
        }
        taken_.push_back(h);
    }
    holding_ = true;
}

void HoldUntilControl::onUpdate(float /*dt*/) {
    if (!holding_) return;
    GamePlayManager* g = gpm.get();
    Object* canvas = g ? g->mainCanvas.get() : nullptr;
    const DialogScript* dialog = g ? g->dialogScript.get() : nullptr;
    const bool dialogUp = dialog && dialog->onScreen();
    const bool controls = canvas && canvas->activeInHierarchy();
    // The briefing hides the controls while it is up; they come back a moment after
    // it is sent away, and that is when the player can drive.
    if (dialogUp || !controls) {
        briefed_ = true;
        return;
    }
    if (briefed_) release();
}

void HoldUntilControl::release() {
    holding_ = false;
    for (const Held& h : taken_) {
        Object* o = h.object.get();
        if (!o) continue;
        if (RigidBody* body = o->getComponent<RigidBody>(); h.bodyTaken && body && body->isKinematic) {
            body->setKinematic(false);
            body->wakeUp();
        }
        PathMover* mover = o->getComponent<PathMover>();
        const Traffic* traffic = o->getComponent<Traffic>();
        if (h.moverTaken && mover && !(traffic && traffic->isStopped)) {
            mover->resume();
            world::setConstantMotionsEnabled(*o, true);
        }
    }
    taken_.clear();
    engine().log().write("HoldUntilControl: the player has control; " + object().name() + " lets go");
}

void HoldUntilControl::reflect(Registry& r) {
    using H = HoldUntilControl;
    r.add<H>("HoldUntilControl").field("gpm", &H::gpm).field("held", &H::held);
}

}  // namespace bp
