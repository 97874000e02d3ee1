// MyWayPoint: walks its object through the points of a path (the children of `path`,
// in order): forwards once, standing at the last point with `go` false; backwards in
// a loop without end; or at random, never stopping. Each frame it faces the point it
// heads for and steps along its new forward axis; the frame in which it reaches a
// point it stays where it is and picks the next.
// Scene fields:
//   waypoints     list whose length bounds the random picks (0 .. length - 1). Default empty
//   path          object whose children are the points. Default none (the walker stands)
//   num           index of the child it heads for. Default 0 (set at start)
//   minDistance   arrival radius, metres. Default 0.2
//   speed         walking speed, metres per second. Default 1.5
//   rand          pick the next point at random. Default false
//   go            walks only while true. Default true
//   reverse       walks the children from last to first and round again. Default false
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class MyWayPoint : public Component {
public:
    std::vector<Ref<Object>> waypoints;
    Ref<Object> path;
    int num = 0;
    float minDistance = 0.2f;
    float speed = 1.5f;
    bool rand = false;
    bool go = true;
    bool reverse = false;

    void Move();

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;

private:
    int pointCount() const;
    // The child `num` heads for, with `num` brought back into the path first.
    Object* currentPoint();
};

}  // namespace bp
