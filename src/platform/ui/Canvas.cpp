/*
 * Turns a screen size into the canvas's pixel scale, and registers the canvas with the UI system
 * while it is enabled.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiSystem.h"

namespace bp {

float Canvas::scaleFor(Vec2 screenSize) const {
    // A zero or negative reference would divide by nothing; fall back to the default's.
    const float refW = referenceResolution.x > 0.f ? referenceResolution.x : 1280.f;
    const float refH = referenceResolution.y > 0.f ? referenceResolution.y : 720.f;
    // The one-pixel floor keeps both ratios above zero, so the logarithms below stay finite for an
    // empty screen.
    const float w = std::max(1.f, screenSize.x) / refW;
    const float h = std::max(1.f, screenSize.y) / refH;
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(w, h);
    if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(w, h);
    const float t = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Equals w^(1-t) * h^t: a 2560 x 720 screen at the default reference gives w = 2, h = 1, so t
    // = 0.5 yields about 1.41, not 1.5.
    return std::exp2(std::log2(w) * (1.f - t) + std::log2(h) * t);
}

void Canvas::onEnable() {
    // With no UI system running, enabling still succeeds but registers nothing.
    if (UiSystem* ui = engine().system<UiSystem>()) ui->addCanvas(*this);
}

void Canvas::onDisable() {
    if (UiSystem* ui = engine().system<UiSystem>()) ui->removeCanvas(*this);
}

void Canvas::reflect(Registry& registry) {
    registry.add<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder);
}

}  // namespace bp
