// What a navigation agent costs a physics step as the crowd grows: 1, 10, 100, 400
// and 1000 agents walking between the crossings of the city's streets (the
// PhysicsBench city's ground, 196 blocks and 3 kiosks; the agents start and are sent
// on as the peer benchmark's tools/navscale has them), stepped five ways in
// lockstep, one run of steps of each back to back, on the same mesh:
//   ours       the engine's NavigationSystem watched from the central crossing, so
//              the agents far from it are stepped as far agents (CrowdTuning.h)
//   unwatched  the same with no viewpoint: every agent stepped in full every step
//   bare       dtCrowd::update alone with the same Detour settings as a near agent
//   tiered     dtCrowd alone stepping far agents as the engine did before they took
//              a step of their own: each group of far agents in a crowd update of
//              its own every 4th step (the others marked off-mesh for it), with
//              low-quality avoidance, and the near ones in another every step
//   previous   dtCrowd::update alone with the settings the engine had before
//              either: Detour's default avoidance (75 velocity samples) for every
//              agent, neighbours and walls looked for 6 m round, the shortcut
//              every step
// Prints each side's cost per agent and the ratios: ours and unwatched to bare (the
// layer's cost), ours to tiered and to previous, and per agent at each count to 10
// agents (flat means no agent costs more because there are more of them).
//
// Exits non-zero when, at 400 agents, ours costs more than 0.35 times bare, 0.75
// times tiered or 0.15 times previous, or more per agent than 1.5 times ours at
// 10, or unwatched more than bare; when a steady step allocates on the heap, or
// when the sides did not do the same work. The target of 0.7 us an agent at 400
// (what the peer engine's path following with simple steering costs on this
// machine) is printed, not enforced: an absolute time on a shared machine says
// more about its load than about the code.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>
#include <recastnavigation/DetourCommon.h>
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

#include "AllocationCounter.h"

namespace {

using bp::Vec3;
namespace nd = bp::nav_detail;

constexpr float kStepSec = 0.02f;
constexpr int kRetargetEverySteps = 60;
constexpr int kBlock = 10;
constexpr int kCounts[] = {1, 10, 100, 400, 1000};
constexpr double kPerAgentTargetUs = 0.7;  // at 400 agents
// At 400 agents:
constexpr double kBareLimit = 0.35;      // ours over bare
constexpr double kTieredLimit = 0.75;    // ours over tiered
constexpr double kPreviousLimit = 0.15;  // ours over previous
constexpr double kFlatLimit = 1.5;       // per agent at 400 over per agent at 10
constexpr double kLayerLimit = 1.0;      // unwatched over bare

// --- the city and the walk, as plain data every side is built from -----------------

Vec3 crossing(int a, int b) { return {-84.f + 14.f * float(a), 0.f, -84.f + 14.f * float(b)}; }

// The viewpoint of the watched sides: the hero at the central crossing, the camera
// behind him.
Vec3 viewpoint() { return crossing(6, 6) + Vec3(0.f, 1.8f, -2.5f); }

std::vector<bp::NavBox> cityBoxes() {
    const bp::Quat upright(1.f, 0.f, 0.f, 0.f);
    std::vector<bp::NavBox> out{{{0.f, -0.5f, 0.f}, {100.f, 0.5f, 100.f}, upright, true}};
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 14; ++j) {
            const float h = 6.f + float((i * 7 + j * 13) % 25);
            out.push_back({{-91.f + 14.f * float(i), h * 0.5f, -91.f + 14.f * float(j)}, {4.f, h * 0.5f, 4.f}, upright, false});
        }
    for (int k = 0; k < 3; ++k) out.push_back({crossing(2 + 3 * k, 5) + Vec3(2.5f, 1.f, 2.5f), {0.5f, 1.f, 0.5f}, upright, false});
    return out;
}

Vec3 startOf(int k) {
    return crossing((k * 5) % 13, (k * 3 + 1) % 13) + Vec3(0.3f * float(k % 7) - 1.f, 0.f, 0.3f * float(k % 5) - 0.6f);
}

