// An engine for the hero tests: physics and animation running, every component type
// the hero prefab and the city block use registered, and helpers to build a scene
// file (with the game's own prefabs) into the live scene and to run fixed frames.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "actors/HeroTypes.h"
#include "actors/MovementTypes.h"
#include "camera/CameraTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "state/GameConstants.h"

namespace bp::test {

constexpr float kHeroFrameSec = 1.f / 60.f;

struct HeroEngine {
    Registry registry;
    std::unique_ptr<Engine> engine;
    PhysicsWorld* physics = nullptr;

    HeroEngine() {
        GameConstants::resetAll();
        registerPhysicsTypes(registry);
        registerAnimTypes(registry);
        registerAudioTypes(registry);
        registerRenderTypes(registry);
        registerUiTypes(registry);
        registerNavTypes(registry);
        registerStateTypes(registry);
        registerCameraTypes(registry);
        registerMovementTypes(registry);
        registerHeroTypes(registry);
        engine = std::make_unique<Engine>(registry);
        auto world = std::make_unique<PhysicsWorld>();
        physics = world.get();
        engine->addSystem(std::move(world));
        engine->addSystem(std::make_unique<AnimationSystem>());
    }
    ~HeroEngine() { GameConstants::resetAll(); }

    Scene& scene() { return engine->scene(); }
    double now() const { return engine->clock().now; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kHeroFrameSec);
    }
    // Runs frames until game time reaches `sec` (from the engine's start).
    void runUntil(double sec) {
        while (engine->clock().now + 1e-6 < sec) engine->runFrame(kHeroFrameSec);
    }

    // Builds scene text (its prefabs from the game's assets) into the live scene;
    // false and the loader's message when it is refused.
    bool build(const std::string& text, std::string& error, const std::string& file = "hero-test.json") {
        Json doc;
        if (!SceneLoader::parse(text, file, doc, error)) return false;
        BuiltScene out;
        if (!engine->loader().build(scene(), doc, file, out, error)) return false;
        attach(out);
        return true;
    }
    bool buildFile(const std::string& path, std::string& error) {
        BuiltScene out;
        if (!engine->loader().loadFile(scene(), path, out, error)) return false;
        attach(out);
        return true;
    }

    Object* find(const std::string& name) { return scene().find(name, true); }
    // "Hero/Hips/Spine" from a root found by name.
    Object* path(const std::string& rootName, const std::string& below) {
        Object* r = find(rootName);
        return r ? r->findPath(below) : nullptr;
    }

private:
    void attach(BuiltScene& out) {
        scene().holdTemplates(std::move(out.templates));
        scene().attachRoots(std::move(out.roots));
    }
};

}  // namespace bp::test
