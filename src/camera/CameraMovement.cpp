#include "camera/CameraMovement.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Input.h"

namespace bp {

void CameraMovement::onUpdate(float dt) {
    const Input& in = engine().input();
    Transform& t = transform();

    const float pace = !fastKey.empty() && in.held(fastKey) ? fastFactor : 1.f;

    // The wheel is read per frame, not per second, so it still works while paused.
    const float s = in.axis("Mouse ScrollWheel");
    if (s != 0.f) t.translate(Vec3(0.f, s * zoomSpeed * pace, s * zoomSpeed * pace));

    const float step = speed * pace * dt;
    if (in.held("Right")) t.translate(kRight * step);
    if (in.held("Left")) t.translate(-kRight * step);
    if (in.held("Up")) t.translate(kForward * step);
    if (in.held("Down")) t.translate(-kForward * step);

    if (in.held("Pointer")) {
        // A drag is what the finger moved in the frame: times the frame's duration it
        // would turn the view less on a fast phone. It turns as a 60 frames a second
        // frame does, and not at all while paused.
        const float perDrag = dt > 0.f ? 1.f / 60.f : 0.f;
        rotationX += in.axis("Mouse X") * sensX * perDrag;
        rotationY += in.axis("Mouse Y") * sensY * perDrag;
        // Two plain bounds, not std::clamp: that is undefined for limits set the wrong way round.
        rotationY = rotationY < minY ? minY : rotationY;
        rotationY = rotationY > maxY ? maxY : rotationY;
        t.setLocalEulerAngles(Vec3(-rotationY, rotationX, 0.f));
    }
}

void CameraMovement::reflect(Registry& r) {
    using C = CameraMovement;
    r.add<C>("CameraMovement")
        .field("speed", &C::speed)
        .field("zoomSpeed", &C::zoomSpeed)
        .field("minY", &C::minY)
        .field("maxY", &C::maxY)
        .field("sensX", &C::sensX)
        .field("sensY", &C::sensY)
        .field("fastKey", &C::fastKey)
        .field("fastFactor", &C::fastFactor)
        .field("rotationY", &C::rotationY)
        .field("rotationX", &C::rotationX);
}

}  // namespace bp
