/*
 * Records a torn joint as a level failure with the reason ChainBroke, through GameConstants and so
 * without a manager reference, and logs the force.
 */
#include "world/ChainBreak.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "state/GameConstants.h"

namespace bp {

void ChainBreak::onJointBreak(float force) {
    GameConstants::failLevel(FailReason::ChainBroke);
    engine().log().write("ChainBreak: the chain broke with a force of " + std::to_string(force));
}

void ChainBreak::reflect(Registry& r) { r.add<ChainBreak>("ChainBreak"); }

}  // namespace bp
