#include "platform/ui/VirtualButton.h"

#include "platform/core/Engine.h"

namespace bp {

void VirtualButton::press() {
    if (held_) return;
    held_ = true;
    latched_ = true;
    Log& log = engine().log();
    for (std::size_t i = 0; i < onDown.size(); ++i) callBinding(onDown[i], log);
}

void VirtualButton::pressedByShortcut() {
    Log& log = engine().log();
    for (std::size_t i = 0; i < onDown.size(); ++i) callBinding(onDown[i], log);
}

void VirtualButton::release() {
    if (!held_) return;
    held_ = false;
    Log& log = engine().log();
    for (std::size_t i = 0; i < onUp.size(); ++i) callBinding(onUp[i], log);
}

bool VirtualButton::takeFrameHeld() {
    const bool seen = held_ || latched_;
    latched_ = false;
    return seen;
}

}  // namespace bp
