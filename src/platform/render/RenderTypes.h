// Registers the render layer's components (Camera, MeshRenderer, Light,
// PostProcessVolume, PostProcessLayer, LineRenderer, ParticleSystem, Sky) by the
// names scene files use.
#pragma once

namespace bp {

class Registry;

void registerRenderTypes(Registry& registry);

}  // namespace bp
