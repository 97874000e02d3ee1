// Perception: what the screen shows the autopilot this frame, read as a player reads
// it. Which screen is up and what lies over it (an advertisement, a panel, a dialog
// and what it says), the HUD's buttons, the hero or the car and the view, where the
// direction arrow points, the level's live enemies and free roam's tally of incidents;
// and the few questions a player answers by looking at the world (how high the ground
// is below a point, whether a line is clear, whether an enemy is in sight). Nothing
// here decides or presses anything: that is the plan's and the inputs' (Plan.h,
// Inputs.h).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace bp {

class Engine;
class FlyBehaviour;
class GamePlayManager;
class Object;
class PlayerCarDriver;
class ThirdPersonOrbitCamBasic;
class VehicleController;

struct Sight {
    // --- the screen -------------------------------------------------------------------
    GamePlayManager* gpm = nullptr;   // null: not the gameplay scene
    bool complete = false;            // the completion panel is up
    bool failed = false;              // the failure panel is up
    std::string failReason;           // what the failure panel says
    bool timeRanOut = false;          // the clock shows nothing left
    float timeScale = 1.f;

    // An advertisement over everything; its close button, once it lets itself be
    // pressed, at `adClose` (drawable pixels).
    bool adUp = false;
    bool adClosable = false;
    Vec2 adClose{0.f};

    // A panel over play (the how-to-play, pause, rate-us or leave prompt) and the
    // button that sends it away; null when none is up.
    Object* overlayButton = nullptr;
    const char* overlay = "";

    // A dialog on the screen (the briefing or a prompt), what it says, and its
    // continue button once the typing lets it be pressed.
    bool dialogUp = false;
    Object* dialog = nullptr;
    Object* dialogContinue = nullptr;
    std::string dialogText;

    // --- the HUD and the hero -----------------------------------------------------
    bool playing = false;  // the hero, the main camera and the controls are up
    Object* flyButton = nullptr;
    Object* punchButton = nullptr;
    Object* shieldButton = nullptr;

    Object* hero = nullptr;
    Vec3 heroAt{0.f};
    Vec3 heroFacing{0.f, 0.f, 1.f};  // flat
    bool flying = false;
    ThirdPersonOrbitCamBasic* camera = nullptr;
    Vec3 viewForward{0.f, 0.f, 1.f};
    float viewPitchDeg = 0.f;        // of the view's forward, up positive
    float cameraTiltDeg = 0.f;       // the follow camera's own pitch setting

    // --- the car ------------------------------------------------------------------------
    bool atWheel = false;  // the hero rides in the player's car, which has the controls
    Object* car = nullptr;
    Vec3 carAt{0.f};
    Vec3 carFacing{0.f, 0.f, 1.f};  // flat
    float carSpeed = 0.f;           // forward, metres a second
    float carSteering = 0.f;        // the wheels' angle, -1 to 1
    bool carSteersByButtons = false;

    // --- the level ------------------------------------------------------------------
    Object* arrowTarget = nullptr;   // what the direction arrow points at, while it is there
    bool arrowAtPoint = false;       // a point to reach (not an enemy)
    std::vector<Object*> enemies;    // the level's live enemies
    bool incidentBoard = false;      // free roam's board is up
    int incidentsFinished = 0;

    Engine* engine = nullptr;
};

// Reads the frame about to run. `level` 1..10, 0 for free roam.
void perceive(Engine& engine, int level, Sight& out);

// --- looking at the world ----------------------------------------------------------------

// The ground (or roof) height under a point, looking down from `fromY`.
float groundBelow(Engine& engine, const Vec3& at, float fromY, const Object* ignore);
// Nothing solid between `from` and `to` for a body the hero's size, but `target` or
// what stands on it.
bool lineClear(Engine& engine, const Vec3& from, const Vec3& to, const Object* hero, const Object* target);
// A clear line from the hero's chest to the enemy's: a shield thrown now reaches it.
bool enemyInSight(Engine& engine, const Object& hero, const Object& enemy);

// What the bar over an enemy's head shows (his health where he has no bar).
float enemyHealth(const Object& enemy);

// The first object called `name` at or below `root`.
Object* findBelow(Object* root, const std::string& name);

Vec3 flat(Vec3 v);
float flatLength(const Vec3& v);
Vec3 flatDir(const Vec3& v);
// Signed angle in degrees from `from` to `to` about the up axis (positive: to the right).
float yawBetween(const Vec3& from, const Vec3& to);

}  // namespace bp
