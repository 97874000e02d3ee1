#include "actors/MoveBehaviour.h"

#include <algorithm>
#include <cmath>

#include "actors/BasicBehaviour.h"
#include "platform/anim/Animator.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Registry.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bp {

namespace {
// "Speed" of the carrying gait: the controller's carry-walk threshold.
constexpr float kCarrySpeed = 3.0f;
// Below this "Speed" a jump is a standing one, lifted by the animation alone.
constexpr float kStandingJumpSpeed = 0.1f;
// Deflections up to this keep the hero turning back to his last facing.
constexpr float kFullDeflection = 0.9f;
// The capsule material's frictions on the ground; 0 while a running jump is airborne.
constexpr float kGroundFriction = 0.6f;
// A jump that did not leave the ground ends after the jump clip's length, once the
// body is no longer rising.
constexpr int kGroundedJumpSteps = static_cast<int>(0.9f / Clock::kFixedStepSec + 0.5f);
constexpr float kRisingSpeed = 0.05f;
}  // namespace

void MoveBehaviour::onStart() {
    jumpBool = Animator::parameterId("Jump");
    groundedBool = Animator::parameterId("Grounded");
    if (Animator* a = getComponent<Animator>()) a->setBool(groundedBool, true);
    if (behaviourManager) {
        behaviourManager->SubscribeBehaviour(this);
        behaviourManager->RegisterDefaultBehaviour(behaviourCode);
    }
    speedSeeker = runSpeed;
}

void MoveBehaviour::onUpdate(float) {
    if (!behaviourManager) return;
    if (!jump && engine().input().pressed(jumpButton) && behaviourManager->IsCurrentBehaviour(behaviourCode) &&
        !behaviourManager->IsOverriding())
        jump = true;
}

void MoveBehaviour::onLocalFixedUpdate() {
    if (!behaviourManager) return;
    MovementManagement(behaviourManager->GetH(), behaviourManager->GetV());
    JumpManagement();
}

void MoveBehaviour::onLocalLateUpdate() {
    // The in-air push is an acceleration of gravity x 20: left to pile up over a
    // jump it would carry the hero off the map. As with a body driven by its
    // animation, each frame starts again from the animation's own motion.
    if (!behaviourManager) return;
    Animator* a = behaviourManager->GetAnim();
    RigidBody* body = behaviourManager->GetRigidBody();
    if (!a || !body || body->isKinematic || !a->getBool(jumpBool)) return;
    const Vec3 root = a->rootMotionVelocity();
    const Vec3 current = body->velocity();
    body->setVelocity(Vec3(root.x, current.y, root.z));
}

void MoveBehaviour::MovementManagement(float horizontal, float vertical) {
    if (!behaviourManager) return;
    BasicBehaviour& m = *behaviourManager;
    RigidBody* body = m.GetRigidBody();
    if (m.IsGrounded() && body) body->setUseGravity(true);

    Rotating(horizontal, vertical);

    Vec2 stick(horizontal, vertical);
    const float len = glm::length(stick);
    speed = std::min(len, 1.f);

    speedSeeker += engine().input().axis("Mouse ScrollWheel");
    // Bounds given the wrong way round in a scene still give a usable range.
    speedSeeker = std::clamp(speedSeeker, std::min(walkSpeed, runSpeed), std::max(walkSpeed, runSpeed));
    speed *= speedSeeker;
    if (m.IsSprinting()) speed = sprintSpeed;
    // After the sprint test on purpose: a hero carrying someone never sprints.
    if (m.IsPatinet()) speed = kCarrySpeed;
    if (Animator* a = m.GetAnim()) a->setFloat(speedFloat, speed, speedDampTime, engine().clock().deltaTime);
}

Vec3 MoveBehaviour::Rotating(float horizontal, float vertical) {
    if (!behaviourManager) return Vec3(0.f);
    BasicBehaviour& m = *behaviourManager;
    Vec3 forward = m.playerCamera ? m.playerCamera->transform().forward() : transform().forward();
    forward.y = 0.f;
    const float flen = glm::length(forward);
    forward = flen > 1e-6f ? forward / flen : Vec3(0.f);
    const Vec3 right = rightOf(forward);
    const Vec3 targetDirection = forward * vertical + right * horizontal;

    RigidBody* body = m.GetRigidBody();
    if (m.IsMoving() && targetDirection != Vec3(0.f) && body) {
        const Quat targetRotation = lookRotation(targetDirection);
        const Quat newRotation =
            glm::slerp(body->rotation(), targetRotation, std::clamp(m.turnSmoothing, 0.f, 1.f));
        body->moveRotation(newRotation);
        m.SetLastDirection(targetDirection);
    }
    if (!(std::abs(horizontal) > kFullDeflection || std::abs(vertical) > kFullDeflection)) m.Repositioning();
    return targetDirection;
}

