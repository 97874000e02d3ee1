// Registration of the hero actor's component types: Player, LoadPlayer, IKHandling
// and ThrownShield, with every field and operation the scenes, bindings and scripts use.
#pragma once

namespace bp {

class Registry;

void registerHeroTypes(Registry& registry);

}  // namespace bp
