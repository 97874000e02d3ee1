#include "mission/HeartBeat.h"

#include "mission/GamePlayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace bp {

void HeartBeat::onStart() { gpm = scene().findComponent<GamePlayManager>(); }

void HeartBeat::onUpdate(float) {
    // On the frame's real duration, not the scaled one: the trace keeps beating under
    // the pause panel, at the same pace whatever the frame rate.
    transform().translate(Vec3(x, y, z) * (engine().clock().unscaledDeltaTime * 60.f), true);
}

void HeartBeat::onContactBegin(const Contact&) { emitSpark(); }

void HeartBeat::emitSpark() {
    if (!spark) return;
    // The template's offset is taken in the trace's own frame, then the copy is let
    // go so it stays where the touch happened while the trace moves on.
    const Transform& self = transform();
    const Transform& t = spark->transform();
    Object& copy = scene().instantiate(*spark, self.transformPoint(t.localPosition()),
                                       self.rotation() * t.localRotation(), &object());
    copy.setParent(nullptr, true);
    scene().destroy(copy, kSparkLifeSec);
}

void HeartBeat::reflect(Registry& registry) {
    registry.add<HeartBeat>("HeartBeat")
        .field("gpm", &HeartBeat::gpm)
        .field("speed", &HeartBeat::speed)
        .field("x", &HeartBeat::x)
        .field("y", &HeartBeat::y)
        .field("z", &HeartBeat::z)
        .field("spark", &HeartBeat::spark)
        .op("emitSpark", &HeartBeat::emitSpark);
}

}  // namespace bp
