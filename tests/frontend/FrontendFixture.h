// The menu scenes of tests/data/frontend/scenes (small stand-ins with the real
// components and every field they read) on an engine with the input system, the
// local advertising client and every type the game registers; frames run at the
// fixed 1/60 s.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "frontend/FrontendTypes.h"
#include "mission/MissionTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/services/AdsTypes.h"
#include "platform/core/Links.h"
#include "platform/core/Prefs.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTypes.h"
#include "state/GameConstants.h"
#include "state/QRVAdHandler.h"

namespace bp::test {

constexpr float kFrameSec = 1.f / 60.f;

struct FrontendFixture {
    Registry registry;
    std::unique_ptr<Engine> engine;
    InputSystem* input = nullptr;
    LocalAdsClient* ads = nullptr;

    FrontendFixture() {
        registerPhysicsTypes(registry);
        registerRenderTypes(registry);
        registerAnimTypes(registry);
        registerAudioTypes(registry);
        registerUiTypes(registry);
        registerAdsTypes(registry);
        registerStateTypes(registry);
        registerMissionTypes(registry);
        registerFrontendTypes(registry);
        EngineOptions eo;
        eo.assetDir = BP_TEST_DATA "/frontend";
        engine = std::make_unique<Engine>(registry, eo);
        auto in = std::make_unique<InputSystem>();
        input = in.get();
        engine->addSystem(std::move(in));
        auto client = std::make_unique<LocalAdsClient>(*engine);
        ads = client.get();
        engine->addSystem(std::move(client));
        GameConstants::resetAll();
        QRVAdHandler::cab.reset();
    }
    ~FrontendFixture() { GameConstants::resetAll(); }

    // Loads the scene and runs its first frame, so every start-up has run.
    void open(const std::string& scene) {
        std::string err;
        ASSERT_TRUE(engine->loadSceneNow(scene, err)) << err;
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
    // Runs frames until `sec` of game time have passed from now.
    void runFor(double sec) {
        const double until = engine->clock().now + sec;
        while (engine->clock().now + 1e-6 < until) engine->runFrame(kFrameSec);
    }

    Scene& scene() { return engine->scene(); }
    Prefs& prefs() { return engine->prefs(); }
    Log& log() { return engine->log(); }
    std::string sceneName() const { return engine->sceneName(); }
    std::string adsLog() const { return ads->callLog(); }
    Object* obj(const std::string& name) { return scene().find(name, true); }
    bool shown(const std::string& name) {
        Object* o = obj(name);
        return o && o->activeSelf();
    }
    std::string text(const std::string& name) {
        Object* o = obj(name);
        UiText* t = o ? o->getComponent<UiText>() : nullptr;
        return t ? t->text : "<no text>";
    }
    template <class T>
    T* find() { return scene().findComponent<T>(true); }
    int linesSaying(const std::string& line) const {
        int n = 0;
        for (const std::string& l : engine->log().lines()) n += l == line;
        return n;
    }

    // Calls a registered operation of the first component of `type`, as a button would.
    Value call(const std::string& type, const std::string& op, const Value& arg = {}) {
        const TypeInfo* info = registry.find(type);
        EXPECT_TRUE(info) << type;
        if (!info) return {};
        Component* c = scene().findComponent(*info, true);
        EXPECT_TRUE(c) << type << " is not in " << sceneName();
        const OperationInfo* o = info->operation(op);
        EXPECT_TRUE(o) << type << "." << op << " is not registered";
        if (!c || !o) return {};
        Value result;
        std::string err;
        EXPECT_TRUE(Registry::callOperation(*c, *o, arg, &result, err)) << type << "." << op << ": " << err;
        return result;
    }
};

}  // namespace bp::test
