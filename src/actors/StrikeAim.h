// StrikeAim: the hero's aim for the punch and the shield, so a fight can be won by
// what the player sees. The gameplay flow's abilities send "aimPunch" and "aimThrow"
// to the hero as a strike begins; StrikeAim picks the nearest standing fighter in
// front and within reach of that strike, and turns the hero to it before the strike
// lands (the fist reaches out 0.25 s into a punch, the shield leaves the hand at
// 0.75 s); a punch at a fighter out of arm's length steps him in on the ground. "In
// front" is within coneDeg of the view (seen from the camera, so what is on the
// screen near its middle), for a punch also of the hero's own facing; of two a throw
// could take, the one nearer the middle of the view. A throw with no one in front
// goes where the view looks, not at the camera the hero may be facing. A fighter
// struck at a moment before is kept as the target while he stays in front, so a
// follow-up goes to the same man. What counts
// as a hit stays the fighters' own rules: the fist still has to enter the enemy while
// the hero attacks, the shield still has to strike him (it flies at the target this
// picked, ThrownShield.h).
// Scene fields:
//   punchRange      metres to a fighter a punch looks for one (he steps in). Default 2.6
//   throwRange      metres to a fighter a throw looks for one, in clear sight. Default 24
//   coneDeg         half-angle of "in front", degrees. Default 50
//   strikeDistance  metres between the two a punch steps in to. Default 0.85
//   lungeSpeed      metres per second of that step. Default 4.5
//   turnSpeed       degrees per second the hero turns to the target. Default 1080
//   punchHoldSec    seconds a punch keeps him turned to the target. Default 0.35
//   throwHoldSec    seconds a throw does (to the shield's release). Default 0.8
// Needs the hero's BasicBehaviour (camera, body, last direction) on the same object.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsWorld.h"

namespace bp {

class BasicBehaviour;
class Registry;

class StrikeAim : public Component {
public:
    float punchRange = 2.6f;
    float throwRange = 24.f;
    float coneDeg = 50.f;
    float strikeDistance = 0.85f;
    float lungeSpeed = 4.5f;
    float turnSpeed = 1080.f;
    float punchHoldSec = 0.35f;
    float throwHoldSec = 0.8f;

    void aimPunch();
    void aimThrow();

    // The fighter the last strike was aimed at while it is still up and the aim
    // holds; null otherwise.
    Object* target() const;
    // Where the hero is being turned to (flat, unit); zero when no aim holds.
    Vec3 aimDirection() const;

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onFixedUpdate(float dt) override;

private:
    Object* pick(float range, bool needSight) const;
    void hold(float seconds);

    Ref<BasicBehaviour> manager_;
    mutable std::vector<RaycastHit> sightHits_;
    Ref<Object> target_;
    Ref<Object> lastTarget_;  // struck at last, and when
    double lastAt_ = -1.0;
    Vec3 direction_{0.f};  // aimed at when there is no target
    double holdUntil_ = -1.0;
    bool lunge_ = false;
};

}  // namespace bp
