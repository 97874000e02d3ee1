/*
 * Gathers the UI layer's registration into one call: each component class describes itself in its
 * own reflect, and DeviceHint is included too, so a new UI type needs both its header and its
 * reflect line here.
 */
#include "platform/ui/UiTypes.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/DeviceHint.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/LookArea.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/VirtualButton.h"

namespace bp {

void registerUiTypes(Registry& registry) {
    Canvas::reflect(registry);
    UiRect::reflect(registry);
    UiText::reflect(registry);
    UiImage::reflect(registry);
    UiButton::reflect(registry);
    UiSlider::reflect(registry);
    Joystick::reflect(registry);
    LookArea::reflect(registry);
    VirtualButton::reflect(registry);
    DeviceHint::reflect(registry);
}

}  // namespace bp
