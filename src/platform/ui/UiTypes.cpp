#include "platform/ui/UiTypes.h"

#include "platform/core/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/LookArea.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/VirtualButton.h"

namespace bp {

void registerUiTypes(Registry& r) {
    r.add<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder);
    r.add<UiRect>("UiRect")
        .field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("anchoredPosition", &UiRect::anchoredPosition)
        .field("size", &UiRect::size);
    r.add<UiText>("UiText")
        .field("text", &UiText::text)
        .field("fontSize", &UiText::fontSize)
        .field("color", &UiText::color)
        .field("alignment", &UiText::alignment)
        .field("verticalAlignment", &UiText::verticalAlignment)
        .field("wrap", &UiText::wrap)
        .field("lineSpacing", &UiText::lineSpacing)
        .field("raycastTarget", &UiText::raycastTarget)
        .op("setText", &UiText::setText);
    r.add<UiImage>("UiImage")
        .field("color", &UiImage::color)
        .field("sprite", &UiImage::sprite)
        .field("cornerRadius", &UiImage::cornerRadius)
        .field("lineWidth", &UiImage::lineWidth)
        .field("angle", &UiImage::angle)
        .field("fillAmount", &UiImage::fillAmount)
        .field("raycastTarget", &UiImage::raycastTarget);
    r.add<UiButton>("UiButton")
        .field("interactable", &UiButton::interactable)
        .field("normalColor", &UiButton::normalColor)
        .field("pressedColor", &UiButton::pressedColor)
        .field("disabledColor", &UiButton::disabledColor)
        .field("onClick", &UiButton::onClick)
        .field("key", &UiButton::key)
        .field("controllerButton", &UiButton::controllerButton)
        .field("navigation", &UiButton::navigation)
        .field("firstFocus", &UiButton::firstFocus)
        .op("click", &UiButton::click)
        .op("setInteractable", &UiButton::setInteractable);
    r.add<UiSlider>("UiSlider")
        .field("minValue", &UiSlider::minValue)
        .field("maxValue", &UiSlider::maxValue)
        .field("value", &UiSlider::value)
        .field("wholeNumbers", &UiSlider::wholeNumbers)
        .field("interactable", &UiSlider::interactable)
        .field("onValueChanged", &UiSlider::onValueChanged)
        .field("trackColor", &UiSlider::trackColor)
        .field("fillColor", &UiSlider::fillColor)
        .field("handleColor", &UiSlider::handleColor)
        .op("setValue", &UiSlider::setValue);
    r.add<Joystick>("Joystick")
        .field("horizontalAxis", &Joystick::horizontalAxis)
        .field("verticalAxis", &Joystick::verticalAxis)
        .field("handleRange", &Joystick::handleRange)
        .field("deadZone", &Joystick::deadZone)
        .field("knobSize", &Joystick::knobSize)
        .field("baseColor", &Joystick::baseColor)
        .field("knobColor", &Joystick::knobColor)
        .field("onDown", &Joystick::onDown)
        .field("onUp", &Joystick::onUp);
    r.add<LookArea>("LookArea")
        .field("sensitivity", &LookArea::sensitivity)
        .field("xAxis", &LookArea::xAxis)
        .field("yAxis", &LookArea::yAxis);
    r.add<VirtualButton>("VirtualButton")
        .field("buttonName", &VirtualButton::buttonName)
        .field("normalColor", &VirtualButton::normalColor)
        .field("pressedColor", &VirtualButton::pressedColor)
        .field("onDown", &VirtualButton::onDown)
        .field("onUp", &VirtualButton::onUp);
}

}  // namespace bp
