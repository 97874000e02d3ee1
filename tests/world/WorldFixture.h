// The gameplay scene of the mission tests (MissionFixture: hero, cameras, canvas,
// panels, dialog, level set-up), plus what the mission world reaches through the
// gameplay flow: three direction arrows, a cut-scene set per level, the mission
// timer, the crash and scream sounds and the carried patient. The world's own objects
// are made under `world`, an inactive root switched on by go(), so every field is in
// place before any creation step. Physics and animation run when asked; touches can
// also be handed to a component directly (enter, leave, touch) without them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "camera/CameraTypes.h"
#include "camera/MyLookAt.h"
#include "mission/MissionFixture.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderTypes.h"
#include "world/WorldTypes.h"

namespace bp::test {

struct WorldOptions {
    int level = 2;
    bool physics = false;
    bool animation = false;
    bool render = false;  // the camera fade, to read its target
};

struct WorldFixture : MissionFixture {
    PhysicsWorld* physics = nullptr;
    Object* world = nullptr;
    std::vector<Object*> arrows;
    std::vector<Object*> cutScenes;
    Object* carried = nullptr;  // gpm.patinet
    Timer* timer = nullptr;
    AudioSource* crash = nullptr;
    AudioSource* scream = nullptr;
    RigidBody* heroBody = nullptr;

    explicit WorldFixture(WorldOptions o = {}) : MissionFixture(levelOptions(o.level, true, o.render)) {
        registerPhysicsTypes(registry);
        registerNavTypes(registry);
        registerRenderTypes(registry);
        registerCameraTypes(registry);
        registerWorldTypes(registry);
        if (o.physics) {
            auto w = std::make_unique<PhysicsWorld>();
            w->setGravity(Vec3(0.f));
            physics = w.get();
            engine->addSystem(std::move(w));
        }
        if (o.animation) engine->addSystem(std::make_unique<AnimationSystem>());

        Scene& s = scene();
        world = &s.createObject("World");
        world->setActive(false);
        for (int i = 0; i < 3; ++i) {
            Object& a = s.createObject("Arrow" + std::to_string(i), world);
            a.addComponent<MyLookAt>();
            arrows.push_back(&a);
            gpm->arrow.push_back(&a);
        }
        for (int i = 0; i < 10; ++i) {
            Object& c = s.createObject("CutScene" + std::to_string(i + 1), world);
            cutScenes.push_back(&c);
            lm->CutScenes.push_back(&c);
        }
        carried = &s.createObject("CarriedPatient", hero);
        carried->setActive(false);
        gpm->patinet = carried;
        timer = &s.createObject("Timer", world).addComponent<Timer>();
        gpm->time = timer;
        crash = &s.createObject("Crash", world).addComponent<AudioSource>();
        crash->clip = AudioClipId::Crash;
        gpm->crashSound = crash;
        scream = &s.createObject("Scream", world).addComponent<AudioSource>();
        scream->clip = AudioClipId::Scream;
        gpm->shortScreamSound = scream;
        heroBody = &hero->addComponent<RigidBody>();
        heroBody->useGravity = false;
        heroBody->mass = 70.f;
        heroBody->freezeRotation = true;
    }

    // An object of the world, tagged.
    Object& make(const std::string& name, const std::string& tag = "Untagged", Object* parent = nullptr) {
        Object& o = scene().createObject(name, parent ? parent : world);
        o.setTag(tag);
        return o;
    }
    // Switches the world's objects on (creation steps); start-ups come with the next frame.
    void go() { world->setActive(true); }

    void enter(Object& volume, Object& who) {
        scene().deliverTrigger(volume, TriggerPhase::Enter, TriggerContact{&who, nullptr, who.tag()});
    }
    void leave(Object& volume, Object& who) {
        scene().deliverTrigger(volume, TriggerPhase::Exit, TriggerContact{&who, nullptr, who.tag()});
    }
    void touch(Object& body, Object& who, ContactPhase phase = ContactPhase::Begin) {
        Contact c;
        c.other = &who;
        c.otherTag = who.tag();
        scene().deliverContact(body, phase, c);
    }

    double now() const { return engine->clock().now; }
    // Runs frames until `sec` of game time have passed since `from`, or until the game
    // stands still (a level that ended sets the time scale to 0).
    void runFor(double from, double sec) {
        while (now() < from + sec + 1e-4 && engine->timeScale() > 0.f) frames(1);
    }
    int logCount(const std::string& line) const {
        int n = 0;
        for (const std::string& l : engine->log().lines()) n += l == line;
        return n;
    }
    bool logContains(const std::string& part) const {
        for (const std::string& l : engine->log().lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // A fade of the gameplay flow was asked for: it has its clear-up waiting.
    bool fading() { return scene().isInvoking(*gpm, "fadeOut"); }
};

}  // namespace bp::test
