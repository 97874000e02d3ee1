// BasicBehaviour: the hero's movement manager. It reads the joystick, keeps the
// subscribed movement behaviours, decides which one is in charge (default,
// registered, overriding, temporary lock), hands it the physics and after-frame
// steps, tests for ground and turns the hero upright when nothing moves it.
// Scene fields:
//   playerCamera   object carrying the ThirdPersonOrbitCamBasic; its facing is "forward"
//   turnSmoothing  share of the turn towards the wanted facing per physics step, 0.06
//   sprintFOV      field of view asked of the follow camera while sprinting, degrees, 100
//   sprintButton   virtual button that means sprint, "Sprint"
// Writes the animator floats "H", "V" (damped 0.1 s) and the flag "Grounded".
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Animator;
class GenericBehaviour;
class Registry;
class RigidBody;
class ThirdPersonOrbitCamBasic;

class BasicBehaviour : public Component {
public:
    Ref<Object> playerCamera;
    float turnSmoothing = 0.06f;
    float sprintFOV = 100.f;
    std::string sprintButton = "Sprint";

    // Read-only properties.
    float GetH() const { return h; }
    float GetV() const { return v; }
    ThirdPersonOrbitCamBasic* GetCamScript() const;
    RigidBody* GetRigidBody() const;
    Animator* GetAnim() const;
    int GetDefaultBehaviour() const { return defaultBehaviour; }

    void SubscribeBehaviour(GenericBehaviour* behaviour);
    void RegisterDefaultBehaviour(int behaviourCode);
    void RegisterBehaviour(int behaviourCode);
    void UnregisterBehaviour(int behaviourCode);
    bool IsCurrentBehaviour(int behaviourCode) const { return currentBehaviour == behaviourCode; }
    bool OverrideWithBehaviour(GenericBehaviour* behaviour);
    bool RevokeOverridingBehaviour(GenericBehaviour* behaviour);
    // Whether any behaviour overrides, or this one does.
    bool IsOverriding() const { return !overridingBehaviours.empty(); }
    bool IsOverriding(const GenericBehaviour* behaviour) const;
    bool GetTempLockStatus(int behaviourCodeIgnoreSelf = 0) const;
    void LockTempBehaviour(int behaviourCode);
    void UnlockTempBehaviour(int behaviourCode);

    bool IsSprinting() const { return checkSprinting(); }
    bool IsPatinet() const { return checkPatinet(); }
    bool CanSprint() const;
    bool IsMoving() const { return h != 0.f || v != 0.f; }
    bool IsHorizontalMoving() const { return h != 0.f; }
    Vec3 GetLastDirection() const { return lastDirection; }
    void SetLastDirection(const Vec3& direction) { lastDirection = direction; }
    void Repositioning();
    bool IsGrounded() const;

    // State read by tests and scripts.
    int currentBehaviourCode() const { return currentBehaviour; }
    int lockedBehaviourCode() const { return behaviourLocked; }
    bool sprintHeld() const { return sprint; }
    bool fovChanged() const { return changedFOV; }
    const Vec3& colliderExtents() const { return colExtents; }

    static void reflect(Registry& registry);

protected:
    void onCreate() override;
    void onUpdate(float dt) override;
    void onFixedUpdate(float dt) override;
    void onLateUpdate(float dt) override;

    // Sprinting: the button, movement and every behaviour allowing it.
    virtual bool checkSprinting() const;
    // Moving while carrying a patient; the walking behaviour's carrying gait.
    virtual bool checkPatinet() const;

private:
    // Runs `call` on the behaviours in charge: the overriding ones, or (with a lock
    // held or nothing overriding) the active current one. Returns whether any ran.
    template <class F>
    bool dispatch(F&& call);

    float h = 0.f;
    float v = 0.f;
    int currentBehaviour = 0;
    int defaultBehaviour = 0;
    int behaviourLocked = 0;
    Vec3 lastDirection{0.f};
    Ref<Animator> anim;
    Ref<ThirdPersonOrbitCamBasic> camScript;
    bool sprint = false;
    bool changedFOV = false;
    int hFloat = 0;
    int vFloat = 0;
    std::vector<Ref<GenericBehaviour>> behaviours;
    std::vector<Ref<GenericBehaviour>> overridingBehaviours;
    Ref<RigidBody> rBody;
    int groundedBool = 0;
    Vec3 colExtents{0.f};
};

}  // namespace bp
