#include "world/BgSoundController.h"

#include "platform/core/Engine.h"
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
    // Only a root object can be kept by itself: keeping the root above a nested
    // music object would keep everything under it (a whole menu backdrop) as well.
    if (object().parent()) {
        engine().log().warning("BgSoundController: \"" + object().name() +
                               "\" is not at the root of its scene, so it plays for this scene only");
        return;
    }
    scene().keepAcrossLoads(object());
}

void BgSoundController::reflect(Registry& r) {
    r.add<BgSoundController>("BgSoundController").op("Instance", &BgSoundController::instanceQuery);
}

}  // namespace bp
