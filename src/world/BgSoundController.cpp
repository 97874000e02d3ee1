#include "world/BgSoundController.h"

#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace bp {

Ref<BgSoundController> BgSoundController::instance;

void BgSoundController::onCreate() {
    if (BgSoundController* kept = instance.get(); kept && kept != this) {
        // Switched off first so its audio source never starts: the copy must not be
        // heard for the one frame before it goes.
        object().setActive(false);
        scene().destroy(object());
        return;
    }
    instance = this;
    scene().keepAcrossLoads(object());
}

void BgSoundController::reflect(Registry& r) {
    r.add<BgSoundController>("BgSoundController").op("Instance", &BgSoundController::instanceQuery);
}

}  // namespace bp
