/*
 * Hands the registry to each component type's own reflect; a new navigation component needs a call
 * here.
 */
#include "platform/nav/NavTypes.h"

#include "platform/nav/ConstantMotion.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/PathMover.h"

namespace bp {

void registerNavTypes(Registry& registry) {
    NavAgent::reflect(registry);
    PathMover::reflect(registry);
    ConstantMotion::reflect(registry);
}

}  // namespace bp
