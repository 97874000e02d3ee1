// Cost of ten armed enemies chasing the hero: the same street with a moving hero,
// run once with ten gunmen (the Gunman prefab: navigation agent, animation, health
// bar, ragdoll trigger, notice ring, and a gun firing its cycle: delayed calls, a ray,
// the shot's routine, line, flash and sound) and once without, in the full headless
// game set-up. The gunmen stand close on a ring, so every notice ring holds every
// other gunman: the physics' share is the most a crowd of them costs.
// The difference, per gunman, is what an enemy costs a frame. Also checks that a
// steady frame of the fight never reaches the heap.
//
// Exits non-zero when a steady frame allocates, or when one gunman costs more than
// 1% of a 60 Hz frame (167 microseconds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "actors/EnemyAI2.h"
#include "actors/MuzzleFire.h"
#include "actors/Player.h"
#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/RigidBody.h"

#include "AllocationCounter.h"

namespace {

using bp::Vec3;

constexpr float kFrameDt = 1.f / 60.f;
constexpr int kGunmen = 10;
constexpr float kRingRadius = 4.0f;
constexpr double kWarmUpSec = 4.0;      // every gun has fired and every pool has filled
constexpr double kPerEnemyLimitUs = 1e6 / 60.0 * 0.01;

nlohmann::json box(const std::string& name, Vec3 at, Vec3 size, bool walkable) {
    nlohmann::json c = {{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}};
    if (walkable) c["walkable"] = true;
    return {{"name", name}, {"position", {at.x, at.y, at.z}}, {"components", {c}}};
}

struct Street {
    bp::Registry registry;
    std::unique_ptr<bp::Engine> engine;
    bp::Object* hero = nullptr;
    bp::RigidBody* heroBody = nullptr;
    std::vector<bp::EnemyAI2*> gunmen;
    double t = 0.0;

