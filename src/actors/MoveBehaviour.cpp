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

// Climbing steps. A rise below kLeastStep is left to the capsule's round foot, which
// rides over it. A step is looked for one physics step of the walk ahead of the
// capsule's skin, and kStepLook more.
constexpr float kLeastStep = 0.03f;
constexpr float kStepLook = 0.15f;
constexpr float kLeastWalkSpeed = 0.05f;
// A riser is a face steeper than this (the up part of its normal); a top flatter than
// kWalkableUp is stood on. A ramp's face is neither a riser nor needs lifting.
constexpr float kRiserUp = 0.35f;
constexpr float kWalkableUp = 0.7f;
// The lift's speed: a 25 cm kerb in about 0.06 s, which keeps the walk's pace and is
// drawn as a quick rise rather than a pop. A climb that has not reached the top in
// kMostClimbSteps (something held the body) is given up.
constexpr float kStepRiseSpeed = 4.f;
constexpr int kMostClimbSteps = 8;
constexpr float kStepClearance = 0.005f;
// The feet rest a few millimetres into the ground they stand on.
constexpr float kStepSlack = 0.01f;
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
    // The wheel's notches come once a frame: read in the physics step they would count
    // twice in a frame of two steps and not at all in a frame of none.
    // Bounds given the wrong way round in a scene still give a usable range.
    speedSeeker = std::clamp(speedSeeker + engine().input().axis("Mouse ScrollWheel"), std::min(walkSpeed, runSpeed),
                             std::max(walkSpeed, runSpeed));
    if (!jump && engine().input().pressed(jumpButton) && behaviourManager->IsCurrentBehaviour(behaviourCode) &&
        !behaviourManager->IsOverriding())
        jump = true;
}

void MoveBehaviour::onLocalFixedUpdate() {
    if (!behaviourManager) return;
    const std::uint64_t frame = engine().clock().frame;
    if (stepFrame_ == frame) restartStepVelocity();
    stepFrame_ = frame;
    MovementManagement(behaviourManager->GetH(), behaviourManager->GetV());
    JumpManagement();
    StepManagement();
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

// The walk sets the body's velocity once a frame (the animation's root motion, or the
// jump's reset below) and friction and the in-air push work on it through the step. A
// frame that runs a second step would carry what the first left over into it: the
// hero would walk slower and jump further on a slow device than a fast one. Each
// later step starts again from what the frame set.
void MoveBehaviour::restartStepVelocity() {
    BasicBehaviour& m = *behaviourManager;
    RigidBody* body = m.GetRigidBody();
    const Animator* a = m.GetAnim();
    if (!body || body->isKinematic || !a) return;
    const Vec3 v = body->velocity();
    if (walkFrame_ + 1 == engine().clock().frame) {
        body->setVelocity(Vec3(walkVelocity_.x, v.y, walkVelocity_.z));
    } else if (a->getBool(jumpBool)) {
        const Vec3 root = a->rootMotionVelocity();
        body->setVelocity(Vec3(root.x, v.y, root.z));
    }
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

float MoveBehaviour::feetY() const {
    if (const auto* col = getComponent<CapsuleCollider>()) return col->bounds().min().y;
    return transform().position().y;
}

std::optional<float> MoveBehaviour::stepAhead(const Vec3& direction, float reach) const {
    PhysicsWorld* world = engine().system<PhysicsWorld>();
    const auto* col = getComponent<CapsuleCollider>();
    if (!world || !col || stepHeight <= kLeastStep) return std::nullopt;
    const float radius = col->scaledRadius();
    const Vec3 centre = col->bounds().center;
    const Vec3 feet(centre.x, feetY(), centre.z);
    // The hero's own volumes (punch, carried shield, the patient) and mission triggers
    // are nothing to climb.
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = &object();

    // A riser just above the feet, in the way of the walk...
    RaycastHit riser;
    if (!world->raycast(feet + kUp * kLeastStep, direction, radius + reach, riser, q) || riser.normal.y > kRiserUp)
        return std::nullopt;
    // ...with a flat top no higher than stepHeight just past it. A ray begun inside a
    // taller block passes out of it unseen and finds the ground at the feet instead.
    const Vec3 past = feet + direction * (riser.distance + 0.05f);
    RaycastHit top;
    const float above = stepHeight + kStepSlack + 0.02f;
    if (!world->raycast(Vec3(past.x, feet.y + above, past.z), -kUp, above, top, q) || top.normal.y < kWalkableUp)
        return std::nullopt;
    const float rise = top.point.y - feet.y;
    if (rise < kLeastStep || rise > stepHeight + kStepSlack) return std::nullopt;
    // ...and room on it: the capsule, raised onto the top, moves on over it unhindered
    // at the foot and at the head.
    const Vec3 raisedFoot = feet + kUp * (rise + radius + 0.02f);
    const Vec3 raisedHead = raisedFoot + kUp * std::max(0.f, col->scaledHeight() - 2.f * radius);
    for (const Vec3& from : {raisedFoot, raisedHead}) {
        RaycastHit block;
        if (world->sphereCast(from, radius * 0.9f, direction, riser.distance + 0.05f, block, q)) return std::nullopt;
    }
    return top.point.y;
}

void MoveBehaviour::StepManagement() {
    BasicBehaviour& m = *behaviourManager;
    RigidBody* body = m.GetRigidBody();
    Animator* a = m.GetAnim();
    if (!body || body->isKinematic || !a || jump || a->getBool(jumpBool)) {
        stepping_ = false;
        return;
    }
    constexpr float dt = Clock::kFixedStepSec;
    if (!stepping_) {
        // The walk as the animation means it: a body held by the riser has lost its own.
        Vec3 walk = a->rootMotionVelocity();
        walk.y = 0.f;
        const float speed = glm::length(walk);
        if (speed < kLeastWalkSpeed || !m.IsGrounded()) return;
        const std::optional<float> top = stepAhead(walk / speed, kStepLook + speed * dt);
        if (!top) return;
        stepping_ = true;
        stepTopY_ = *top;
        stepSteps_ = kMostClimbSteps;
    }
    Vec3 v = body->velocity();
    const float left = stepTopY_ + kStepClearance - feetY();
    if (left <= 0.f || stepSteps_-- <= 0) {
        // On top: no leftover lift to hop on with.
        stepping_ = false;
        if (v.y > 0.f) body->setVelocity(Vec3(v.x, 0.f, v.z));
        return;
    }
    // Gravity takes its share of the step's velocity before the body moves.
    v.y = std::min(left / dt, kStepRiseSpeed) + std::abs(gravity().y) * dt;
    body->setVelocity(v);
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
    walkVelocity_ = velocity;
    walkFrame_ = engine().clock().frame;
}

void MoveBehaviour::setFrictions(float friction) {
    if (auto* col = getComponent<CapsuleCollider>()) {
        col->setDynamicFriction(friction);
        col->setStaticFriction(friction);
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
        .field("stepHeight", &T::stepHeight)
        .field("speed", &T::speed)
        .field("speedSeeker", &T::speedSeeker)
        .field("jumpBool", &T::jumpBool)
        .field("groundedBool", &T::groundedBool)
        .field("jump", &T::jump)
        .field("isColliding", &T::isColliding)
        .op("JumpManagement", &T::JumpManagement);
}

}  // namespace bp
