/*
 * Switches on the object that carries the manager's dialog script, once at start; with no manager
 * or no dialog script bound it does nothing.
 */
#include "world/BriefingOnStart.h"

#include "mission/DialogScript.h"
#include "mission/GamePlayManager.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace bp {

void BriefingOnStart::onStart() {
    if (GamePlayManager* g = gpm.get())
        if (DialogScript* d = g->dialogScript.get()) d->object().setActive(true);
}

void BriefingOnStart::reflect(Registry& r) {
    r.add<BriefingOnStart>("BriefingOnStart").field("gpm", &BriefingOnStart::gpm);
}

}  // namespace bp
