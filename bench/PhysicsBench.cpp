// Cost of one engine physics step on a city-sized scene (200 static boxes, 60
// dynamic bodies, 20 triggers, 30 navigation agents walking the streets) against
// the same work done straight on the libraries: a bare Bullet stepSimulation and
// dtCrowd::update on the same shapes, bodies and agents, with the engine's crowd
// settings. The difference is what
// the engine layer costs: syncing transforms, trigger and contact bookkeeping,
// agent write-back.
//
// Exits non-zero when the engine's step costs more than 1.05 times the bare one,
// or when a step of the settled scene allocates on the heap.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>
#include <recastnavigation/DetourCrowd.h>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/nav/CrowdTuning.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshImpl.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"

#include "AllocationCounter.h"

namespace {

using bp::Vec3;

// Both sides advance by this amount per step, so equal step counts mean equal simulated time.
constexpr float kStepSec = 0.02f;
// Applied to engine median over bare median: against a bare step of 200 us, the engine may take up
// to 210 us.
constexpr double kRatioLimit = 1.05;
// At 0.02 s a step this is 1.2 s of simulated time; both sides test a counter that starts at 0, so
// the very first step already sends the walkers off.
constexpr int kRetargetEverySteps = 60;

// --- the city, as plain data both sides are built from ---------------------------------

struct Box {
    Vec3 center;
    // Full edge lengths. The Bullet shapes and the navigation boxes take half of this, while the
    // scene JSON takes it as it is.
    Vec3 size;
    bool walkable = false;
};

struct City {
    std::vector<Box> statics;    // 200: the ground, 196 blocks, 3 kiosks
    std::vector<Box> dynamics;   // 60 crates, dropped onto the streets
    std::vector<Box> triggers;   // 20 zones at crossings
    std::vector<Vec3> agents;    // 30 walkers at crossings
    std::vector<Vec3> goals;     // where walkers are sent, in turn
};

// A street crossing of the 14 m grid (blocks 8 m wide, streets 6 m).
Vec3 crossing(int a, int b) { return {-84.f + 14.f * float(a), 0.f, -84.f + 14.f * float(b)}; }

City makeCity() {
    City c;
    // One metre thick and centred at -0.5, so its top lies at y = 0, the height crossing()
    // returns.
    c.statics.push_back({{0.f, -0.5f, 0.f}, {200.f, 1.f, 200.f}, true});
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 14; ++j) {
            // Heights run from 6 to 30 m: i = 1, j = 1 gives 6 + 20 = 26.
            const float h = 6.f + float((i * 7 + j * 13) % 25);
            // The centre sits at half the height so the block stands on the ground. The first two
            // blocks span x = -95 to -87 and -81 to -73; the street between them has its middle at
            // -84, which is crossing(0, ...).
            c.statics.push_back({{-91.f + 14.f * float(i), h * 0.5f, -91.f + 14.f * float(j)}, {8.f, h, 8.f}, false});
        }
    // Shifted 2.5 m from the middle of the crossing, a kiosk covers 2 to 3 m along each axis and
    // leaves the middle, where walkers start and are sent, open.
    for (int k = 0; k < 3; ++k) c.statics.push_back({crossing(2 + 3 * k, 5) + Vec3(2.5f, 1.f, 2.5f), {1.f, 2.f, 1.f}, false});
    // Crates k and k + 12 share a crossing, since 7 * 12 is a multiple of 12. That makes 12
    // columns of five, with centres at 2, 3.5, 5, 6.5 and 8 m, so the 1 m crates start with half a
    // metre between them.
    for (int k = 0; k < 60; ++k)
        c.dynamics.push_back({crossing(k % 12, (k * 7) % 12) + Vec3(-2.f, 2.f + 1.5f * float(k / 12), 1.f), {1.f, 1.f, 1.f}});
    // Each zone fills its 6 m crossing from the ground up to 4 m. The pattern repeats after 12, so
    // zones 12 to 19 lie exactly over zones 0 to 7.
    for (int k = 0; k < 20; ++k) c.triggers.push_back({crossing(k % 12, (k * 5 + 3) % 12) + Vec3(0.f, 2.f, 0.f), {6.f, 4.f, 6.f}});
    // Indices 0 to 12 cover the crossings from -84 to 84 m. The pattern repeats after 13, so
    // walkers 0, 13 and 26 all start at crossing (0, 1).
    for (int k = 0; k < 30; ++k) c.agents.push_back(crossing((k * 5) % 13, (k * 3 + 1) % 13));
    // A fixed seed and wrapping 32-bit unsigned arithmetic give the same goals in every run, which
    // keeps runs comparable.
    std::uint32_t seed = 12345;
    for (int k = 0; k < 256; ++k) {
        seed = seed * 1664525u + 1013904223u;
        // The lowest bits of a generator of this kind repeat after short periods, so both indices
        // come from higher bits.
        c.goals.push_back(crossing(int((seed >> 8) % 13), int((seed >> 20) % 13)));
    }
    return c;
}

