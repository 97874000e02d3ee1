#include "actors/StrikeAim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "actors/BasicBehaviour.h"
#include "actors/Fighters.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bp {

namespace {

// A fighter much higher or lower than the hero (a roof above the street) is no
// punch's: the fist swings level.
constexpr float kPunchHeightReach = 1.5f;
// How much being off the middle of the view weighs against nearness when choosing:
// this many degrees off count as far again.
constexpr float kPunchOffDeg = 180.f;
constexpr float kThrowOffDeg = 30.f;
// A fighter struck at within this many seconds counts as this much nearer.
constexpr double kFollowUpSec = 3.0;
constexpr float kFollowUpShare = 0.5f;

Vec3 flat(const Vec3& v) { return Vec3(v.x, 0.f, v.z); }

Vec3 flatUnit(const Vec3& v) {
    const Vec3 f = flat(v);
    const float len = glm::length(f);
    return len > 1e-5f ? f / len : Vec3(0.f);
}

// Degrees between two flat directions; 180 when either is zero.
float degreesBetween(const Vec3& a, const Vec3& b) {
    const Vec3 ua = flatUnit(a), ub = flatUnit(b);
    if (ua == Vec3(0.f) || ub == Vec3(0.f)) return 180.f;
    return glm::degrees(std::acos(std::clamp(glm::dot(ua, ub), -1.f, 1.f)));
}

}  // namespace

void StrikeAim::onStart() { manager_ = getComponent<BasicBehaviour>(); }

Object* StrikeAim::pick(float range, bool needSight) const {
    const Vec3 hero = transform().position();
    const Vec3 facing = transform().forward();
    const Object* cam = manager_ ? manager_->playerCamera.get() : nullptr;
    const Vec3 camPos = cam ? cam->transform().position() : hero;
    const Vec3 view = cam ? cam->transform().forward() : facing;
    PhysicsWorld* world = engine().system<PhysicsWorld>();
    const Object* last = lastTarget_.get();

    Object* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    scene().forEachObject([&](Object& o) {
        if (!standingFighter(o)) return;
        const Vec3 at = o.transform().position();
        const float d = glm::length(flat(at - hero));
        if (d > range) return;
        if (!needSight && std::abs(at.y - hero.y) > kPunchHeightReach) return;
        // A throw goes by the view alone, as a player aims it; a punch also at whom
        // the hero faces, where the stick has turned him.
        const float inView = degreesBetween(view, at - camPos);
        const float off = needSight ? inView : std::min(inView, degreesBetween(facing, at - hero));
        if (off > coneDeg) return;
        // Nearest first; of two about as near, the one nearer the middle of the view.
        // A throw reaches far, and a player points the view at whom he throws at:
        // there being off the middle counts for more.
        float score = d * (1.f + off / (needSight ? kThrowOffDeg : kPunchOffDeg));
        // One struck a moment ago and still in front is struck again: a player
        // following up means the same man, not whoever came a step nearer.
        if (&o == last && scene().now() - lastAt_ <= kFollowUpSec) score *= kFollowUpShare;
        if (score >= bestScore) return;
        // What he can see of the fighter from his chest: over a low wall his head will do.
        if (needSight && world && !fighterInSight(o, hero + kUp * 1.2f, *world, &object(), sightHits_)) return;
        bestScore = score;
        best = &o;
    });
    return best;
}

void StrikeAim::hold(float seconds) {
    holdUntil_ = scene().now() + seconds;
    if (target_) {
        lastTarget_ = target_;
        lastAt_ = scene().now();
    }
}

void StrikeAim::aimPunch() {
    target_ = pick(punchRange, false);
    direction_ = Vec3(0.f);
    lunge_ = target_ != nullptr;
    hold(punchHoldSec);
}

void StrikeAim::aimThrow() {
    target_ = pick(throwRange, true);
    lunge_ = false;
    direction_ = Vec3(0.f);
    if (!target_) {
        const Object* cam = manager_ ? manager_->playerCamera.get() : nullptr;
        direction_ = flatUnit(cam ? cam->transform().forward() : transform().forward());
    }
    hold(throwHoldSec);
}

Object* StrikeAim::target() const {
    Object* t = target_.get();
    return t && scene().now() <= holdUntil_ && standingFighter(*t) ? t : nullptr;
}

Vec3 StrikeAim::aimDirection() const {
    if (scene().now() > holdUntil_) return Vec3(0.f);
    if (const Object* t = target()) return flatUnit(t->transform().position() - transform().position());
    return direction_;
}

void StrikeAim::onFixedUpdate(float dt) {
    if (scene().now() > holdUntil_) return;
    BasicBehaviour* m = manager_.get();
    RigidBody* body = m ? m->GetRigidBody() : nullptr;
    if (!body || body->isKinematic) return;
    const Vec3 dir = aimDirection();
    if (dir == Vec3(0.f)) return;

    // Turned at turnSpeed, and the manager told, so the standing hero's turn back to
    // his last direction keeps this one.
    const Quat want = lookRotation(dir);
    const Quat now = body->rotation();
    const float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(now) * want)));
    const float stepDeg = turnSpeed * dt;
    body->moveRotation(angle <= stepDeg || angle < 1e-3f ? want : glm::slerp(now, want, stepDeg / angle));
    m->SetLastDirection(dir);

    const Object* t = target();
    if (!lunge_ || !t || !m->IsGrounded()) return;
    const float gap = glm::length(flat(t->transform().position() - transform().position())) - strikeDistance;
    const Vec3 v = body->velocity();
    if (gap <= 0.f) {
        // Close enough: he stands to strike.
        lunge_ = false;
        body->setVelocity(Vec3(0.f, v.y, 0.f));
        return;
    }
    const Vec3 step = dir * std::min(lungeSpeed, gap / dt);
    body->setVelocity(Vec3(step.x, v.y, step.z));
}

void StrikeAim::reflect(Registry& registry) {
    using S = StrikeAim;
    registry.add<S>("StrikeAim")
        .field("punchRange", &S::punchRange)
        .field("throwRange", &S::throwRange)
        .field("coneDeg", &S::coneDeg)
        .field("strikeDistance", &S::strikeDistance)
        .field("lungeSpeed", &S::lungeSpeed)
        .field("turnSpeed", &S::turnSpeed)
        .field("punchHoldSec", &S::punchHoldSec)
        .field("throwHoldSec", &S::throwHoldSec)
        .op("aimPunch", &S::aimPunch)
        .op("aimThrow", &S::aimThrow)
        .op("target", &S::target);
}

}  // namespace bp
