/*
 * Registers the component by name, with no fields to load.
 */
#include "platform/render/PostProcessLayer.h"

#include "platform/core/Registry.h"

namespace bp {

void PostProcessLayer::reflect(Registry& r) { r.add<PostProcessLayer>("PostProcessLayer"); }

}  // namespace bp
