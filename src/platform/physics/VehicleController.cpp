/*
 * Runs cars on Bullet's ray-cast vehicle. Enabling a controller only adds a slot and marks the
 * world dirty; attachVehicles builds the Bullet vehicle once the chassis body is in the world and
 * dynamic. updateVehicles takes down cars whose layout changed, attaches what it can, then turns
 * the held throttle, steering and brake into wheel inputs, and placeWheels moves the wheel objects
 * to the result. The world's list owns each slot while the controller keeps a plain pointer to it,
 * so the two must be cleared together.
 */
#include "platform/physics/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RigidBody.h"

namespace bp {

using namespace physics_detail;

// --- the component -------------------------------------------------------------------

VehicleController::~VehicleController() {
    // removeVehicle clears slot_, so nothing is left to do here after a normal disable. Otherwise
    // the slot's vc would point at a destroyed controller.
    if (world_ && slot_) world_->removeVehicle(*this);
}

void VehicleController::onEnable() {
    world_ = engine().system<PhysicsWorld>();
    if (world_) world_->addVehicle(*this);
}

void VehicleController::onDisable() {
    if (world_) world_->removeVehicle(*this);
}

void VehicleController::setThrottle(float throttle) { throttle_ = std::clamp(throttle, -1.f, 1.f); }
void VehicleController::setSteering(float steering) { steer_ = std::clamp(steering, -1.f, 1.f); }
void VehicleController::setBrake(float brake) { brake_ = std::clamp(brake, 0.f, 1.f); }

float VehicleController::speed() const {
    if (!slot_ || !slot_->vehicle || !slot_->inWorld) return 0.f;
    // Bullet reports km/h: 90 becomes 25 m/s.
    return slot_->vehicle->getCurrentSpeedKmHour() / 3.6f;
}

// Counts the wheels of the built vehicle, so it is 0 until the chassis is ready, whatever
// wheelPositions holds.
int VehicleController::wheelCount() const {
    return slot_ && slot_->vehicle ? slot_->vehicle->getNumWheels() : 0;
}

bool VehicleController::wheelOnGround(int i) const {
    if (!slot_ || !slot_->vehicle || i < 0 || i >= slot_->vehicle->getNumWheels()) return false;
    return slot_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

// --- the world's side ------------------------------------------------------------------

void PhysicsWorld::addVehicle(VehicleController& v) {
    // A second call for a registered controller changes nothing, so a controller has at most one
    // slot.
    if (v.slot_) return;
    auto slot = std::make_unique<VehicleSlot>();
    slot->vc = &v;
    // The slot lives on the heap, so this pointer stays good when the list grows or the unique_ptr
    // moves.
    v.slot_ = slot.get();
    v.world_ = this;
    impl_->vehicles.push_back(std::move(slot));
    impl_->dirty = true;
}

void PhysicsWorld::removeVehicle(VehicleController& v) {
    VehicleSlot* slot = v.slot_;
    if (!slot) return;
    // Detach comes first, while the slot still exists; erasing it from the list then frees it.
    impl_->detachVehicle(*slot);
    v.slot_ = nullptr;
    std::erase_if(impl_->vehicles, [slot](const std::unique_ptr<VehicleSlot>& s) { return s.get() == slot; });
}

void PhysicsWorld::Impl::detachVehicle(VehicleSlot& v) {
    // The Bullet world holds a raw pointer to the action, so it must let go before the vehicle is
    // destroyed. A slot that was never attached passes through unharmed.
    if (v.vehicle && v.inWorld) world.removeAction(v.vehicle.get());
    v.vehicle.reset();
    v.inWorld = false;
    v.body = nullptr;
}

void PhysicsWorld::Impl::attachVehicles() {
    for (auto& vp : vehicles) {
        VehicleSlot& v = *vp;
        if (v.inWorld) continue;
        VehicleController& vc = *v.vc;
        RigidBody* rb = vc.object().getComponent<RigidBody>();
        // With no chassis body, or one that is out of the world or kinematic, the slot stays
        // unbuilt and is tried again on the next call.
        if (!rb || !rb->slot_ || !rb->slot_->inWorld || rb->slot_->kinematic) continue;
        BodySlot& b = *rb->slot_;
        // Starts from Bullet's defaults, so nothing from an earlier build of this slot carries
        // over.
        v.tuning = btRaycastVehicle::btVehicleTuning();
        v.tuning.m_suspensionStiffness = vc.suspensionStiffness;
        v.tuning.m_suspensionCompression = vc.suspensionCompression;
        v.tuning.m_suspensionDamping = vc.suspensionDamping;
        v.tuning.m_frictionSlip = vc.frictionSlip;
        v.caster.world = &world;
        v.caster.chassis = b.body.get();
        // The vehicle keeps the caster's address, which is why the caster lives in the slot beside
        // it.
        v.vehicle = std::make_unique<btRaycastVehicle>(v.tuning, b.body.get(), &v.caster);
        // Axis indices for right, up and forward: x, y and z.
        v.vehicle->setCoordinateSystem(0, 1, 2);
        const btVector3 down(0, -1, 0), axle(-1, 0, 0);
        for (const Vec3& w : vc.wheelPositions) {
            // The last argument marks a front wheel, which updateVehicles later reads to choose
            // steering or drive. A wheel at exactly z = 0 counts as rear and so drives.
            btWheelInfo& info = v.vehicle->addWheel(toBt(w), down, axle, vc.suspensionRestLength, vc.wheelRadius, v.tuning, w.z > 0.f);
            info.m_suspensionStiffness = vc.suspensionStiffness;
            info.m_wheelsDampingRelaxation = vc.suspensionDamping;
            info.m_wheelsDampingCompression = vc.suspensionCompression;
            info.m_frictionSlip = vc.frictionSlip;
            // Roll influence is not part of Bullet's tuning struct, so it has to be set on the
            // wheel itself.
            info.m_rollInfluence = vc.rollInfluence;
        }
        // Remembers the layout this vehicle was built with, for updateVehicles to compare with the
        // fields.
        v.builtWheels = vc.wheelPositions;
        v.builtRadius = vc.wheelRadius;
        v.builtRest = vc.suspensionRestLength;
        // A sleeping chassis would not answer to engine force, so it is kept from falling asleep.
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        world.addAction(v.vehicle.get());
        v.body = &b;
        v.inWorld = true;
    }
}

void PhysicsWorld::Impl::updateVehicles(float) {
    for (auto& vp : vehicles) {
        VehicleSlot& v = *vp;
        VehicleController& vc = *v.vc;
        // v.body can be read here because it is set and cleared together with inWorld.
        if (v.inWorld && (vc.wheelPositions != v.builtWheels || vc.wheelRadius != v.builtRadius ||
                          vc.suspensionRestLength != v.builtRest || v.body->kinematic)) {
            detachVehicle(v);
            dirty = true;
        }
    }
    // Runs after the check above, so a car with changed wheels is rebuilt in the same call, while
    // one whose chassis turned kinematic stays out until it is dynamic again.
    attachVehicles();
    for (auto& vp : vehicles) {
        VehicleSlot& v = *vp;
        if (!v.inWorld) continue;
        VehicleController& vc = *v.vc;
        btRaycastVehicle& car = *v.vehicle;
        const float forward = car.getCurrentSpeedKmHour() / 3.6f;
        const float throttle = vc.throttle_;
        // The limit applies only in the direction of the throttle. With maxSpeed 25 and the car at
        // 26 m/s, throttle 1 gives no force but throttle -1 still pushes backwards. Zero throttle
        // takes the second test, where either answer gives zero force.
        const bool governed = throttle > 0.f ? forward >= vc.maxSpeed : forward <= -vc.maxSpeed;
        const float engine = governed ? 0.f : throttle * vc.motorForce;
        const float brake = vc.brake_ * vc.brakeForce;
        // Half steering with a 30 degree lock gives 15 degrees, about 0.26 radians.
        const float steer = glm::radians(vc.steer_ * vc.maxSteerAngle);
        for (int i = 0; i < car.getNumWheels(); ++i) {
            const bool front = car.getWheelInfo(i).m_bIsFrontWheel;
            // Bullet holds each wheel's inputs until they are replaced, so zeros are written too;
            // otherwise an old force would go on acting.
            car.setSteeringValue(front ? steer : 0.f, i);
            car.applyEngineForce(front ? 0.f : engine, i);
            car.setBrake(brake, i);
        }
    }
}

// Places the wheel objects where the wheels ended the step.
static void placeWheels(VehicleSlot& v) {
    VehicleController& vc = *v.vc;
    btRaycastVehicle& car = *v.vehicle;
    // Surplus objects or surplus wheels are left alone.
    const int n = std::min(static_cast<int>(vc.wheelObjects.size()), car.getNumWheels());
    for (int i = 0; i < n; ++i) {
        Object* o = vc.wheelObjects[static_cast<std::size_t>(i)].get();
        // An empty entry still uses up its index, so the objects after it keep their own wheels.
        if (!o) continue;
        // Bullet recomputes the contact while placing the wheel; the step's answer stays.
        const btWheelInfo::RaycastInfo contact = car.getWheelInfo(i).m_raycastInfo;
        // Passing false uses the chassis's own transform rather than the interpolated one from its
        // motion state.
        car.updateWheelTransform(i, false);
        car.getWheelInfo(i).m_raycastInfo = contact;
        const btTransform& t = car.getWheelInfo(i).m_worldTransform;
        o->transform().setPosition(toVec(t.getOrigin()));
        o->transform().setRotation(toQuat(t.getRotation()));
    }
}

void PhysicsWorld::Impl::placeWheels() {
    for (auto& vp : vehicles)
        if (vp->inWorld) bp::placeWheels(*vp);
}

void VehicleController::reflect(Registry& registry) {
    registry.add<VehicleController>("VehicleController")
        .field("wheelPositions", &VehicleController::wheelPositions)
        .field("wheelObjects", &VehicleController::wheelObjects)
        .field("wheelRadius", &VehicleController::wheelRadius)
        .field("suspensionRestLength", &VehicleController::suspensionRestLength)
        .field("suspensionStiffness", &VehicleController::suspensionStiffness)
        .field("suspensionDamping", &VehicleController::suspensionDamping)
        .field("suspensionCompression", &VehicleController::suspensionCompression)
        .field("frictionSlip", &VehicleController::frictionSlip)
        .field("rollInfluence", &VehicleController::rollInfluence)
        .field("motorForce", &VehicleController::motorForce)
        .field("brakeForce", &VehicleController::brakeForce)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("maxSpeed", &VehicleController::maxSpeed)
        .op("setThrottle", &VehicleController::setThrottle)
        .op("setSteering", &VehicleController::setSteering)
        .op("setBrake", &VehicleController::setBrake)
        .op("throttle", &VehicleController::throttle)
        .op("steering", &VehicleController::steering)
        .op("brake", &VehicleController::brake);
}

}  // namespace bp