// Only the static boxes go into the bare side's bake; crates and trigger zones are left out.
std::vector<bp::NavBox> navBoxes(const City& c) {
    std::vector<bp::NavBox> out;
    for (const Box& b : c.statics) out.push_back({b.center, b.size * 0.5f, bp::Quat(1.f, 0.f, 0.f, 0.f), b.walkable});
    return out;
}

// --- the engine side ------------------------------------------------------------------------

nlohmann::json boxObject(const std::string& name, const Box& b, bool trigger, bool dynamic) {
    nlohmann::json collider = {{"type", "BoxCollider"}, {"size", {b.size.x, b.size.y, b.size.z}}};
    if (b.walkable) collider["walkable"] = true;
    if (trigger) collider["isTrigger"] = true;
    nlohmann::json o = {{"name", name}, {"position", {b.center.x, b.center.y, b.center.z}}, {"components", {collider}}};
    // The bare side builds its crates with the same mass of 20; change both together or the
    // solvers no longer do equal work.
    if (dynamic) o["components"].push_back({{"type", "RigidBody"}, {"mass", 20}});
    return o;
}

// Writes the city as a scene file into a temporary directory, has the engine load it, then steps
// whole engine frames. Keep at most one alive per process: the directory is named by process id,
// so a second instance would use the same one and the first destructor would delete it.
struct EngineCity {
    std::filesystem::path dir;
    bp::Registry registry;
    std::unique_ptr<bp::Engine> engine;
    // Not owned: these point at components of the loaded scene and are used only while the engine
    // lives. Entry i goes with goalIndex[i].
    std::vector<bp::NavAgent*> agents;
    std::vector<int> goalIndex;
    int steps = 0;

