// Registration of the animation layer's component types with the type registry.
// The app also installs the layer's frame step before the first scene loads:
//   registerAnimTypes(registry);
//   engine.addSystem(std::make_unique<AnimationSystem>());
#pragma once

namespace bp {

class Registry;

// Adds "Animator" (fields controller, speed, applyRootMotion, unscaledTime;
// operations setBoolTrue, setBoolFalse, setTrigger, play, rebind, currentState).
void registerAnimTypes(Registry& registry);

}  // namespace bp
