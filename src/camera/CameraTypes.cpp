#include "camera/CameraTypes.h"

#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Registry.h"

namespace bp {

void registerCameraTypes(Registry& registry) { ThirdPersonOrbitCamBasic::reflect(registry); }

}  // namespace bp
