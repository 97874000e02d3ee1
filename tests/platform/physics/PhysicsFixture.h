// An engine with a physics world, and a component that counts the physics
// notifications its object gets, for the physics tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace bp::test {

// Records each notification as a count and, for contacts and triggers, a line in order, so a test
// can check both how often and in what sequence they came.
class Touches : public Component {
public:
    int begins = 0, stays = 0, ends = 0, enters = 0, exits = 0;
    std::vector<float> breaks;
    std::vector<Object*> particleSystems;
    std::vector<std::string> order;  // "begin Other", "stay Other", ...
    // Set by begin and stay but not by end, so after a separation it still holds the last touching
    // contact.
    Contact lastContact;
    // Optional hooks that let a test act from inside a notification; an empty one is skipped.
    std::function<void(Touches&, const Contact&)> onBegin;
    std::function<void(Touches&, const TriggerContact&)> onEnter;

    int contacts() const { return begins + stays + ends; }
    int triggers() const { return enters + exits; }

protected:
    void onContactBegin(const Contact& c) override {
        ++begins;
        lastContact = c;
        order.push_back("begin " + c.other->name());
        // Runs last, so the hook already sees this contact in the counts, lastContact and order.
        if (onBegin) onBegin(*this, c);
    }
    void onContactStay(const Contact& c) override {
        ++stays;
        lastContact = c;
        order.push_back("stay " + c.other->name());
    }
    void onContactEnd(const Contact& c) override {
        ++ends;
        order.push_back("end " + c.other->name());
    }
    void onTriggerEnter(const TriggerContact& c) override {
        ++enters;
        // Enter lines also carry the other object's tag, as in "enter Hero Player"; exit lines
        // have the name alone.
        order.push_back("enter " + c.other->name() + " " + std::string(c.otherTag));
        if (onEnter) onEnter(*this, c);
    }
    void onTriggerExit(const TriggerContact& c) override {
        ++exits;
        order.push_back("exit " + c.other->name());
    }
    void onJointBreak(float force) override { breaks.push_back(force); }
    void onParticleHit(Object& system) override { particleSystems.push_back(&system); }
};

struct PhysicsFixture {
    Registry registry;
    std::unique_ptr<Engine> engine;
    // Borrowed: the engine owns the world, so this is valid as long as the engine is.
    PhysicsWorld* world = nullptr;

    PhysicsFixture() {
        // The types go into the registry before the engine is built on it.
        registerPhysicsTypes(registry);
        registry.add<Touches>("Touches");
        EngineOptions o;
        o.assetDir = BP_TEST_DATA;
        engine = std::make_unique<Engine>(registry, o);
        auto w = std::make_unique<PhysicsWorld>();
        // Taken before the move below, which leaves w empty.
        world = w.get();
        engine->addSystem(std::move(w));
    }
    // The engine holds objects and systems made with the registry, so it goes while the registry
    // is still alive.
    ~PhysicsFixture() { engine.reset(); }

    Scene& scene() { return engine->scene(); }
    // Physics steps are 0.02 s; frames of that length run exactly one each.
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(0.02f);
    }

    // The position is in world space even under a parent: a unit box placed at y 2 beneath a car
    // at y 1 has its top at 2.5. The size is the full edge length, not half of it.
    Object& box(const std::string& name, const Vec3& at, const Vec3& size = Vec3(1.f), Object* parent = nullptr) {
        Object& o = scene().createObject(name, parent);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>().setSize(size);
        return o;
    }
    Object& ball(const std::string& name, const Vec3& at, float radius = 0.5f) {
        Object& o = scene().createObject(name);
        o.transform().setPosition(at);
        o.addComponent<SphereCollider>().setRadius(radius);
        return o;
    }
    // By default the body is dynamic and falls; tests that need an object to stay put pass
    // kinematic, or turn gravity off.
    RigidBody& body(Object& o, bool kinematic = false, bool gravity = true) {
        auto& rb = o.addComponent<RigidBody>();
        rb.isKinematic = kinematic;
        rb.useGravity = gravity;
        return rb;
    }
    Touches& touches(Object& o) { return o.addComponent<Touches>(); }
    // One unit thick and centred at y -0.5, so its top face lies at y 0 and heights in the tests
    // are heights above ground.
    Object& ground() { return box("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(40.f, 1.f, 40.f)); }
};

}  // namespace bp::test
