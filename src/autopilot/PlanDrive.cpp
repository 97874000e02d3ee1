// The plan at the wheel: a path over the navigation mesh (the streets and bridges are
// on it) to the arrow's target; steer for a point some metres down it, further the
// faster the car goes; a speed for the bends to come; a line beside the path when
// something stands in the lane; backing off a little when held up.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autopilot/Perception.h"
#include "autopilot/Plan.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"

namespace bp {

namespace {
// Speeds for the bend to come (metres a second): sharp, gentle, straight; and near the goal.
constexpr float kSharpBendSpeed = 5.f, kBendSpeed = 8.f, kStraightSpeed = 14.f, kSwerveSpeed = 7.f;
constexpr float kSharpBendDeg = 50.f, kBendDeg = 20.f;
constexpr float kBendLookMetres = 25.f;
// Full lock is wanted this many degrees off the heading.
constexpr float kFullLockDeg = 35.f;
// The lane's lines beside the path, metres.
constexpr float kNearLane = 3.5f, kFarLane = 5.5f;
}  // namespace

void Planner::planDrive(const Sight& s, double now, Plan& plan) {
    Object* goalObject = s.arrowTarget;
    if (!goalObject) return;
    plan.phase = Phase::Drive;
    const Vec3 goal = goalObject->transform().position();
    if (goalObject != goalObject_) {
        goalObject_ = goalObject;
        planSec_ = -10.0;
        bestDist_ = 1e9f;
        bestSec_ = now;
        habits_.newGoal();
        diary_.say(now, "drive to " + goalObject->name());
    }
    planRoad(s, goal, now);
    std::size_t segment = 0;
    const Vec3 look = lookAhead(s, segment);
    float err = yawBetween(s.carFacing, flatDir(look - s.carAt));
    float speed = bendAhead(s, segment, err);
    const float toGoal = flatLength(goal - s.carAt);
    if (toGoal < 20.f) speed = std::min(speed, kSharpBendSpeed);
    clearLane(s, look, speed);
    if (swerve_ != 0.f) {
        const Vec3 side = rightOf(flatDir(look - s.carAt));
        err = yawBetween(s.carFacing, flatDir(look + side * swerve_ - s.carAt));
        speed = std::min(speed, kSwerveSpeed);
    }

    // Held up (against a wall, a kerb, a car): back off a little, wheels the other way.
    if (toGoal < bestDist_ - 1.f) {
        bestDist_ = toGoal;
        bestSec_ = now;
    }
    if (now - bestSec_ > 3.0 && now > reverseUntilSec_) {
        reverseUntilSec_ = now + 1.5;
        reverseSteer_ = err > 0.f ? -1.f : 1.f;
        bestSec_ = now + 1.5;
        ++counts_.stuck;
        diary_.say(now, "held up: back off");
    }
    if (now < reverseUntilSec_) {
        plan.pedal = -1.f;
        plan.steer = reverseSteer_;
        return;
    }
    plan.pedal = s.carSpeed < speed - 1.f ? 1.f : s.carSpeed > speed + 2.f ? -0.6f : 0.25f;
    plan.steer = std::clamp(err / kFullLockDeg, -1.f, 1.f);
    if (tracing_ && now >= traceSec_) {
        traceSec_ = now + 0.5;
        char line[200];
        std::snprintf(line, sizeof line, "trace car (%.1f %.1f %.1f) fwd (%.2f %.2f) speed %.1f target %.1f err %.0f look (%.1f %.1f) corners %zu",
                      s.carAt.x, s.carAt.y, s.carAt.z, s.carFacing.x, s.carFacing.z, s.carSpeed, speed, err, look.x, look.z,
                      corners_.size());
        diary_.say(now, line);
    }
}

void Planner::planRoad(const Sight& s, const Vec3& goal, double now) {
    NavigationSystem* nav = s.engine->system<NavigationSystem>();
    if (!nav || nav->mesh().empty() || now - planSec_ <= 1.0) return;
    planSec_ = now;
    const Vec3 ext(4.f, 3.f, 4.f);
    const NavPoint from = nav->mesh().nearest(s.carAt, ext), to = nav->mesh().nearest(goal, ext);
    corners_.clear();
    if (from.valid() && to.valid()) nav->mesh().findPath(from.position, to.position, corners_);
    corner_ = 0;
}

// The point to steer for: further down the path the faster the car goes, so a slow
// turn keeps to the path round a corner instead of cutting it. `segment` is the
// path's segment the car is on.
Vec3 Planner::lookAhead(const Sight& s, std::size_t& segment) const {
    const Vec3 pos = s.carAt;
    segment = 0;
    if (corners_.size() < 2) return s.arrowTarget->transform().position();
    float best = 1e9f;
    Vec3 onPath = corners_[0];
    for (std::size_t k = 0; k + 1 < corners_.size(); ++k) {
        const Vec3 a = flat(corners_[k]), b = flat(corners_[k + 1]);
        const Vec3 ab = b - a;
        const float l2 = glm::dot(ab, ab);
        const float u = l2 > 1e-6f ? std::clamp(glm::dot(flat(pos) - a, ab) / l2, 0.f, 1.f) : 0.f;
        const Vec3 p = a + ab * u;
        const float d = flatLength(flat(pos) - p);
        if (d < best) {
            best = d;
            onPath = p;
            segment = k + 1;
        }
    }
    float left = std::clamp(std::fabs(s.carSpeed) * 1.2f, 6.f, 14.f);
    Vec3 prev = onPath;
    for (std::size_t i = segment; i < corners_.size(); ++i) {
        const float seg = flatLength(corners_[i] - prev);
        if (seg >= left) return prev + (flat(corners_[i]) - prev) * (left / seg);
        left -= seg;
        prev = flat(corners_[i]);
    }
    return corners_.back();
}

// The bend to come decides the speed: what the path does over the next 25 m.
float Planner::bendAhead(const Sight& s, std::size_t segment, float headingErr) const {
    float bend = std::fabs(headingErr);
    Vec3 prev = s.carAt;
    float ahead = 0.f;
    Vec3 dir = s.carFacing;
    std::size_t i = segment;
    while (i < corners_.size() && flatLength(corners_[i] - s.carAt) < 3.f) ++i;
    for (; i < corners_.size() && ahead < kBendLookMetres; ++i) {
        const float seg = flatLength(corners_[i] - prev);
        if (seg < 3.f) continue;
        const Vec3 d = flatDir(corners_[i] - prev);
        bend = std::max(bend, std::fabs(yawBetween(dir, d)));
        dir = d;
        ahead += seg;
        prev = corners_[i];
    }
    return bend > kSharpBendDeg ? kSharpBendSpeed : bend > kBendDeg ? kBendSpeed : kStraightSpeed;
}

// What stands in the lane (traffic, roadworks): a line beside the path that is clear,
// the path itself first, then the current line, then the nearer side (the habit's
// first). None clear: the speed drops to nothing. True when a line was found.
bool Planner::clearLane(const Sight& s, const Vec3& look, float& speed) {
    PhysicsWorld* physics = s.engine->system<PhysicsWorld>();
    if (!physics) return false;
    const Object* goalObject = s.arrowTarget;
    auto hits = [&](const Vec3& from, const Vec3& dir, float len, bool triggers) {
        QueryOptions q;
        q.includeTriggers = triggers;
        q.ignore = s.car;
        RaycastHit hit;
        if (!physics->sphereCast(from, 1.0f, dir, len, hit, q) || !hit.object) return false;
        // The road's own rise and the kerbs are driven over.
        if (!hit.isTrigger && hit.normal.y > 0.7f) return false;
        if (hit.object == goalObject || hit.object->isDescendantOf(*goalObject)) return false;
        // Of the triggers only the roadworks' barrier and the river's water end the drive.
        return !hit.isTrigger || hit.object->compareTag("obstacle") || hit.object->compareTag("Water");
    };
    auto clearTo = [&](const Vec3& to) {
        const Vec3 d = flatDir(to - s.carAt);
        const float len = flatLength(to - s.carAt) + 2.f;
        const Vec3 from = s.carAt + Vec3(0.f, 0.9f, 0.f);
        return !hits(from, d, len, false) && !hits(from, d, len, true);
    };
    const Vec3 side = rightOf(flatDir(look - s.carAt));
    const float first = habits_.side();
    const float offsets[] = {0.f, swerve_, -kNearLane * first, kNearLane * first, -kFarLane * first, kFarLane * first};
    for (float off : offsets) {
        if (!clearTo(look + side * off)) continue;
        if (off != swerve_) diary_.say(s.engine->clock().now, off == 0.f ? "back on the path" : "swerve round what is ahead");
        swerve_ = off;
        return true;
    }
    speed = 0.f;
    return false;
}

}  // namespace bp
