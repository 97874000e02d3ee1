#include "camera/TargetMarker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "camera/MyLookAt.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace bp {

namespace {
constexpr float kRadToDeg = 57.2957795f;

void setShown(const Ref<Object>& o, bool shown) {
    if (Object* obj = o.get(); obj && obj->activeSelf() != shown) obj->setActive(shown);
}

void placeAt(const Ref<Object>& o, Vec2 at) {
    if (Object* obj = o.get())
        if (auto* rect = obj->getComponent<UiRect>()) rect->anchoredPosition = at;
}
}  // namespace

void TargetMarker::hide() {
    setShown(marker, false);
    setShown(pointer, false);
    setShown(pointerText, false);
    markerShown_ = pointerShown_ = false;
    shownMetres_ = -1;
}

void TargetMarker::onDisable() { hide(); }

void TargetMarker::showDistance(const Ref<Object>& text, int metres) {
    Object* o = text.get();
    if (!o) return;
    auto* t = o->getComponentInChildren<UiText>(true);
    if (!t) return;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d m", metres);
    // Written only when it reads differently: the string keeps its storage.
    if (t->text != buf) t->text.assign(buf);
}

void TargetMarker::onLateUpdate(float /*dt*/) {
    const Object* arrowObject = arrow.get();
    const MyLookAt* look = arrowObject ? arrowObject->getComponent<MyLookAt>() : nullptr;
    const Object* target = look ? look->target.get() : nullptr;
    Object* viewObject = view.get();
    const Camera* cam = viewObject ? viewObject->getComponent<Camera>() : nullptr;
    const Canvas* canvas = object().getComponentInParent<Canvas>();
    if (!target || !arrowObject->activeInHierarchy() || !cam || !viewObject->activeInHierarchy() || !canvas) {
        hide();
        return;
    }

    const Vec3 goal = target->transform().position();
    Vec3 origin = viewObject->transform().position();
    for (const Ref<Object>& f : from)
        if (const Object* o = f.get(); o && o->activeInHierarchy()) {
            origin = o->transform().position();
            break;
        }
    shownMetres_ = static_cast<int>(std::lround(glm::length(goal - origin)));

    // Reference pixels, y up from the bottom left, as the canvas lays out.
    const Vec2 screen = engine().screenSize();
    const float scale = canvas->scaleFor(screen);
    const Vec2 size = screen / scale;
    const Vec3 over = goal + kUp * raise;
    const Vec3 sp = cam->worldToScreenPoint(over, screen);
    const Vec2 at{sp.x / scale, (screen.y - sp.y) / scale};
    // The inner rectangle the ring and the pointer keep to: the margin from the
    // sides and the bottom, the top one from the top (the timer's row).
    const Vec2 low{edgeMargin, edgeMargin};
    const Vec2 high = glm::max(size - Vec2(edgeMargin, topMargin), low + Vec2(2.f));
    const Vec2 middle = (low + high) * 0.5f;
    const Vec2 half = (high - low) * 0.5f;
    const bool inFront = sp.z > cam->nearValue();
    const bool onScreen = inFront && std::abs(at.x - middle.x) <= half.x && std::abs(at.y - middle.y) <= half.y;

    if (onScreen) {
        setShown(pointer, false);
        setShown(pointerText, false);
        setShown(marker, true);
        placeAt(marker, at);
        showDistance(markerText, shownMetres_);
        markerShown_ = true;
        pointerShown_ = false;
        placedAt_ = at;
        return;
    }

    // Which way round: in front, from the middle of the screen towards where the
    // target would be drawn; behind, to its side, or down (turn round) when it is
    // lower or straight behind. A projection of a point behind would come out mirrored.
    Vec2 dir = at - middle;
    if (!inFront) {
        const Transform& t = viewObject->transform();
        const Vec3 local = glm::inverse(t.drawnRotation()) * (over - t.drawnPosition());
        dir = Vec2(local.x, std::min(local.y, 0.f));
    }
    if (glm::length(dir) < 1e-4f) dir = Vec2(0.f, -1.f);  // straight behind: turn round
    dir = glm::normalize(dir);
    // Out from the middle until the first side of the inner rectangle.
    const float tx = std::abs(dir.x) > 1e-6f ? half.x / std::abs(dir.x) : 1e9f;
    const float ty = std::abs(dir.y) > 1e-6f ? half.y / std::abs(dir.y) : 1e9f;
    const Vec2 edge = middle + dir * std::min(tx, ty);

    setShown(marker, false);
    setShown(pointer, true);
    setShown(pointerText, true);
    placeAt(pointer, edge);
    placeAt(pointerText, edge - dir * textInset);
    pointerAngle_ = std::atan2(dir.y, dir.x) * kRadToDeg;
    if (Object* p = pointer.get()) {
        images_.clear();
        p->getComponentsInChildren(images_, true);
        for (UiImage* image : images_) image->angle = pointerAngle_;
    }
    showDistance(pointerText, shownMetres_);
    markerShown_ = false;
    pointerShown_ = true;
    placedAt_ = edge;
}

void TargetMarker::reflect(Registry& r) {
    using T = TargetMarker;
    r.add<T>("TargetMarker")
        .field("arrow", &T::arrow)
        .field("view", &T::view)
        .field("from", &T::from)
        .field("marker", &T::marker)
        .field("markerText", &T::markerText)
        .field("pointer", &T::pointer)
        .field("pointerText", &T::pointerText)
        .field("raise", &T::raise)
        .field("edgeMargin", &T::edgeMargin)
        .field("topMargin", &T::topMargin)
        .field("textInset", &T::textInset)
        .op("distanceShown", &T::distanceShown)
        .op("markerShown", &T::markerShown)
        .op("pointerShown", &T::pointerShown)
        .op("placedX", &T::placedX)
        .op("placedY", &T::placedY)
        .op("pointerAngle", &T::pointerAngle);
}

}  // namespace bp
