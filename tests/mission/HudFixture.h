// An engine with the mission HUD's types and the platform layers they stand on,
// loading the small scenes under tests/data/hud, run at a fixed frame duration.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "mission/GamePlayManager.h"
#include "mission/HudTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UiTypes.h"
#include "state/GameConstants.h"

namespace bp::test {

struct HudFixture {
    static constexpr float kFrameSec = 1.f / 60.f;

    Registry registry;
    std::unique_ptr<Engine> engine;

    HudFixture() {
        registerUiTypes(registry);
        registerAudioTypes(registry);
        registerAnimTypes(registry);
        registerPhysicsTypes(registry);
        registerStateTypes(registry);
        GamePlayManager::reflect(registry);
        registerHudTypes(registry);
        GameConstants::resetAll();
        EngineOptions o;
        o.assetDir = std::string(BP_TEST_DATA) + "/hud";
        engine = std::make_unique<Engine>(registry, o);
    }
    ~HudFixture() {
        engine.reset();
        GameConstants::resetAll();
    }

    Scene& scene() { return engine->scene(); }
    // Real contacts, for the scenes whose objects touch through the physics world.
    void addPhysics() { engine->addSystem(std::make_unique<PhysicsWorld>()); }

    void load(const std::string& name) {
        std::string error;
        ASSERT_TRUE(engine->loadSceneNow(name, error)) << error;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
    // Frames that cover `sec` at the fixed frame duration.
    static int framesFor(double sec) { return static_cast<int>(std::lround(sec / kFrameSec)); }

    Object& object(const std::string& name) {
        Object* o = scene().find(name, true);
        EXPECT_TRUE(o) << "no object " << name;
        return *o;
    }
    template <class T>
    T& component(const std::string& objectName) {
        T* c = object(objectName).getComponent<T>();
        EXPECT_TRUE(c) << objectName << " has no such component";
        return *c;
    }
    // Calls a registered operation by name, as a button binding or a script would.
    void call(Component& target, const std::string& op, const Value& arg = {}) {
        std::string err;
        ASSERT_TRUE(target.type()) << "unregistered component";
        const OperationInfo* info = target.type()->operation(op);
        ASSERT_TRUE(info) << target.typeName() << " has no operation " << op;
        EXPECT_TRUE(Registry::callOperation(target, *info, arg, nullptr, err)) << err;
    }
};

}  // namespace bp::test
