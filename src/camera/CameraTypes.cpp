#include "camera/CameraTypes.h"

#include "camera/OrbitCam.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Registry.h"

namespace bp {

void registerCameraTypes(Registry& registry) {
    ThirdPersonOrbitCamBasic::reflect(registry);
    OrbitCam::reflect(registry);
}

}  // namespace bp
