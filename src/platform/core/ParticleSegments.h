// What the physics world needs from a particle system that collides: where its
// particles moved during the last physics step, as segments, so it can tell the
// objects they touched (a particle-hit notification naming the system's object).
// It sits in core because render and physics meet here without seeing each other.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace bp {

class Object;

class ParticleSegments {
public:
    virtual ~ParticleSegments() = default;
    // The object of the particle system, named in the notification.
    virtual Object& particleObject() = 0;
    // Whether hits are wanted now (the system is live and marked as colliding).
    virtual bool collidesNow() const = 0;
    // Appends (from, to) of every particle that moved in the last step, in world space.
    virtual void appendSegments(std::vector<std::pair<Vec3, Vec3>>& out) const = 0;
};

// The side that tests the segments (the physics world). Particle systems find it
// with engine.system<ParticleHitTester>(), so rendering never links physics.
class ParticleHitTester {
public:
    virtual ~ParticleHitTester() = default;
    // A source must be removed before it is destroyed.
    virtual void addParticleSource(ParticleSegments* source) = 0;
    virtual void removeParticleSource(ParticleSegments* source) = 0;
};

}  // namespace bp
