// Registers the UI layer's component types (Canvas, UiRect, UiText, UiImage,
// UiButton, UiSlider, Joystick, LookArea, VirtualButton) with every field and
// operation, so scenes can place them and scripts can read and drive them.
#pragma once

namespace bp {

class Registry;

void registerUiTypes(Registry& registry);

}  // namespace bp