    explicit EngineCity(const City& c) {
        dir = std::filesystem::temp_directory_path() / ("bp-physics-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "scenes");
        nlohmann::json objects = nlohmann::json::array();
        for (std::size_t i = 0; i < c.statics.size(); ++i) objects.push_back(boxObject("Static" + std::to_string(i), c.statics[i], false, false));
        for (std::size_t i = 0; i < c.dynamics.size(); ++i) objects.push_back(boxObject("Crate" + std::to_string(i), c.dynamics[i], false, true));
        for (std::size_t i = 0; i < c.triggers.size(); ++i) objects.push_back(boxObject("Zone" + std::to_string(i), c.triggers[i], true, false));
        for (std::size_t i = 0; i < c.agents.size(); ++i)
            objects.push_back({{"name", "Walker" + std::to_string(i)},
                               {"position", {c.agents[i].x, c.agents[i].y, c.agents[i].z}},
                               {"components", {{{"type", "NavAgent"}}}}});
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the scene is loaded below.
        std::ofstream(dir / "scenes" / "City.json") << nlohmann::json{{"objects", objects}, {"settings", nlohmann::json::object()}}.dump();

        bp::registerPhysicsTypes(registry);
        bp::registerNavTypes(registry);
        bp::EngineOptions o;
        o.assetDir = dir.string();
        engine = std::make_unique<bp::Engine>(registry, o);
        engine->addSystem(std::make_unique<bp::PhysicsWorld>());
        engine->addSystem(std::make_unique<bp::NavigationSystem>());
        std::string error;
        if (!engine->loadSceneNow("City", error)) {
            // Exit code 2 marks a failed setup, apart from the 1 that main returns for a missed
            // target.
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        engine->scene().forEachObject([this](bp::Object& obj) {
            if (auto* a = obj.getComponent<bp::NavAgent>()) agents.push_back(a);
        });
        goalIndex.assign(agents.size(), 0);
        // Walker 1 takes goals 7, 8, 9 and so on. The last of 30 starts at 203, below the 256
        // goals, so no two begin at the same entry. BareCity uses the same rule.
        for (std::size_t i = 0; i < agents.size(); ++i) goalIndex[i] = static_cast<int>(i * 7);
    }
    ~EngineCity() {
        // The engine goes before its asset directory. The error_code overload below keeps a failed
        // removal from throwing out of the destructor.
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void retarget(const City& c) {
        // Walkers still on their way keep their path; only idle ones take the next goal, and the
        // modulo wraps the list around.
        for (std::size_t i = 0; i < agents.size(); ++i)
            if (!agents[i]->hasPath()) {
                agents[i]->setDestination(c.goals[static_cast<std::size_t>(goalIndex[i]) % c.goals.size()]);
                ++goalIndex[i];
            }
    }
    void step(const City& c) {
        if (steps++ % kRetargetEverySteps == 0) retarget(c);
        engine->runFrame(kStepSec);  // one frame of 0.02 s is exactly one physics step
    }
};

// --- the bare side --------------------------------------------------------------------------

struct BareCity {
    // Member order matters here: the world keeps pointers to the four objects above it, so they
    // must be declared first and destroyed last. The shapes, objects and motion states below are
    // destroyed before the world, which is why the destructor first takes the objects out of it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;

    bp::NavMesh mesh;
    // Owned, but through Detour's own allocator, and it refers to the navigation mesh inside mesh,
    // so it has to be freed while mesh is alive.
    dtCrowd* crowd = nullptr;
    // The point on the mesh each agent is heading for. The index is also the agent's index in the
    // crowd.
    std::vector<Vec3> targets;
    std::vector<int> goalIndex;
    // Also decides, through params(), which agents have a shortcut due in the current step.
    int steps = 0;

    btCollisionShape* box(const Box& b) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
        return shapes.back().get();
    }

    explicit BareCity(const City& c) {
        world.setGravity(btVector3(0.f, -9.81f, 0.f));
        auto addStatic = [&](const Box& b, bool trigger) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(box(b));
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(b.center.x, b.center.y, b.center.z)));
            // The flag is added to the existing ones so the object stays static. Overlaps are
            // still detected, but crates are not pushed out of the zone.
            if (trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        };
        for (const Box& b : c.statics) addStatic(b, false);
        for (const Box& b : c.triggers) addStatic(b, true);
        for (const Box& b : c.dynamics) {
            btCollisionShape* s = box(b);
            btVector3 inertia(0.f, 0.f, 0.f);
            // For a 1 m cube of 20 kg this gives 20 / 12 * (1 + 1), about 3.33 per axis. Left at
            // zero, the crate could not be turned by contacts.
            s->calculateLocalInertia(20.f, inertia);
            // The body keeps only a raw pointer to its motion state, so motions owns it.
            motions.push_back(std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), btVector3(b.center.x, b.center.y, b.center.z))));
            auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(20.f, motions.back().get(), s, inertia));
            world.addRigidBody(body.get());
            objects.push_back(std::move(body));
        }

        std::string error;
        if (!mesh.bake(navBoxes(c), {}, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        // The engine's crowd settings for agents near the camera (every agent here:
        // the engine side has no camera).
        crowd = dtAllocCrowd();
        // Room for 64 agents, above the 30 of the city. Further agents would be refused by
        // addAgent, and targets would no longer match the crowd's indices.
        crowd->init(64, bp::nav_detail::kCrowdMaxAgentRadius, mesh.data()->mesh);
        bp::nav_detail::setAvoidanceSlots(*crowd);
        for (const Vec3& p : c.agents) {
            Vec3 onMesh;
            mesh.data()->nearest(p, bp::NavMesh::generousExtents(), onMesh);
            float pos[3] = {onMesh.x, onMesh.y, onMesh.z};
            // Before the push below, targets.size() is the index this agent is about to get.
            const dtCrowdAgentParams ap = params(static_cast<int>(targets.size()));
            crowd->addAgent(pos, &ap);
            // The start doubles as the first target, so the first retarget() finds every agent
            // arrived and sends it on.
            targets.push_back(onMesh);
        }
        goalIndex.assign(c.agents.size(), 0);
        for (std::size_t i = 0; i < goalIndex.size(); ++i) goalIndex[i] = static_cast<int>(i * 7);
    }
    ~BareCity() {
        dtFreeCrowd(crowd);
        // Bullet passes rigid bodies on to removeRigidBody here, so one loop serves crates, static
        // boxes and zones.
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    void retarget(const City& c) {
        for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(i);
            const Vec3 at(ag->npos[0], ag->npos[1], ag->npos[2]);
            // Being within half a metre of the target counts as arrived, the counterpart of
            // hasPath() turning false on the engine side.
            if (glm::distance(at, targets[static_cast<std::size_t>(i)]) > 0.5f) continue;
            const Vec3 goal = c.goals[static_cast<std::size_t>(goalIndex[static_cast<std::size_t>(i)]) % c.goals.size()];
            ++goalIndex[static_cast<std::size_t>(i)];
            Vec3 onMesh;
            // Detour wants a polygon reference with a point on it, so the goal is snapped to the
            // mesh. The snapped point is also what gets stored, since the arrival test must
            // measure to where the agent really goes.
            const dtPolyRef ref = mesh.data()->nearest(goal, bp::NavMesh::generousExtents(), onMesh);
            float t[3] = {onMesh.x, onMesh.y, onMesh.z};
            crowd->requestMoveTarget(i, ref, t);
            targets[static_cast<std::size_t>(i)] = onMesh;
        }
    }
    dtCrowdAgentParams params(int agent) const {
        using namespace bp::nav_detail;
        return agentParams({}, CrowdTier::Near, Steering::Avoid, shortcutDue(CrowdTier::Near, static_cast<unsigned>(steps), agent));
    }
    void step(const City& c) {
        if (steps % kRetargetEverySteps == 0) retarget(c);
        for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
            const dtCrowdAgentParams want = params(i);
            // The step count affects only the update flags, through shortcutDue, so comparing
            // these is enough to skip needless updates.
            if (want.updateFlags != crowd->getAgent(i)->params.updateFlags) crowd->updateAgentParameters(i, &want);
        }
        ++steps;
        // Zero substeps makes Bullet take one step of exactly kStepSec instead of dividing the
        // time into its fixed 1/60 s substeps.
        world.stepSimulation(kStepSec, 0);
        crowd->update(kStepSec, nullptr);
    }
};

