// Sections: the screen (ending, advertisement, panels, dialog), the hero and the view,
// the car, the level (arrow, enemies, incidents), looking at the world, small geometry.
#include "autopilot/Perception.h"

#include <algorithm>
#include <cmath>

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
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/VehicleController.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "state/GameConstants.h"
#include "world/DestinationPoint.h"
#include "world/DriverSeat.h"
#include "world/IncidentBoard.h"
#include "world/PlayerCarDriver.h"

namespace bp {

namespace {

constexpr float kRadToDeg = 57.2957795f;

bool up(const Object* o) { return o && o->activeInHierarchy(); }

// An active object without a UiButton counts as pressable; with one, its interactable flag
// decides.
bool pressable(Object* button) {
    if (!up(button)) return false;
    const UiButton* b = button->getComponent<UiButton>();
    return !b || b->interactable;
}

// --- the screen -------------------------------------------------------------------------

void readAdvertisement(Engine& engine, Sight& s) {
    LocalAdsClient* ads = engine.system<LocalAdsClient>();
    if (!ads || !ads->coversScreen()) return;
    // Set before the close button is examined, so planScreens can tell an advertisement to wait
    // out from one it can close.
    s.adUp = true;
    if (ads->fullScreen() != LocalAdsClient::FullScreen::Interstitial || !ads->closeButtonWorks()) return;
    for (const LocalAdsClient::OverlayItem& item : ads->layout(engine.screenSize())) {
        if (item.kind != LocalAdsClient::OverlayItem::Kind::CloseButton || !item.enabled) continue;
        s.adClosable = true;
        s.adClose = (item.min + item.max) * 0.5f;
        return;
    }
}

// The panels that lie over play, each with the button a player sends it away with.
void readPanels(GamePlayManager& g, Sight& s) {
    struct Over {
        Object* panel;
        const char* button;
        const char* name;
    };
    // The order is the priority: when several are up, only the first is reported, and the next one
    // shows in a later frame once that is gone.
    const Over overs[] = {{g.tutorialPanel.get(), "GotItButton", "the how-to-play panel"},
                          {g.pausePanel.get(), "ResumeButton", "the pause panel"},
                          {g.rateUsPanel.get(), "NoThanksButton", "the rate-us offer"},
                          {g.confirmPanel.get(), "NoButton", "the leave prompt"}};
    for (const Over& o : overs) {
        if (!up(o.panel)) continue;
        // Null if the panel has no such button. planScreens tests overlayButton and not the name,
        // so without a button it does not stop for the panel.
        s.overlayButton = findBelow(o.panel, o.button);
        s.overlay = o.name;
        return;
    }
}

void readDialog(GamePlayManager& g, Sight& s) {
    DialogScript* dialog = g.dialogScript.get();
    if (!dialog || !dialog->onScreen()) return;
    s.dialogUp = true;
    s.dialog = &dialog->object();
    if (dialog->dialogText) s.dialogText = dialog->dialogText->text;
    // Left null until the button can be pressed; planScreens then taps the dialog object itself
    // instead.
    if (Object* c = findBelow(s.dialog, "ContinueButton"); pressable(c)) s.dialogContinue = c;
}

// --- the hero and the view ----------------------------------------------------------------

void readHero(GamePlayManager& g, Sight& s) {
    s.hero = g.player.get();
    if (g.mainCam) s.camera = g.mainCam->getComponent<ThirdPersonOrbitCamBasic>();
    // All four are needed. Planner::next plans nothing on foot or in the air without this, so
    // later steps may count on hero and camera being there.
    s.playing = up(s.hero) && up(g.mainCam.get()) && up(g.mainCanvas.get()) && s.camera;
    if (Object* canvas = g.mainCanvas.get()) {
        s.flyButton = findBelow(canvas, "FlyButton");
        s.shieldButton = findBelow(canvas, "ShieldButton");
    }
    s.punchButton = g.punchBtn.get();
    if (!s.hero) return;
    s.heroAt = s.hero->transform().position();
    s.heroFacing = flatDir(s.hero->transform().forward());
    if (const FlyBehaviour* fly = s.hero->getComponent<FlyBehaviour>()) s.flying = fly->flying();
    if (s.camera) {
        s.viewForward = s.camera->object().transform().forward();
        // Rounding can push y of a unit vector just past 1, where asin gives NaN, hence the clamp.
        // A y of 0.5 reads as 30 degrees.
        s.viewPitchDeg = std::asin(std::clamp(s.viewForward.y, -1.f, 1.f)) * kRadToDeg;
        s.cameraTiltDeg = s.camera->angleVValue();
    }
}

// Must run after readHero, because the seat's rider is compared with s.hero. The car's place and
// speed are filled in even when nobody is at the wheel.
void readCar(Engine& engine, GamePlayManager& g, Sight& s) {
    Object* car = engine.scene().findWithTag("playerCar");
    const PlayerCarDriver* driver = car ? car->getComponent<PlayerCarDriver>() : nullptr;
    if (!driver) return;
    s.car = car;
    s.carAt = car->transform().position();
    s.carFacing = flatDir(car->transform().forward());
    // At the wheel as the player finds himself there: the hero rides in the car's seat
    // (the view behind the car, the car's bar) and the controls are his.
    const DriverSeat* seat = car->getComponent<DriverSeat>();
    const bool seated = seat && seat->isActiveAndEnabled() && s.hero && seat->rider() == s.hero;
    s.atWheel = driver->enabled() && seated && up(g.mainCam.get()) && up(g.mainCanvas.get());
    if (VehicleController* wheels = car->getComponent<VehicleController>()) {
        s.carSpeed = wheels->speed();
        s.carSteering = wheels->steering();
        s.carSteersByButtons = driver->controlType == 1;
    }
}

// --- the level ----------------------------------------------------------------------------

void readLevel(Engine& engine, GamePlayManager& g, int level, Sight& s) {
    s.enemies.clear();
    Object* root = nullptr;
    if (LevelManager* lm = g.lm.get()) {
        // The level argument only tells a mission from free roam; the mission's root comes from
        // activeLevel, which counts from 1, so 3 picks levels[2]. Out of range leaves root null
        // and the enemies empty.
        const int idx = GameConstants::activeLevel - 1;
        if (level > 0 && idx >= 0 && idx < static_cast<int>(lm->levels.size())) root = lm->levels[idx].get();
        if (level == 0) root = lm->freeRoam.get();
    }
    if (root) {
        // Kept between calls so that the lists reuse their memory instead of allocating each
        // frame.
        static thread_local std::vector<EnemyAI*> pursuers;
        static thread_local std::vector<EnemyAI2*> gunmen;
        pursuers.clear();
        gunmen.clear();
        root->getComponentsInChildren(pursuers);
        root->getComponentsInChildren(gunmen);
        // Planner::tally takes an enemy missing from this list as one brought down, so a change to
        // this filter also changes that count.
        for (EnemyAI* e : pursuers)
            if (!e->isDead && e->enabled()) s.enemies.push_back(&e->object());
        for (EnemyAI2* e : gunmen)
            if (!e->isDead && e->enabled()) s.enemies.push_back(&e->object());
    }
    if (!g.arrow.empty() && g.arrow[0])
        if (const MyLookAt* look = g.arrow[0]->getComponent<MyLookAt>(); look && up(look->target.get()))
            s.arrowTarget = look->target.get();
    if (Object* a = s.arrowTarget) {
        // Needs the enemies gathered above. A target that is neither a live enemy nor marked by
        // one of these two components leaves arrowAtPoint false; in a mission the planner then
        // turns to the enemies.
        const bool atEnemy = std::find(s.enemies.begin(), s.enemies.end(), a) != s.enemies.end();
        s.arrowAtPoint = !atEnemy && (a->getComponent<DestinationPoint>() || a->getComponent<LookAtMe>());
    }
    if (const IncidentBoard* board = engine.scene().findComponent<IncidentBoard>()) {
        s.incidentBoard = true;
        s.incidentsFinished = board->finishedCount();
    }
    // Free roam, level 0, never reports its time as run out.
    if (const Timer* timer = g.time.get()) s.timeRanOut = level > 0 && timer->timeLeft <= 0.f;
}

}  // namespace

void perceive(Engine& engine, int level, Sight& s) {
    // Moved out and back around the reset, so the vector keeps its memory while every other field
    // returns to its default.
    std::vector<Object*> enemies = std::move(s.enemies);
    s = Sight{};
    s.enemies = std::move(enemies);
    // Cleared here as well as in readLevel, because the return below for a scene without a manager
    // would otherwise leave last frame's pointers in the list.
    s.enemies.clear();
    s.engine = &engine;
    s.timeScale = engine.timeScale();
    GamePlayManager* g = engine.scene().findComponent<GamePlayManager>(true);
    s.gpm = g;
    // Read before the manager is tested, so an advertisement is reported on scenes without one
    // too.
    readAdvertisement(engine, s);
    if (!g) return;
    s.complete = up(g->levelCompletePanel.get());
    s.failed = up(g->levelFailPanel.get());
    if (s.failed && g->failReasonText) s.failReason = g->failReasonText->text;
    readPanels(*g, s);
    readDialog(*g, s);
    readHero(*g, s);
    readCar(engine, *g, s);
    readLevel(engine, *g, level, s);
}

// --- looking at the world ---------------------------------------------------------------------

float groundBelow(Engine& engine, const Vec3& at, float fromY, const Object* ignore) {
    PhysicsWorld* physics = engine.system<PhysicsWorld>();
    // Without physics the ground is taken to be at height 0.
    if (!physics) return 0.f;
    RaycastHit hit;
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = ignore;
    // The ray is as long as it takes to reach height -50: from 300 it runs 350 down. A miss
    // returns that same depth, so a hole reads as very low ground.
    if (physics->raycast(Vec3(at.x, fromY, at.z), Vec3(0.f, -1.f, 0.f), fromY + 50.f, hit, q)) return hit.point.y;
    return -50.f;
}

bool lineClear(Engine& engine, const Vec3& from, const Vec3& to, const Object* hero, const Object* target) {
    PhysicsWorld* physics = engine.system<PhysicsWorld>();
    const float len = glm::length(to - from);
    // Points closer than a millimetre count as clear, since they give the sweep no usable
    // direction.
    if (!physics || len < 1e-3f) return true;
    RaycastHit hit;
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = hero;
    // The ball of radius 0.4 starts 0.9 above `from` but keeps the direction to `to`, so it runs
    // parallel to the line, at body height, and does not scrape the floor.
    if (!physics->sphereCast(from + Vec3(0.f, 0.9f, 0.f), 0.4f, to - from, len, hit, q) || !hit.object) return true;
    // What stands on the goal itself is no obstacle to reaching it.
    if (glm::length(hit.point - to) < 1.5f) return true;
    // The collider hit may sit on a child or a parent of the target, so both directions of the
    // hierarchy count as the target.
    return target && (hit.object == target || hit.object->isDescendantOf(*target) || target->isDescendantOf(*hit.object));
}

// Stricter than lineClear: the ball is thinner, it is aimed from chest to chest, and a wall close
// in front of the enemy still blocks, since there is no allowance near the end.
bool enemyInSight(Engine& engine, const Object& hero, const Object& enemy) {
    PhysicsWorld* physics = engine.system<PhysicsWorld>();
    if (!physics) return true;
    const Vec3 from = hero.transform().position() + Vec3(0.f, 1.2f, 0.f);
    const Vec3 to = enemy.transform().position() + Vec3(0.f, 1.0f, 0.f);
    RaycastHit hit;
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = &hero;
    if (!physics->sphereCast(from, 0.3f, to - from, glm::length(to - from), hit, q) || !hit.object) return true;
    if (hit.object == &enemy || hit.object->isDescendantOf(enemy) || enemy.isDescendantOf(*hit.object)) return true;
    // A body knocked down lies in pieces beside the man it was.
    const Ragdoll* fallen = enemy.getComponent<Ragdoll>();
    // The holder is asked for only while the ragdoll is active. It is tested apart from the enemy
    // because its limbs need not be his descendants.
    const Object* limbs = fallen && fallen->isActivated() ? fallen->holder() : nullptr;
    return limbs && (hit.object == limbs || hit.object->isDescendantOf(*limbs));
}

// Planner::watchProgress compares this from frame to frame and takes a fall as progress, so one
// enemy has to be read from the same source throughout. An object with neither component gives 0.
float enemyHealth(const Object& enemy) {
    const UiSlider* bar = nullptr;
    float health = 0.f;
    if (const EnemyAI* e = enemy.getComponent<EnemyAI>()) {
        bar = e->healthBar.get();
        health = static_cast<float>(e->currentHealth);
    } else if (const EnemyAI2* e = enemy.getComponent<EnemyAI2>()) {
        bar = e->healthBar.get();
        health = static_cast<float>(e->currentHealth);
    }
    return bar ? bar->value : health;
}

// Depth first, the root before its children, so among equal names the first in child order wins.
// Inactive objects are found too; callers that care must test for that themselves.
Object* findBelow(Object* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    for (const auto& c : root->children())
        if (Object* o = findBelow(c.get(), name)) return o;
    return nullptr;
}

// --- small geometry ----------------------------------------------------------------------------

Vec3 flat(Vec3 v) {
    v.y = 0.f;
    return v;
}
float flatLength(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
// (3, 5, 4) becomes (0.6, 0, 0.8). A vector with almost no horizontal part, such as a look
// straight up, gives zero and not a unit vector, which avoids dividing by zero.
Vec3 flatDir(const Vec3& v) {
    const float l = flatLength(v);
    return l > 1e-5f ? Vec3(v.x / l, 0.f, v.z / l) : Vec3(0.f);
}
// Headings run from +z towards +x; height and length play no part. From 170 to -170 degrees the
// raw difference is -340, which the loops bring to 20, the short way round. A zero vector reads as
// heading 0.
float yawBetween(const Vec3& from, const Vec3& to) {
    const float a = std::atan2(from.x, from.z), b = std::atan2(to.x, to.z);
    float d = (b - a) * kRadToDeg;
    while (d > 180.f) d -= 360.f;
    while (d < -180.f) d += 360.f;
    return d;
}

}  // namespace bp
