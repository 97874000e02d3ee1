// Sections: helpers (inputs, casts, the drive), then beforeFrame in its order: what
// the bot sees, the end of the level, the screens it taps through (advertisements,
// panels, dialogs), the car, goals (the arrow, enemies, free roam's wandering),
// planning and being stuck, fighting, on foot, in the air.
#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "actors/EnemyAI.h"
#include "actors/EnemyAI2.h"
#include "actors/FlyBehaviour.h"
#include "actors/Ragdoll.h"
#include "camera/LookAtMe.h"
#include "camera/MyLookAt.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "mission/DialogScript.h"
#include "mission/GamePlayManager.h"
#include "mission/LevelManager.h"
#include "mission/Timer.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/VehicleController.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "state/GameConstants.h"
#include "world/DestinationPoint.h"
#include "world/DriverSeat.h"
#include "world/IncidentBoard.h"
#include "world/PlayerCarDriver.h"

namespace bp {

namespace {

constexpr float kPi = 3.14159265f;
// The follow camera turns 6 degrees a frame at full deflection of a look axis
// (ThirdPersonOrbitCamBasic's aiming speeds); the bot asks for the share it needs.
constexpr float kAimDegPerFrame = 6.f;
// Flight pitch the bot climbs and dives at: under the 60 degrees flight allows, so
// the camera's clamp never fights it.
constexpr float kMaxFlightPitchDeg = 55.f;
// Headroom over the highest roof between the hero and his goal.
constexpr float kCruiseClearance = 8.f;
// Walks longer than this (metres along the path) are flown.
constexpr float kLongestWalk = 60.f;
// A thrown shield flies 18 m/s straight on: throws are made from within this range,
// when the hero faces the enemy this closely.
constexpr float kShieldRange = 14.f;
constexpr float kShieldAimDeg = 9.f;
// Punches land within the enemies' stop distance (1.8 m for the gangster) and a bit.
constexpr float kPunchReach = 2.4f;
// Taps on a dialog or a panel button at most this often, as a quick thumb would.
constexpr double kTapEverySec = 0.3;

Vec3 flat(Vec3 v) { v.y = 0.f; return v; }
float flatLength(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
Vec3 flatDir(const Vec3& v) {
    const float l = flatLength(v);
    return l > 1e-5f ? Vec3(v.x / l, 0.f, v.z / l) : Vec3(0.f);
}
// Signed angle in degrees from `from` to `to` about the up axis (positive: to the right).
float yawBetween(const Vec3& from, const Vec3& to) {
    const float a = std::atan2(from.x, from.z), b = std::atan2(to.x, to.z);
    float d = (b - a) * 180.f / kPi;
    while (d > 180.f) d -= 360.f;
    while (d < -180.f) d += 360.f;
    return d;
}

Object* findBelow(Object* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    for (const auto& c : root->children())
        if (Object* o = findBelow(c.get(), name)) return o;
    return nullptr;
}

std::string shortName(const Object* o) { return o ? o->name() : std::string("nothing"); }

}  // namespace

const char* outcomeName(Autopilot::Outcome outcome) {
    switch (outcome) {
        case Autopilot::Outcome::Playing: return "playing";
        case Autopilot::Outcome::Complete: return "complete";
        case Autopilot::Outcome::Failed: return "failed";
        case Autopilot::Outcome::TimeUp: return "time up";
    }
    return "?";
}

struct Autopilot::State {
    // --- what the bot sees this frame ----------------------------------------------------
    struct Sight {
        GamePlayManager* gpm = nullptr;
        Object* hero = nullptr;
        ThirdPersonOrbitCamBasic* camera = nullptr;
        FlyBehaviour* fly = nullptr;
        Object* levelRoot = nullptr;
        Object* arrowTarget = nullptr;
        bool playing = false;  // the HUD is up and the main camera on
    };
    enum class Travel { None, Walk, Fly };
    enum class FlightPhase { TakeOff, Cruise, Approach, Drop };

    std::ostream* out = nullptr;
    Random random;
    int level = 0;
    double startSec = 0.0;
    double endSec = -1.0;
    Outcome outcome = Outcome::Playing;
    std::string failReason;
    Counts counts;

    // Screens.
    double lastTapSec = -10.0;
    bool briefingSeen = false;
    bool dialogUp = false;
    std::string dialogText;
    double timeOutSinceSec = -1.0;

    // Goal and travel.
    Object* goalObject = nullptr;  // the arrow's target or the enemy fought
    Vec3 goal{0.f};
    bool haveGoal = false;
    Travel travel = Travel::None;
    std::vector<Vec3> corners;
    std::size_t corner = 0;
    double planSec = -10.0;
    Vec3 plannedGoal{0.f};
    bool forceFly = false;
    FlightPhase phase = FlightPhase::TakeOff;
    float cruiseY = 0.f;
    float cruiseBoost = 0.f;  // metres added over the roofs after being held up
    double flyTapSec = -10.0;
    // Progress watch: the best distance to the goal and when it last improved.
    float bestDist = 1e9f;
    double bestSec = 0.0;
    int stuckTries = 0;
    Object* lastArrow = nullptr;

    // Fighting.
    double lastShieldSec = -10.0;
    double lastPunchSec = -10.0;
    std::vector<Object*> knownAlive;

    // Free roam.
    double wanderSinceSec = -100.0;
    int incidentsSeen = 0;  // the board's finished count last frame
    Vec3 lastHero{0.f};
    bool haveLastHero = false;

