// Frame cost of the engine's per-frame path, measured against the cheapest thing
// a game could hand-write instead: a loop of virtual calls over the same number of
// heap objects. Also checks that a frame of a settled scene never reaches the heap,
// since a steady allocation per frame turns into hitches once the allocator has to
// go to the system for memory.
//
// Exits non-zero when the engine's dispatch costs more than 1.5 times the plain
// loop, or when a steady frame allocates at all.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

#include "AllocationCounter.h"

namespace {

constexpr int kComponents = 10'000;
constexpr float kFrameDt = 1.f / 60.f;
// Enough frames for every start-up to run and for the hooks the component does not
// override to drop out of their frame lists.
constexpr int kWarmUpFrames = 8;
constexpr double kDispatchLimit = 1.50;
// Pairs for the verdict: enough that its median moves by a few hundredths at most
// between runs on a loaded machine, in about a quarter of a second.
constexpr int kDispatchSamples = 5000;

// --- the engine side -------------------------------------------------------------------

class TickComponent : public bp::Component {
public:
    std::uint64_t ticks() const { return ticks_; }

protected:
    void onUpdate(float) override { ++ticks_; }

private:
    std::uint64_t ticks_ = 0;
};

struct EngineWorld {
    bp::Registry registry;
    bp::Engine engine{registry};
    std::vector<TickComponent*> components;

    EngineWorld() {
        components.reserve(kComponents);
        for (int i = 0; i < kComponents; ++i)
            components.push_back(&engine.scene().createObject("tick" + std::to_string(i)).addComponent<TickComponent>());
        for (int i = 0; i < kWarmUpFrames; ++i) engine.runFrame(kFrameDt);
    }
};

// --- the hand-written side -------------------------------------------------------------
// A small hierarchy of the kind a game would write without an engine. More than one
// override exists so the compiler cannot guess the target of the call, just as it
// cannot for the engine's hook, and each object is as large as the engine's
// component so both loops touch the same number of cache lines. It has external
// linkage for the same reason: a class private to this file would let the compiler
// see every override and turn the call into a direct one.

}  // namespace

namespace framebench {

class Updatable {
public:
    virtual ~Updatable() = default;
    virtual void update(float dt) = 0;
};

constexpr std::size_t kStateBytes = sizeof(TickComponent) - sizeof(void*) - sizeof(std::uint64_t);

class Ticker : public Updatable {
public:
    void update(float) override { ++ticks_; }
    std::uint64_t ticks() const { return ticks_; }

private:
    std::array<std::byte, kStateBytes> state_{};
    std::uint64_t ticks_ = 0;
};

class Drifter : public Updatable {
public:
    void update(float dt) override { drift_ += dt; }

private:
    std::array<std::byte, kStateBytes> state_{};
    double drift_ = 0.0;
};

static_assert(sizeof(Ticker) == sizeof(TickComponent));

}  // namespace framebench

namespace {

using framebench::Ticker;
using framebench::Updatable;

// Allocates in the engine's order for each object (the object, its component, the
// component list's slot), so the updatables end up as far apart in the heap as the
// engine's components do.
struct PlainWorld {
    std::vector<Updatable*> items;
    std::vector<Ticker*> tickers;
    std::vector<void*> spacers;

