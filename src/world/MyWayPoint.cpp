#include "world/MyWayPoint.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"

namespace bp {

int MyWayPoint::pointCount() const {
    const Object* p = path.get();
    return p ? static_cast<int>(p->children().size()) : 0;
}

Object* MyWayPoint::currentPoint() {
    const int n = pointCount();
    if (n == 0) return nullptr;
    // A scene (or script) may leave num past the path's end; the walker heads for the
    // nearest end rather than reading past it.
    num = std::clamp(num, 0, n - 1);
    return path->children()[static_cast<std::size_t>(num)].get();
}

void MyWayPoint::onStart() { num = reverse ? pointCount() - 1 : 0; }

void MyWayPoint::onUpdate(float /*dt*/) {
    Object* point = currentPoint();
    if (!point) return;
    const float distance = glm::length(point->transform().position() - transform().position());
    if (!go) return;
    if (distance > minDistance) {
        Move();
        return;
    }
    const int n = pointCount();
    if (rand) {
        // Picks stay inside the path even when `waypoints` lists more entries than
        // the path has points; an empty list draws among the path's points.
        const int picks = waypoints.empty() ? n : std::min(static_cast<int>(waypoints.size()), n);
        num = engine().random().range(0, picks);
        return;
    }
    if (reverse) {
        num = num == 0 ? n - 1 : num - 1;
        return;
    }
    if (num + 1 == n) {
        go = false;
        num = 0;
    } else {
        ++num;
    }
}

void MyWayPoint::Move() {
    Object* point = currentPoint();
    if (!point) return;
    Transform& t = transform();
    t.lookAt(point->transform().position(), kUp);
    // The frame's scaled duration, so a pause holds the walker and a binding may call this too.
    t.translate(t.forward() * (speed * engine().clock().deltaTime));
}

void MyWayPoint::reflect(Registry& r) {
    using W = MyWayPoint;
    r.add<W>("MyWayPoint")
        .field("waypoints", &W::waypoints)
        .field("path", &W::path)
        .field("num", &W::num)
        .field("minDistance", &W::minDistance)
        .field("speed", &W::speed)
        .field("rand", &W::rand)
        .field("go", &W::go)
        .field("reverse", &W::reverse)
        .op("Move", &W::Move);
}

}  // namespace bp
