#include "world/ArrowRoute.h"

#include "camera/MyLookAt.h"
#include "mission/GamePlayManager.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace bp {

namespace {
Vec3 flat(const Vec3& v) { return {v.x, 0.f, v.z}; }
}  // namespace

int ArrowRoute::pointCount() const {
    const Object* p = path.get();
    return p ? static_cast<int>(p->children().size()) : 0;
}

Vec3 ArrowRoute::point(int i) const { return path->children()[static_cast<std::size_t>(i)]->transform().position(); }

void ArrowRoute::onStart() {
    if (const Object* f = follower.get()) from_ = f->transform().position();
}

bool ArrowRoute::passed(int i, const Vec3& at) const {
    const Vec3 p = flat(point(i));
    const Vec3 here = flat(at);
    if (glm::length(here - p) <= reachRadius) return true;
    const Vec3 leg = p - flat(i == 0 ? from_ : point(i - 1));
    if (glm::dot(leg, leg) > 1e-6f && glm::dot(here - p, leg) > 0.f) return true;
    // Nearer what comes after it than the point itself is: the follower went round
    // by another way (a corner cut, a lawn crossed), and pointing him back at the
    // point would only turn him round.
    const Object* after = i + 1 < pointCount() ? path->children()[static_cast<std::size_t>(i + 1)].get() : goal.get();
    if (!after) return false;
    const Vec3 q = flat(after->transform().position());
    return glm::length(here - q) < glm::length(p - q);
}

void ArrowRoute::onUpdate(float /*dt*/) {
    if (done_) return;
    GamePlayManager* g = gpm.get();
    const Object* f = follower.get();
    if (!g || !f) return;
    const Vec3 at = f->transform().position();
    const int n = pointCount();
    while (next_ < n && passed(next_, at)) ++next_;
    if (next_ < n) {
        // Each frame, not on a change only: whatever pointed the arrows at itself when
        // it started (a destination point, a damageable car) is not the way to go yet.
        MyLookAt::retarget(g->arrow, path->children()[static_cast<std::size_t>(next_)].get());
        return;
    }
    if (Object* end = goal.get()) MyLookAt::retarget(g->arrow, end);
    done_ = true;
}

void ArrowRoute::reflect(Registry& r) {
    using A = ArrowRoute;
    r.add<A>("ArrowRoute")
        .field("gpm", &A::gpm)
        .field("follower", &A::follower)
        .field("path", &A::path)
        .field("goal", &A::goal)
        .field("reachRadius", &A::reachRadius);
}

}  // namespace bp
