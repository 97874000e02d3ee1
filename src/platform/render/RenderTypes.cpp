/*
 * Hands one registry to the static reflect of each render component in turn, so the scene names
 * and fields stay defined beside each class.
 */
#include "platform/render/RenderTypes.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/Sky.h"

namespace bp {

// Only the choice of types and their order is settled here.
void registerRenderTypes(Registry& registry) {
    Camera::reflect(registry);
    MeshRenderer::reflect(registry);
    Light::reflect(registry);
    PostProcessVolume::reflect(registry);
    PostProcessLayer::reflect(registry);
    LineRenderer::reflect(registry);
    ParticleSystem::reflect(registry);
    Sky::reflect(registry);
}

}  // namespace bp
