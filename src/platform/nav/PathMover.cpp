/*
 * Spends each frame's travel distance along the straight segments between the path's child
 * objects, then turns the object toward its latest heading. onStart picks the first target;
 * onUpdate advances it and, past the last point, either wraps to 0 or sets finished_, which ends
 * all later movement. Point count and positions are read afresh each frame, so no copy of the path
 * is kept.
 */
#include "platform/nav/PathMover.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace bp {

namespace {
// Points closer than this count as reached; it keeps float round-off from
// leaving a sliver of a segment that turns the object for nothing.
constexpr float kReachedMetres = 1e-4f;
}  // namespace

int PathMover::pointCount() const {
    const Object* p = path.get();
    return p ? static_cast<int>(p->children().size()) : 0;
}

// Needs a set path and an index in range; onUpdate ensures both by returning on zero points and
// clamping target_.
Vec3 PathMover::pointPosition(int i) const {
    return path->children()[static_cast<std::size_t>(i)]->transform().position();
}

void PathMover::onStart() {
    const int n = pointCount();
    target_ = n > 0 ? std::clamp(startIndex, 0, n - 1) : 0;
}

void PathMover::onUpdate(float dt) {
    const int n = pointCount();
    if (n == 0) {
        if (!warned_) {
            engine().log().warning("PathMover on \"" + object().name() + "\": the path has no points");
            warned_ = true;
        }
        return;
    }
    if (paused || finished_ || dt <= 0.f) return;
    // The path may have lost children since the last frame.
    target_ = std::clamp(target_, 0, n - 1);

    Transform& t = transform();
    Vec3 pos = t.position();
    Vec3 heading(0.f);
    float budget = std::max(0.f, speed) * dt;
    // Several short segments may go by in one frame; a path whose points all sit
    // in one place must not spin here, hence the bound.
    for (int guard = 0; budget > 0.f && guard <= n; ++guard) {
        const Vec3 goal = pointPosition(target_);
        const Vec3 d = goal - pos;
        const float dist = glm::length(d);
        if (dist > kReachedMetres) heading = d / dist;
        if (dist > budget) {
            pos += heading * budget;
            travelled_ += budget;
            budget = 0.f;
            break;
        }
        // Speed 5 at dt 0.02 gives 0.1 m: a point 0.04 m away is reached and the other 0.06 m goes
        // into the next segment.
        pos = goal;
        travelled_ += dist;
        budget -= dist;
        if (target_ + 1 < n) {
            ++target_;
        } else if (loop) {
            target_ = 0;
        } else {
            finished_ = true;
            break;
        }
    }
    t.setPosition(pos);

    // heading is zero or unit length, so 0.5 tells them apart; zero means no segment gave a
    // direction.
    if (faceDirection && glm::length(heading) > 0.5f) {
        const Quat want = lookRotation(heading);
        if (turnSpeed <= 0.f) {
            t.setRotation(want);
        } else {
            const Quat have = t.rotation();
            const float angle = angleBetween(have * kForward, heading);
            const float step = turnSpeed * dt;
            // The fraction is this frame's share of the remaining angle: 90 degrees per second at
            // dt 0.02 allows 1.8 degrees, 0.02 of a 90 degree turn. An angle of 0 takes the first
            // branch, so it never divides.
            t.setRotation(angle <= step ? want : glm::slerp(have, want, step / angle));
        }
    }
}

void PathMover::reflect(Registry& registry) {
    registry.add<PathMover>("PathMover")
        .field("path", &PathMover::path)
        .field("speed", &PathMover::speed)
        .field("loop", &PathMover::loop)
        .field("faceDirection", &PathMover::faceDirection)
        .field("turnSpeed", &PathMover::turnSpeed)
        .field("startIndex", &PathMover::startIndex)
        .field("paused", &PathMover::paused)
        .op("pause", &PathMover::pause)
        .op("resume", &PathMover::resume)
        .op("isPaused", &PathMover::isPaused)
        .op("isFinished", &PathMover::isFinished)
        .op("targetIndex", &PathMover::targetIndex)
        .op("distanceTravelled", &PathMover::distanceTravelled);
}

}  // namespace bp
