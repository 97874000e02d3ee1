// An engine with the nav layer registered and a NavigationSystem that bakes from
// boxes the test hands it (the scene's colliders are read in the scene tests).
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/nav/ConstantMotion.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/nav/PathMover.h"

namespace bp::test {

constexpr float kFrameSec = 1.f / 60.f;

// Takes half sizes, so a centre at y = -0.5 with a half height of 0.5 puts the top face at y = 0.
// The quaternion is the identity with w first, and the last flag marks the box as walkable.
inline NavBox floorBox(Vec3 center, Vec3 half) { return NavBox{center, half, Quat(1.f, 0.f, 0.f, 0.f), true}; }
inline NavBox wallBox(Vec3 center, Vec3 half) { return NavBox{center, half, Quat(1.f, 0.f, 0.f, 0.f), false}; }

// A folder of scene files for one test, removed afterwards.
struct SceneFolder {
    std::filesystem::path root;
    SceneFolder() {
        // The name includes the running test's, and current_test_info() is null outside a test, so
        // build this only while one runs.
        root = std::filesystem::temp_directory_path() /
               ("bp-nav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "scenes");
    }
    ~SceneFolder() {
        // The overload taking an error code does not throw on a failed removal; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(root / "scenes" / (name + ".json")) << text;
    }
};

struct NavFixture {
    Registry registry;
    std::unique_ptr<SceneFolder> folder = std::make_unique<SceneFolder>();
    // Declared after the registry and folder it is built from, so it is destroyed before them.
    std::unique_ptr<Engine> engine;
    // Owned by the engine once added. It stays null when withSystem is false, and bake() must not
    // be called then.
    NavigationSystem* nav = nullptr;
    std::vector<NavBox> boxes;

    explicit NavFixture(bool withSystem = true) {
        registerNavTypes(registry);
        EngineOptions o;
        o.assetDir = folder->root.string();
        engine = std::make_unique<Engine>(registry, o);
        if (withSystem) {
            // The lambda reads boxes through this at each call, so a test can edit them between
            // bakes. It also ties the system to this fixture's address.
            auto s = std::make_unique<NavigationSystem>([this](Engine&, std::vector<NavBox>& out) { out = boxes; });
            nav = s.get();
            engine->addSystem(std::move(s));
        }
    }
    Scene& scene() { return engine->scene(); }
    // What a scene load does once the objects exist.
    void bake(const nlohmann::json& settings = nlohmann::json::object()) { nav->sceneLoaded(*engine, settings); }
    NavAgent& agent(const std::string& name, Vec3 at, float yawDeg = 0.f) {
        Object& o = scene().createObject(name);
        o.transform().setPosition(at);
        o.transform().setEulerAngles({0.f, yawDeg, 0.f});
        return o.addComponent<NavAgent>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
    // Rounds to the nearest whole frame: 8 s gives 480 frames, and 0.01 s gives 0.6, so one frame.
    void seconds(float s) { frames(static_cast<int>(std::lround(s * 60.f))); }
};

// Leaves height out, so a point directly above another is at distance 0.
inline float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace bp::test
