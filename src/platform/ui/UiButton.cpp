#include "platform/ui/UiButton.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace bp {

void UiButton::click() {
    if (!canClick()) return;
    // A binding may deactivate or replace this very button; the list is walked by
    // index so a binding that edits it cannot invalidate the walk.
    Log& log = engine().log();
    for (std::size_t i = 0; i < onClick.size(); ++i) callBinding(onClick[i], log);
}

const Color& UiButton::tint() const {
    if (!interactable) return disabledColor;
    return pressed_ || lit_ ? pressedColor : normalColor;
}

std::string_view UiButton::controllerInputName() {
    if (controllerButton.empty()) return {};
    // Rebuilt only when a script or the scene changed the name.
    if (padSource_ != controllerButton) {
        padSource_ = controllerButton;
        padInput_ = "Pad " + controllerButton;
    }
    return padInput_;
}

void UiButton::reflect(Registry& registry) {
    registry.add<UiButton>("UiButton")
        .field("interactable", &UiButton::interactable)
        .field("normalColor", &UiButton::normalColor)
        .field("pressedColor", &UiButton::pressedColor)
        .field("disabledColor", &UiButton::disabledColor)
        .field("onClick", &UiButton::onClick)
        .field("key", &UiButton::key)
        .field("moreKeys", &UiButton::moreKeys)
        .field("controllerButton", &UiButton::controllerButton)
        .field("navigation", &UiButton::navigation)
        .field("firstFocus", &UiButton::firstFocus)
        .op("click", &UiButton::click)
        .op("setInteractable", &UiButton::setInteractable);
}

}  // namespace bp