void MoveBehaviour::JumpManagement() {
    if (!behaviourManager) return;
    BasicBehaviour& m = *behaviourManager;
    Animator* a = m.GetAnim();
    RigidBody* body = m.GetRigidBody();
    if (!a) return;
    if (jump && !a->getBool(jumpBool) && m.IsGrounded()) {
        m.LockTempBehaviour(behaviourCode);
        a->setBool(jumpBool, true);
        jumpSteps_ = 0;
        if (a->getFloat(speedFloat) > kStandingJumpSpeed) {
            setFrictions(0.f);
            const float velocity = std::sqrt(2.f * std::abs(gravity().y) * jumpHeight);
            if (body) body->addForce(kUp * velocity, ForceMode::VelocityChange);
        }
    } else if (a->getBool(jumpBool)) {
        ++jumpSteps_;
        if (!m.IsGrounded() && !isColliding && m.GetTempLockStatus() && body)
            body->addForce(transform().forward() * jumpIntertialForce * glm::length(gravity()) * sprintSpeed,
                           ForceMode::Acceleration);
        // A body at rest (asleep in the physics world after a while standing still)
        // reads a vertical speed of exactly 0, never a fall.
        const float vy = body ? body->velocity().y : 0.f;
        const bool settled = jumpSteps_ >= kGroundedJumpSteps && vy < kRisingSpeed;
        if ((vy < 0.f || settled) && m.IsGrounded()) {
            a->setBool(groundedBool, true);
            setFrictions(kGroundFriction);
            jump = false;
            a->setBool(jumpBool, false);
            m.UnlockTempBehaviour(behaviourCode);
        }
    }
}

void MoveBehaviour::onContactStay(const Contact&) { isColliding = true; }
void MoveBehaviour::onContactEnd(const Contact&) { isColliding = false; }

void MoveBehaviour::onAnimatorMove(Animator&, const Vec3& velocity, const Vec3&, float) {
    // Root motion belongs to the walk: while flight is in charge or something
    // overrides, the body keeps whatever those behaviours give it.
    if (!behaviourManager || !behaviourManager->IsCurrentBehaviour(behaviourCode) || behaviourManager->IsOverriding())
        return;
    RigidBody* body = behaviourManager->GetRigidBody();
    if (!body || body->isKinematic) return;
    const Vec3 current = body->velocity();
    body->setVelocity(Vec3(velocity.x, current.y, velocity.z));
}

void MoveBehaviour::setFrictions(float friction) {
    if (auto* col = getComponent<CapsuleCollider>()) {
        col->dynamicFriction = friction;
        col->staticFriction = friction;
    }
}

Vec3 MoveBehaviour::gravity() const {
    if (PhysicsWorld* w = engine().system<PhysicsWorld>()) return w->gravity();
    return Vec3(0.f, PhysicsWorld::kDefaultGravityY, 0.f);
}

void MoveBehaviour::reflect(Registry& r) {
    using T = MoveBehaviour;
    r.add<T>("MoveBehaviour")
        .base<GenericBehaviour>(*r.of<GenericBehaviour>())
        .field("walkSpeed", &T::walkSpeed)
        .field("runSpeed", &T::runSpeed)
        .field("sprintSpeed", &T::sprintSpeed)
        .field("speedDampTime", &T::speedDampTime)
        .field("jumpButton", &T::jumpButton)
        .field("jumpHeight", &T::jumpHeight)
        .field("jumpIntertialForce", &T::jumpIntertialForce)
        .field("speed", &T::speed)
        .field("speedSeeker", &T::speedSeeker)
        .field("jumpBool", &T::jumpBool)
        .field("groundedBool", &T::groundedBool)
        .field("jump", &T::jump)
        .field("isColliding", &T::isColliding)
        .op("JumpManagement", &T::JumpManagement);
}

}  // namespace bp
