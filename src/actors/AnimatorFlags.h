// The one-argument text form of "set animator flag X to Y" that bindings, animation
// events and scripts can pass (they carry at most one argument): "flag=true",
// "flag=false", or a bare "flag" for true. Shared by every character component
// that offers changeAnimatorBool.
#pragma once

#include <string>

namespace bp {

class Animator;

// Sets the flag on `anim` (nothing when null) from `assignment`.
void setAnimatorFlagFromText(Animator* anim, const std::string& assignment);

}  // namespace bp
