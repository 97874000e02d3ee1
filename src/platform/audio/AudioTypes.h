// Registers the audio layer's component types (AudioSource) with the type
// registry, so scenes can place them and scripts can read and drive them.
#pragma once

namespace bp {

class Registry;

void registerAudioTypes(Registry& registry);

}  // namespace bp