    PlainWorld() {
        tickers.reserve(kComponents);
        for (int i = 0; i < kComponents; ++i) {
            spacers.push_back(::operator new(sizeof(bp::Object)));
            tickers.push_back(new Ticker());
            items.push_back(tickers.back());
            spacers.push_back(::operator new(sizeof(void*)));
        }
    }
    ~PlainWorld() {
        for (Updatable* u : items) delete u;
        for (void* p : spacers) ::operator delete(p);
    }
    PlainWorld(const PlainWorld&) = delete;
    PlainWorld& operator=(const PlainWorld&) = delete;
};

// Out of line, so the loop is compiled the way a game's own update loop would be
// and is not folded into the benchmark harness.
[[gnu::noinline]] void updateAll(const std::vector<Updatable*>& items, float dt) {
    for (Updatable* u : items) u->update(dt);
}

std::unique_ptr<EngineWorld> gEngineWorld;
std::unique_ptr<PlainWorld> gPlainWorld;

void setThroughput(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kComponents);
    state.counters["per_component"] =
        benchmark::Counter(kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EngineFrame(benchmark::State& state) {
    if (!gEngineWorld) gEngineWorld = std::make_unique<EngineWorld>();
    bp::Engine& engine = gEngineWorld->engine;
    for (auto _ : state) {
        engine.runFrame(kFrameDt);
        benchmark::ClobberMemory();
    }
    setThroughput(state);
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    if (!gPlainWorld) gPlainWorld = std::make_unique<PlainWorld>();
    const std::vector<Updatable*>& items = gPlainWorld->items;
    for (auto _ : state) {
        updateAll(items, kFrameDt);
        benchmark::ClobberMemory();
    }
    setThroughput(state);
}

constexpr int kRepetitions = 3;

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(kRepetitions);

// The verdict does not come from the two benchmark runs above: they run one after
// the other, and on a shared machine the load can shift between them by more than
// the difference being judged. Here each sample times one engine frame and one pass
// of the plain loop back to back, so both sides of a pair see the same load, and
// the verdict is the median of the pairs' ratios (each side's median is printed
// too, as the physics benchmark gives them). A fastest sample would hang on one
// lucky moment and swing from run to run; the median of many pairs does not.
struct DispatchTimes {
    double engineNs;     // median per component
    double plainNs;
    double ratio;        // median of the pairs' ratios: the verdict
    bool everyComponentRan;
};

// A fast frame means nothing if the engine skipped some of the work.
template <class T>
bool allAdvancedBy(const std::vector<T*>& items, const std::vector<std::uint64_t>& before, int frames) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->ticks() != before[i] + static_cast<std::uint64_t>(frames)) return false;
    return true;
}

template <class T>
std::vector<std::uint64_t> ticksOf(const std::vector<T*>& items) {
    std::vector<std::uint64_t> out;
    out.reserve(items.size());
    for (const T* t : items) out.push_back(t->ticks());
    return out;
}

DispatchTimes compareDispatch(int samples) {
    if (!gEngineWorld) gEngineWorld = std::make_unique<EngineWorld>();
    if (!gPlainWorld) gPlainWorld = std::make_unique<PlainWorld>();
    bp::Engine& engine = gEngineWorld->engine;
    const std::vector<Updatable*>& items = gPlainWorld->items;
    const std::vector<std::uint64_t> engineBefore = ticksOf(gEngineWorld->components);
    const std::vector<std::uint64_t> plainBefore = ticksOf(gPlainWorld->tickers);
    using Clock = std::chrono::steady_clock;
    std::vector<double> engineNs, plainNs, ratios;
    engineNs.reserve(static_cast<std::size_t>(samples));
    plainNs.reserve(static_cast<std::size_t>(samples));
    ratios.reserve(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const auto t0 = Clock::now();
        engine.runFrame(kFrameDt);
        const auto t1 = Clock::now();
        updateAll(items, kFrameDt);
        const auto t2 = Clock::now();
        engineNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        plainNs.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count());
        ratios.push_back(engineNs.back() / std::max(plainNs.back(), 1.0));
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const bool ran = allAdvancedBy(gEngineWorld->components, engineBefore, samples) &&
                     allAdvancedBy(gPlainWorld->tickers, plainBefore, samples);
    return {median(engineNs) / kComponents, median(plainNs) / kComponents, median(ratios), ran};
}

// A fresh scene, so nothing the benchmark runs left behind hides an allocation.
std::uint64_t steadyFrameAllocations(int frames) {
    EngineWorld world;
    bp::alloc::startCounting();
    for (int i = 0; i < frames; ++i) world.engine.runFrame(kFrameDt);
    return bp::alloc::stopCounting();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int status = 0;
    const DispatchTimes t = compareDispatch(kDispatchSamples);
    gEngineWorld.reset();
    gPlainWorld.reset();
    const double ratio = t.ratio;
    std::printf("dispatch, median of %d paired samples: engine %.2f ns/component, plain virtual loop %.2f ns/component, "
                "ratio %.2f (limit %.2f; ratio of the medians %.2f)\n",
                kDispatchSamples, t.engineNs, t.plainNs, ratio, kDispatchLimit, t.engineNs / t.plainNs);
    if (ratio > kDispatchLimit) status = 1;
    if (!t.everyComponentRan) {
        std::printf("dispatch: some components were not updated once per frame\n");
        status = 1;
    }

    constexpr int kCountedFrames = 100;
    const std::uint64_t allocations = steadyFrameAllocations(kCountedFrames);
    std::printf("steady frame heap allocations: %g per frame\n", static_cast<double>(allocations) / kCountedFrames);
    if (allocations > 0) status = 1;

    return status;
}
