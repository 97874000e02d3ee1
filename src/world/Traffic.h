// Traffic: halts a traffic vehicle (tag "Enemy") while the hero, or a traffic vehicle
// that has itself halted, is inside its trigger volume, and drives it on 5 s after the
// hero left (3 s after a vehicle that was not halted left). Halting pauses the
// vehicle's PathMover and switches off the ConstantMotion movers on it and beneath it
// (its wheels); driving on does the reverse. So a halt passes back along a queue.
// Every qualifying exit requests its own resumeMove; each checks only the object that
// last halted the vehicle or left its volume (otherObj) when it comes due.
// Scene fields:
//   isStopped   halted now; other vehicles read it. Default false
//   otherObj    what last halted the vehicle or left its volume. Default none
// The object carries the "Enemy" tag, a PathMover and a trigger collider.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class Traffic : public Component {
public:
    bool isStopped = false;
    Ref<Object> otherObj;

    static constexpr float kPlayerResumeSec = 5.f;
    static constexpr float kVehicleResumeSec = 3.f;

    void resumeMove();

    static void reflect(Registry& registry);

protected:
    void onTriggerEnter(const TriggerContact& contact) override;
    void onTriggerExit(const TriggerContact& contact) override;

private:
    void halt(Object* by);
    void driveOn();
    // `o` is a traffic vehicle (tag "Enemy" and a Traffic) that is driving now.
    static bool isDrivingTraffic(Object* o);
};

}  // namespace bp
