/*
 * Trigger contacts drive a vehicle between halted and driving. An entry halts it at once, while an
 * exit only stores the leaver in otherObj and requests resumeMove, which decides when it comes
 * due. The mover, the isStopped flag and the constant motions change together in halt and driveOn,
 * and isStopped is what neighbouring vehicles read to pass a halt back.
 */
#include "world/Traffic.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/nav/PathMover.h"
#include "world/SceneRefs.h"

namespace bp {

namespace {
// An "Enemy" without a Traffic of its own is not traffic: it neither halts nor frees anything.
Traffic* trafficOf(Object* o) {
    return o && o->compareTag("Enemy") ? o->getComponent<Traffic>() : nullptr;
}
}  // namespace

bool Traffic::isDrivingTraffic(Object* o) {
    const Traffic* t = trafficOf(o);
    return t && !t->isStopped;
}

void Traffic::onTriggerEnter(const TriggerContact& contact) {
    engine().log().writeJoined({"Traffic: ", contact.otherTag, " entered ", object().name()});
    if (!object().compareTag("Enemy")) return;
    if (contact.otherTag == "Player") {
        halt(contact.other);
    } else if (const Traffic* t = trafficOf(contact.other); t && t->isStopped) {
        halt(contact.other);
    }
}

void Traffic::onTriggerExit(const TriggerContact& contact) {
    engine().log().writeJoined({"Traffic: ", contact.otherTag, " left ", object().name()});
    if (contact.otherTag == "Player") {
        otherObj = contact.other;
        invoke("resumeMove", kPlayerResumeSec);
    } else if (isDrivingTraffic(contact.other)) {
        otherObj = contact.other;
        invoke("resumeMove", kVehicleResumeSec);
    }
}

// Judges otherObj by its state now, not at the exit. A vehicle that left while driving but has
// halted since fails isDrivingTraffic, so this one stays halted; a reference that gives null also
// changes nothing.
void Traffic::resumeMove() {
    if (!object().compareTag("Enemy")) return;
    Object* other = otherObj.get();
    if (!other) return;
    if (other->compareTag("Player") || isDrivingTraffic(other)) driveOn();
}

void Traffic::halt(Object* by) {
    if (PathMover* mover = getComponent<PathMover>()) mover->pause();
    otherObj = by;
    isStopped = true;
    world::setConstantMotionsEnabled(object(), false);
}

void Traffic::driveOn() {
    if (PathMover* mover = getComponent<PathMover>()) mover->resume();
    isStopped = false;
    world::setConstantMotionsEnabled(object(), true);
}

void Traffic::reflect(Registry& r) {
    using T = Traffic;
    r.add<T>("Traffic").field("isStopped", &T::isStopped).field("otherObj", &T::otherObj).op("resumeMove", &T::resumeMove);
}

}  // namespace bp
