// A hero built in code for the movement tests: a rigid body with a capsule, the
// "hero" animation controller, the manager and the walking and flying behaviours,
// four thrust effects, a follow camera, a ground slab and a counter of physics steps.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "actors/BasicBehaviour.h"
#include "actors/FlyBehaviour.h"
#include "actors/GenericBehaviour.h"
#include "actors/MoveBehaviour.h"
#include "actors/MovementTypes.h"
#include "camera/CameraTypes.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "state/GameConstants.h"

namespace bp::test {

// Builds a complete, running hero scene in the constructor and gives tests the means to drive it
// by hand. Scripted axes and buttons go in through the input, whole frames are run at a fixed
// length, and the results are read back through raw pointers to the hero's parts. The registry has
// to hold the types before the engine is made from it, and the scene is assembled last, under an
// inactive root that is switched on once the parts refer to each other. The game constants are
// shared static state, so they are reset before each fixture is built and again when it goes.
constexpr float kFrameSec = 1.f / 60.f;

// Counts the physics steps, so a test can tie a velocity change to them.
class StepCounter : public Component {
public:
    int steps = 0;

protected:
    void onFixedUpdate(float) override { ++steps; }
};

struct MovementOptions {
    // Height of the feet, not of the body's middle: the capsule's lowest point lies at the hero's
    // origin.
    Vec3 heroPosition{0.f};
    bool ground = true;
    bool move = true;
    bool fly = true;
};

struct MovementFixture {
    // Members are destroyed in reverse order, so the engine goes first and the registry it was
    // built from outlives it.
    Registry registry;
    std::unique_ptr<Engine> engine;
    // Not owned: the engine takes the physics world over, so this pointer is good only as long as
    // the engine lives.
    PhysicsWorld* world = nullptr;

    Object* root = nullptr;
    Object* hero = nullptr;
    RigidBody* body = nullptr;
    CapsuleCollider* capsule = nullptr;
    Animator* anim = nullptr;
    BasicBehaviour* manager = nullptr;
    // Stays null when the options leave walking out, as fly does without flying; moveCode and
    // flyCode must not be called then.
    MoveBehaviour* move = nullptr;
    FlyBehaviour* fly = nullptr;
    std::vector<Object*> effects;
    Object* camObj = nullptr;
    ThirdPersonOrbitCamBasic* follow = nullptr;
    StepCounter* stepCounter = nullptr;

    explicit MovementFixture(MovementOptions o = {}, void (*extraTypes)(Registry&) = nullptr) {
        GameConstants::resetAll();
        registerPhysicsTypes(registry);
        registerAnimTypes(registry);
        registerRenderTypes(registry);
        registerStateTypes(registry);
        registerCameraTypes(registry);
        registerMovementTypes(registry);
        registry.add<StepCounter>("StepCounter");
        // Runs before the engine is built, so a test's own component types are registered in time.
        if (extraTypes) extraTypes(registry);
        engine = std::make_unique<Engine>(registry);
        auto w = std::make_unique<PhysicsWorld>();
        // Taken before the move below, which leaves w empty.
        world = w.get();
        engine->addSystem(std::move(w));
        engine->addSystem(std::make_unique<AnimationSystem>());
        build(o);
    }
    ~MovementFixture() { GameConstants::resetAll(); }

    Scene& scene() { return engine->scene(); }
    Input& input() { return engine->input(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
    // Runs frames until at least one more physics step has run.
    void untilNextStep() {
        // A frame may hold no physics step, so frames are run until the count changes rather than
        // a fixed number of times.
        const int before = stepCounter->steps;
        while (stepCounter->steps == before) engine->runFrame(kFrameSec);
    }
    void setAxes(float h, float v) {
        input().setAxis(InputSource::Script, "Horizontal", h);
        input().setAxis(InputSource::Script, "Vertical", v);
    }
    void hold(const std::string& button, bool held) { input().setButton(InputSource::Script, button, held); }
    // Pressed in the next frame (its per-frame steps see it), let go in the one after.
    void press(const std::string& button) {
        hold(button, true);
        frames(1);
        // No frame runs after the release, so run at least one before pressing the same button
        // again, or the two presses have no gap between them.
        hold(button, false);
    }

    Value field(const Component& c, const std::string& name) const {
        // Looks the field up by its registered name, which lets a test reach members the class
        // does not expose; the name must exist, as the result is used unchecked.
        return c.type()->field(name)->get(c);
    }
    void setField(Component& c, const std::string& name, const Value& v) const {
        std::string err;
        // A refused value fails the test with the setter's message, but the test carries on.
        EXPECT_TRUE(c.type()->field(name)->set(c, v, err)) << name << ": " << err;
    }
    int moveCode() const { return move->GetBehaviourCode(); }
    int flyCode() const { return fly->GetBehaviourCode(); }
    // Valid for 0 to 3, and only when flying was built, since the list is otherwise empty.
    bool effectActive(int i) const { return effects[static_cast<std::size_t>(i)]->activeSelf(); }

private:
    void build(const MovementOptions& o) {
        root = &scene().createObject("Root");
        root->setActive(false);
        if (o.ground) {
            Object& ground = scene().createObject("Ground", root);
            // The slab is 1 m thick, so with its centre at -0.5 its top is at -0.5 + 0.5 = 0, the
            // height the tests count from.
            ground.transform().setLocalPosition(Vec3(0.f, -0.5f, 0.f));
            ground.addComponent<BoxCollider>().setSize(Vec3(200.f, 1.f, 200.f));
        }
        camObj = &scene().createObject("MainCamera", root);
        hero = &scene().createObject("Hero", root);
        hero->setTag("Player");
        hero->transform().setLocalPosition(o.heroPosition);
        body = &hero->addComponent<RigidBody>();
        body->mass = 70.f;
        body->freezeRotation = true;
        capsule = &hero->addComponent<CapsuleCollider>();
        capsule->setRadius(0.3f);
        capsule->setHeight(1.8f);
        // Half of 1.8 is 0.9, so the capsule runs from 0 to 1.8 above the hero's origin and he
        // stands with his origin on the ground.
        capsule->setCenter(Vec3(0.f, 0.9f, 0.f));
        anim = &hero->addComponent<Animator>();
        anim->controller = "hero";
        manager = &hero->addComponent<BasicBehaviour>();
        manager->playerCamera = camObj;
        if (o.move) move = &hero->addComponent<MoveBehaviour>();
        if (o.fly) {
            fly = &hero->addComponent<FlyBehaviour>();
            for (int i = 0; i < 4; ++i) {
                Object& fx = scene().createObject("Thrust" + std::to_string(i), hero);
                fx.setActive(false);
                effects.push_back(&fx);
                // Filled in step with effects, so an index means the same effect in both lists.
                fly->thurstEffect.emplace_back(&fx);
            }
        }
        stepCounter = &hero->addComponent<StepCounter>();
        camObj->addComponent<Camera>();
        follow = &camObj->addComponent<ThirdPersonOrbitCamBasic>();
        follow->player = hero;
        // Comes last, when the camera, the player and the effects are all assigned, so nothing
        // goes live half connected.
        root->setActive(true);
    }
};

}  // namespace bp::test
