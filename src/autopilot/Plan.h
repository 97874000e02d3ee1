// Plan: what the autopilot does next, from what it sees (Perception.h) and what it
// remembers. Each frame comes to one named phase, in this order of concern:
//
//   Over       the level has ended (its panel is up, or its clock ran out for good)
//   CloseAd    an advertisement covers the screen: its close button once it works
//   SendAway   a panel lies over play: the button that sends it away
//   Read       a dialog is up: tap it, or its continue button once typed out
//   Wait       nothing to act on: a cut-scene, the controls not back yet, a reaction
//   Drive      at the wheel: along the road to the arrow's target
//   StandBy    beside an errand (the garbage round) while it runs
//   Face       an enemy in range: turn to him, shield from afar, punch up close
//   Walk       on foot along a path over the navigation mesh
//   Land       in the air with a walk ahead, or nothing to do: the fly button
//   TakeOff    on foot with a flight ahead: the fly button
//   Cruise     flying level over the roofs towards the goal
//   Approach   coming down onto it, round what overhangs
//   Drop       right above a clear spot: let go and fall the rest
//
// A goal on another island of the mesh (a roof), far away or unreachable on foot, or a
// walk that stops making progress, is flown to. The choices a seed varies are the
// Habits' (Habits.h). A plan carries what the inputs need to carry it out (Inputs.h)
// and no more: where to aim, how hard, which button to tap.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "autopilot/Habits.h"
#include "autopilot/PlayCounts.h"
#include "platform/core/Math.h"

namespace bp {

class Engine;
class Object;
struct Sight;

enum class Phase { Over, CloseAd, SendAway, Read, Wait, Drive, StandBy, Face, Walk, Land, TakeOff, Cruise, Approach, Drop };
const char* phaseName(Phase phase);

struct Plan {
    Phase phase = Phase::Wait;
    // The button to tap in this frame (SendAway, Read, Land, TakeOff, Drop, a strike).
    Object* tap = nullptr;
    // Where the walk, the flight or the view aims; the enemy faced.
    Vec3 aimAt{0.f};
    // Walk and Face: the stick's deflection; flight: the thrust.
    float pace = 0.f;
    bool sprint = false;
    bool hop = false;        // a held-up walk's jump
    float pitchDeg = 0.f;    // flight: the pitch to hold
    // Drive: the wheels' angle wanted (-1 to 1) and the pedal (-1 to 1).
    float steer = 0.f;
    float pedal = 0.f;
};

// Milestones: game seconds since the level began and what happened, one a line.
class Diary {
public:
    explicit Diary(std::ostream* out) : out_(out) {}
    void begin(double startSec) { startSec_ = startSec; }
    void say(double nowSec, const std::string& what) const;

private:
    std::ostream* out_;
    double startSec_ = 0.0;
};

class Planner {
public:
    enum class Ending { None, Complete, Failed, TimeUp };

    using Counts = PlayCounts;  // its taps stay 0: the inputs count those

    Planner(std::uint32_t seed, Diary& diary) : seed_(seed), diary_(diary) {}

    void begin(int level);
    // The plan for the frame about to run; `now` is game time, `realNow` the clock
    // that runs under a pause too (reactions and taps go by it).
    Plan next(const Sight& sight, double now, double realNow);

    Ending ending() const { return ending_; }
    const std::string& failReason() const { return failReason_; }
    const Counts& counts() const { return counts_; }

private:
    enum class Travel { None, Walk, Fly };
    struct Goal {
        Object* object = nullptr;  // the arrow's target or the enemy fought
        Vec3 at{0.f};
        bool fighting = false;
    };

    // The screens, in their order of concern.
    bool planEnding(const Sight& s, double now, Plan& plan);
    bool planScreens(const Sight& s, double realNow, Plan& plan);
    bool reacted(const void* to, double realNow);
    void noteDialog(const Sight& s, double now);

    // The level's goals.
    void tally(const Sight& s, double now);
    bool chooseGoal(const Sight& s, double now, Goal& goal);
    bool wanderGoal(const Sight& s, double now, Goal& goal);
    void takeGoal(const Goal& goal, double now);

    // Getting there.
    void planTravel(const Sight& s, const Goal& goal, double now);
    float cruiseHeight(const Sight& s, const Vec3& goal) const;
    void watchProgress(const Sight& s, const Goal& goal, bool inSight, double now, Plan& plan);
    bool planFight(const Sight& s, const Goal& goal, bool inSight, double now, Plan& plan);
    void planWalk(const Sight& s, const Goal& goal, double now, Plan& plan);
    void planFlight(const Sight& s, const Goal& goal, double now, Plan& plan);
    Vec3 approachSpot(const Sight& s, const Goal& goal, bool& overhead) const;
    bool tapFly(const Sight& s, double now, double spacingSec, Plan& plan);

    // At the wheel (PlanDrive.cpp).
    void planDrive(const Sight& s, double now, Plan& plan);
    void planRoad(const Sight& s, const Vec3& goal, double now);
    Vec3 lookAhead(const Sight& s, std::size_t& segment) const;
    float bendAhead(const Sight& s, std::size_t segment, float headingErr) const;
    bool clearLane(const Sight& s, const Vec3& look, float& speed);

    void trace(const Sight& s, const Goal& goal, double now);

    std::uint32_t seed_;
    Diary& diary_;
    Habits habits_;
    int level_ = 0;
    int attempts_[11] = {};  // plays of each level so far
    Ending ending_ = Ending::None;
    std::string failReason_;
    Counts counts_;

    // Screens.
    double timeOutSinceSec_ = -1.0;
    const void* reactingTo_ = nullptr;
    double reactAtSec_ = 0.0;
    bool dialogUp_ = false;
    bool briefingSeen_ = false;
    std::string dialogText_;

    // Goals and travel.
    Object* goalObject_ = nullptr;
    Object* lastArrow_ = nullptr;
    std::vector<Object*> knownAlive_;
    Vec3 wanderTo_{0.f};
    bool wandering_ = false;
    double wanderSinceSec_ = -100.0;
    int incidentsSeen_ = 0;
    Vec3 lastHero_{0.f};
    bool haveLastHero_ = false;

    Travel travel_ = Travel::None;
    Phase flight_ = Phase::TakeOff;
    std::vector<Vec3> corners_;
    std::size_t corner_ = 0;
    double planSec_ = -10.0;
    Vec3 plannedGoal_{0.f};
    bool forceFly_ = false;
    float cruiseY_ = 0.f;
    float cruiseBoost_ = 0.f;  // metres added over the roofs after being held up
    double flyTapSec_ = -10.0;
    float bestDist_ = 1e9f;    // the nearest to the goal so far, and when
    double bestSec_ = 0.0;
    int stuckTries_ = 0;
    float goalHealth_ = 0.f;   // the fought enemy's bar when last seen
    double lastShieldSec_ = -10.0;
    double lastPunchSec_ = -10.0;

    // At the wheel.
    double reverseUntilSec_ = -1.0;
    float reverseSteer_ = 0.f;
    float swerve_ = 0.f;  // metres beside the path while something stands on it

    double traceSec_ = -1.0;
    bool tracing_ = false;
};

}  // namespace bp
