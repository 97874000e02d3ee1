/*
 * Turns presses into onDown and onUp calls and a per-frame held state: press and release act only
 * when held_ changes, while latched_ outlasts a release until takeFrameHeld reads it.
 */
#include "platform/ui/VirtualButton.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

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
    // After a press and release between two reads, held_ is false and latched_ true, so the first
    // read returns true and the next returns false.
    latched_ = false;
    return seen;
}

void VirtualButton::reflect(Registry& registry) {
    registry.add<VirtualButton>("VirtualButton")
        .field("buttonName", &VirtualButton::buttonName)
        .field("normalColor", &VirtualButton::normalColor)
        .field("pressedColor", &VirtualButton::pressedColor)
        .field("onDown", &VirtualButton::onDown)
        .field("onUp", &VirtualButton::onUp);
}

}  // namespace bp
