#include "actors/FlyBehaviour.h"

#include <algorithm>
#include <cmath>

#include "actors/BasicBehaviour.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Registry.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "state/GameConstants.h"

namespace bp {

namespace {
// Deflections beyond this count as flying somewhere; within it the hero hovers.
constexpr float kHoverDeflection = 0.2f;
}  // namespace

void FlyBehaviour::onStart() {
    flyBool = Animator::parameterId("Fly");
    col = getComponent<CapsuleCollider>();
    if (behaviourManager) behaviourManager->SubscribeBehaviour(this);
}

void FlyBehaviour::onUpdate(float) {
    if (!behaviourManager) return;
    BasicBehaviour& m = *behaviourManager;
    if (engine().input().pressed(flyButton) && !m.IsOverriding() && !m.GetTempLockStatus(m.GetDefaultBehaviour())) {
        fly = !fly;
        // Takeoff and landing both begin by switching off the pair for the current patient state;
        // takeoff lights it again below.
        setEffects(GameConstants::isPatient, false);
        // Ends a jump in progress: its lock would otherwise outlive the walk.
        m.UnlockTempBehaviour(m.GetDefaultBehaviour());
        if (RigidBody* body = m.GetRigidBody()) body->setUseGravity(!fly);
        if (fly) {
            setEffects(GameConstants::isPatient, true);
            m.RegisterBehaviour(behaviourCode);
        } else {
            // Rotating may have left the capsule lying forward, and once this behaviour is out of
            // charge it would not stand it up again.
            setColliderAxis(kVerticalAxis);
            if (ThirdPersonOrbitCamBasic* cam = m.GetCamScript()) cam->ResetTargetOffsets();
            m.UnregisterBehaviour(behaviourCode);
        }
    }
    // A refused registration turns flight straight off again.
    fly = fly && m.IsCurrentBehaviour(behaviourCode);
    // Written every frame and not just on a press, so the animator also follows when flight ends
    // because another behaviour took charge.
    if (Animator* a = m.GetAnim()) a->setBool(flyBool, fly);
}

void FlyBehaviour::onLocalFixedUpdate() {
    if (!behaviourManager) return;
    // The thrust is an acceleration, reset with the velocity after every frame: a
    // frame of two steps (30 frames a second) would let the second step add to the
    // first and fly the hero 40 % faster than a frame of one.
    const std::uint64_t frame = engine().clock().frame;
    if (stepFrame_ == frame && fly) {
        RigidBody* body = behaviourManager->GetRigidBody();
        const Animator* a = behaviourManager->GetAnim();
        if (body && !body->isKinematic) body->setVelocity(a ? a->rootMotionVelocity() : Vec3(0.f));
    }
    stepFrame_ = frame;
    if (ThirdPersonOrbitCamBasic* cam = behaviourManager->GetCamScript()) cam->SetMaxVerticalAngle(flyMaxVerticalAngle);
    FlyManagement(behaviourManager->GetH(), behaviourManager->GetV());
}

void FlyBehaviour::onLocalLateUpdate() {
    // The thrust is an acceleration of 400 m/s^2 or more: left to pile up it would
    // take the hero out of the city in a second.
    if (!behaviourManager || !fly) return;
    RigidBody* body = behaviourManager->GetRigidBody();
    if (!body || body->isKinematic) return;
    const Animator* a = behaviourManager->GetAnim();
    // The vertical part is replaced too, unlike in a jump, since gravity is off and height comes
    // from the thrust. Without an animator the body simply stops.
    body->setVelocity(a ? a->rootMotionVelocity() : Vec3(0.f));
}

// An override can begin in mid-flight with the capsule laid down, so it is stood up here.
void FlyBehaviour::onOverride() { setColliderAxis(kVerticalAxis); }

float FlyBehaviour::thrustFactor() const {
    const bool sprinting = behaviourManager && behaviourManager->IsSprinting();
    // With the initial values this is 4 x 100 = 400, or 800 while sprinting.
    return flySpeed * kThrustScale * (sprinting ? sprintFactor : 1.f);
}

void FlyBehaviour::FlyManagement(float horizontal, float vertical) {
    if (!behaviourManager) return;
    // Rotating also turns the body and sets the capsule axis. Its result is not normalised, so a
    // half-pushed stick, vertical 0.5 alone, gives half the thrust.
    const Vec3 direction = Rotating(horizontal, vertical);
    if (RigidBody* body = behaviourManager->GetRigidBody())
        body->addForce(direction * thrustFactor(), ForceMode::Acceleration);
}

Vec3 FlyBehaviour::Rotating(float horizontal, float vertical) {
    if (!behaviourManager) return Vec3(0.f);
    BasicBehaviour& m = *behaviourManager;
    // The camera's pitch is kept, not flattened as for walking, so pushing forward while looking
    // up climbs.
    Vec3 forward = m.playerCamera ? m.playerCamera->transform().forward() : transform().forward();
    const float flen = glm::length(forward);
    // A facing of almost no length becomes zero, which avoids a division by zero and leads to no
    // thrust.
    forward = flen > 1e-6f ? forward / flen : Vec3(0.f);
    const Vec3 right = rightOf(forward);
    const Vec3 direction = forward * vertical + right * horizontal;

    RigidBody* body = m.GetRigidBody();
    // A zero direction gives no facing to turn to, so the last direction is kept as it was.
    if (m.IsMoving() && direction != Vec3(0.f) && body) {
        const Quat targetRotation = lookRotation(direction);
        // Each step covers a share of the turn that remains: 0.1 closes a tenth of it. The clamp
        // keeps the body from turning past the target.
        const Quat newRotation =
            glm::slerp(body->rotation(), targetRotation, std::clamp(m.turnSmoothing, 0.f, 1.f));
        body->moveRotation(newRotation);
        m.SetLastDirection(direction);
    }
    // Each axis is tested alone, so 0.15 on both still counts as hovering, although the small
    // direction is returned and pushes the body.
    if (std::abs(horizontal) > kHoverDeflection || std::abs(vertical) > kHoverDeflection) {
        // With someone in his arms the hero flies upright.
        if (!GameConstants::isPatient) setColliderAxis(kForwardAxis);
    } else {
        m.Repositioning();
        setColliderAxis(kVerticalAxis);
    }
    return direction;
}

void FlyBehaviour::setEffects(bool patientSet, bool active) {
    // The list holds pairs, so the patient set starts at index 2. The size test in the loop allows
    // a shorter list: with three entries just [2] is switched.
    const std::size_t first = patientSet ? 2 : 0;
    for (std::size_t i = first; i < first + 2 && i < thurstEffect.size(); ++i)
        if (Object* fx = thurstEffect[i].get()) fx->setActive(active);
}

void FlyBehaviour::setColliderAxis(int axis) {
    if (col) col->setDirection(axis);
}

void FlyBehaviour::reflect(Registry& r) {
    using T = FlyBehaviour;
    // The base entry is dereferenced here, so GenericBehaviour must be reflected into this
    // registry before FlyBehaviour.
    r.add<T>("FlyBehaviour")
        .base<GenericBehaviour>(*r.of<GenericBehaviour>())
        .field("flyButton", &T::flyButton)
        .field("flySpeed", &T::flySpeed)
        .field("sprintFactor", &T::sprintFactor)
        .field("flyMaxVerticalAngle", &T::flyMaxVerticalAngle)
        .field("flyBool", &T::flyBool)
        .field("fly", &T::fly)
        .field("col", &T::col)
        .field("thurstEffect", &T::thurstEffect);
}

}  // namespace bp
