#include "world/DriverSeat.h"

#include "actors/BasicBehaviour.h"
#include "actors/GenericBehaviour.h"
#include "actors/StrikeAim.h"
#include "mission/GamePlayManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "state/GameConstants.h"
#include "world/PlayerCarDriver.h"
#include "world/SceneRefs.h"

namespace bp {

namespace {
// Where a hero let out of the seat stands: beside the driver's door.
constexpr float kDoorSideM = 1.6f;

// Switches off each enabled component of `T` on `hero` and beneath him (inactive parts
// too, so nothing shows or collides when they come on) and notes it for giving back.
template <class T>
void standDown(Object& hero, std::vector<Ref<Component>>& noted) {
    std::vector<T*> found;
    hero.getComponentsInChildren(found, true);
    for (T* c : found) {
        if (!c->enabled()) continue;
        c->setEnabled(false);
        noted.emplace_back(c);
    }
}
}  // namespace

void DriverSeat::onEnable() {
    GamePlayManager* g = gpm.get();
    if (Object* hero = g ? g->player.get() : nullptr) takeSeat(*hero);
}

void DriverSeat::onDisable() { leaveSeat(); }

void DriverSeat::onStart() {
    // Settings keep 1 to 3; anything else means the buttons, which every device has.
    if (PlayerCarDriver* driver = getComponent<PlayerCarDriver>())
        driver->controlType = GameConstants::activeControlType;
    for (const Ref<Object>& o : carHud) world::setActive(o, true);
    for (const Ref<Object>& o : heroHud) world::setActive(o, false);
}

void DriverSeat::takeSeat(Object& hero) {
    if (rider_) return;
    rider_ = &hero;
    // Hidden, out of every collision and trigger, and nothing of his own moves him:
    // the seat carries him.
    standDown<MeshRenderer>(hero, stoodDown_);
    standDown<ParticleSystem>(hero, stoodDown_);
    standDown<Collider>(hero, stoodDown_);
    standDown<BasicBehaviour>(hero, stoodDown_);
    standDown<GenericBehaviour>(hero, stoodDown_);
    standDown<StrikeAim>(hero, stoodDown_);
    if (RigidBody* body = hero.getComponent<RigidBody>(); body && !body->isKinematic) {
        body->setKinematic(true);
        madeKinematic_ = true;
    }
    if (Animator* anim = hero.getComponent<Animator>(); anim && anim->applyRootMotion) {
        anim->applyRootMotion = false;
        stoppedRootMotion_ = true;
    }
    carry();
}

void DriverSeat::leaveSeat() {
    Object* hero = rider_.get();
    rider_ = nullptr;
    if (hero) {
        const Transform& car = transform();
        hero->transform().setPositionAndRotation(car.position() - car.right() * kDoorSideM, car.rotation());
        if (madeKinematic_)
            if (RigidBody* body = hero->getComponent<RigidBody>()) body->setKinematic(false);
        if (stoppedRootMotion_)
            if (Animator* anim = hero->getComponent<Animator>()) anim->applyRootMotion = true;
    }
    for (const Ref<Component>& c : stoodDown_)
        if (Component* live = c.get()) live->setEnabled(true);
    stoodDown_.clear();
    madeKinematic_ = false;
    stoppedRootMotion_ = false;
}

// After every frame's moves, the car's included: the hero is where the car took him.
void DriverSeat::onLateUpdate(float /*dt*/) { carry(); }

void DriverSeat::carry() {
    Object* hero = rider_.get();
    if (!hero) return;
    const Transform& at = seat ? seat->transform() : transform();
    hero->transform().setPositionAndRotation(at.position(), at.rotation());
}

void DriverSeat::reflect(Registry& r) {
    r.add<DriverSeat>("DriverSeat")
        .field("gpm", &DriverSeat::gpm)
        .field("seat", &DriverSeat::seat)
        .field("carHud", &DriverSeat::carHud)
        .field("heroHud", &DriverSeat::heroHud)
        .op("seated", &DriverSeat::seated);
}

}  // namespace bp
