// An engine for the enemy tests: the hero's engine (physics, animation, every hero
// and movement type) with navigation and the enemy types, a walkable floor, a hero
// built in code (capsule, dynamic body, Player, a health bar) and builders for the
// two kinds of enemy as their prefabs lay them out: a pursuer (EnemyAI with an eye)
// and a gunman (EnemyAI2 with a gun).
#pragma once

#include <memory>
#include <string>

#include "HeroFixture.h"
#include "actors/Enemy.h"
#include "actors/EnemyAI.h"
#include "actors/EnemyAI2.h"
#include "actors/EnemyTypes.h"
#include "actors/MuzzleFire.h"
#include "actors/Player.h"
#include "actors/PlayerDetect.h"
#include "actors/Ragdoll.h"
#include "mission/GamePlayManager.h"
#include "mission/MissionTypes.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/UiSlider.h"

namespace bp::test {

struct Gunman {
    Object* root = nullptr;
    EnemyAI2* ai = nullptr;
    MuzzleFire* gun = nullptr;
    LineRenderer* line = nullptr;
    AudioSource* sound = nullptr;
    Object* muzzle = nullptr;
    Object* aim = nullptr;
};

struct EnemyRange : HeroEngine {
    NavigationSystem* nav = nullptr;
    Object* hero = nullptr;
    Player* heroPlayer = nullptr;
    RigidBody* heroBody = nullptr;
    UiSlider* heroBar = nullptr;
    GamePlayManager* gpm = nullptr;

    EnemyRange() {
        registerMissionTypes(registry);
        registerEnemyTypes(registry);
        auto navSystem = std::make_unique<NavigationSystem>();
        nav = navSystem.get();
        engine->addSystem(std::move(navSystem));

        Object& floor = scene().createObject("Floor");
        floor.transform().setPosition(Vec3(0.f, -0.5f, 0.f));
        BoxCollider& ground = floor.addComponent<BoxCollider>();
        ground.setSize(Vec3(80.f, 1.f, 80.f));
        ground.setWalkable(true);

        hero = &scene().createObject("Hero");
        hero->setTag("Player");
        hero->transform().setPosition(Vec3(0.f, 0.f, 20.f));
        CapsuleCollider& capsule = hero->addComponent<CapsuleCollider>();
        capsule.setRadius(0.3f);
        capsule.setHeight(1.8f);
        capsule.setCenter(Vec3(0.f, 0.9f, 0.f));
        heroBody = &hero->addComponent<RigidBody>();
        heroBody->mass = 70.f;
        heroBody->freezeRotation = true;
        heroPlayer = &hero->addComponent<Player>();
        heroBar = &scene().createObject("HeroHealth").addComponent<UiSlider>();
        heroBar->maxValue = 3.f;
        heroBar->value = 3.f;
        heroPlayer->healthBar = heroBar;

        // The flow only lends its hero reference here; its own steps stay off.
        Object& flow = scene().createObject("GamePlay");
        flow.setActive(false);
        gpm = &flow.addComponent<GamePlayManager>();
        gpm->player = hero;
    }

    void bake() { nav->rebuild(*engine); }
    void placeHero(Vec3 at) {
        hero->transform().setPosition(at);
        heroBody->movePosition(at);
    }

    // Health bar on a child, ranged 0..health and full.
    UiSlider& bar(Object& root, float health) {
        UiSlider& s = scene().createObject("HealthBar", &root).addComponent<UiSlider>();
        s.maxValue = health;
        s.value = health;
        return s;
    }

