/*
 * Passes the registry on to Animator, which describes itself there.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animator.h"

namespace bp {

void registerAnimTypes(Registry& registry) { Animator::reflect(registry); }

}  // namespace bp