    // At the wheel.
    Vec3 carLast{0.f};
    double carLastSec = -1.0;
    float carSpeed = 0.f;
    double reverseUntilSec = -1.0;
    float reverseSteer = 0.f;
    float swerve = 0.f;  // metres beside the path, while something stands on it

    void say(double t, const std::string& what) {
        if (!out) return;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%8.2f s  ", t);
        *out << stamp << what << '\n' << std::flush;
    }
};

Autopilot::Autopilot(std::uint32_t seed, std::ostream* milestones) : s_(std::make_unique<State>()) {
    s_->out = milestones;
    s_->random.seed(seed);
}

Autopilot::~Autopilot() = default;

Autopilot::Outcome Autopilot::outcome() const { return s_->outcome; }
const std::string& Autopilot::failReason() const { return s_->failReason; }
const Autopilot::Counts& Autopilot::counts() const { return s_->counts; }
double Autopilot::levelSec() const { return s_->endSec >= 0.0 ? s_->endSec - s_->startSec : 0.0; }

namespace {

// --- the frame's inputs ------------------------------------------------------------------
struct Controls {
    float horizontal = 0.f, vertical = 0.f, lookX = 0.f, lookY = 0.f;
    bool sprint = false;
};

void apply(InputSystem& input, const Controls& c) {
    input.setScriptAxis("Horizontal", std::clamp(c.horizontal, -1.f, 1.f));
    input.setScriptAxis("Vertical", std::clamp(c.vertical, -1.f, 1.f));
    input.setScriptAxis("Mouse X", std::clamp(c.lookX, -1.f, 1.f));
    input.setScriptAxis("Mouse Y", std::clamp(c.lookY, -1.f, 1.f));
    input.holdScriptButton("Sprint", c.sprint);
}

bool tapObject(Engine& engine, Object* button) {
    UiSystem* ui = engine.system<UiSystem>();
    std::string error;
    return ui && button && button->activeInHierarchy() && ui->tap(*button, error);
}

// The ground (or roof) height under a point, looking down from `fromY`.
float groundBelow(Engine& engine, const Vec3& p, float fromY, const Object* ignore) {
    PhysicsWorld* physics = engine.system<PhysicsWorld>();
    if (!physics) return 0.f;
    RaycastHit hit;
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = ignore;
    if (physics->raycast(Vec3(p.x, fromY, p.z), Vec3(0.f, -1.f, 0.f), fromY + 50.f, hit, q)) return hit.point.y;
    return -50.f;
}

// Nothing solid between `from` and `to` for a body the hero's size, but `target`
// (or what it stands in).
bool lineClear(Engine& engine, const Vec3& from, const Vec3& to, const Object* hero, const Object* target) {
    PhysicsWorld* physics = engine.system<PhysicsWorld>();
    const float len = glm::length(to - from);
    if (!physics || len < 1e-3f) return true;
    RaycastHit hit;
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = hero;
    if (!physics->sphereCast(from + Vec3(0.f, 0.9f, 0.f), 0.4f, to - from, len, hit, q) || !hit.object) return true;
    // What stands on the goal itself is no obstacle to reaching it.
    if (glm::length(hit.point - to) < 1.5f) return true;
    return target && (hit.object == target || hit.object->isDescendantOf(*target) || target->isDescendantOf(*hit.object));
}

// Drives the player's car to `goal` along a path over the navigation mesh (the
// streets and bridges are on it): steer for a point some metres down the path, slow
// for turns, swerve round what stands in the lane, back off when held up.
void drive(Engine& engine, Autopilot::State& s, Object& car, const PlayerCarDriver& driver, Object* goalObject,
           double now, double t, Controls& c) {
    const Vec3 pos = car.transform().position();
    VehicleController* wheels = car.getComponent<VehicleController>();
    if (wheels) {
        s.carSpeed = wheels->speed();
    } else if (s.carLastSec >= 0.0 && now > s.carLastSec) {
        s.carSpeed = flatLength(pos - s.carLast) / static_cast<float>(now - s.carLastSec);
    }
    s.carLast = pos;
    s.carLastSec = now;
    if (!goalObject || !goalObject->activeInHierarchy()) return;
    const Vec3 goal = goalObject->transform().position();
    if (goalObject != s.goalObject) {
        s.goalObject = goalObject;
        s.planSec = -10.0;
        s.bestDist = 1e9f;
        s.bestSec = now;
        s.say(t, "drive to " + shortName(goalObject));
    }
    NavigationSystem* nav = engine.system<NavigationSystem>();
    if (nav && !nav->mesh().empty() && now - s.planSec > 1.0) {
        s.planSec = now;
        const Vec3 ext(4.f, 3.f, 4.f);
        const NavPoint from = nav->mesh().nearest(pos, ext), to = nav->mesh().nearest(goal, ext);
        s.corners.clear();
        if (from.valid() && to.valid()) nav->mesh().findPath(from.position, to.position, s.corners);
        s.corner = 0;
    }
    // The point to steer for: further down the path the faster the car goes, so a
    // slow turn keeps to the path round a corner instead of cutting it.
    Vec3 look = goal;
    std::size_t from = 0;  // the path's segment the car is on
    if (s.corners.size() >= 2) {
        // Where on the path the car is: the nearest point of its segments.
        float best = 1e9f;
        Vec3 onPath = s.corners[0];
        for (std::size_t k = 0; k + 1 < s.corners.size(); ++k) {
            const Vec3 a = flat(s.corners[k]), b = flat(s.corners[k + 1]);
            const Vec3 ab = b - a;
            const float l2 = glm::dot(ab, ab);
            const float u = l2 > 1e-6f ? std::clamp(glm::dot(flat(pos) - a, ab) / l2, 0.f, 1.f) : 0.f;
            const Vec3 p = a + ab * u;
            const float d = flatLength(flat(pos) - p);
            if (d < best) {
                best = d;
                onPath = p;
                from = k + 1;
            }
        }
        float left = std::clamp(std::fabs(s.carSpeed) * 1.2f, 6.f, 14.f);
        Vec3 prev = onPath;
        look = s.corners.back();
        for (std::size_t i = from; i < s.corners.size(); ++i) {
            const float seg = flatLength(s.corners[i] - prev);
            if (seg >= left) {
                look = prev + (flat(s.corners[i]) - prev) * (left / seg);
                break;
            }
            left -= seg;
            prev = flat(s.corners[i]);
        }
    }
    const Vec3 fwd = flatDir(car.transform().forward());
    Vec3 want = flatDir(look - pos);
    float err = yawBetween(fwd, want);
    // The bend to come decides the speed: what the path does over the next 25 m.
    float bend = std::fabs(err);
    {
        Vec3 prev = pos;
        float ahead = 0.f;
        Vec3 dir = fwd;
        std::size_t i = from;
        while (i < s.corners.size() && flatLength(s.corners[i] - pos) < 3.f) ++i;
        for (; i < s.corners.size() && ahead < 25.f; ++i) {
            const float seg = flatLength(s.corners[i] - prev);
            if (seg < 3.f) continue;
            const Vec3 d = flatDir(s.corners[i] - prev);
            bend = std::max(bend, std::fabs(yawBetween(dir, d)));
            dir = d;
            ahead += seg;
            prev = s.corners[i];
        }
    }
    float target = bend > 50.f ? 5.f : bend > 20.f ? 8.f : 14.f;
    const float toGoal = flatLength(goal - pos);
    if (toGoal < 20.f) target = std::min(target, 5.f);

    // What stands in the lane (traffic, roadworks): a line beside the path that is
    // clear, the path itself first, then the current line, then the nearer side.
    if (PhysicsWorld* physics = engine.system<PhysicsWorld>()) {
        auto hits = [&](const Vec3& from, const Vec3& dir, float len, bool triggers) {
            QueryOptions q;
            q.includeTriggers = triggers;
            q.ignore = &car;
            RaycastHit hit;
            if (!physics->sphereCast(from, 1.0f, dir, len, hit, q) || !hit.object) return false;
            // The road's own rise and the kerbs are driven over.
            if (!hit.isTrigger && hit.normal.y > 0.7f) return false;
            if (hit.object == goalObject || hit.object->isDescendantOf(*goalObject)) return false;
            // Of the triggers only the roadworks' barrier and the river's water end the drive.
            return !hit.isTrigger || hit.object->compareTag("obstacle") || hit.object->compareTag("Water");
        };
        auto clearTo = [&](const Vec3& to) {
            const Vec3 d = flatDir(to - pos);
            const float len = flatLength(to - pos) + 2.f;
            const Vec3 from = pos + Vec3(0.f, 0.9f, 0.f);
            return !hits(from, d, len, false) && !hits(from, d, len, true);
        };
        const Vec3 pathDir = flatDir(look - pos);
        const Vec3 side = rightOf(pathDir);
        const float offsets[] = {0.f, s.swerve, -3.5f, 3.5f, -5.5f, 5.5f};
        bool found = false;
        for (float off : offsets) {
            if (clearTo(look + side * off)) {
                if (off != s.swerve) s.say(t, off == 0.f ? "back on the path" : "swerve round what is ahead");
                s.swerve = off;
                found = true;
                break;
            }
        }
        if (!found) target = 0.f;
        if (s.swerve != 0.f) {
            want = flatDir(look + side * s.swerve - pos);
            err = yawBetween(fwd, want);
            target = std::min(target, 7.f);
        }
    }
    // Held up (against a wall, a kerb, a car): back off a little, wheels the other way.
    if (toGoal < s.bestDist - 1.f) {
        s.bestDist = toGoal;
        s.bestSec = now;
    }
    if (now - s.bestSec > 3.0 && now > s.reverseUntilSec) {
        s.reverseUntilSec = now + 1.5;
        s.reverseSteer = err > 0.f ? -1.f : 1.f;
        s.bestSec = now + 1.5;
        ++s.counts.stuck;
        s.say(t, "held up: back off");
    }
    if (now < s.reverseUntilSec) {
        c.vertical = -1.f;
        c.horizontal = s.reverseSteer;
        return;
    }
    c.vertical = s.carSpeed < target - 1.f ? 1.f : s.carSpeed > target + 2.f ? -0.6f : 0.25f;
    if (std::getenv("BP_AUTOPILOT_TRACE") && static_cast<long>(t * 60.0) % 30 == 0) {
        char line[200];
        std::snprintf(line, sizeof line, "trace car (%.1f %.1f %.1f) fwd (%.2f %.2f) speed %.1f target %.1f err %.0f look (%.1f %.1f) corners %zu",
                      pos.x, pos.y, pos.z, fwd.x, fwd.z, s.carSpeed, target, err, look.x, look.z, s.corners.size());
        s.say(t, line);
    }
    // The wheel and the tilt set the wheels' angle; the buttons swing them full over,
    // so they are pressed towards the angle wanted and let go near it.
    const float steer = std::clamp(err / 35.f, -1.f, 1.f);
    if (driver.controlType == 1 && wheels) {
        const float now_ = wheels->steering();
        c.horizontal = now_ < steer - 0.08f ? 1.f : now_ > steer + 0.08f ? -1.f : 0.f;
        // Let go (which eases back to straight) only when straight is what is wanted.
        if (c.horizontal == 0.f && std::fabs(steer) > 0.15f) c.horizontal = steer > 0.f ? 1.f : -1.f;
    } else {
        c.horizontal = steer;
    }
}

}  // namespace

void Autopilot::begin(Engine& engine, int level) {
    State& s = *s_;
    s.level = level;
    s.startSec = engine.clock().now;
    s.endSec = -1.0;
    s.outcome = Outcome::Playing;
    s.failReason.clear();
    s.lastTapSec = -10.0;
    s.briefingSeen = false;
    s.dialogUp = false;
    s.timeOutSinceSec = -1.0;
    s.goalObject = nullptr;
    s.haveGoal = false;
    s.travel = State::Travel::None;
    s.corners.clear();
    s.forceFly = false;
    s.lastArrow = nullptr;
    s.knownAlive.clear();
    s.wanderSinceSec = -100.0;
    s.incidentsSeen = 0;
    s.haveLastHero = false;
    s.carLastSec = -1.0;
    s.carSpeed = 0.f;
    s.reverseUntilSec = -1.0;
    s.stuckTries = 0;
    s.bestDist = 1e9f;
    if (InputSystem* input = engine.system<InputSystem>()) {
        apply(*input, Controls{});
        input->holdScriptButton("Jump", false);
        input->holdScriptButton("Fly", false);
    }
}

void Autopilot::beforeFrame(Engine& engine) {
    State& s = *s_;
    InputSystem* input = engine.system<InputSystem>();
    if (!input || s.outcome != Outcome::Playing) return;
    const double now = engine.clock().now;
    const double t = now - s.startSec;
    Controls c;

    // --- Sight ------------------------------------------------------------------------------
    State::Sight v;
    v.gpm = engine.scene().findComponent<GamePlayManager>(true);
    if (!v.gpm) { apply(*input, c); return; }
    v.hero = v.gpm->player.get();
    if (v.gpm->mainCam) v.camera = v.gpm->mainCam->getComponent<ThirdPersonOrbitCamBasic>();
    if (v.hero) v.fly = v.hero->getComponent<FlyBehaviour>();
    if (LevelManager* lm = v.gpm->lm.get()) {
        const int idx = GameConstants::activeLevel - 1;
        if (s.level > 0 && idx >= 0 && idx < static_cast<int>(lm->levels.size())) v.levelRoot = lm->levels[idx].get();
        if (s.level == 0) v.levelRoot = lm->freeRoam.get();
    }
    if (!v.gpm->arrow.empty() && v.gpm->arrow[0]) {
        if (MyLookAt* look = v.gpm->arrow[0]->getComponent<MyLookAt>()) v.arrowTarget = look->target.get();
    }
    v.playing = v.hero && v.hero->activeInHierarchy() && v.gpm->mainCam && v.gpm->mainCam->activeInHierarchy() &&
                v.gpm->mainCanvas && v.gpm->mainCanvas->activeInHierarchy();

    // --- the end of the level -----------------------------------------------------------
    if (v.gpm->levelCompletePanel && v.gpm->levelCompletePanel->activeInHierarchy()) {
        s.outcome = Outcome::Complete;
        s.endSec = now;
        s.say(t, "mission complete");
        apply(*input, c);
        return;
    }
    if (v.gpm->levelFailPanel && v.gpm->levelFailPanel->activeInHierarchy()) {
        s.outcome = Outcome::Failed;
        s.endSec = now;
        if (v.gpm->failReasonText) s.failReason = v.gpm->failReasonText->text;
        s.say(t, "mission failed" + (s.failReason.empty() ? std::string() : ": " + s.failReason));
        apply(*input, c);
        return;
    }
    if (s.level > 0 && v.gpm->time && v.gpm->time->timeLeft <= 0.f) {
        // The timer's own end brings the failure panel; a level that ignores it is
        // given up a second later.
        if (s.timeOutSinceSec < 0.0) s.timeOutSinceSec = now;
        if (now - s.timeOutSinceSec > 1.0 && engine.timeScale() > 0.f) {
            s.outcome = Outcome::TimeUp;
            s.endSec = now;
            s.say(t, "the level's time ran out");
            apply(*input, c);
            return;
        }
    }

    // --- screens in the way ------------------------------------------------------------
    if (LocalAdsClient* ads = engine.system<LocalAdsClient>(); ads && ads->coversScreen()) {
        // An interstitial closes once its close button works; a rewarded video is
        // watched to its end.
        if (ads->fullScreen() == LocalAdsClient::FullScreen::Interstitial && ads->closeButtonWorks() &&
            now - s.lastTapSec > kTapEverySec) {
            input->pressScriptButton("Return");
            s.lastTapSec = now;
        }
        apply(*input, c);
        return;
    }
    auto tapIn = [&](Object* panel, const char* button) {
        if (!panel || !panel->activeInHierarchy()) return false;
        if (now - s.lastTapSec > kTapEverySec && tapObject(engine, findBelow(panel, button))) {
            s.lastTapSec = now;
            ++s.counts.taps;
        }
        return true;
    };
    // Game time stands still under the pause panel, so these go by the frame.
    if (tapIn(v.gpm->tutorialPanel.get(), "GotItButton") || tapIn(v.gpm->pausePanel.get(), "ResumeButton") ||
        tapIn(v.gpm->rateUsPanel.get(), "NoThanksButton") || tapIn(v.gpm->confirmPanel.get(), "NoButton")) {
        s.lastTapSec = std::min(s.lastTapSec, now - kTapEverySec);  // a frozen clock must not block the next tap
        apply(*input, c);
        return;
    }
    if (DialogScript* dialog = v.gpm->dialogScript.get()) {
        Object& d = dialog->object();
        const bool up = d.activeInHierarchy() && dialog->onScreen();
        if (up) {
            // Said as it goes: by then the typing has written it all.
            if (dialog->dialogText) s.dialogText = dialog->dialogText->text;
            if (s.dialogText.size() > 80) s.dialogText = s.dialogText.substr(0, 77) + "...";
            if (now - s.lastTapSec > kTapEverySec) {
                // The briefing takes a tap anywhere on it; a prompt waits for its
                // continue button, which comes once the typing is done.
                if (tapObject(engine, findBelow(&d, "ContinueButton")) || tapObject(engine, &d)) ++s.counts.taps;
                s.lastTapSec = now;
            }
            s.dialogUp = true;
            apply(*input, c);
            return;
        }
        if (s.dialogUp) {
            s.say(t, (s.briefingSeen ? "prompt read: " : "briefing read: ") + s.dialogText);
            s.briefingSeen = true;
        }
        s.dialogUp = false;
    }
    if (Object* car = engine.scene().findWithTag("playerCar")) {
        // At the wheel as the player finds himself there: the hero rides in the car's
        // seat (the view behind the car, the car's bar), the controls are his.
        PlayerCarDriver* driver = car->getComponent<PlayerCarDriver>();
        const DriverSeat* seat = car->getComponent<DriverSeat>();
        const bool seated = seat && seat->isActiveAndEnabled() && v.hero && seat->rider() == v.hero;
        const bool atWheel = driver && driver->enabled() && seated && v.gpm->mainCam &&
                             v.gpm->mainCam->activeInHierarchy() && v.gpm->mainCanvas && v.gpm->mainCanvas->activeInHierarchy();
        if (atWheel) {
            drive(engine, s, *car, *driver, v.arrowTarget, now, t, c);
            apply(*input, c);
            return;
        }
    }
    if (!v.playing || !v.camera) {
        apply(*input, c);
        return;
    }

    // --- goals --------------------------------------------------------------------------
    const Vec3 hero = v.hero->transform().position();
    const Vec3 camForward = v.camera->object().transform().forward();
    const bool flying = v.fly && v.fly->flying();
    if (s.haveLastHero) s.counts.metresCovered += flatLength(hero - s.lastHero);
    s.lastHero = hero;
    s.haveLastHero = true;
    if (s.level == 0) {
        // The tally the HUD shows: each incident finished counts once.
        if (IncidentBoard* board = engine.scene().findComponent<IncidentBoard>()) {
            const int done = board->finishedCount();
            if (done > s.incidentsSeen) {
                s.counts.incidentsDone += done - s.incidentsSeen;
                s.say(t, "incident finished, " + std::to_string(done) + " done");
            }
            s.incidentsSeen = done;
        }
    }

    // The level's live enemies; a body that has fallen counts once.
    std::vector<Object*> alive;
    if (v.levelRoot) {
        std::vector<EnemyAI*> pursuers;
        std::vector<EnemyAI2*> gunmen;
        v.levelRoot->getComponentsInChildren(pursuers);
        v.levelRoot->getComponentsInChildren(gunmen);
        for (EnemyAI* e : pursuers)
            if (!e->isDead && e->enabled()) alive.push_back(&e->object());
        for (EnemyAI2* e : gunmen)
            if (!e->isDead && e->enabled()) alive.push_back(&e->object());
    }
    for (Object* o : s.knownAlive) {
        if (std::find(alive.begin(), alive.end(), o) == alive.end()) {
            ++s.counts.enemiesDown;
            s.say(t, "enemy down, " + std::to_string(alive.size()) + " left");
        }
    }
    s.knownAlive = alive;

    Object* target = nullptr;
    bool fighting = false;
    Object* arrow = v.arrowTarget && v.arrowTarget->activeInHierarchy() ? v.arrowTarget : nullptr;
    const bool arrowAtEnemy = arrow && std::find(alive.begin(), alive.end(), arrow) != alive.end();
    // Free roam's enemies belong to their incidents round the town: only those the
    // arrow leads to, or who have come at the hero, are fought.
    constexpr float kFreeRoamFightRange = 18.f;
    if (s.level == 0) {
        float best = kFreeRoamFightRange;
        for (Object* o : alive) {
            const float d = glm::length(o->transform().position() - hero);
            if (d < best) {
                best = d;
                target = o;
            }
        }
        if (!target && arrowAtEnemy) target = arrow;
        fighting = target != nullptr;
        if (!target) target = arrow;
    } else if (arrow && (arrow->getComponent<DestinationPoint>() || arrow->getComponent<LookAtMe>()) && !arrowAtEnemy) {
        target = arrow;
    } else if (!alive.empty()) {
        float best = 1e9f;
        for (Object* o : alive) {
            const float d = glm::length(o->transform().position() - hero);
            if (d < best) { best = d; target = o; }
        }
        fighting = true;
    }
    if (arrow != s.lastArrow) {
        if (s.lastArrow && s.goalObject == s.lastArrow && !fighting) ++s.counts.goalsReached;
        s.lastArrow = arrow;
        if (arrow) s.say(t, "the arrow points at " + shortName(arrow));
    }

    NavigationSystem* nav = engine.system<NavigationSystem>();
    Vec3 goal{0.f};
    if (target) {
        goal = target->transform().position();
        if (target != s.goalObject) {
            s.goalObject = target;
            s.planSec = -10.0;
            s.forceFly = false;
            s.stuckTries = 0;
            s.bestDist = 1e9f;
            s.travel = State::Travel::None;
            s.cruiseBoost = 0.f;
            if (fighting) s.say(t, "fight " + shortName(target));
        }
    } else if (s.level == 0 && nav && !nav->mesh().empty()) {
        // Free roam: a far point drawn from the seed, flown to now and then.
        if (!s.haveGoal || s.goalObject || now - s.wanderSinceSec > 90.0 || s.stuckTries > 4 ||
            flatLength(s.goal - hero) < 2.5f) {
            const float angle = s.random.range(0.f, 2.f * kPi);
            const float dist = s.random.range(60.f, 160.f);
            const Vec3 p = hero + Vec3(std::sin(angle) * dist, 0.f, std::cos(angle) * dist);
            const NavPoint np = nav->mesh().nearest(p, NavMesh::generousExtents());
            s.goalObject = nullptr;
            s.wanderSinceSec = now;
            if (np.valid()) {
                s.goal = np.position;
                s.haveGoal = true;
                s.planSec = -10.0;
                s.forceFly = s.random.range(0, 3) == 0;
                s.stuckTries = 0;
                s.travel = State::Travel::None;
                s.cruiseBoost = 0.f;
                s.bestDist = 1e9f;
                char where[96];
                std::snprintf(where, sizeof where, "wander to (%.0f, %.0f)%s", np.position.x, np.position.z,
                              s.forceFly ? ", flying" : "");
                s.say(t, where);
            } else {
                s.haveGoal = false;
            }
        }
        goal = s.goal;
    }
    // Something of an incident that is neither a point nor an enemy (the can the
    // garbage truck works): stand by it until it is done.
    if (s.level == 0 && target && !fighting && !target->getComponent<DestinationPoint>() && flatLength(goal - hero) < 5.f) {
        if (flying && now - s.flyTapSec > 1.0 && tapObject(engine, findBelow(v.gpm->mainCanvas.get(), "FlyButton"))) {
            s.flyTapSec = now;
            ++s.counts.landings;
        }
        s.bestSec = now;
        apply(*input, c);
        return;
    }
    const bool haveGoal = target || (s.level == 0 && s.haveGoal);
    if (!haveGoal) {
        // Nothing to do: land if in the air, and wait.
        if (flying && now - s.flyTapSec > 1.0 && tapObject(engine, findBelow(v.gpm->mainCanvas.get(), "FlyButton"))) {
            s.flyTapSec = now;
            ++s.counts.landings;
            s.say(t, "land: nothing to do");
        }
        apply(*input, c);
        return;
    }
    s.goal = goal;
    s.haveGoal = true;

    // --- planning -------------------------------------------------------------------------
    const float toGoal = glm::length(goal - hero);
    if (toGoal < s.bestDist - 0.5f) {
        s.bestDist = toGoal;
        s.bestSec = now;
    }
    const bool moved = glm::length(goal - s.plannedGoal) > 2.f;
    if (now - s.planSec > (fighting ? 0.5 : 2.0) || moved || s.travel == State::Travel::None) {
        s.planSec = now;
        s.plannedGoal = goal;
        bool walk = false;
        s.corners.clear();
        s.corner = 0;
        // In the air only the ground right under the hero counts as where he stands.
        const float below = flying ? groundBelow(engine, hero, hero.y + 0.5f, v.hero) : hero.y;
        const bool nearGround = !flying || hero.y - below < 3.f;
        if (nav && !nav->mesh().empty() && !s.forceFly && nearGround) {
            const Vec3 ext(2.f, 3.f, 2.f);
            const NavPoint from = nav->mesh().nearest(Vec3(hero.x, below, hero.z), ext);
            const NavPoint to = nav->mesh().nearest(goal, ext);
            bool complete = false;
            // A path that stops short by a step (something stands on the goal, as a
            // rescued man on his point) is walked, and the last step taken straight.
            if (from.valid() && to.valid() && from.island == to.island &&
                nav->mesh().findPath(from.position, to.position, s.corners, &complete) && !s.corners.empty() &&
                (complete || flatLength(s.corners.back() - goal) < 2.5f)) {
                float len = 0.f;
                Vec3 prev = hero;
                for (const Vec3& p : s.corners) { len += glm::length(p - prev); prev = p; }
                walk = fighting ? len < 3.f * kLongestWalk : len < kLongestWalk;
                if (s.corners.size() > 1 && flatLength(s.corners[0] - hero) < 0.5f) s.corner = 1;
            }
        }
        // On the goal's own level and a few steps from it, straight there on foot.
        if (!walk && nearGround && !s.forceFly && flatLength(goal - hero) < 6.f && std::fabs(goal.y - hero.y) < 1.5f) {
            walk = true;
            s.corners.clear();
        }
        const State::Travel want = walk ? State::Travel::Walk : State::Travel::Fly;
        if (want != s.travel) {
            char what[160];
            std::snprintf(what, sizeof what, "go to %s %s, %.0f m", target ? shortName(target).c_str() : "the point",
                          walk ? "on foot" : "by air", toGoal);
            s.say(t, what);
            if (want == State::Travel::Fly) s.phase = State::FlightPhase::TakeOff;
        }
        if (want == State::Travel::Fly) {
            // Over the highest thing between here and there, never under the goal.
            float top = std::max(goal.y, hero.y - kCruiseClearance);
            const int samples = std::max(2, static_cast<int>(flatLength(goal - hero) / 4.f));
            for (int i = 0; i <= samples; ++i) {
                const Vec3 p = hero + (goal - hero) * (static_cast<float>(i) / samples);
                top = std::max(top, groundBelow(engine, p, 300.f, v.hero));
            }
            s.cruiseY = top + kCruiseClearance + s.cruiseBoost;
        }
        s.travel = want;
    }

    // A clear line from the hero's chest to the enemy's: a shield thrown now reaches it.
    bool inSight = false;
    if (fighting && target && toGoal < kShieldRange) {
        inSight = true;
        if (PhysicsWorld* physics = engine.system<PhysicsWorld>()) {
            const Vec3 from = hero + Vec3(0.f, 1.2f, 0.f);
            const Vec3 to = target->transform().position() + Vec3(0.f, 1.0f, 0.f);
            RaycastHit hit;
            QueryOptions q;
            q.includeTriggers = false;
            q.ignore = v.hero;
            const Ragdoll* fallen = target->getComponent<Ragdoll>();
            const Object* limbs = fallen && fallen->isActivated() ? fallen->holder() : nullptr;
            if (physics->sphereCast(from, 0.3f, to - from, glm::length(to - from), hit, q) && hit.object &&
                !(hit.object == target || hit.object->isDescendantOf(*target) || target->isDescendantOf(*hit.object)) &&
                !(limbs && (hit.object == limbs || hit.object->isDescendantOf(*limbs))))
                inSight = false;
        }
    }

    // Stuck: no nearer for a while. On foot a jump, then the air; in the air higher.
    if (now - s.bestSec > (s.travel == State::Travel::Walk ? 1.5 : 3.0) && !inSight) {
        ++s.counts.stuck;
        ++s.stuckTries;
        s.bestSec = now;
        s.bestDist = toGoal;
        if (s.travel == State::Travel::Walk) {
            if (s.stuckTries == 1) {
                input->pressScriptButton("Jump");
                s.say(t, "stuck: jump");
            } else {
                s.forceFly = true;
                s.planSec = -10.0;
                s.say(t, "stuck: take to the air");
            }
        } else if (s.phase == State::FlightPhase::Approach) {
            // Held up on the way down: let go here and go on from the ground.
            s.phase = State::FlightPhase::Drop;
            s.say(t, "stuck coming down: drop");
        } else {
            s.cruiseBoost += 10.f;
            s.cruiseY += 10.f;
            s.phase = State::FlightPhase::Cruise;
            s.say(t, "stuck in the air: climb higher");
        }
    }

    // --- fighting: aim and strike -----------------------------------------------------
    const Vec3 heroForward = flatDir(v.hero->transform().forward());
    if (std::getenv("BP_AUTOPILOT_TRACE") && static_cast<long>(t * 60.0) % 30 == 0) {
        char line[256];
        const Vec3 tp = target ? target->transform().position() : goal;
        std::snprintf(line, sizeof line, "trace hero (%.1f %.1f %.1f) fwd (%.2f %.2f) goal %s (%.1f %.1f %.1f) travel %d fly %d phase %d cruise %.1f",
                      hero.x, hero.y, hero.z, heroForward.x, heroForward.z, shortName(target).c_str(), tp.x, tp.y, tp.z,
                      static_cast<int>(s.travel), flying ? 1 : 0, static_cast<int>(s.phase), s.cruiseY);
        s.say(t, line);
    }
    if (fighting && target && inSight) {
        const Vec3 toEnemy = target->transform().position() - hero;
        const float d = flatLength(toEnemy);
        const float aim = std::fabs(yawBetween(heroForward, toEnemy));
        if (!flying && d < kPunchReach && now - s.lastPunchSec > 1.05 &&
            tapObject(engine, v.gpm->punchBtn.get())) {
            s.lastPunchSec = now;
            ++s.counts.punches;
        } else if (!flying && d < kShieldRange && aim < kShieldAimDeg && std::fabs(toEnemy.y) < 2.f &&
                   now - s.lastShieldSec > 0.85 && tapObject(engine, findBelow(v.gpm->mainCanvas.get(), "ShieldButton"))) {
            s.lastShieldSec = now;
            ++s.counts.shieldThrows;
        }
        if (d < kShieldRange && !flying && std::fabs(toEnemy.y) < 2.f) {
            // In range: turn to face it, stepping in only to punch.
            const Vec3 dir = flatDir(toEnemy);
            const Vec3 camFlat = flatDir(camForward);
            const float step = d > kPunchReach * 0.8f ? (aim < kShieldAimDeg ? 0.35f : 0.25f) : 0.12f;
            c.vertical = glm::dot(dir, camFlat) * step;
            c.horizontal = glm::dot(dir, rightOf(camFlat)) * step;
            c.lookX = yawBetween(camFlat, dir) / kAimDegPerFrame * 0.3f;
            c.lookY = -v.camera->angleVValue() / kAimDegPerFrame * 0.2f;
            apply(*input, c);
            return;
        }
    }

    // --- on foot ------------------------------------------------------------------------
    if (s.travel == State::Travel::Walk) {
        if (flying) {
            if (now - s.flyTapSec > 1.0 && tapObject(engine, findBelow(v.gpm->mainCanvas.get(), "FlyButton"))) {
                s.flyTapSec = now;
                ++s.counts.landings;
                s.say(t, "land");
            }
            apply(*input, c);
            return;
        }
        Vec3 next = goal;
        while (s.corner < s.corners.size()) {
            next = s.corners[s.corner];
            if (flatLength(next - hero) > 0.8f || s.corner + 1 == s.corners.size()) break;
            ++s.corner;
        }
        if (s.corner >= s.corners.size()) next = goal;
        float remaining = flatLength(next - hero);
        for (std::size_t i = s.corner; i + 1 < s.corners.size(); ++i) remaining += glm::length(s.corners[i + 1] - s.corners[i]);
        const Vec3 dir = flatDir(next - hero);
        const Vec3 camFlat = flatDir(camForward);
        const float speed = remaining > 3.f ? 1.f : std::max(0.3f, remaining / 3.f);
        c.vertical = glm::dot(dir, camFlat) * speed;
        c.horizontal = glm::dot(dir, rightOf(camFlat)) * speed;
        c.sprint = remaining > 12.f && std::fabs(yawBetween(heroForward, dir)) < 30.f;
        // The view swings round behind him, as a player keeps it.
        c.lookX = yawBetween(camFlat, dir) / kAimDegPerFrame * 0.25f;
        c.lookY = -v.camera->angleVValue() / kAimDegPerFrame * 0.2f;
        apply(*input, c);
        return;
    }

    // --- in the air -----------------------------------------------------------------------
    if (!flying) {
        if (now - s.flyTapSec > 1.2 && tapObject(engine, findBelow(v.gpm->mainCanvas.get(), "FlyButton"))) {
            s.flyTapSec = now;
            ++s.counts.takeOffs;
            s.phase = State::FlightPhase::TakeOff;
            s.say(t, "take off");
        }
        apply(*input, c);
        return;
    }
    if (s.phase == State::FlightPhase::TakeOff) s.phase = State::FlightPhase::Cruise;
    const float horiz = flatLength(goal - hero);
    Vec3 aimAt = goal;
    if (s.phase == State::FlightPhase::Cruise) {
        aimAt = Vec3(goal.x, s.cruiseY, goal.z);
        if (horiz < std::max(12.f, (hero.y - goal.y) * 0.5f)) s.phase = State::FlightPhase::Approach;
    }
    if (s.phase == State::FlightPhase::Approach) {
        if (horiz > 30.f) s.phase = State::FlightPhase::Cruise;
        const Vec3 into = goal + Vec3(0.f, 0.8f, 0.f);
        if (lineClear(engine, hero, into, v.hero, target)) {
            // Nothing between: fly straight into it.
            aimAt = into;
        } else {
            // Come down where nothing overhangs (the goal itself, else a spot beside
            // it on the hero's side or round it), then walk or hop the rest.
            Vec3 spot = goal;
            const Vec3 away = flatDir(hero - goal);
            const Vec3 side = rightOf(away);
            const Vec3 tries[] = {Vec3(0.f), away * 6.f, side * 6.f, -side * 6.f, -away * 6.f, away * 12.f};
            for (const Vec3& off : tries) {
                const Vec3 p = goal + off;
                const float ground = groundBelow(engine, p, hero.y + 1.f, v.hero);
                if (std::fabs(ground - goal.y) < 1.f) {
                    spot = Vec3(p.x, ground, p.z);
                    break;
                }
            }
            aimAt = Vec3(spot.x, std::max(hero.y, spot.y + 3.f), spot.z);
            if (flatLength(spot - hero) < 1.2f) s.phase = State::FlightPhase::Drop;
        }
    }
    if (s.phase == State::FlightPhase::Drop) {
        // Right above a clear spot: let go and fall the rest of the way, then plan
        // afresh from the ground.
        if (now - s.flyTapSec > 1.0 && tapObject(engine, findBelow(v.gpm->mainCanvas.get(), "FlyButton"))) {
            s.flyTapSec = now;
            ++s.counts.landings;
            s.say(t, "drop by " + (target ? shortName(target) : std::string("the point")));
            s.travel = State::Travel::None;
            s.forceFly = false;
            s.bestSec = now;
        }
        apply(*input, c);
        return;
    }
    Vec3 want = aimAt - hero;
    const float dist = glm::length(want);
    const Vec3 wantFlat = flatDir(want);
    float pitch = std::atan2(want.y, std::max(0.01f, flatLength(want))) * 180.f / kPi;
    if (s.phase == State::FlightPhase::Cruise && hero.y < s.cruiseY - 3.f) pitch = std::max(pitch, kMaxFlightPitchDeg);
    pitch = std::clamp(pitch, -kMaxFlightPitchDeg, kMaxFlightPitchDeg);
    const float camPitch = std::asin(std::clamp(camForward.y, -1.f, 1.f)) * 180.f / kPi;
    const float yawErr = yawBetween(flatDir(camForward), wantFlat);
    c.lookX = yawErr / kAimDegPerFrame;
    c.lookY = (pitch - camPitch) / kAimDegPerFrame;
    // Thrust only once roughly facing the way; slow over the last metres so as not to overshoot.
    const float facing = std::fabs(yawErr) < 40.f || horiz < 2.f ? 1.f : 0.f;
    c.vertical = facing * std::clamp(dist / 6.f, 0.15f, 1.f);
    c.sprint = dist > 40.f && std::fabs(yawErr) < 15.f;
    apply(*input, c);
}

}  // namespace bp
