// ArrowRoute: leads the direction arrows along a level's way to its goal one point at
// a time, so that they point round what closes the road (the roadworks' barriers,
// where a lane is shut) instead of straight at the goal through it. Every frame the
// arrows point at the first point the follower has not passed; a point is passed
// once the follower comes within reachRadius of it, gets beyond it (over the line
// through it square to the way there), or is nearer the point after it (or the goal)
// than the point itself is. With every point passed the arrows are
// pointed at the goal, once, and the route leaves them be.
// Scene fields:
//   gpm          the scene's GamePlayManager (its arrow). Default none
//   follower     whose way is led: the player's car, the hero. Default none (nothing led)
//   path         an object whose children, in order, are the points. Default none
//   goal         where the way ends (a destination point). Default none
//   reachRadius  metres, 8
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Registry;

class ArrowRoute : public Component {
public:
    Ref<GamePlayManager> gpm;
    Ref<Object> follower;
    Ref<Object> path;
    Ref<Object> goal;
    float reachRadius = 8.f;

    // Index of the point the arrows lead to now; the number of points once all are passed.
    int nextPoint() const { return next_; }

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;

private:
    int pointCount() const;
    Vec3 point(int i) const;
    bool passed(int i, const Vec3& at) const;

    int next_ = 0;
    bool done_ = false;
    Vec3 from_{0.f};  // where the follower stood at the start: the way to the first point
};

}  // namespace bp
