#include "platform/ui/UiText.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace bp {

TextAlign UiText::horizontal() const {
    if (alignment == "left") return TextAlign::Left;
    if (alignment == "right") return TextAlign::Right;
    return TextAlign::Center;
}

TextVAlign UiText::vertical() const {
    if (verticalAlignment == "top") return TextVAlign::Top;
    if (verticalAlignment == "bottom") return TextVAlign::Bottom;
    return TextVAlign::Middle;
}

void UiText::onStart() {
    // A misspelt alignment would otherwise just look centred with no hint why.
    if (alignment != "left" && alignment != "center" && alignment != "right")
        engine().log().warning("UiText on \"" + object().name() + "\": unknown alignment \"" + alignment +
                               "\" (left, center or right); centring");
    if (verticalAlignment != "top" && verticalAlignment != "middle" && verticalAlignment != "bottom")
        engine().log().warning("UiText on \"" + object().name() + "\": unknown verticalAlignment \"" +
                               verticalAlignment + "\" (top, middle or bottom); centring");
}

void UiText::reflect(Registry& registry) {
    registry.add<UiText>("UiText")
        .field("text", &UiText::text)
        .field("fontSize", &UiText::fontSize)
        .field("color", &UiText::color)
        .field("alignment", &UiText::alignment)
        .field("verticalAlignment", &UiText::verticalAlignment)
        .field("wrap", &UiText::wrap)
        .field("lineSpacing", &UiText::lineSpacing)
        .field("raycastTarget", &UiText::raycastTarget)
        .op("setText", &UiText::setText);
}

}  // namespace bp
