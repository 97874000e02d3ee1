#include "platform/ui/UiImage.h"

#include <array>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace bp {

UiSprite UiImage::spriteNamed(std::string_view name, bool* known) {
    static constexpr std::array<std::pair<std::string_view, UiSprite>, 8> kNames = {{
        {"rect", UiSprite::Rect},
        {"rounded", UiSprite::Rounded},
        {"circle", UiSprite::Circle},
        {"ring", UiSprite::Ring},
        {"heart", UiSprite::Heart},
        {"arrow", UiSprite::Arrow},
        {"joystickBase", UiSprite::JoystickBase},
        {"joystickKnob", UiSprite::JoystickKnob},
    }};
    for (const auto& [n, s] : kNames)
        if (n == name) {
            if (known) *known = true;
            return s;
        }
    if (known) *known = false;
    return UiSprite::Rect;
}

void UiImage::onStart() {
    bool known = false;
    spriteNamed(sprite, &known);
    if (!known)
        engine().log().warning("UiImage on \"" + object().name() + "\": unknown sprite \"" + sprite + "\"; drawing a rect");
}

void UiImage::reflect(Registry& registry) {
    registry.add<UiImage>("UiImage")
        .field("color", &UiImage::color)
        .field("sprite", &UiImage::sprite)
        .field("cornerRadius", &UiImage::cornerRadius)
        .field("lineWidth", &UiImage::lineWidth)
        .field("angle", &UiImage::angle)
        .field("raycastTarget", &UiImage::raycastTarget);
}

}  // namespace bp
