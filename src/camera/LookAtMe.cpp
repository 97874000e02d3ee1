/*
 * On start, passes its own object to MyLookAt::retarget for the manager's arrows; without a
 * manager nothing is retargeted.
 */
#include "camera/LookAtMe.h"

#include "camera/MyLookAt.h"
#include "mission/GamePlayManager.h"
#include "platform/core/Registry.h"

namespace bp {

void LookAtMe::onStart() {
    if (GamePlayManager* g = gpm.get()) MyLookAt::retarget(g->arrow, &object());
}

void LookAtMe::reflect(Registry& r) { r.add<LookAtMe>("LookAtMe").field("gpm", &LookAtMe::gpm); }

}  // namespace bp
