// RigidBody: makes its object (and the colliders on it and beneath it) move under
// physics. The scene sets mass (kg, 1), isKinematic (bool, false: moved only by its
// object's transform, pushing dynamic bodies but never pushed), useGravity (bool,
// true), drag (per second, 0), angularDrag (per second, 0.05) and freezeRotation
// (bool, false: physics never turns it; game code still may).
//
// A dynamic body drives its object's transform after every physics step. Game code
// that sets the object's position or rotation between steps teleports the body
// there (keeping its velocity). A kinematic body follows its object's transform at
// every step, with the velocity that motion implies. Turning a body kinematic stops
// it; turning it dynamic again starts it at rest. The fields may be written at any
// time; the world applies them before its next step, and the setters below apply
// them at once. Scripts read the state as `kinematic` and `gravity`.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bp {

class Registry;

class PhysicsWorld;

namespace physics_detail {
struct BodySlot;
}

enum class ForceMode {
    Force,           // newtons, spread over the next physics step (scaled by 1/mass)
    Acceleration,    // metres per second squared over the next step, whatever the mass
    Impulse,         // newton seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
};

class RigidBody : public Component {
public:
    float mass = 1.f;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0.f;
    float angularDrag = 0.05f;
    bool freezeRotation = false;

    ~RigidBody() override;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    // Radians per second about the world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

    // The body's own pose (the object's transform may have been moved since).
    Vec3 position() const;
    Quat rotation() const;
    // Moves body and object together. A kinematic body carries the motion as
    // velocity into the next step; a dynamic one is put there.
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);

    void setKinematic(bool kinematic);
    void setUseGravity(bool on);
    void setFreezeRotation(bool frozen);
    // Query names scripts read (`@Hero.kinematic`, `@Hero.gravity`).
    bool kinematic() { return isKinematic; }
    bool gravity() { return useGravity; }

    bool isSleeping() const;
    void wakeUp();
    bool inWorld() const;

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    // Builds what the world has waiting and says whether this body is in it.
    bool ready() const;
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodySlot* slot_ = nullptr;
    // Kept while the body is out of the world, and handed to it when it is built.
    Vec3 restVelocity_{0.f};
    Vec3 restAngularVelocity_{0.f};
};

}  // namespace bp
