// An engine with the animation layer registered and an AnimationSystem added, a
// small primitive-free rig built in code, and a few helper components the tests
// hang on animated objects.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RootMotionHandler.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"

namespace bp::test {

constexpr float kFrameSec = 1.f / 60.f;

// Runs a callback in its per-frame step (game code setting parameters) and
// writes down the operations animation events call on it.
class Listener : public Component {
public:
    std::function<void(Listener&, float)> everyFrame;
    std::vector<std::string> calls;
    std::vector<double> callTimes;

    void hit() { note("hit"); }
    void say(const std::string& word) { note("say " + word); }
    void count(int n) { note("count " + std::to_string(n)); }

    static void reflect(Registry& r) {
        r.add<Listener>("Listener").op("hit", &Listener::hit).op("say", &Listener::say).op("count", &Listener::count);
    }

protected:
    void onUpdate(float dt) override {
        if (everyFrame) everyFrame(*this, dt);
    }

private:
    void note(std::string what) {
        calls.push_back(std::move(what));
        callTimes.push_back(scene().now());
    }
};

// Asks for the right hand at `goal` with `weight` in every inverse-kinematics pass
// while `active`.
class HandReacher : public Component {
public:
    Vec3 goal{0.f};
    float weight = 1.f;
    bool active = true;
    int passes = 0;

    static void reflect(Registry& r) { r.add<HandReacher>("HandReacher"); }

protected:
    void onInverseKinematics() override {
        ++passes;
        if (!active) return;
        Animator* a = getComponent<Animator>();
        a->setIKPositionWeight(Animator::IKGoal::RightHand, weight);
        a->setIKPosition(Animator::IKGoal::RightHand, goal);
    }
};

// Takes root motion instead of the transform, as the hero's movement does.
class MotionTaker : public Component, public RootMotionHandler {
public:
    Vec3 lastVelocity{0.f};
    Vec3 summedDelta{0.f};
    int moves = 0;

    static void reflect(Registry& r) { r.add<MotionTaker>("MotionTaker"); }

protected:
    void onAnimatorMove(Animator&, const Vec3& velocity, const Vec3& delta, float) override {
        lastVelocity = velocity;
        summedDelta += delta;
        ++moves;
    }
};

struct AnimFixture {
    Registry registry;
    std::unique_ptr<Engine> engine;

    // `assetDir` "" is the game's own assets folder (shipped controllers and prefabs).
    explicit AnimFixture(std::string assetDir = BP_TEST_DATA "/anim") {
        registerAnimTypes(registry);
        Listener::reflect(registry);
        HandReacher::reflect(registry);
        MotionTaker::reflect(registry);
        EngineOptions o;
        o.assetDir = std::move(assetDir);
        engine = std::make_unique<Engine>(registry, o);
        engine->addSystem(std::make_unique<AnimationSystem>());
    }
    Scene& scene() { return engine->scene(); }
    void frames(int n, float dt = kFrameSec) {
        for (int i = 0; i < n; ++i) engine->runFrame(dt);
    }

    // A humanoid rig: Hips at 1 m, Spine, Head, both arms (upper 0.3 m, lower 0.3 m,
    // RightHand at the right wrist) and both legs, every part a pivot at its joint.
    Object& figure(const std::string& name, const std::string& controller, Object* parent = nullptr) {
        Object& root = scene().createObject(name, parent);
        rig(root);
        Animator& a = root.addComponent<Animator>();
        a.controller = controller;
        return root;
    }
    void rig(Object& root) {
        Object& hips = part("Hips", root, {0.f, 1.f, 0.f});
        Object& spine = part("Spine", hips, {0.f, 0.1f, 0.f});
        part("Head", spine, {0.f, 0.5f, 0.f});
        Object& lu = part("LeftUpperArm", spine, {-0.2f, 0.4f, 0.f});
        part("LeftLowerArm", lu, {0.f, -0.3f, 0.f});
        Object& ru = part("RightUpperArm", spine, {0.2f, 0.4f, 0.f});
        Object& rl = part("RightLowerArm", ru, {0.f, -0.3f, 0.f});
        part("RightHand", rl, {0.f, -0.3f, 0.f});
        Object& ll = part("LeftUpperLeg", hips, {-0.1f, -0.05f, 0.f});
        part("LeftLowerLeg", ll, {0.f, -0.45f, 0.f});
        Object& rr = part("RightUpperLeg", hips, {0.1f, -0.05f, 0.f});
        part("RightLowerLeg", rr, {0.f, -0.45f, 0.f});
    }
    Object& part(const std::string& name, Object& parent, const Vec3& local) {
        Object& o = scene().createObject(name, &parent);
        o.transform().setLocalPosition(local);
        return o;
    }

    // Builds a scene from JSON text (prefab instances included) into the live scene.
    void build(const std::string& text) {
        Json doc;
        std::string error;
        ASSERT_TRUE(SceneLoader::parse(text, "test.json", doc, error)) << error;
        BuiltScene out;
        ASSERT_TRUE(engine->loader().build(scene(), doc, "test.json", out, error)) << error;
        scene().attachRoots(std::move(out.roots));
    }

    static Animator& animator(Object& o) { return *o.getComponent<Animator>(); }
    static Object& find(Object& root, const char* name) {
        Object* o = nullptr;
        std::function<void(Object&)> walk = [&](Object& x) {
            if (!o && x.name() == name) o = &x;
            for (const auto& c : x.children()) walk(*c);
        };
        walk(root);
        EXPECT_TRUE(o) << "no part " << name;
        return *o;
    }
};

}  // namespace bp::test