const std::vector<Vec3>& goals() {
    static const std::vector<Vec3> g = [] {
        std::vector<Vec3> out;
        std::uint32_t seed = 12345;
        for (int k = 0; k < 256; ++k) {
            seed = seed * 1664525u + 1013904223u;
            out.push_back(crossing(int((seed >> 8) % 13), int((seed >> 20) % 13)));
        }
        return out;
    }();
    return g;
}

// Each agent walks the goals in turn from its own place in the list.
struct Itinerary {
    std::vector<int> next;
    explicit Itinerary(int agents) : next(static_cast<std::size_t>(agents)) {
        for (int i = 0; i < agents; ++i) next[static_cast<std::size_t>(i)] = i * 7;
    }
    Vec3 take(int agent) { return goals()[static_cast<std::size_t>(next[static_cast<std::size_t>(agent)]++) % goals().size()]; }
};

// --- the engine side ------------------------------------------------------------------

struct EngineCrowd {
    std::filesystem::path dir;
    bp::Registry registry;
    std::unique_ptr<bp::Engine> engine;
    std::vector<bp::NavAgent*> agents;
    Itinerary itinerary;
    int steps = 0;

    EngineCrowd(int count, bool watched) : itinerary(count) {
        dir = std::filesystem::temp_directory_path() /
              ("bp-nav-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count) + (watched ? "w" : "u"));
        std::filesystem::create_directories(dir / "scenes");
        nlohmann::json objects = nlohmann::json::array();
        for (int k = 0; k < count; ++k) {
            const Vec3 p = startOf(k);
            objects.push_back({{"name", "Walker" + std::to_string(k)}, {"position", {p.x, p.y, p.z}}, {"components", {{{"type", "NavAgent"}}}}});
        }
        std::ofstream(dir / "scenes" / "City.json") << nlohmann::json{{"objects", objects}, {"settings", nlohmann::json::object()}}.dump();
        bp::registerNavTypes(registry);
        bp::EngineOptions o;
        o.assetDir = dir.string();
        engine = std::make_unique<bp::Engine>(registry, o);
        auto nav = std::make_unique<bp::NavigationSystem>([](bp::Engine&, std::vector<bp::NavBox>& out) { out = cityBoxes(); });
        if (watched) nav->setViewpointSource([](bp::Engine&, std::vector<Vec3>& at) { at.push_back(viewpoint()); });
        engine->addSystem(std::move(nav));
        std::string error;
        if (!engine->loadSceneNow("City", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        engine->scene().forEachObject([this](bp::Object& obj) {
            if (auto* a = obj.getComponent<bp::NavAgent>()) agents.push_back(a);
        });
    }
    ~EngineCrowd() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void step() {
        if (steps++ % kRetargetEverySteps == 0)
            for (std::size_t i = 0; i < agents.size(); ++i)
                if (!agents[i]->hasPath()) agents[i]->setDestination(itinerary.take(static_cast<int>(i)));
        engine->runFrame(kStepSec);  // one frame of 0.02 s is exactly one physics step
    }
    Vec3 at(int i) const { return agents[static_cast<std::size_t>(i)]->transform().position(); }
    int farCount() const { return engine->system<bp::NavigationSystem>()->farAgentCount(); }
};

// --- the bare sides -------------------------------------------------------------------

// dtCrowd straight on the mesh: an agent that comes within 0.3 m of its goal stops
// there, and is sent on at the next round as the engine's are.
struct BareCrowd {
    enum class Kind { Near, Tiered, Previous };
    const Kind kind;
    bp::NavMesh mesh;
    dtCrowd* crowd = nullptr;
    std::vector<Vec3> targets;
    std::vector<bool> walking;
    std::vector<bool> far;  // tiered: stepped as a far agent
    std::vector<bool> frozen;
    float farWaited[nd::kFarStepEvery] = {};
    Itinerary itinerary;
    unsigned steps = 0;

    BareCrowd(int count, Kind k)
        : kind(k), far(static_cast<std::size_t>(count), false), frozen(static_cast<std::size_t>(count), false), itinerary(count) {
        std::string error;
        if (!mesh.bake(cityBoxes(), {}, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        crowd = dtAllocCrowd();
        crowd->init(std::max(64, 2 * count), nd::kCrowdMaxAgentRadius, mesh.data()->mesh);
        if (kind != Kind::Previous) nd::setAvoidanceSlots(*crowd);
        for (int i = 0; i < count; ++i) {
            Vec3 onMesh;
            mesh.data()->nearest(startOf(i), bp::NavMesh::generousExtents(), onMesh);
            const float p[3] = {onMesh.x, onMesh.y, onMesh.z};
            const dtCrowdAgentParams ap = params(i, false);
            crowd->addAgent(p, &ap);
            targets.push_back(onMesh);
            walking.push_back(false);
        }
    }
    ~BareCrowd() { dtFreeCrowd(crowd); }

    dtCrowdAgentParams params(int i, bool steering) const {
        if (kind != Kind::Previous) {
            const nd::CrowdTier tier = far[static_cast<std::size_t>(i)] ? nd::CrowdTier::Far : nd::CrowdTier::Near;
            return nd::agentParams({}, tier, steering ? nd::Steering::Avoid : nd::Steering::None, nd::shortcutDue(tier, steps, i));
        }
        dtCrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2.f;
        p.maxAcceleration = 8.f;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = p.radius * 12.f;
        p.pathOptimizationRange = p.radius * 30.f;
        p.separationWeight = 2.f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                        DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        return p;
    }
    int count() const { return static_cast<int>(targets.size()); }
    void step() {
        const bool retarget = steps % kRetargetEverySteps == 0;
        for (int i = 0; i < count(); ++i) sendOn(i, retarget);
        if (kind == Kind::Tiered) stepTiered();
        else crowd->update(kStepSec, nullptr);
        ++steps;
    }
    void sendOn(int i, bool retarget) {
        const std::size_t u = static_cast<std::size_t>(i);
        dtCrowdAgent* ag = crowd->getEditableAgent(i);
        if (walking[u] && dtVdist2D(ag->npos, &targets[u].x) < 0.3f) {
            crowd->resetMoveTarget(i);
            walking[u] = false;
        }
        if (retarget && !walking[u]) {
            Vec3 onMesh;
            const dtPolyRef ref = mesh.data()->nearest(itinerary.take(i), bp::NavMesh::generousExtents(), onMesh);
            crowd->requestMoveTarget(i, ref, &onMesh.x);
            targets[u] = onMesh;
            walking[u] = true;
        }
        const dtCrowdAgentParams want = params(i, walking[u]);
        if (want.updateFlags != ag->params.updateFlags || want.obstacleAvoidanceType != ag->params.obstacleAvoidanceType ||
            want.collisionQueryRange != ag->params.collisionQueryRange)
            crowd->updateAgentParameters(i, &want);
    }
    // The near agents every step, then the far group whose turn it is with the
    // time it waited; an agent changes kind in its group's turn.
    void stepTiered() {
        const int phase = static_cast<int>(steps % nd::kFarStepEvery);
        for (float& w : farWaited) w += kStepSec;
        updateOnly([&](int i) { return !far[static_cast<std::size_t>(i)]; }, kStepSec);
        updateOnly([&](int i) { return far[static_cast<std::size_t>(i)] && i % nd::kFarStepEvery == phase; }, farWaited[phase]);
        farWaited[phase] = 0.f;
        for (int i = phase; i < count(); i += nd::kFarStepEvery) {
            const Vec3 p = at(i), v = viewpoint();
            const float d = glm::length(bp::Vec2(p.x - v.x, p.z - v.z));
            const std::size_t u = static_cast<std::size_t>(i);
            if (!far[u] && d > nd::kFarMetres) far[u] = true;
            else if (far[u] && d < nd::kNearMetres) far[u] = false;
        }
    }
    // One crowd update of the agents `stepped` picks, the others marked off-mesh.
    template <class Stepped>
    void updateOnly(Stepped stepped, float dt) {
        for (int i = 0; i < count(); ++i) {
            dtCrowdAgent* ag = crowd->getEditableAgent(i);
            frozen[static_cast<std::size_t>(i)] = !stepped(i) && ag->state == DT_CROWDAGENT_STATE_WALKING;
            if (frozen[static_cast<std::size_t>(i)]) ag->state = DT_CROWDAGENT_STATE_OFFMESH;
        }
        crowd->update(dt, nullptr);
        for (int i = 0; i < count(); ++i)
            if (frozen[static_cast<std::size_t>(i)]) crowd->getEditableAgent(i)->state = DT_CROWDAGENT_STATE_WALKING;
    }
    Vec3 at(int i) const { return nd::fromDt(crowd->getAgent(i)->npos); }
    int farCount() const { return static_cast<int>(std::count(far.begin(), far.end(), true)); }
};

// --- the verdict --------------------------------------------------------------------------

// The sides, in the order they are stepped and printed.
enum Side { kOurs, kUnwatched, kBare, kTiered, kPrevious, kSides };
const char* const kSideNames[kSides] = {"ours", "unwatched", "bare", "tiered", "previous"};

struct Row {
    int agents = 0;
    double us[kSides] = {};      // per agent
    double walked[kSides] = {};  // metres, all agents
    int mostFar = 0, mostFarTiered = 0;
    double allocationsPerStep = 0;
    double ratio(Side a, Side b) const { return us[a] / us[b]; }
};

template <class S>
double walkedSince(const S& s, const std::vector<Vec3>& from) {
    double d = 0;
    for (std::size_t i = 0; i < from.size(); ++i) d += glm::distance(from[i], s.at(static_cast<int>(i)));
    return d;
}
template <class S>
std::vector<Vec3> positions(const S& s, int n) {
    std::vector<Vec3> out;
    for (int i = 0; i < n; ++i) out.push_back(s.at(i));
    return out;
}

double median(std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

Row measure(int n, int warmup, int samples) {
    EngineCrowd ours(n, true), unwatched(n, false);
    BareCrowd bare(n, BareCrowd::Kind::Near), tiered(n, BareCrowd::Kind::Tiered), previous(n, BareCrowd::Kind::Previous);
    // Calls f(side, index) for each side in order.
    auto each = [&](auto f) {
        f(ours, kOurs);
        f(unwatched, kUnwatched);
        f(bare, kBare);
        f(tiered, kTiered);
        f(previous, kPrevious);
    };
    for (int i = 0; i < warmup; ++i) each([](auto& side, Side) { side.step(); });
    std::vector<Vec3> from[kSides];
    each([&](auto& side, Side k) { from[k] = positions(side, n); });
    // Runs of kBlock steps of one side, then of the next, round after round: the
    // sides' crowds together overflow the caches, and a crowd stepped once
    // between the others would pay for that every step.
    using Clock = std::chrono::steady_clock;
    std::vector<double> t[kSides];
    Row r;
    r.agents = n;
    for (int i = 0; i < samples; i += kBlock) {
        each([&](auto& side, Side k) {
            for (int s = 0; s < kBlock; ++s) {
                const auto t0 = Clock::now();
                side.step();
                t[k].push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            }
        });
        r.mostFar = std::max(r.mostFar, ours.farCount());
        r.mostFarTiered = std::max(r.mostFarTiered, tiered.farCount());
    }
    each([&](auto& side, Side k) {
        r.us[k] = median(t[k]) / n;
        r.walked[k] = walkedSince(side, from[k]);
    });
    // Agents are sent on (setDestination) inside these steps too.
    constexpr int kCounted = 2 * kRetargetEverySteps;
    std::uint64_t allocations = 0;
    for (int i = 0; i < kCounted; ++i) {
        bp::alloc::startCounting();
        ours.step();
        allocations += bp::alloc::stopCounting();
    }
    r.allocationsPerStep = static_cast<double>(allocations) / kCounted;
    return r;
}

// --- Google Benchmark's own runs -------------------------------------------------------

// Warmed up, then one step an iteration, with the cost per agent beside it.
template <class Crowd>
void stepEachIteration(benchmark::State& state, Crowd& c) {
    for (int i = 0; i < 200; ++i) c.step();
    for (auto _ : state) {
        c.step();
        benchmark::ClobberMemory();
    }
    state.counters["us_per_agent"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_NavigationStep(benchmark::State& state) {
    EngineCrowd c(static_cast<int>(state.range(0)), true);
    stepEachIteration(state, c);
}

void BM_BareCrowdStep(benchmark::State& state) {
    BareCrowd c(static_cast<int>(state.range(0)), BareCrowd::Kind::Near);
    stepEachIteration(state, c);
}

BENCHMARK(BM_NavigationStep)->Arg(10)->Arg(400)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK(BM_BareCrowdStep)->Arg(10)->Arg(400)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::vector<Row> rows;
    for (const int n : kCounts) rows.push_back(measure(n, 200, n >= 1000 ? 300 : 600));
    const Row& ten = rows[1];
    const Row& four = rows[3];
    std::printf("navigation step per agent, us (ours: watched from the central crossing; bare, tiered and previous: dtCrowd alone)\n");
    std::printf("%7s", "agents");
    for (const char* name : kSideNames) std::printf(" %9s", name);
    std::printf(" %9s %9s %9s %9s %7s %5s %5s\n", "ours/bare", "unw/bare", "ours/tier", "ours/prev", "vs 10", "far", "tfar");
    for (const Row& r : rows) {
        std::printf("%7d", r.agents);
        for (const double us : r.us) std::printf(" %9.3f", us);
        std::printf(" %9.2f %9.2f %9.2f %9.2f %7.2f %5d %5d\n", r.ratio(kOurs, kBare), r.ratio(kUnwatched, kBare),
                    r.ratio(kOurs, kTiered), r.ratio(kOurs, kPrevious), r.us[kOurs] / ten.us[kOurs], r.mostFar, r.mostFarTiered);
    }
    struct Check {
        const char* what;
        double value, limit;
    };
    const Check checks[] = {
        {"ours over bare dtCrowd", four.ratio(kOurs, kBare), kBareLimit},
        {"ours over tiered dtCrowd", four.ratio(kOurs, kTiered), kTieredLimit},
        {"ours over the previous settings", four.ratio(kOurs, kPrevious), kPreviousLimit},
        {"ours an agent over ours an agent at 10", four.us[kOurs] / ten.us[kOurs], kFlatLimit},
        {"unwatched over bare dtCrowd", four.ratio(kUnwatched, kBare), kLayerLimit},
    };
    std::printf("400 agents: ours %.3f us an agent (target %.1f: %s)", four.us[kOurs], kPerAgentTargetUs,
                four.us[kOurs] <= kPerAgentTargetUs ? "met" : "missed");
    int status = 0;
    for (const Check& c : checks) {
        std::printf("; %s %.2f (limit %.2f)", c.what, c.value, c.limit);
        if (c.value > c.limit) status = 1;
    }
    std::printf("\n");
    for (const Row& r : rows) {
        std::printf("%d agents: walked", r.agents);
        for (int k = 0; k < kSides; ++k) std::printf(" %s %.0f m%s", kSideNames[k], r.walked[k], k + 1 < kSides ? "," : ";");
        std::printf(" steady step heap allocations %g\n", r.allocationsPerStep);
        const double lo = *std::min_element(std::begin(r.walked), std::end(r.walked));
        const double hi = *std::max_element(std::begin(r.walked), std::end(r.walked));
        if (lo <= 0.0 || hi > 1.5 * lo) {
            std::printf("%d agents: the sides did not do the same work\n", r.agents);
            status = 1;
        }
        if (r.allocationsPerStep > 0.0) status = 1;
    }
    return status;
}
