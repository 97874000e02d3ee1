/*
 * Prepares what the derived behaviours rely on before their own start: the manager beside them,
 * the animator's speed id and a code hashed from the type name. Instances of one class share that
 * code, because nothing of the object itself enters the hash.
 */
#include "actors/GenericBehaviour.h"

#include <typeinfo>

#include "actors/BasicBehaviour.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace bp {

int GenericBehaviour::codeForTypeName(std::string_view name) {
    std::uint32_t h = 2166136261u;
    // The cast to an unsigned byte keeps the hash the same whether char is signed or not, and the
    // multiplication wraps modulo 2^32 as the hash requires.
    for (char c : name) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    const int code = static_cast<int>(h & 0x7fffffffu);
    return code == 0 ? 1 : code;
}

void GenericBehaviour::onCreate() {
    behaviourManager = getComponent<BasicBehaviour>();
    speedFloat = Animator::parameterId("Speed");
    canSprint = true;
    // The registered name is stable across builds and platforms, unlike the
    // compiler's type information, which only stands in for a type nobody registered.
    const std::string_view name = typeName();
    // The type is already the derived one here, so each behaviour gets its own name and not the
    // base's.
    behaviourCode = codeForTypeName(name.empty() ? std::string_view(typeid(*this).name()) : name);
}

void GenericBehaviour::reflect(Registry& r) {
    using T = GenericBehaviour;
    r.add<T>("GenericBehaviour")
        .field("speedFloat", &T::speedFloat)
        .field("behaviourManager", &T::behaviourManager)
        .field("behaviourCode", &T::behaviourCode)
        .field("canSprint", &T::canSprint)
        .op("LocalFixedUpdate", &T::LocalFixedUpdate)
        .op("LocalLateUpdate", &T::LocalLateUpdate)
        .op("OnOverride", &T::OnOverride)
        .op("GetBehaviourCode", &T::GetBehaviourCode)
        .op("AllowSprint", &T::AllowSprint);
}

}  // namespace bp