const City& city() {
    static const City c = makeCity();
    return c;
}
// Built on first use and kept, because the library may call a benchmark function several times
// while it settles the iteration count, and each rebuild would repeat the loading and baking.
std::unique_ptr<EngineCity> gEngine;
std::unique_ptr<BareCity> gBare;

void BM_EnginePhysicsStep(benchmark::State& state) {
    if (!gEngine) gEngine = std::make_unique<EngineCity>(city());
    for (auto _ : state) {
        gEngine->step(city());
        benchmark::ClobberMemory();
    }
}

void BM_BareBulletAndCrowdStep(benchmark::State& state) {
    if (!gBare) gBare = std::make_unique<BareCity>(city());
    for (auto _ : state) {
        gBare->step(city());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_EnginePhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_BareBulletAndCrowdStep)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// The verdict: fresh worlds stepped in lockstep, one step of each back to back
// per sample, so both see the same moment of the simulation and the same load on
// the machine; each side keeps its median.
struct StepTimes {
    double engineUs;
    double bareUs;
    // A fast step means nothing if one side skipped the work: both crowds must
    // have walked about as far, and the engine must hold every body and collider.
    double engineWalkedM;
    double bareWalkedM;
    int bodies;
    int colliders;
    std::string bakeLine;
    double allocationsPerStep;
};

// Warms both worlds up, times them alternately, then counts the engine's allocations in a separate
// pass so that counting does not touch the timings. Needs samples above zero, as the median reads
// an element.
StepTimes compareSteps(int warmup, int samples) {
    EngineCity e(city());
    BareCity b(city());
    for (int i = 0; i < warmup; ++i) {
        e.step(city());
        b.step(city());
    }
    std::vector<Vec3> engineFrom, bareFrom;
    for (const bp::NavAgent* a : e.agents) engineFrom.push_back(a->transform().position());
    for (std::size_t i = 0; i < b.targets.size(); ++i) {
        const float* p = b.crowd->getAgent(static_cast<int>(i))->npos;
        bareFrom.emplace_back(p[0], p[1], p[2]);
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> et, bt;
    // Reserved up front so that storing a sample never reallocates between timed steps.
    et.reserve(static_cast<std::size_t>(samples));
    bt.reserve(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const auto t0 = Clock::now();
        e.step(city());
        const auto t1 = Clock::now();
        b.step(city());
        const auto t2 = Clock::now();
        et.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        bt.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    auto median = [](std::vector<double>& v) {
        // Partial ordering is enough: it puts the value of sorted index size / 2 in place, index
        // 1000 for 2000 samples.
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    StepTimes out{median(et), median(bt), 0.0, 0.0, 0, 0, "", 0.0};
    // Walkers are sent on (setDestination) inside these steps too, as enemies
    // chasing the hero are every frame.
    constexpr int kCounted = 120;
    std::uint64_t allocations = 0;
    // Any 120 consecutive steps include two retargeting steps, so path requests are part of the
    // count.
    for (int i = 0; i < kCounted; ++i) {
        bp::alloc::startCounting();
        e.step(city());
        allocations += bp::alloc::stopCounting();
    }
    out.allocationsPerStep = static_cast<double>(allocations) / kCounted;
    // Sums straight-line distances between two moments, not path lengths; a walker back where it
    // began adds nothing.
    for (std::size_t i = 0; i < e.agents.size(); ++i)
        out.engineWalkedM += glm::distance(engineFrom[i], e.agents[i]->transform().position());
    for (std::size_t i = 0; i < bareFrom.size(); ++i) {
        const float* p = b.crowd->getAgent(static_cast<int>(i))->npos;
        out.bareWalkedM += glm::distance(bareFrom[i], Vec3(p[0], p[1], p[2]));
    }
    // Without a physics system both counts stay 0, and main's comparison then fails.
    if (bp::PhysicsWorld* w = e.engine->system<bp::PhysicsWorld>()) {
        out.bodies = w->bodyCount();
        out.colliders = w->colliderCount();
    }
    for (const std::string& l : e.engine->log().lines())
        if (l.rfind("navigation: baked", 0) == 0) out.bakeLine = l;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The benchmark worlds must be gone before compareSteps builds its own, above all because both
    // engine cities use the same temporary directory.
    gEngine.reset();
    gBare.reset();

    const StepTimes t = compareSteps(200, 2000);
    const double ratio = t.engineUs / t.bareUs;
    std::printf("physics step with 200 static boxes, 60 bodies, 20 triggers, 30 agents: engine %.1f us, "
                "bare Bullet + dtCrowd %.1f us, ratio %.2f (target %.2f)\n",
                t.engineUs, t.bareUs, ratio, kRatioLimit);
    std::printf("%s\n", t.bakeLine.c_str());
    std::printf("work done while timed: engine %d bodies, %d colliders, agents walked %.0f m; bare agents walked %.0f m\n",
                t.bodies, t.colliders, t.engineWalkedM, t.bareWalkedM);
    std::printf("steady engine step heap allocations: %g per step\n", t.allocationsPerStep);
    // A single allocation in the 120 counted steps gives about 0.008 per step and already fails
    // the run.
    int status = ratio > kRatioLimit || t.allocationsPerStep > 0.0 ? 1 : 0;
    const City& c = city();
    // Expects 60 bodies and 200 + 60 + 20 = 280 colliders. Each crowd must cover at least half the
    // other's distance: 300 m against 500 m passes, 200 m does not. The last test catches both
    // standing still, where 0 < 0 would let them through.
    if (t.bodies != static_cast<int>(c.dynamics.size()) ||
        t.colliders != static_cast<int>(c.statics.size() + c.dynamics.size() + c.triggers.size()) ||
        t.engineWalkedM < 0.5 * t.bareWalkedM || t.bareWalkedM < 0.5 * t.engineWalkedM || t.engineWalkedM <= 0.0) {
        std::printf("the two sides did not do the same work\n");
        status = 1;
    }
    return status;
}
