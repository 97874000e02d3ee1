// Every operation a script reaches (`call T.Op ARG`, `T.Op(ARG)` in a value, a scene's
// button binding), of every component type the game's scenes place and of every static
// group, called with what a hostile script can give it: the ends of int, NaN and the
// ends of float, empty, enormous and odd strings. Each call is followed by frames, so
// what the value does to the component's next steps is run too. In the sanitizer build
// (`make asan`) an overflow, a bad index or a use after free stops the test with a
// report; everywhere a crash does. Refusing a value is fine: the registry refuses what
// does not fit the operation's kind, and an operation may ignore what it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <typeindex>
#include <limits>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "state/GameConstants.h"

namespace bp {
namespace {

// The values tried for each kind of argument; every operation also meets the other
// kinds' values (below), which the registry must refuse without calling it. NaN and
// the infinities are among those: no float argument holds them.
std::vector<Value> extremes(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return {Value()};
        case ArgKind::Bool: return {Value(true), Value(false)};
        case ArgKind::Int: return {Value(INT_MIN), Value(-1), Value(0), Value(INT_MAX)};
        case ArgKind::Float:
            return {Value(-static_cast<double>(std::numeric_limits<float>::max())), Value(-1.0), Value(0.0),
                    Value(static_cast<double>(std::numeric_limits<float>::denorm_min())),
                    Value(static_cast<double>(std::numeric_limits<float>::max()))};
        case ArgKind::String:
            return {Value(std::string()), Value(std::string(1 << 20, 'x')), Value(std::string("\n\t\x01\x7f\xff", 5)),
                    Value("../../../../etc/passwd"), Value("%s%s%n"), Value("-2147483649"), Value("1e999"),
                    Value("https://"), Value("MainMenu")};
    }
    return {};
}

// Values of other kinds, which the registry refuses before the operation sees them:
// for an int also numbers that are not whole or lie beyond int, for a float those
// beyond a float. (A whole number is taken for a float, and 2.0 for an int.)
std::vector<Value> wrongKinds(ArgKind kind) {
    std::vector<Value> out;
    auto add = [&](ArgKind other) {
        for (const Value& v : extremes(other)) out.push_back(v);
    };
    if (kind != ArgKind::Bool) add(ArgKind::Bool);
    if (kind != ArgKind::String) add(ArgKind::String);
    if (kind == ArgKind::Bool || kind == ArgKind::String) {
        add(ArgKind::Int);
        out.emplace_back(0.5);
    }
    if (kind == ArgKind::Int)
        for (double d : std::initializer_list<double>{-2147483649.0, 2147483648.0, 1e300, 0.5, -0.5, std::nan(""), -INFINITY}) out.emplace_back(d);
    if (kind == ArgKind::Float)
        for (double d : std::initializer_list<double>{1e300, -1e300, std::nan(""), INFINITY}) out.emplace_back(d);
    return out;
}

struct Start {
    const char* name;
    const char* scene;
    int mode;   // GameConstants::activeMode
    int level;  // GameConstants::activeLevel
};

std::ostream& operator<<(std::ostream& os, const Start& s) { return os << s.name; }

class OperationExtremes : public ::testing::TestWithParam<Start> {
protected:
    void SetUp() override {
        registerPlatformTypes(registry);
        registerGameTypes(registry);
        engine = std::make_unique<Engine>(registry, EngineOptions{});
        installPlatform(*engine, {});
        load();
    }
    void TearDown() override {
        engine.reset();
        GameConstants::resetAll();
    }

    void load() {
        const Start& s = GetParam();
        GameConstants::resetAll();
        GameConstants::activeMode = s.mode;
        GameConstants::activeLevel = s.level;
        engine->setTimeScale(1.f);
        std::string error;
        ASSERT_TRUE(engine->loadSceneNow(s.scene, error)) << error;
        engine->runFrame(kDt);
    }

    // The first component of `type` in the scene, inactive objects included, as the
    // selector `TYPE` finds it.
    Component* first(const TypeInfo& type) {
        Component* found = nullptr;
        engine->scene().forEachObject([&](Object& o) {
            for (const auto& c : o.components())
                if (!found && c && type.isA(c.get())) found = c.get();
        });
        return found;
    }

    // The scene as it was: an operation may have loaded another one, quit, or
    // destroyed the object it was called on.
    Component* fresh(const TypeInfo& type) {
        if (engine->sceneName() != GetParam().scene || engine->quitRequested()) {
            engine = std::make_unique<Engine>(registry, EngineOptions{});
            installPlatform(*engine, {});
            load();
        }
        Component* c = first(type);
        if (!c) {
            load();
            c = first(type);
        }
        return c;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kDt);
    }

    static constexpr float kDt = 1.f / 60.f;
    Registry registry;
    std::unique_ptr<Engine> engine;
};

