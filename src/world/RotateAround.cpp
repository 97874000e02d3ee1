/*
 * Settles the centre once at start, then swings the object round it by an angle proportional to
 * each frame's dt.
 */
#include "world/RotateAround.h"

#include "platform/core/Registry.h"

namespace bp {

void RotateAround::onStart() {
    if (Object* t = target.get()) point = t->transform().position();
    transform().lookAt(point, kUp);
}

void RotateAround::onUpdate(float dt) {
    // At the default speedMod a frame of 0.02 s turns 0.02 * 20 * 10 = 4 degrees.
    if (dt != 0.f) transform().rotateAround(point, kUp, dt * kDegreesPerSecond * speedMod);
}

void RotateAround::reflect(Registry& r) {
    using R = RotateAround;
    r.add<R>("RotateAround").field("target", &R::target).field("speedMod", &R::speedMod).field("point", &R::point);
}

}  // namespace bp
