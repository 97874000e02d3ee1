#include "camera/ViewClearance.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

namespace bp {

namespace {
// The ball stops this far short of what it meets, so the next sweep along the wall
// starts clear of it instead of touching (a touching start is not seen by a cast).
constexpr float kSkin = 0.03f;
// When the first choice is inside something after all (the followed body pressed into
// a wall), the camera is walked back along its track by this much per try.
constexpr float kBackStep = 0.05f;
// A point pushed out of the followed body is taken this much past the least gap.
constexpr float kPushMargin = 0.03f;
constexpr float kDegToRad = 3.14159265f / 180.f;

float tanHalf(float fovDegrees) { return std::tan(std::clamp(fovDegrees, 1.f, 179.f) * 0.5f * kDegToRad); }
}  // namespace

float nearPlaneReach(float nearClip, float fovDegrees, float aspect) {
    const float t = tanHalf(fovDegrees);
    return nearClip * std::sqrt(1.f + t * t * (1.f + aspect * aspect));
}

float nearPlaneWithin(float reach, float fovDegrees, float aspect) { return reach / nearPlaneReach(1.f, fovDegrees, aspect); }

float viewAspect(const Camera& camera, const Engine& engine) {
    const Vec4 r = camera.pixelRect(engine.screenSize());
    return r.z > 0.f && r.w > 0.f ? r.z / r.w : 16.f / 9.f;
}

void ViewClearance::addTrackPoint(const Vec3& p) {
    if (trackCount_ == 0) {
        track_[0] = p;
        trackCount_ = 1;
        trackLength_ = 0.f;
        return;
    }
    const float step = glm::length(p - track_[trackCount_ - 1]);
    if (step < 1e-5f) return;
    if (trackCount_ == track_.size()) {
        // Full: the newest point replaces the last, which keeps the track's end right.
        trackLength_ -= glm::length(track_[trackCount_ - 1] - track_[trackCount_ - 2]);
        --trackCount_;
        trackLength_ += glm::length(p - track_[trackCount_ - 1]);
        track_[trackCount_++] = p;
        return;
    }
    track_[trackCount_++] = p;
    trackLength_ += step;
}

Vec3 ViewClearance::alongTrack(float s) const {
    if (trackCount_ == 0) return Vec3(0.f);
    for (std::size_t i = 1; i < trackCount_; ++i) {
        const float len = glm::length(track_[i] - track_[i - 1]);
        if (s <= len) return track_[i - 1] + (track_[i] - track_[i - 1]) * (len > 0.f ? s / len : 0.f);
        s -= len;
    }
    return track_[trackCount_ - 1];
}

bool ViewClearance::sweepLeg(PhysicsWorld& world, const Vec3& to, const QueryOptions& q) {
    bool met = false;
    Vec3 from = track_[trackCount_ - 1];
    Vec3 goal = to;
    for (int i = 0; i <= kSlides; ++i) {
        const Vec3 move = goal - from;
        const float len = glm::length(move);
        if (len < 1e-4f) return met;
        const Vec3 dir = move / len;
        RaycastHit hit;
        if (!world.sphereCast(from, kViewBallRadius, dir, len, hit, q)) {
            addTrackPoint(goal);
            return met;
        }
        met = true;
        // Stopped off the face rather than short along the way, so a glancing touch
        // leaves room too.
        Vec3 stop = from + dir * hit.distance + hit.normal * kSkin;
        addTrackPoint(stop);
        // What is left of the way, with the part into the wall taken out: the ball
        // slides along the face.
        Vec3 rest = goal - stop;
        const float into = glm::dot(rest, hit.normal);
        if (into < 0.f) rest -= hit.normal * into;
        from = stop;
        goal = stop + rest;
    }
    return met;
}

Vec3 ViewClearance::Body::nearest(const Vec3& p) const {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return a + ab * t;
}

float ViewClearance::Body::gap(const Vec3& p) const { return glm::length(p - nearest(p)) - radius; }

bool ViewClearance::buildTrack(PhysicsWorld& world, const Vec3* path, std::size_t count, const QueryOptions& q,
                               const Body* body, std::size_t clearFrom) {
    trackCount_ = 0;
    addTrackPoint(path[0]);
    bool blocked = false;
    for (std::size_t i = 1; i < count; ++i) {
        blocked = sweepLeg(world, path[i], q) || blocked;
        // A point meant to stand beside the body that slid along a wall into it (the
        // shoulder, with the hero's back to the glass) is carried on out sideways.
        if (!body || i < clearFrom) continue;
        const Vec3 at = track_[trackCount_ - 1];
        const float gap = body->gap(at);
        if (gap >= kBodyGap + kPushMargin) continue;
        Vec3 out = at - body->nearest(at);
        const Vec3 axis = body->b - body->a;
        if (glm::dot(axis, axis) > 1e-8f) out -= axis * (glm::dot(out, axis) / glm::dot(axis, axis));
        if (glm::length(out) < 1e-3f) continue;
        blocked = sweepLeg(world, at + glm::normalize(out) * (kBodyGap + kPushMargin * 2.f - gap), q) || blocked;
    }
    return blocked;
}

// A ball that slid round a corner may have lost sight of where it started or slid into
// the body it follows, which the casts do not see, and a start inside a wall sees
// nothing at all: the nearest spot along the track where all is right, back towards
// the start first, else the clear one farthest from the body.
Vec3 ViewClearance::settle(PhysicsWorld& world, const QueryOptions& q, const Body* body, float s, float& gap) {
    const Vec3 origin = track_[0];
    auto clear = [&](const Vec3& at) {
        const Vec3 back = origin - at;
        RaycastHit hit;
        if (glm::length(back) > 1e-4f && world.raycast(at, back, glm::length(back), hit, q)) return false;
        return world.overlapSphere(at, kViewBallRadius, overlaps_, q) == 0;
    };
    const auto gapAt = [&](const Vec3& at) { return body ? body->gap(at) : kBodyGap; };
    Vec3 best = alongTrack(s);
    gap = gapAt(best);
    if (gap >= kBodyGap && clear(best)) return best;
    gap = -1e9f;
    auto consider = [&](float t) {
        const Vec3 at = alongTrack(t);
        const float g = gapAt(at);
        if (g <= gap || !clear(at)) return false;
        best = at;
        gap = g;
        return g >= kBodyGap;
    };
    for (float t = s - kBackStep; t > 0.f; t -= kBackStep)
        if (consider(t)) return best;
    for (float t = s + kBackStep; t < trackLength_; t += kBackStep)
        if (consider(t)) return best;
    return best;
}

Vec3 ViewClearance::place(PhysicsWorld& world, const Path& path, const Object* ignore, const Body* body, float dt,
                          float easeRate, const Path* otherPath) {
    const std::size_t count = std::min(path.count, kMaxPoints);
    if (count == 0) return Vec3(0.f);
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = ignore;

    const bool blocked = buildTrack(world, path.points, count, q, body, path.clearFrom);
    // Pulled in at once; let out again gradually, along this frame's track, which the
    // sweeps found clear all the way.
    float s = trackLength_;
    if (held_ && reach_ < s) s = reach_ + (s - reach_) * (1.f - std::exp(-easeRate * std::max(dt, 0.f)));
    held_ = blocked || s < trackLength_ - 1e-3f;
    reach_ = s;

    // Squeezed (the hero's back and shoulder on two walls at a corner) the other way
    // round may have room. Such a correction is not eased: it is only needed while
    // squeezed, and never for long.
    float gap = 0.f;
    const Vec3 at = settle(world, q, body, s, gap);
    if (gap >= kBodyGap || !otherPath || otherPath->count == 0) return at;
    buildTrack(world, otherPath->points, std::min(otherPath->count, kMaxPoints), q, body, otherPath->clearFrom);
    float otherGap = 0.f;
    const Vec3 other = settle(world, q, body, trackLength_, otherGap);
    return otherGap > gap ? other : at;
}

}  // namespace bp
