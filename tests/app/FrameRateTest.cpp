// The same game at any frame rate: what the player does and sees over some seconds of
// game time (how far the hero walks, runs, flies and is lifted, how far a held look
// stick turns the view, how the follow camera trails him, the clock, the gunmen's
// shots, the pursuers' chase, the car, the traffic) comes out the same at 30, 60 and
// 144 frames a second and with an uneven frame clock, within what one frame can move.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/EnemyAI.h"
#include "actors/EnemyAI2.h"
#include "actors/MuzzleFire.h"
#include "actors/Player.h"
#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "camera/OrbitCam.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "mission/Timer.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameClock.h"
#include "platform/core/Object.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"
#include "state/GameConstants.h"
#include "world/MyWayPoint.h"

namespace bp {
namespace {

struct Rate {
    const char* name;
    double fps;
    bool jitter;
};
const Rate kRates[] = {{"60 fps", 60.0, false}, {"30 fps", 30.0, false}, {"144 fps", 144.0, false}, {"60 fps uneven", 60.0, true}};

// The gameplay scene of one level (11: no level, the controls live from the first
// frame) played at one rate.
class Play {
public:
    Play(const char* scene, int level, const Rate& rate) : clock_(rate.fps, rate.jitter, 9) {
        GameConstants::resetAll();
        GameConstants::activeMode = 1;
        GameConstants::activeLevel = level;
        registerPlatformTypes(registry_);
        registerGameTypes(registry_);
        engine_ = std::make_unique<Engine>(registry_);
        engine_->prefs().setInt(GameConstants::startCheck, 1);
        installPlatform(*engine_, {});
        std::string error;
        loaded = engine_->loadSceneNow(scene, error);
        EXPECT_TRUE(loaded) << error;
    }
    ~Play() { GameConstants::resetAll(); }

    // Frames until `sec` more seconds of game time have passed, to the nearest frame;
    // the seconds they did cover (uneven frames cannot end on the dot).
    double run(double sec, const std::function<void()>& eachFrame = {}) {
        const double from = engine_->clock().now, until = from + sec;
        while (engine_->clock().now + 0.5 * clock_.peek() <= until) {
            if (eachFrame) eachFrame();
            engine_->runFrame(clock_.next());
        }
        return engine_->clock().now - from;
    }
    Object* find(const std::string& name) { return engine_->scene().find(name, true); }
    template <class T>
    T* first() { return engine_->scene().findComponent<T>(true); }
    InputSystem& input() { return *engine_->system<InputSystem>(); }
    void tap(const char* button) {
        std::string error;
        Object* o = find(button);
        EXPECT_TRUE(o && engine_->system<UiSystem>()->tap(*o, error)) << button << ": " << error;
    }
    Engine& engine() { return *engine_; }