    explicit Street(int gunmanCount) {
        bp::registerPlatformTypes(registry);
        bp::registerGameTypes(registry);
        engine = std::make_unique<bp::Engine>(registry);
        bp::installPlatform(*engine, bp::PlatformOptions{});

        nlohmann::json objects = nlohmann::json::array();
        objects.push_back(box("Street", {0.f, -0.5f, 0.f}, {80.f, 1.f, 80.f}, true));
        for (int i = 0; i < 6; ++i)
            objects.push_back(box("Block" + std::to_string(i), {-25.f + 10.f * float(i), 4.f, 16.f}, {6.f, 8.f, 6.f}, false));
        objects.push_back({{"name", "Hero"}, {"tag", "Player"},
                           {"components", {{{"type", "RigidBody"}, {"mass", 70}, {"isKinematic", true}},
                                           {{"type", "CapsuleCollider"}, {"radius", 0.3}, {"height", 1.8}, {"center", {0, 0.9, 0}}},
                                           {{"type", "Player"}, {"currentHealth", 1000000000}}}}});
        objects.push_back({{"name", "GamePlay"}, {"active", false},
                           {"components", {{{"type", "GamePlayManager"}, {"player", "Hero"}}}}});
        for (int i = 0; i < gunmanCount; ++i) {
            const float a = 6.2831853f * float(i) / float(kGunmen);
            const Vec3 at{kRingRadius * std::sin(a), 0.f, kRingRadius * std::cos(a)};
            const float yaw = a * 57.29578f + 180.f;
            objects.push_back({{"prefab", "Gunman"}, {"name", "Gunman" + std::to_string(i)},
                               {"position", {at.x, at.y, at.z}}, {"rotation", {0, yaw, 0}},
                               {"override", {{"", {{"NavAgent", {{"stoppingDistance", 3.6}}}}}}}});
        }
        const nlohmann::json doc = {{"objects", objects}};
        std::string error;
        bp::Json parsed;
        bp::BuiltScene built;
        if (!bp::SceneLoader::parse(doc.dump(), "EnemyBench.json", parsed, error) ||
            !engine->loader().build(engine->scene(), parsed, "EnemyBench.json", built, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        engine->scene().holdTemplates(std::move(built.templates));
        engine->scene().attachRoots(std::move(built.roots));
        hero = engine->scene().find("Hero");
        heroBody = hero->getComponent<bp::RigidBody>();
        engine->scene().forEachObject([this](bp::Object& o) {
            if (auto* g = o.getComponent<bp::EnemyAI2>()) gunmen.push_back(g);
        });
        frame();
        for (bp::EnemyAI2* g : gunmen) g->markDetected();
        while (engine->clock().now < kWarmUpSec) frame();
    }

    // The hero paces a small circle, so the gunmen keep turning and re-aiming.
    void frame() {
        t += kFrameDt;
        heroBody->movePosition(Vec3(0.8f * std::sin(0.5f * float(t)), 0.f, 0.8f * std::cos(0.5f * float(t))));
        engine->runFrame(kFrameDt);
    }
    int shots() const {
        int n = 0;
        for (const bp::EnemyAI2* g : gunmen) n += g->muzzleFire->shotsFired();
        return n;
    }
};

std::unique_ptr<Street> gArmed, gEmpty;

void BM_StreetWithTenGunmen(benchmark::State& state) {
    if (!gArmed) gArmed = std::make_unique<Street>(kGunmen);
    for (auto _ : state) gArmed->frame();
}
void BM_StreetWithoutEnemies(benchmark::State& state) {
    if (!gEmpty) gEmpty = std::make_unique<Street>(0);
    for (auto _ : state) gEmpty->frame();
}
BENCHMARK(BM_StreetWithTenGunmen)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK(BM_StreetWithoutEnemies)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// Interleaved samples, each side keeping its fastest: the load of a shared machine
// shifts between two separate runs by more than one enemy costs.
struct Costs {
    double armedUs, emptyUs;
};
Costs compare(int samples) {
    if (!gArmed) gArmed = std::make_unique<Street>(kGunmen);
    if (!gEmpty) gEmpty = std::make_unique<Street>(0);
    using Clock = std::chrono::steady_clock;
    auto armed = Clock::duration::max(), empty = Clock::duration::max();
    // Whole seconds of play per sample, so every sample holds the same shots.
    const int framesPerSample = 60;
    for (int i = 0; i < samples; ++i) {
        const auto t0 = Clock::now();
        for (int f = 0; f < framesPerSample; ++f) gArmed->frame();
        const auto t1 = Clock::now();
        for (int f = 0; f < framesPerSample; ++f) gEmpty->frame();
        const auto t2 = Clock::now();
        armed = std::min(armed, t1 - t0);
        empty = std::min(empty, t2 - t1);
    }
    const auto us = [&](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / framesPerSample; };
    return {us(armed), us(empty)};
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int status = 0;
    const Costs c = compare(20);
    const double perEnemy = (c.armedUs - c.emptyUs) / kGunmen;
    std::printf("frame: %.1f us with %d gunmen, %.1f us without; %.2f us per gunman (limit %.0f)\n", c.armedUs, kGunmen,
                c.emptyUs, perEnemy, kPerEnemyLimitUs);
    if (perEnemy > kPerEnemyLimitUs) status = 1;

    // A fresh street, so nothing the runs above left behind hides an allocation.
    gArmed.reset();
    gEmpty.reset();
    Street street(kGunmen);
    const int shotsBefore = street.shots();
    constexpr int kCountedFrames = 300;
    bp::alloc::startCounting();
    for (int i = 0; i < kCountedFrames; ++i) street.frame();
    const std::uint64_t allocations = bp::alloc::stopCounting();
    const int shots = street.shots() - shotsBefore;
    std::printf("steady fight: %d shots in %d frames, %g heap allocations per frame\n", shots, kCountedFrames,
                static_cast<double>(allocations) / kCountedFrames);
    if (allocations > 0) status = 1;
    if (shots < kGunmen * 4) {
        std::printf("steady fight: the gunmen were not firing their cycle\n");
        status = 1;
    }
    return status;
}
