// An engine with the render layer registered and a RenderSystem added: headless
// (no window, no graphics calls) unless a test hands it a window. Scenes and
// materials come from tests/data/render.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"

namespace bp::test {

constexpr float kFrameSec = 1.f / 60.f;

struct RenderEngine {
    Registry registry;
    std::unique_ptr<Engine> engine;
    RenderSystem* render = nullptr;

    explicit RenderEngine(Window* window = nullptr, std::uint32_t seed = 1) {
        registerRenderTypes(registry);
        EngineOptions o;
        o.headless = window == nullptr;
        o.seed = seed;
        o.assetDir = std::string(BP_TEST_DATA) + "/render";
        engine = std::make_unique<Engine>(registry, o);
        auto rs = std::make_unique<RenderSystem>(window);
        render = rs.get();
        engine->addSystem(std::move(rs));
    }
    ~RenderEngine() { engine.reset(); }

    Scene& scene() { return engine->scene(); }
    void frames(int n, float dt = kFrameSec) {
        for (int i = 0; i < n; ++i) engine->runFrame(dt);
    }
    void load(const std::string& name) {
        std::string error;
        ASSERT_TRUE(engine->loadSceneNow(name, error)) << error;
    }
    template <class T>
    T& add(const std::string& name, Object* parent = nullptr) {
        return scene().createObject(name, parent).addComponent<T>();
    }
};

}  // namespace bp::test
