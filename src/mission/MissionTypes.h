// Registration of the mission-play components (gameplay flow, level set-up, timer,
// briefing, objective box, health display) with the type registry.
#pragma once

namespace bp {

class Registry;

void registerMissionTypes(Registry& registry);

}  // namespace bp
