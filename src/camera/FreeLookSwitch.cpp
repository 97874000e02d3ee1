/*
 * Flips the free-look camera object between active and inactive, from the key polled each frame or
 * through the registered toggleFreeLook op, and places it near the followed object before
 * switching it on.
 */
#include "camera/FreeLookSwitch.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Input.h"

namespace bp {

void FreeLookSwitch::onUpdate(float /*dt*/) {
    if (!key.empty() && engine().input().pressed(key)) toggleFreeLook();
}

void FreeLookSwitch::toggleFreeLook() {
    Object* cam = freeLookCamera.get();
    if (!cam) return;
    const bool on = !cam->activeSelf();
    if (on)
        if (Object* f = follow.get()) {
            const Vec3 at = f->transform().position();
            // With the default offset and `follow` at (10, 0, 5), the camera starts at (10, 30,
            // -25).
            cam->transform().setPosition(at + offset);
            cam->transform().lookAt(at, kUp);
        }
    cam->setActive(on);
}

void FreeLookSwitch::reflect(Registry& r) {
    using F = FreeLookSwitch;
    r.add<F>("FreeLookSwitch")
        .field("freeLookCamera", &F::freeLookCamera)
        .field("follow", &F::follow)
        .field("offset", &F::offset)
        .field("key", &F::key)
        .op("toggleFreeLook", &F::toggleFreeLook);
}

}  // namespace bp
