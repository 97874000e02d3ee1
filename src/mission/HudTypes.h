// Registration of the mission HUD's component types: Timer, DialogScript,
// ObjectiveBox, UserHealth and HeartBeat, with every field and operation the
// scenes, bindings and scripts use.
#pragma once

namespace bp {

class Registry;

void registerHudTypes(Registry& registry);

}  // namespace bp
