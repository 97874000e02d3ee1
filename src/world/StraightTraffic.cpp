/*
 * Rebuilds the local rotation from its yaw alone: local angles (10, 90, 5) become (0, 90, 0).
 */
#include "world/StraightTraffic.h"

#include "platform/core/Registry.h"

namespace bp {

void StraightTraffic::onUpdate(float /*dt*/) {
    Transform& t = transform();
    t.setLocalEulerAngles(Vec3(0.f, t.localEulerAngles().y, 0.f));
}

void StraightTraffic::reflect(Registry& r) { r.add<StraightTraffic>("StraightTraffic"); }

}  // namespace bp
