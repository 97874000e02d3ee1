#include "actors/MovementTypes.h"

#include "actors/BasicBehaviour.h"
#include "actors/FlyBehaviour.h"
#include "actors/GenericBehaviour.h"
#include "actors/MoveBehaviour.h"
#include "platform/core/Registry.h"

namespace bp {

void registerMovementTypes(Registry& registry) {
    // The base first: the behaviours take its fields and operations over.
    GenericBehaviour::reflect(registry);
    BasicBehaviour::reflect(registry);
    MoveBehaviour::reflect(registry);
    FlyBehaviour::reflect(registry);
}

}  // namespace bp
