// GenericBehaviour: the base of the hero's movement behaviours (walking, flying),
// which the BasicBehaviour on the same object puts in charge one at a time and
// hands the physics and after-frame steps to.
// Fields, all set at creation (the scene sets none): speedFloat (id of the
// animator float "Speed"), behaviourManager (the object's BasicBehaviour),
// behaviourCode (positive, one per behaviour class, from its registered type
// name), canSprint (true: this behaviour lets the hero sprint).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class BasicBehaviour;
class Registry;

class GenericBehaviour : public Component {
public:
    // The manager calls these; each runs the matching hook below.
    void LocalFixedUpdate() { onLocalFixedUpdate(); }
    void LocalLateUpdate() { onLocalLateUpdate(); }
    void OnOverride() { onOverride(); }

    int GetBehaviourCode() const { return behaviourCode; }
    bool AllowSprint() const { return canSprint; }

    // FNV-1a of the type name with the sign bit cleared; never 0, which means "no lock".
    static int codeForTypeName(std::string_view name);

    static void reflect(Registry& registry);

protected:
    void onCreate() override;
    virtual void onLocalFixedUpdate() {}
    virtual void onLocalLateUpdate() {}
    virtual void onOverride() {}

    int speedFloat = 0;
    Ref<BasicBehaviour> behaviourManager;
    int behaviourCode = 0;
    bool canSprint = true;
};

}  // namespace bp
