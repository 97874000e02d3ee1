/*
 * Passes the registry on to AudioSource, which describes its own fields.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioSource.h"

namespace bp {

void registerAudioTypes(Registry& registry) { AudioSource::reflect(registry); }

}  // namespace bp
