/*
 * Passes one registry to the static reflect of each camera component listed, so a single call
 * registers them all. A further component needs its header and its own line here to be registered
 * along with the rest.
 */
#include "camera/CameraTypes.h"

#include "camera/CameraMovement.h"
#include "camera/CameraShake.h"
#include "camera/CarChaseCamera.h"
#include "camera/FreeLookSwitch.h"
#include "camera/LookAtMe.h"
#include "camera/MyLookAt.h"
#include "camera/OrbitCam.h"
#include "camera/TargetMarker.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Registry.h"

namespace bp {

void registerCameraTypes(Registry& registry) {
    ThirdPersonOrbitCamBasic::reflect(registry);
    OrbitCam::reflect(registry);
    CameraMovement::reflect(registry);
    MyLookAt::reflect(registry);
    LookAtMe::reflect(registry);
    FreeLookSwitch::reflect(registry);
    CarChaseCamera::reflect(registry);
    CameraShake::reflect(registry);
    TargetMarker::reflect(registry);
}

}  // namespace bp
