/*
 * Keeps a help text in step with the input device used last. Enabling always chooses a text; after
 * that each update compares the device with the remembered one and chooses again only when they
 * differ.
 */
#include "platform/ui/DeviceHint.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiText.h"

namespace bp {

void DeviceHint::onUpdate(float) {
    // Rewritten only on a change, so a steady frame copies no text.
    if (engine().input().lastDevice() != shownFor_) choose();
}

void DeviceHint::choose() {
    // Remembered before the empty-text exit, so a device without a text is not tried again every
    // frame.
    shownFor_ = engine().input().lastDevice();
    const std::string& text = shownFor_ == InputDevice::Touch        ? touchText
                              : shownFor_ == InputDevice::Controller ? padText
                                                                     : keysText;
    if (text.empty()) return;
    if (UiText* t = getComponent<UiText>()) t->setText(text);
}

void DeviceHint::reflect(Registry& registry) {
    registry.add<DeviceHint>("DeviceHint")
        .field("keysText", &DeviceHint::keysText)
        .field("touchText", &DeviceHint::touchText)
        .field("padText", &DeviceHint::padText);
}

}  // namespace bp
