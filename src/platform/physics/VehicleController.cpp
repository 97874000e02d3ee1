#include "platform/physics/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RigidBody.h"

namespace bp {

using namespace physics_detail;

// --- the component -------------------------------------------------------------------

VehicleController::~VehicleController() {
    if (world_ && slot_) world_->removeVehicle(*this);
}

void VehicleController::onEnable() {
    world_ = PhysicsWorld::of(engine());
    if (world_) world_->addVehicle(*this);
}

void VehicleController::onDisable() {
    if (world_) world_->removeVehicle(*this);
}

void VehicleController::onFixedUpdate(float dt) {
    const Input& in = engine().input();
    throttle_ = std::clamp(in.axis("Vertical"), -1.f, 1.f);
    const float horizontal = std::clamp(in.axis("Horizontal"), -1.f, 1.f);
    switch (controlType) {
        case 2:  // a steering wheel on screen: its angle is the wheels' angle
            steer_ = horizontal;
            break;
        case 3:
            steer_ = in.hasAccelerometer() && tiltFullLock > 0.f
                         ? std::clamp(in.acceleration().x / tiltFullLock, -1.f, 1.f)
                         : horizontal;
            break;
        default: {
            // Buttons are all or nothing; the wheels swing over at steerSpeed.
            const float left = in.held("Left") || horizontal < -0.1f ? 1.f : 0.f;
            const float right = in.held("Right") || horizontal > 0.1f ? 1.f : 0.f;
            const float rate = maxSteerAngle > 0.f ? steerSpeed / maxSteerAngle : 1e6f;
            steer_ = moveTowards(steer_, right - left, rate * dt);
            break;
        }
    }
}

float VehicleController::speed() const {
    if (!slot_ || !slot_->vehicle || !slot_->inWorld) return 0.f;
    return slot_->vehicle->getCurrentSpeedKmHour() / 3.6f;
}

int VehicleController::wheelCount() const {
    return slot_ && slot_->vehicle ? slot_->vehicle->getNumWheels() : 0;
}

bool VehicleController::wheelOnGround(int i) const {
    if (!slot_ || !slot_->vehicle || i < 0 || i >= slot_->vehicle->getNumWheels()) return false;
    return slot_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

// --- the world's side ------------------------------------------------------------------

void PhysicsWorld::addVehicle(VehicleController& v) {
    if (v.slot_) return;
    auto slot = std::make_unique<VehicleSlot>();
    slot->vc = &v;
    v.slot_ = slot.get();
    v.world_ = this;
    impl_->vehicles.push_back(std::move(slot));
    impl_->dirty = true;
}

void PhysicsWorld::removeVehicle(VehicleController& v) {
    VehicleSlot* slot = v.slot_;
    if (!slot) return;
    impl_->detachVehicle(*slot);
    v.slot_ = nullptr;
    std::erase_if(impl_->vehicles, [slot](const std::unique_ptr<VehicleSlot>& s) { return s.get() == slot; });
}

void PhysicsWorld::Impl::detachVehicle(VehicleSlot& v) {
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
        if (!rb || !rb->slot_ || !rb->slot_->inWorld || rb->slot_->kinematic) continue;
        BodySlot& b = *rb->slot_;
        v.tuning = btRaycastVehicle::btVehicleTuning();
        v.tuning.m_suspensionStiffness = vc.suspensionStiffness;
        v.tuning.m_suspensionCompression = vc.suspensionCompression;
        v.tuning.m_suspensionDamping = vc.suspensionDamping;
        v.tuning.m_frictionSlip = vc.frictionSlip;
        v.caster.world = &world;
        v.caster.chassis = b.body.get();
        v.vehicle = std::make_unique<btRaycastVehicle>(v.tuning, b.body.get(), &v.caster);
        v.vehicle->setCoordinateSystem(0, 1, 2);
        const btVector3 down(0, -1, 0), axle(-1, 0, 0);
        for (const Vec3& w : vc.wheelPositions) {
            btWheelInfo& info = v.vehicle->addWheel(toBt(w), down, axle, vc.suspensionRestLength, vc.wheelRadius, v.tuning, w.z > 0.f);
            info.m_suspensionStiffness = vc.suspensionStiffness;
            info.m_wheelsDampingRelaxation = vc.suspensionDamping;
            info.m_wheelsDampingCompression = vc.suspensionCompression;
            info.m_frictionSlip = vc.frictionSlip;
            info.m_rollInfluence = vc.rollInfluence;
        }
        v.builtWheels = vc.wheelPositions;
        v.builtRadius = vc.wheelRadius;
        v.builtRest = vc.suspensionRestLength;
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
        if (v.inWorld && (vc.wheelPositions != v.builtWheels || vc.wheelRadius != v.builtRadius ||
                          vc.suspensionRestLength != v.builtRest || v.body->kinematic)) {
            detachVehicle(v);
            dirty = true;
        }
    }
    attachVehicles();
    for (auto& vp : vehicles) {
        VehicleSlot& v = *vp;
        if (!v.inWorld) continue;
        VehicleController& vc = *v.vc;
        btRaycastVehicle& car = *v.vehicle;
        const float forward = car.getCurrentSpeedKmHour() / 3.6f;
        const float throttle = vc.throttle_;
        float engine = 0.f, brake = 0.f;
        if (throttle > 0.f) {
            engine = forward < vc.maxSpeed ? throttle * vc.motorForce : 0.f;
            if (forward < -0.5f) brake = throttle * vc.brakeForce;
        } else if (throttle < 0.f) {
            // Backwards on the pedal brakes a car that rolls forwards, then reverses it.
            if (forward > 0.5f) brake = -throttle * vc.brakeForce;
            else engine = forward > -vc.maxSpeed ? throttle * vc.motorForce : 0.f;
        }
        const float steer = glm::radians(vc.steer_ * vc.maxSteerAngle);
        for (int i = 0; i < car.getNumWheels(); ++i) {
            const bool front = car.getWheelInfo(i).m_bIsFrontWheel;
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
    const int n = std::min(static_cast<int>(vc.wheelObjects.size()), car.getNumWheels());
    for (int i = 0; i < n; ++i) {
        Object* o = vc.wheelObjects[static_cast<std::size_t>(i)].get();
        if (!o) continue;
        // Bullet recomputes the contact while placing the wheel; the step's answer stays.
        const btWheelInfo::RaycastInfo contact = car.getWheelInfo(i).m_raycastInfo;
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
        .field("controlType", &VehicleController::controlType)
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
        .field("steerSpeed", &VehicleController::steerSpeed)
        .field("maxSpeed", &VehicleController::maxSpeed)
        .field("tiltFullLock", &VehicleController::tiltFullLock)
        .op("steering", &VehicleController::steering)
        .op("throttle", &VehicleController::throttle);
}

}  // namespace bp
