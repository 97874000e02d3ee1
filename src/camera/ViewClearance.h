// ViewClearance: keeps a following camera's near plane out of the scenery. The camera
// is a ball (kViewBallRadius) carried out from a point inside the one it follows
// (where no wall can be) along a path to the spot its own rules chose; the ball stops
// in front of the first wall on the way and slides along it, so the camera ends where
// it wanted to be or as near to that as the walls allow, and never inside one. The
// near plane is then brought in until it fits in the ball (and short of the followed
// body), so no wall and no part of the hero is cut open on screen.
//
// Pulling in happens at once; after a wall has gone the camera eases back out along
// the path at `easeRate` per second, so passing a lamp post does not jerk the view.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"

namespace bp {

class Camera;
class Engine;

// The camera ball: a little under the hero's capsule radius (0.3 m), so a ball at the
// middle of his capsule starts clear of any wall he is not inside himself.
inline constexpr float kViewBallRadius = 0.25f;
// The near plane never comes nearer than this (depth precision over a 1.4 km view).
inline constexpr float kNearestNearPlane = 0.02f;

// Distance from the eye to the corners of the near plane's rectangle.
float nearPlaneReach(float nearClip, float fovDegrees, float aspect);
// The near distance whose corners lie `reach` from the eye.
float nearPlaneWithin(float reach, float fovDegrees, float aspect);
// Width over height of the part of the screen the camera draws to.
float viewAspect(const Camera& camera, const Engine& engine);

class ViewClearance {
public:
    static constexpr std::size_t kMaxPoints = 4;

    // The body followed, as a capsule from `a` to `b`: the casts do not see it (the
    // path starts inside it), but the camera keeps kBodyGap off it all the same.
    struct Body {
        Vec3 a{0.f};
        Vec3 b{0.f};
        float radius = 0.f;
        // The point of the segment nearest to `p`.
        Vec3 nearest(const Vec3& p) const;
        // How far `p` is from its surface (negative inside).
        float gap(const Vec3& p) const;
    };
    static constexpr float kBodyGap = 0.03f;

    // Points the ball is carried through, from one inside the followed body (where no
    // wall can be) to where the camera wants to be; the points from `clearFrom` on
    // are meant to stand out of the body.
    struct Path {
        const Vec3* points = nullptr;
        std::size_t count = 0;
        std::size_t clearFrom = 0;
    };

    // Returns where the camera goes. `ignore` is what is followed (its own colliders
    // are no wall), `body` its shape when the camera should stay out of it, and
    // `otherPath` a way round the other side, tried when the first is squeezed.
    Vec3 place(PhysicsWorld& world, const Path& path, const Object* ignore, const Body* body, float dt, float easeRate,
               const Path* otherPath = nullptr);
    // The next placement starts afresh (a cut, a new target), with no easing out.
    void reset() { held_ = false; }

    // Whether the last placement was kept short of where the camera wanted to be.
    bool pulledIn() const { return held_; }

private:
    // A wall met is slid along this many times per leg before the ball stops.
    static constexpr int kSlides = 3;
    static constexpr std::size_t kMaxTrack = 1 + 2 * (kMaxPoints - 1) * (kSlides + 1);

    // Lays the track along `path`; true when a wall was met on the way.
    bool buildTrack(PhysicsWorld& world, const Vec3* path, std::size_t count, const QueryOptions& q, const Body* body,
                    std::size_t clearFrom);
    // The spot on the track nearest `s` metres along it where the camera may stand;
    // `gap` is its distance from the body.
    Vec3 settle(PhysicsWorld& world, const QueryOptions& q, const Body* body, float s, float& gap);
    // Sweeps the ball from the track's last point towards `to`, sliding along what it
    // meets, and adds the points it passes to the track; true when it met something.
    bool sweepLeg(PhysicsWorld& world, const Vec3& to, const QueryOptions& q);
    void addTrackPoint(const Vec3& p);
    // The point `s` metres along the track.
    Vec3 alongTrack(float s) const;

    std::array<Vec3, kMaxTrack> track_{};
    std::size_t trackCount_ = 0;
    float trackLength_ = 0.f;
    bool held_ = false;   // the camera is being let out after a pull-in
    float reach_ = 0.f;   // how far along the track it stood last frame, while held
    std::vector<Collider*> overlaps_;
};

}  // namespace bp