    bool loaded = false;

private:
    Registry registry_;
    std::unique_ptr<Engine> engine_;
    FrameClock clock_;
};

struct Measure {
    const char* what;
    int level;  // 11: no level, the controls live from the first frame
    // Within this much of the 60 fps value (in the measure's own unit).
    double tolerance;
    std::function<double(Play&)> measure;
    const char* scene = "GamePlay";
};

Vec3 at(Play& p, const char* name) { return p.find(name)->transform().position(); }

// What the hero does under the player's inputs, and the camera and the clock.
const std::vector<Measure>& measures() {
    static const std::vector<Measure> m = {
        // Steady paces, a second after the stick went over: a slower device sees the
        // stick a frame later, which is no difference in the game.
        {"metres a second walking", 11, 0.04, [](Play& p) {
             p.find("Hero")->transform().setPosition({12.5f, 0.f, -10.f});
             p.run(0.5);
             p.input().setScriptAxis("Vertical", 1.f);
             p.run(1.0);
             const Vec3 from = at(p, "Hero");
             const double sec = p.run(2.0);
             return glm::length(at(p, "Hero") - from) / sec;
         }},
        {"metres a second sprinting", 11, 0.07, [](Play& p) {
             p.find("Hero")->transform().setPosition({12.5f, 0.f, -10.f});
             p.run(0.5);
             p.input().setScriptAxis("Vertical", 1.f);
             p.input().holdScriptButton("Sprint", true);
             p.run(1.0);
             const Vec3 from = at(p, "Hero");
             const double sec = p.run(2.0);
             return glm::length(at(p, "Hero") - from) / sec;
         }},
        {"metres lifted in the take-off's first 0.5 s", 11, 0.15, [](Play& p) {
             p.find("Hero")->transform().setPosition({12.5f, 0.f, -10.f});
             p.run(0.5);
             p.input().pressScriptButton("Fly");
             const float y = at(p, "Hero").y;
             p.run(0.5);
             return static_cast<double>(at(p, "Hero").y - y);
         }},
        {"metres a second flying", 11, 0.1, [](Play& p) {
             p.find("Hero")->transform().setPosition({12.5f, 0.f, -10.f});
             p.run(0.5);
             p.input().pressScriptButton("Fly");
             p.run(1.5);
             p.input().setScriptAxis("Vertical", 1.f);
             p.run(0.5);
             const Vec3 from = at(p, "Hero");
             const double sec = p.run(2.0);
             return glm::length(at(p, "Hero") - from) / sec;
         }},
        {"metres a second flying and sprinting", 11, 0.2, [](Play& p) {
             p.find("Hero")->transform().setPosition({12.5f, 0.f, -10.f});
             p.run(0.5);
             p.input().pressScriptButton("Fly");
             p.run(1.5);
             p.input().setScriptAxis("Vertical", 1.f);
             p.input().holdScriptButton("Sprint", true);
             p.run(0.5);
             const Vec3 from = at(p, "Hero");
             const double sec = p.run(2.0);
             return glm::length(at(p, "Hero") - from) / sec;
         }},
        {"highest metres of a running jump", 11, 0.05, [](Play& p) {
             p.find("Hero")->transform().setPosition({12.5f, 0.f, -10.f});
             p.run(0.5);
             p.input().setScriptAxis("Vertical", 1.f);
             p.run(1.0);
             p.input().pressScriptButton("Jump");
             float top = 0.f;
             p.run(1.2, [&] { top = std::max(top, at(p, "Hero").y); });
             return static_cast<double>(top);
         }},
        {"degrees a second a half-held look stick turns the view", 11, 1.0, [](Play& p) {
             p.run(0.5);
             auto* cam = p.first<ThirdPersonOrbitCamBasic>();
             const float from = cam->GetH();
             p.input().setScriptAxis("Mouse X", 0.5f);
             const double sec = p.run(1.0);
             return (cam->GetH() - from) / sec;
         }},
        {"metres the camera trails the walking hero", 11, 0.1, [](Play& p) {
             p.find("Hero")->transform().setPosition({12.5f, 0.f, -10.f});
             p.run(0.5);
             p.input().setScriptAxis("Vertical", 1.f);
             p.run(1.5);
             return static_cast<double>(glm::length(at(p, "MainCamera") - at(p, "Hero")));
         }},
        {"field of view 0.5 s into a sprint", 11, 0.3, [](Play& p) {
             p.run(0.5);
             p.first<ThirdPersonOrbitCamBasic>()->SetFOV(100.f);
             p.run(0.5);
             return static_cast<double>(p.find("MainCamera")->getComponent<Camera>()->fieldOfView);
         }},
        {"seconds left on the clock after 100 s", 11, 0.02, [](Play& p) {
             p.run(100.0);
             return static_cast<double>(p.first<Timer>()->timeLeft);
         }},
        // A finger drags 300 pixels across the shop's stage in half a second and lifts:
        // the view coasts on and comes to rest, within 2 % (the coast is summed frame by
        // frame; taken once a frame, the turn was 2.4 times as far at 144 as at 60).
        {"degrees the shop's camera turns for a drag and its coast", 0, 7.0, [](Play& p) {
             p.run(0.5);
             auto* cam = p.first<OrbitCam>();
             const Vec2 from(400.f, 360.f);
             p.input().setScriptPointer(from);
             p.input().holdScriptButton("Pointer", true);
             p.run(0.1);
             const double start = p.engine().clock().now;
             const float yaw = cam->yaw();
             p.run(0.5, [&] {
                 const float k = static_cast<float>(std::min(1.0, (p.engine().clock().now - start) / 0.5));
                 p.input().setScriptPointer(from + Vec2(300.f * k, 0.f));
             });
             p.input().holdScriptButton("Pointer", false);
             p.run(3.0);
             return static_cast<double>(cam->yaw() - yaw);
         }, "CharacterSelection"},
    };
    return m;
}

// Levels' own timelines and enemies.

std::vector<Object*> enemiesOf(Play& p, const char* root) {
    std::vector<Object*> out;
    std::vector<EnemyAI*> pursuers;
    std::vector<EnemyAI2*> gunmen;
    p.find(root)->getComponentsInChildren(pursuers, true);
    p.find(root)->getComponentsInChildren(gunmen, true);
    for (EnemyAI* e : pursuers) out.push_back(&e->object());
    for (EnemyAI2* e : gunmen) out.push_back(&e->object());
    return out;
}

void noticeAll(Play& p, const char* root) {
    for (Object* e : enemiesOf(p, root)) {
        if (EnemyAI* a = e->getComponent<EnemyAI>()) a->markDetected();
        if (EnemyAI2* a = e->getComponent<EnemyAI2>()) a->markDetected();
    }
}

const std::vector<Measure>& levelMeasures() {
    static const std::vector<Measure> m = {
        {"seconds from level 2's load to its briefing", 2, 0.05, [](Play& p) {
             double t = -1.0;
             p.run(12.0, [&] {
                 if (t < 0.0 && p.find("Dialog")->activeInHierarchy()) t = p.engine().clock().now;
             });
             return t;
         }},
        {"metres level 3's gangsters run in 2 s once they see the hero", 3, 0.3, [](Play& p) {
             p.run(0.2);
             p.find("Hero")->getComponent<Player>()->currentHealth = 1000000;
             noticeAll(p, "Level3");
             p.run(1.0);
             std::vector<Vec3> from;
             for (Object* e : enemiesOf(p, "Level3")) from.push_back(e->transform().position());
             p.run(2.0);
             double sum = 0.0;
             const std::vector<Object*> es = enemiesOf(p, "Level3");
             for (std::size_t i = 0; i < es.size(); ++i) sum += glm::length(es[i]->transform().position() - from[i]);
             return sum / static_cast<double>(es.size());
         }},
        {"seconds from level 7's load to its briefing", 7, 0.05, [](Play& p) {
             double t = -1.0;
             p.run(14.0, [&] {
                 if (t < 0.0 && p.find("Dialog")->activeInHierarchy()) t = p.engine().clock().now;
             });
             return t;
         }},
        // At the end of his reach, at angles across his sweep: each swing that passes
        // the hero sees him.
        {"of 9 places across a gangster's sweep, 14 m off, those he sees in a swing", 3, 0.0, [](Play& p) {
             p.run(0.2);
             Object* gangster = enemiesOf(p, "Level3").front();
             Object* hero = p.find("Hero");
             EnemyAI* ai = gangster->getComponent<EnemyAI>();
             const Vec3 eye = gangster->transform().position();
             const float facing = std::atan2(gangster->transform().forward().x, gangster->transform().forward().z);
             int seen = 0;
             for (int k = -4; k <= 4; ++k) {
                 const float a = facing + glm::radians(15.f * static_cast<float>(k));
                 hero->transform().setPosition(eye + Vec3(std::sin(a), 0.f, std::cos(a)) * 14.f);
                 ai->playerDetected = false;
                 p.run(1.0, [&] { gangster->transform().setPosition(eye); });
                 seen += ai->playerDetected;
             }
             return static_cast<double>(seen);
         }},
        {"metres a city walker covers in 20 s", 11, 0.3, [](Play& p) {
             std::vector<MyWayPoint*> walkers;
             p.find("City")->getComponentsInChildren(walkers, true);
             Object* w = &walkers.front()->object();
             Vec3 last = w->transform().position();
             double metres = 0.0;
             p.run(20.0, [&] {
                 metres += glm::length(w->transform().position() - last);
                 last = w->transform().position();
             });
             return metres;
         }},
        // Level 8's scenario: a shield in the back of the gunman by the gate turns him,
        // and the second, thrown 0.85 s after, meets him on his way. The second takes its
        // aim as it leaves the hand, so it finds him at any frame rate. (How far below
        // nothing his health goes is not the player's to see: the first shield, lying
        // where it struck, may be run into again, a hit of its own, as the contact comes.)
        {"level 8's charging gunman is down to two shields (1: down)", 8, 0.0, [](Play& p) {
             p.run(10.5);
             p.tap("Dialog");
             p.run(1.0);
             p.tap("ShieldButton");
             p.run(0.85);
             p.tap("ShieldButton");
             p.run(2.5);
             return p.find("Gunman6")->getComponent<EnemyAI2>()->isDead ? 1.0 : 0.0;
         }},
        {"shots level 8's gunmen fire at the hero in 12 s", 8, 1.0, [](Play& p) {
             p.run(0.2);
             p.find("Hero")->getComponent<Player>()->currentHealth = 1000000;
             noticeAll(p, "Level8");
             p.run(12.0);
             std::vector<MuzzleFire*> guns;
             p.find("Level8")->getComponentsInChildren(guns, true);
             int shots = 0;
             for (MuzzleFire* g : guns) shots += g->shotsFired();
             return static_cast<double>(shots);
         }},
    };
    return m;
}

const Measure& measureAt(std::size_t i) {
    return i < measures().size() ? measures()[i] : levelMeasures()[i - measures().size()];
}

class FrameRate : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FrameRate, IsTheSameAtAnyRate) {
    const Measure& m = measureAt(GetParam());
    double reference = 0.0;
    for (const Rate& r : kRates) {
        Play p(m.scene, m.level, r);
        ASSERT_TRUE(p.loaded);
        const double v = m.measure(p);
        std::printf("%s at %s: %.4f\n", m.what, r.name, v);
        if (&r == &kRates[0]) reference = v;
        else EXPECT_NEAR(v, reference, m.tolerance) << m.what << " at " << r.name;
    }
}

std::string measureName(const ::testing::TestParamInfo<std::size_t>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = measureAt(info.param).what; *c; ++c) {
        if (*c == '\'' || *c == '.') continue;
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Measures, FrameRate, ::testing::Range<std::size_t>(0, measures().size() + levelMeasures().size()),
                         measureName);

}  // namespace
}  // namespace bp
