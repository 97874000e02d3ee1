/*
 * Runs a ring of three steps, in which each lights its own arrow and schedules the next, so the
 * one call from onStart keeps it turning.
 */
#include "world/DirectionArrowAnim.h"

#include "platform/core/Registry.h"
#include "world/SceneRefs.h"

namespace bp {

void DirectionArrowAnim::onStart() { one(); }

void DirectionArrowAnim::light(int lit) {
    // Writes all three entries, so no earlier arrow stays lit: lit = 1 gives off, on, off.
    for (int i = 0; i < 3; ++i) world::setEntryActive(Arrows, i, i == lit);
}

void DirectionArrowAnim::one() {
    light(0);
    invoke("two", interval);
}

void DirectionArrowAnim::two() {
    light(1);
    invoke("three", interval);
}

void DirectionArrowAnim::three() {
    light(2);
    invoke("one", interval);
}

void DirectionArrowAnim::reflect(Registry& r) {
    using D = DirectionArrowAnim;
    r.add<D>("DirectionArrowAnim")
        .field("Arrows", &D::Arrows)
        .field("interval", &D::interval)
        .op("one", &D::one)
        .op("two", &D::two)
        .op("three", &D::three);
}

}  // namespace bp
