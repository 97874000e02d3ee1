/*
 * Forwards a flag to the active state of the object it sits on; show and hide are the
 * argument-free forms for buttons.
 */
#include "frontend/ActiveSwitch.h"

#include "platform/core/Registry.h"

namespace bp {

void ActiveSwitch::setActive(bool active) { object().setActive(active); }

void ActiveSwitch::reflect(Registry& r) {
    r.add<ActiveSwitch>("ActiveSwitch")
        .op("setActive", &ActiveSwitch::setActive)
        .op("show", &ActiveSwitch::show)
        .op("hide", &ActiveSwitch::hide);
}

}  // namespace bp
