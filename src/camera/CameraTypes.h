// Registration of the camera components with the type registry.
#pragma once

namespace bp {

class Registry;

void registerCameraTypes(Registry& registry);

}  // namespace bp
