// PathMover: carries its object along a path at a steady speed on scaled game
// time, point to point in straight lines. The path is an object whose children,
// in order, are the points (their world positions are read every frame, so a path
// may itself move). The mover heads from wherever its object stands for point
// `startIndex`, then on through the others; looping it goes from the last point
// back to the first, once it stops at the last. pause() holds it with no time
// limit and resume() goes on from the same place.
//
// The scene sets: path (object, none), speed (m/s, 5), loop (bool, true),
// faceDirection (bool, true: the object's forward turns along the direction of
// travel), turnSpeed (degrees per second, 0: face the new direction at once),
// startIndex (int, 0) and paused (bool, false: start held). An object with a
// kinematic rigid body is moved the same way: the body follows its transform.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class PathMover : public Component {
public:
    Ref<Object> path;
    float speed = 5.f;
    bool loop = true;
    bool faceDirection = true;
    float turnSpeed = 0.f;
    int startIndex = 0;
    bool paused = false;

    void pause() { paused = true; }
    void resume() { paused = false; }
    // Queries for scripts and game code.
    bool isPaused() const { return paused; }
    // A mover that runs once has reached its last point.
    bool isFinished() const { return finished_; }
    // Index of the point being headed for.
    int targetIndex() const { return target_; }
    // Metres travelled along the path since the mover started.
    float distanceTravelled() const { return travelled_; }

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;

private:
    int pointCount() const;
    Vec3 pointPosition(int i) const;

    int target_ = 0;
    bool finished_ = false;
    bool warned_ = false;
    float travelled_ = 0.f;
};

}  // namespace bp