    // The standing body shared by both kinds: a kinematic capsule, a trigger volume
    // that notices the hero, an agent and the enemy animation.
    Object& body(const std::string& name, Vec3 at, float yawDeg, float noticeRadius) {
        Object& e = scene().createObject(name);
        e.setTag("Enemy");
        e.transform().setPosition(at);
        e.transform().setEulerAngles(Vec3(0.f, yawDeg, 0.f));
        RigidBody& b = e.addComponent<RigidBody>();
        b.isKinematic = true;
        b.useGravity = false;
        CapsuleCollider& c = e.addComponent<CapsuleCollider>();
        c.setRadius(0.35f);
        c.setHeight(1.8f);
        c.setCenter(Vec3(0.f, 0.9f, 0.f));
        BoxCollider& notice = e.addComponent<BoxCollider>();
        notice.setTrigger(true);
        notice.setSize(Vec3(2.f * noticeRadius, 2.f, 2.f * noticeRadius));
        notice.setCenter(Vec3(0.f, 1.f, 0.f));
        NavAgent& agent = e.addComponent<NavAgent>();
        agent.stoppingDistance = 1.2f;
        agent.radius = 0.35f;
        e.addComponent<Animator>().controller = "enemy";
        return e;
    }

    EnemyAI& pursuer(const std::string& name, Vec3 at, float yawDeg = 0.f, int health = 100, bool eye = true) {
        Object& e = body(name, at, yawDeg, 1.5f);
        EnemyAI& ai = e.addComponent<EnemyAI>();
        ai.gpm = gpm;
        ai.currentHealth = health;
        ai.stopDistance = 2.f;
        ai.healthBar = &bar(e, float(health));
        if (eye) {
            Object& eyeObj = scene().createObject("Eye", &e);
            eyeObj.transform().setLocalPosition(Vec3(0.f, 1.6f, 0.2f));
            eyeObj.addComponent<PlayerDetect>();
        }
        return ai;
    }

    Gunman gunman(const std::string& name, Vec3 at, float yawDeg = 0.f, int health = 100) {
        Gunman g;
        g.root = &body(name, at, yawDeg, 1.5f);
        g.ai = &g.root->addComponent<EnemyAI2>();
        g.ai->gpm = gpm;
        g.ai->player = hero;
        g.ai->currentHealth = health;
        g.ai->healthBar = &bar(*g.root, float(health));
        Object& gunObj = scene().createObject("Gun", g.root);
        gunObj.transform().setLocalPosition(Vec3(0.25f, 1.3f, 0.5f));
        g.line = &gunObj.addComponent<LineRenderer>();
        g.sound = &gunObj.addComponent<AudioSource>();
        g.sound->clip = AudioClipId::Gunshot;
        g.muzzle = &scene().createObject("Muzzle", &gunObj);
        g.muzzle->transform().setLocalPosition(Vec3(0.f, 0.f, 0.3f));
        g.aim = &scene().createObject("Aim", &gunObj);
        g.gun = &gunObj.addComponent<MuzzleFire>();
        g.gun->gunEnd = g.muzzle;
        g.gun->fpsCam = g.aim;
        g.gun->gunDamage = 1;
        g.ai->muzzleFire = g.gun;
        return g;
    }

    // What touches an enemy, delivered as the physics layer delivers it: the thrown
    // shield as a contact, a punch as a trigger entry, fire as a particle hit.
    void hitWith(Object& enemy, const std::string& kind) {
        // Every throw is a new copy of the shield; punches and flames come from one object.
        Object* source = kind == "shield" ? nullptr : scene().find(kind == "punch" ? "Punch" : "Flames", true);
        if (!source) {
            source = &scene().createObject(kind == "shield" ? "ShieldThrown" : kind == "punch" ? "Punch" : "Flames");
            source->setTag(kind == "shield" ? "shield" : kind == "punch" ? "punch" : "Fire");
        }
        if (kind == "shield") {
            Contact c;
            c.other = source;
            c.otherTag = source->tag();
            scene().deliverContact(enemy, ContactPhase::Begin, c);
        } else if (kind == "punch") {
            // Each punch is the fist going in and out again, a frame apart from the next.
            TriggerContact t;
            t.other = source;
            t.otherTag = source->tag();
            scene().deliverTrigger(enemy, TriggerPhase::Enter, t);
            scene().deliverTrigger(enemy, TriggerPhase::Exit, t);
            frames(1);
        } else {
            scene().deliverParticleHit(enemy, *source);
        }
    }

    Animator* anim(Object& o) { return o.getComponent<Animator>(); }
    bool flag(Object& o, const char* name) { return anim(o)->getBool(name); }
};

}  // namespace bp::test
