/*
 * Runs a ring of delayed calls: each step lights one lamp and requests the next step by name, and
 * fourth requests first again. The names given to invoke are the ones reflect registers, so they
 * change together.
 */
#include "world/SirenScript.h"

#include "platform/core/Registry.h"
#include "world/SceneRefs.h"

namespace bp {

void SirenScript::onStart() { first(); }

void SirenScript::light(int lit) {
    // With three lamps in the list, the step with lit 3 leaves them all dark.
    for (int i = 0; i < 4; ++i) world::setEntryActive(siren, i, i == lit);
}

void SirenScript::first() {
    light(0);
    invoke("second", kStepSec);
}

void SirenScript::second() {
    light(1);
    invoke("third", kStepSec);
}

void SirenScript::third() {
    light(2);
    invoke("fourth", kStepSec);
}

void SirenScript::fourth() {
    light(3);
    invoke("first", kStepSec);
}

void SirenScript::reflect(Registry& r) {
    using S = SirenScript;
    r.add<S>("SirenScript")
        .field("siren", &S::siren)
        .op("first", &S::first)
        .op("second", &S::second)
        .op("third", &S::third)
        .op("fourth", &S::fourth);
}

}  // namespace bp