// Calls every operation of `type` with every value, on the component `fresh` finds
// (afresh each time: a call may destroy it or load another scene), frames after each.
void callEverything(const TypeInfo& type, const std::function<Component*()>& fresh, const std::function<void()>& frames,
                    int& calls) {
    for (const OperationInfo& op : type.operations) {
        SCOPED_TRACE(type.name + "." + op.name);
        if (op.arg != ArgKind::None)
            for (const Value& v : wrongKinds(op.arg)) {
                Component* c = fresh();
                ASSERT_NE(c, nullptr);
                std::string error;
                EXPECT_FALSE(Registry::callOperation(*c, op, v, nullptr, error)) << v.describe().substr(0, 40);
            }
        for (const Value& v : extremes(op.arg)) {
            Component* c = fresh();
            ASSERT_NE(c, nullptr);
            std::string error;
            Value result;
            calls += Registry::callOperation(*c, op, v, &result, error);
            frames();
        }
    }
}

TEST_P(OperationExtremes, EveryOperationTakesTheEndsOfEveryKind) {
    // The types this scene holds, found before anything is called.
    std::vector<const TypeInfo*> types;
    engine->scene().forEachObject([&](Object& o) {
        for (const auto& c : o.components()) {
            const TypeInfo* t = registry.find(std::type_index(typeid(*c)));
            if (t && std::find(types.begin(), types.end(), t) == types.end()) types.push_back(t);
        }
    });
    ASSERT_FALSE(types.empty());
    int calls = 0;
    for (const TypeInfo* type : types)
        callEverything(*type, [&] { return fresh(*type); }, [&] { frames(3); }, calls);
    // Static state: the game constants, the advertising wrapper.
    for (const StaticGroup* g : registry.groups()) {
        for (const StaticOperation& op : g->operations) {
            SCOPED_TRACE(g->name + "." + op.name);
            for (const Value& v : extremes(op.arg)) {
                fresh(*types.front());
                std::string error;
                Value result;
                calls += Registry::callOperation(*engine, op, v, &result, error);
                frames(3);
            }
        }
    }
    frames(120);
    EXPECT_GT(calls, 0);
}

const Start kStarts[] = {
    {"MainMenu", "MainMenu", 1, 1},
    {"ModeSelection", "ModeSelection", 1, 1},
    {"LevelSelection", "LevelSelection", 1, 1},
    {"CharacterSelection", "CharacterSelection", 1, 1},
    {"VehicleSelection", "VehicleSelection", 1, 1},
    {"FreeRoam", "GamePlay", 0, 1},
    {"Level3Fight", "GamePlay", 1, 3},
    {"Level8Gunmen", "GamePlay", 1, 8},
    {"Level9Drive", "GamePlay", 1, 9},
};

INSTANTIATE_TEST_SUITE_P(Scenes, OperationExtremes, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<Start>& i) { return std::string(i.param.name); });

// The types no shipped scene places (a template's, one made at run time, one kept for
// a scene to come) are reached by a scene file that places them: each on an object of
// its own in the gameplay scene, with nothing set, then the same calls.
TEST(OperationExtremesOnTheirOwn, TypesNoSceneHoldsTakeTheEndsOfEveryKind) {
    Registry registry;
    registerPlatformTypes(registry);
    registerGameTypes(registry);
    std::vector<const TypeInfo*> placed;
    {
        Engine engine(registry, EngineOptions{});
        for (const Start& s : kStarts) {
            GameConstants::resetAll();
            GameConstants::activeMode = s.mode;
            GameConstants::activeLevel = s.level;
            std::string error;
            ASSERT_TRUE(engine.loadSceneNow(s.scene, error)) << error;
            engine.scene().forEachObject([&](Object& o) {
                for (const auto& c : o.components())
                    if (const TypeInfo* t = registry.find(std::type_index(typeid(*c)))) placed.push_back(t);
            });
        }
    }
    std::unique_ptr<Engine> engine;
    auto load = [&] {
        GameConstants::resetAll();
        GameConstants::activeMode = 0;
        engine = std::make_unique<Engine>(registry, EngineOptions{});
        installPlatform(*engine, {});
        std::string error;
        ASSERT_TRUE(engine->loadSceneNow("GamePlay", error)) << error;
        engine->runFrame(1.f / 60.f);
    };
    int alone = 0, calls = 0;
    for (const TypeInfo* type : registry.types()) {
        if (std::find(placed.begin(), placed.end(), type) != placed.end()) continue;
        SCOPED_TRACE(type->name);
        ++alone;
        Component* comp = nullptr;
        auto fresh = [&]() -> Component* {
            bool there = false;
            if (engine && engine->sceneName() == "GamePlay" && !engine->quitRequested())
                engine->scene().forEachObject([&](Object& o) {
                    for (const auto& c : o.components()) there |= c.get() == comp;
                });
            if (!there) {
                load();
                comp = &engine->scene().createObject("Alone " + type->name).addComponent(*type);
                engine->runFrame(1.f / 60.f);
            }
            return comp;
        };
        callEverything(*type, fresh, [&] {
            for (int i = 0; i < 3; ++i) engine->runFrame(1.f / 60.f);
        }, calls);
    }
    EXPECT_GT(alone, 0) << "every type is in a scene: this test has nothing left to do";
    GameConstants::resetAll();
}

}  // namespace
}  // namespace bp
