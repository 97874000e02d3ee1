/*
 * Decides which of the hero's movement behaviours gets each fixed and late step. onUpdate reads
 * the input and passes it to the animator and camera; the other two steps go through dispatch,
 * which picks either the enabled behaviours whose code is currentBehaviour or the overriding ones.
 * Behaviours steer that choice by registering a code, by overriding, or by holding the temporary
 * lock. When no behaviour ran and none overrides, the fixed step turns gravity on and swings the
 * body level towards lastDirection.
 */
#include "actors/BasicBehaviour.h"

#include <algorithm>

#include "actors/GenericBehaviour.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "state/GameConstants.h"

namespace bp {

namespace {
constexpr float kAxisDampSec = 0.1f;
// Room for every movement behaviour the hero carries, so subscribing never
// reallocates once play runs.
constexpr std::size_t kBehaviourRoom = 8;
// The ground probe reaches this far below the feet.
constexpr float kGroundReach = 0.2f;
}  // namespace

void BasicBehaviour::onCreate() {
    // Both lists start empty here, so a behaviour that subscribed before this ran would be
    // forgotten.
    behaviours.clear();
    overridingBehaviours.clear();
    behaviours.reserve(kBehaviourRoom);
    overridingBehaviours.reserve(kBehaviourRoom);
    anim = getComponent<Animator>();
    hFloat = Animator::parameterId("H");
    vFloat = Animator::parameterId("V");
    camScript = playerCamera ? playerCamera->getComponent<ThirdPersonOrbitCamBasic>() : nullptr;
    rBody = getComponent<RigidBody>();
    groundedBool = Animator::parameterId("Grounded");
    const Collider* col = getComponent<Collider>();
    // Measured once: a collider resized later does not change the ground probe. Without a collider
    // the extents stay zero and IsGrounded answers false.
    colExtents = col ? col->bounds().extents : Vec3(0.f);
}

void BasicBehaviour::onUpdate(float dt) {
    // A camera handed over after creation (a script, a camera switch) is found here.
    if (!camScript && playerCamera) camScript = playerCamera->getComponent<ThirdPersonOrbitCamBasic>();
    const Input& in = engine().input();
    h = in.axis("Horizontal");
    v = in.axis("Vertical");
    if (anim) {
        anim->setFloat(hFloat, h, kAxisDampSec, dt);
        anim->setFloat(vFloat, v, kAxisDampSec, dt);
    }
    // This is the bare button state; checkSprinting adds the conditions that the hero moves and
    // that no behaviour forbids it.
    sprint = in.held(sprintButton);
    if (IsSprinting()) {
        // Remembers that the view was changed, so ResetFOV is called once when the sprint ends and
        // not on every walking frame.
        changedFOV = true;
        if (camScript) camScript->SetFOV(sprintFOV);
    } else if (changedFOV) {
        if (camScript) camScript->ResetFOV();
        changedFOV = false;
    }
    // IsGrounded casts anew on each call and keeps no result, so other callers in the same frame
    // pay for their own cast.
    if (anim) anim->setBool(groundedBool, IsGrounded());
}

// Returns whether a behaviour was called. A lock above zero sends the step to the regular list
// even while overrides are present.
template <class F>
bool BasicBehaviour::dispatch(F&& call) {
    bool any = false;
    // Indexed loops: a behaviour may subscribe or override from inside its step.
    if (behaviourLocked > 0 || overridingBehaviours.empty()) {
        for (std::size_t i = 0; i < behaviours.size(); ++i) {
            GenericBehaviour* b = behaviours[i].get();
            if (b && b->isActiveAndEnabled() && b->GetBehaviourCode() == currentBehaviour) {
                any = true;
                call(*b);
            }
        }
    } else {
        // Overriding behaviours run in the order they were added, without the enabled and code
        // tests of the regular list; only empty references are passed over.
        for (std::size_t i = 0; i < overridingBehaviours.size(); ++i)
            if (GenericBehaviour* b = overridingBehaviours[i].get()) {
                any = true;
                call(*b);
            }
    }
    return any;
}

void BasicBehaviour::onFixedUpdate(float) {
    const bool any = dispatch([](GenericBehaviour& b) { b.LocalFixedUpdate(); });
    // Both tests are needed: under a lock an override can be waiting while nothing was called, and
    // then gravity and rotation are left alone.
    if (!any && overridingBehaviours.empty()) {
        if (rBody) rBody->setUseGravity(true);
        Repositioning();
    }
}

void BasicBehaviour::onLateUpdate(float) {
    dispatch([](GenericBehaviour& b) { b.LocalLateUpdate(); });
}

ThirdPersonOrbitCamBasic* BasicBehaviour::GetCamScript() const { return camScript.get(); }
RigidBody* BasicBehaviour::GetRigidBody() const { return rBody.get(); }
Animator* BasicBehaviour::GetAnim() const { return anim.get(); }

void BasicBehaviour::SubscribeBehaviour(GenericBehaviour* behaviour) {
    // There is no test for duplicates, so a behaviour must subscribe once; a second entry would
    // get each step twice.
    if (behaviour) behaviours.emplace_back(behaviour);
}

void BasicBehaviour::RegisterDefaultBehaviour(int behaviourCode) {
    defaultBehaviour = behaviourCode;
    currentBehaviour = behaviourCode;
}

void BasicBehaviour::RegisterBehaviour(int behaviourCode) {
    // Only the default gives way. With default 1 current, registering 2 makes 2 current;
    // registering 3 is then ignored until 2 unregisters and 1 is back.
    if (currentBehaviour == defaultBehaviour) currentBehaviour = behaviourCode;
}

void BasicBehaviour::UnregisterBehaviour(int behaviourCode) {
    // A code that is not current changes nothing, so a late call cannot stop the behaviour that
    // has since taken over.
    if (currentBehaviour == behaviourCode) currentBehaviour = defaultBehaviour;
}

bool BasicBehaviour::OverrideWithBehaviour(GenericBehaviour* behaviour) {
    if (!behaviour || IsOverriding(behaviour)) return false;
    // Only the first override interrupts the current behaviour, so OnOverride is not repeated when
    // more are added on top.
    if (overridingBehaviours.empty()) {
        for (const Ref<GenericBehaviour>& r : behaviours) {
            GenericBehaviour* b = r.get();
            if (b && b->isActiveAndEnabled() && b->GetBehaviourCode() == currentBehaviour) {
                b->OnOverride();
                break;
            }
        }
    }
    overridingBehaviours.emplace_back(behaviour);
    return true;
}

bool BasicBehaviour::RevokeOverridingBehaviour(GenericBehaviour* behaviour) {
    for (auto it = overridingBehaviours.begin(); it != overridingBehaviours.end(); ++it) {
        // The second test keeps a null argument from matching, and erasing, a reference that has
        // become empty.
        if (it->get() == behaviour && behaviour) {
            overridingBehaviours.erase(it);
            return true;
        }
    }
    return false;
}

bool BasicBehaviour::IsOverriding(const GenericBehaviour* behaviour) const {
    if (!behaviour) return IsOverriding();
    return std::any_of(overridingBehaviours.begin(), overridingBehaviours.end(),
                       [behaviour](const Ref<GenericBehaviour>& r) { return r.get() == behaviour; });
}

bool BasicBehaviour::GetTempLockStatus(int behaviourCodeIgnoreSelf) const {
    // True when another code holds the lock: with 7 locked, asking as 7 gives false and asking as
    // 3 gives true. Zero means unlocked and gives false for everyone.
    return behaviourLocked != behaviourCodeIgnoreSelf && behaviourLocked != 0;
}

void BasicBehaviour::LockTempBehaviour(int behaviourCode) {
    // First come, first served: a held lock is not taken over, and UnlockTempBehaviour frees it
    // only for the code that holds it.
    if (behaviourLocked == 0) behaviourLocked = behaviourCode;
}

void BasicBehaviour::UnlockTempBehaviour(int behaviourCode) {
    if (behaviourLocked == behaviourCode) behaviourLocked = 0;
}

bool BasicBehaviour::checkSprinting() const { return sprint && IsMoving() && CanSprint(); }

// Same conditions as checkSprinting, with the shared isPatient flag in place of the button.
bool BasicBehaviour::checkPatinet() const { return GameConstants::isPatient && IsMoving() && CanSprint(); }

bool BasicBehaviour::CanSprint() const {
    // Each subscribed behaviour has a veto, even one that is disabled or not current.
    for (const Ref<GenericBehaviour>& r : behaviours)
        if (r && !r->AllowSprint()) return false;
    // An overriding behaviour need not have subscribed, so this list is asked as well.
    for (const Ref<GenericBehaviour>& r : overridingBehaviours)
        if (r && !r->AllowSprint()) return false;
    return true;
}

void BasicBehaviour::Repositioning() {
    // Zero means there is no direction to turn to.
    if (lastDirection == Vec3(0.f)) return;
    // Dropping the vertical component for good stands the hero up after a flight that
    // ended facing the sky.
    lastDirection.y = 0.f;
    // A direction that pointed straight up or down is zero by now and has no heading for
    // lookRotation.
    if (!rBody || glm::length(lastDirection) < 1e-6f) return;
    const Quat targetRotation = lookRotation(lastDirection);
    // Each fixed step covers a fraction of the angle still left: at 0.1, a gap of 90 degrees
    // closes by 9, then by 8.1. The clamp prevents turning past the target.
    const Quat newRotation = glm::slerp(rBody->rotation(), targetRotation, std::clamp(turnSmoothing, 0.f, 1.f));
    rBody->moveRotation(newRotation);
}

bool BasicBehaviour::IsGrounded() const {
    PhysicsWorld* world = engine().system<PhysicsWorld>();
    if (!world) return false;
    const float r = colExtents.x;
    // A sphere without a radius cannot probe, so the hero counts as airborne.
    if (r <= 0.f) return false;
    // The hero's own colliders (body, punch volume, carried shield) are not ground,
    // and neither is a mission trigger he happens to stand in.
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = &object();
    RaycastHit hit;
    // The sphere starts clear of the floor. With r = 0.3 its centre is 0.6 above the position and
    // travels 0.5 down to 0.1, so its lowest point ends 0.2 below the position, which is
    // kGroundReach.
    const Vec3 origin = transform().position() + kUp * (2.f * r);
    return world->sphereCast(origin, r, -kUp, r + kGroundReach, hit, q);
}

void BasicBehaviour::reflect(Registry& r) {
    using T = BasicBehaviour;
    // The quoted names are separate from the C++ ones: a member can be renamed freely, but a
    // changed string breaks whatever looks it up by name.
    r.add<T>("BasicBehaviour")
        .field("playerCamera", &T::playerCamera)
        .field("turnSmoothing", &T::turnSmoothing)
        .field("sprintFOV", &T::sprintFOV)
        .field("sprintButton", &T::sprintButton)
        .field("h", &T::h)
        .field("v", &T::v)
        .field("currentBehaviour", &T::currentBehaviour)
        .field("defaultBehaviour", &T::defaultBehaviour)
        .field("behaviourLocked", &T::behaviourLocked)
        .field("lastDirection", &T::lastDirection)
        .field("anim", &T::anim)
        .field("camScript", &T::camScript)
        .field("sprint", &T::sprint)
        .field("changedFOV", &T::changedFOV)
        .field("hFloat", &T::hFloat)
        .field("vFloat", &T::vFloat)
        .field("behaviours", &T::behaviours)
        .field("overridingBehaviours", &T::overridingBehaviours)
        .field("rBody", &T::rBody)
        .field("groundedBool", &T::groundedBool)
        .field("colExtents", &T::colExtents)
        .op("GetH", &T::GetH)
        .op("GetV", &T::GetV)
        .op("GetDefaultBehaviour", &T::GetDefaultBehaviour)
        .op("GetCamScript", &T::GetCamScript)
        .op("GetRigidBody", &T::GetRigidBody)
        .op("GetAnim", &T::GetAnim)
        .op("RegisterDefaultBehaviour", &T::RegisterDefaultBehaviour)
        .op("RegisterBehaviour", &T::RegisterBehaviour)
        .op("UnregisterBehaviour", &T::UnregisterBehaviour)
        .op("IsCurrentBehaviour", &T::IsCurrentBehaviour)
        .op("LockTempBehaviour", &T::LockTempBehaviour)
        .op("UnlockTempBehaviour", &T::UnlockTempBehaviour)
        .op("IsOverriding", &T::IsOverriding)
        .op("GetTempLockStatus", &T::GetTempLockStatus)
        .op("IsSprinting", &T::IsSprinting)
        .op("IsPatinet", &T::IsPatinet)
        .op("CanSprint", &T::CanSprint)
        .op("IsMoving", &T::IsMoving)
        .op("IsHorizontalMoving", &T::IsHorizontalMoving)
        .op("GetLastDirection", &T::GetLastDirection)
        .op("Repositioning", &T::Repositioning)
        .op("IsGrounded", &T::IsGrounded);
}

}  // namespace bp
