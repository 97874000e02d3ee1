// Sections: the phases' names and the diary; the level's end and the screens in the
// way; the level's goals (the arrow, the enemies, free roam's wandering); getting there
// (on foot or by air, being held up); fighting; the walk; the flight. The car's plan
// is in PlanDrive.cpp.
#include "autopilot/Plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "autopilot/Perception.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/nav/NavigationSystem.h"
#include "world/DestinationPoint.h"

namespace bp {

namespace {

constexpr float kRadToDeg = 57.2957795f;
// Flight pitch the bot climbs and dives at: under the 60 degrees flight allows, so
// the camera's clamp never fights it.
constexpr float kMaxFlightPitchDeg = 55.f;
// Headroom over the highest roof between the hero and his goal.
constexpr float kCruiseClearance = 8.f;
// Walks longer than this (metres along the path) are flown; a fight's three times as long.
constexpr float kLongestWalk = 60.f;
// A thrown shield flies 18 m/s straight on: throws are made from within this range,
// when the hero faces the enemy this closely.
constexpr float kShieldRange = 14.f;
constexpr float kShieldAimDeg = 9.f;
// Punches land within the enemies' stop distance (1.8 m for the gangster) and a bit.
constexpr float kPunchReach = 2.4f;
constexpr double kPunchEverySec = 1.05;
constexpr double kShieldEverySec = 0.85;
// Free roam's enemies belong to their incidents round the town: only those the arrow
// leads to, or who come this near the hero, are fought.
constexpr float kFreeRoamFightRange = 18.f;
// A walk's corner is passed this near; the last metres are walked slower.
constexpr float kCornerPassed = 0.8f;
constexpr float kSlowLastMetres = 3.f;
constexpr float kSprintAfter = 12.f;

bool pressable(const Object* button) { return button && button->activeInHierarchy(); }

std::string nameOf(const Object* o) { return o ? o->name() : std::string("the point"); }

}  // namespace

const char* phaseName(Phase phase) {
    switch (phase) {
        case Phase::Over: return "over";
        case Phase::CloseAd: return "close the advertisement";
        case Phase::SendAway: return "send the panel away";
        case Phase::Read: return "read";
        case Phase::Wait: return "wait";
        case Phase::Drive: return "drive";
        case Phase::StandBy: return "stand by";
        case Phase::Face: return "face";
        case Phase::Walk: return "walk";
        case Phase::Land: return "land";
        case Phase::TakeOff: return "take off";
        case Phase::Cruise: return "cruise";
        case Phase::Approach: return "approach";
        case Phase::Drop: return "drop";
    }
    return "?";
}

void Diary::say(double nowSec, const std::string& what) const {
    if (!out_) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.2f s  ", nowSec - startSec_);
    *out_ << stamp << what << '\n' << std::flush;
}

void Planner::begin(int level) {
    level_ = level;
    const int slot = std::clamp(level, 0, 10);
    habits_.reset(seed_, level, attempts_[slot]++);
    ending_ = Ending::None;
    failReason_.clear();
    timeOutSinceSec_ = -1.0;
    reactingTo_ = nullptr;
    dialogUp_ = false;
    briefingSeen_ = false;
    goalObject_ = nullptr;
    lastArrow_ = nullptr;
    knownAlive_.clear();
    wandering_ = false;
    wanderSinceSec_ = -100.0;
    incidentsSeen_ = 0;
    haveLastHero_ = false;
    travel_ = Travel::None;
    corners_.clear();
    forceFly_ = false;
    stuckTries_ = 0;
    bestDist_ = 1e9f;
    reverseUntilSec_ = -1.0;
    swerve_ = 0.f;
    tracing_ = std::getenv("BP_AUTOPILOT_TRACE") != nullptr;
    traceSec_ = -1.0;
}

Plan Planner::next(const Sight& s, double now, double realNow) {
    Plan plan;
    if (ending_ != Ending::None) {
        plan.phase = Phase::Over;
        return plan;
    }
    if (!s.gpm || planEnding(s, now, plan) || planScreens(s, realNow, plan)) return plan;
    noteDialog(s, now);
    if (s.atWheel) {
        planDrive(s, now, plan);
        return plan;
    }
    if (!s.playing) return plan;

    tally(s, now);
    Goal goal;
    if (!chooseGoal(s, now, goal)) {
        // Nothing to do: come down if in the air, and wait.
        if (s.flying && tapFly(s, now, 1.0, plan)) {
            ++counts_.landings;
            diary_.say(now, "land: nothing to do");
        }
        plan.phase = s.flying ? Phase::Land : Phase::Wait;
        return plan;
    }
    // Something of an incident that is neither a point nor an enemy (the can the
    // garbage truck works): stand by it until it is done.
    if (level_ == 0 && goal.object && !goal.fighting && !goal.object->getComponent<DestinationPoint>() &&
        flatLength(goal.at - s.heroAt) < 5.f) {
        if (s.flying && tapFly(s, now, 1.0, plan)) ++counts_.landings;
        bestSec_ = now;
        plan.phase = Phase::StandBy;
        return plan;
    }
    // A new goal is taken in after a moment, as a player's eyes and thumb take it.
    if (!reacted(goal.object ? static_cast<const void*>(goal.object) : &wanderTo_, realNow)) return plan;

    planTravel(s, goal, now);
    const bool inSight = goal.fighting && glm::length(goal.at - s.heroAt) < kShieldRange &&
                         enemyInSight(*s.engine, *s.hero, *goal.object);
    watchProgress(s, goal, inSight, now, plan);
    trace(s, goal, now);
    if (planFight(s, goal, inSight, now, plan)) return plan;
    if (travel_ == Travel::Walk) planWalk(s, goal, now, plan);
    else planFlight(s, goal, now, plan);
    return plan;
}

// Twice a second with BP_AUTOPILOT_TRACE: where the hero is, where he is going and how.
void Planner::trace(const Sight& s, const Goal& goal, double now) {
    if (!tracing_ || now < traceSec_) return;
    traceSec_ = now + 0.5;
    char line[256];
    std::snprintf(line, sizeof line, "trace hero (%.1f %.1f %.1f) fwd (%.2f %.2f) goal %s (%.1f %.1f %.1f) travel %d fly %d phase %s cruise %.1f",
                  s.heroAt.x, s.heroAt.y, s.heroAt.z, s.heroFacing.x, s.heroFacing.z, nameOf(goal.object).c_str(), goal.at.x,
                  goal.at.y, goal.at.z, static_cast<int>(travel_), s.flying ? 1 : 0, phaseName(flight_), cruiseY_);
    diary_.say(now, line);
}

// --- the level's end and the screens in the way ----------------------------------------

bool Planner::planEnding(const Sight& s, double now, Plan& plan) {
    if (s.complete) {
        ending_ = Ending::Complete;
        diary_.say(now, "mission complete");
    } else if (s.failed) {
        ending_ = Ending::Failed;
        failReason_ = s.failReason;
        diary_.say(now, "mission failed" + (failReason_.empty() ? std::string() : ": " + failReason_));
    } else if (s.timeRanOut) {
        // The timer's own end brings the failure panel; a level that ignores it is
        // given up a second later.
        if (timeOutSinceSec_ < 0.0) timeOutSinceSec_ = now;
        if (now - timeOutSinceSec_ <= 1.0 || s.timeScale <= 0.f) return false;
        ending_ = Ending::TimeUp;
        diary_.say(now, "the level's time ran out");
    } else {
        return false;
    }
    plan.phase = Phase::Over;
    return true;
}

// Whether a moment has passed since `to` first came up: the same thing seen again
// in the frames after needs no new moment.
bool Planner::reacted(const void* to, double realNow) {
    if (to != reactingTo_) {
        reactingTo_ = to;
        reactAtSec_ = realNow + habits_.reactionSec();
    }
    return realNow >= reactAtSec_;
}

bool Planner::planScreens(const Sight& s, double realNow, Plan& plan) {
    static const char adKey = 0;
    if (s.adUp) {
        // An interstitial closes once its close button works; a rewarded video is
        // watched to its end.
        plan.phase = s.adClosable && reacted(&adKey, realNow) ? Phase::CloseAd : Phase::Wait;
        plan.aimAt = Vec3(s.adClose, 0.f);
        return true;
    }
    if (s.overlayButton) {
        plan.phase = Phase::SendAway;
        if (reacted(s.overlayButton, realNow)) plan.tap = s.overlayButton;
        return true;
    }
    if (s.dialogUp) {
        // Said once it is sent away: by then the typing has written it all.
        dialogText_ = s.dialogText.size() > 80 ? s.dialogText.substr(0, 77) + "..." : s.dialogText;
        dialogUp_ = true;
        // The briefing takes a tap anywhere on it; a prompt waits for its continue
        // button, which comes once the typing is done.
        Object* button = s.dialogContinue ? s.dialogContinue : s.dialog;
        plan.phase = Phase::Read;
        if (reacted(button, realNow)) plan.tap = button;
        return true;
    }
    return false;
}

void Planner::noteDialog(const Sight& s, double now) {
    if (s.dialogUp || !dialogUp_) return;
    diary_.say(now, (briefingSeen_ ? "prompt read: " : "briefing read: ") + dialogText_);
    briefingSeen_ = true;
    dialogUp_ = false;
}

// --- the level's goals ----------------------------------------------------------------------

void Planner::tally(const Sight& s, double now) {
    if (haveLastHero_) counts_.metresCovered += flatLength(s.heroAt - lastHero_);
    lastHero_ = s.heroAt;
    haveLastHero_ = true;
    // The tally the HUD shows: each incident finished counts once.
    if (level_ == 0 && s.incidentBoard) {
        if (s.incidentsFinished > incidentsSeen_) {
            counts_.incidentsDone += s.incidentsFinished - incidentsSeen_;
            diary_.say(now, "incident finished, " + std::to_string(s.incidentsFinished) + " done");
        }
        incidentsSeen_ = s.incidentsFinished;
    }
    // A body that has fallen counts once.
    for (Object* o : knownAlive_) {
        if (std::find(s.enemies.begin(), s.enemies.end(), o) != s.enemies.end()) continue;
        ++counts_.enemiesDown;
        diary_.say(now, "enemy down, " + std::to_string(s.enemies.size()) + " left");
    }
    knownAlive_ = s.enemies;
}

bool Planner::chooseGoal(const Sight& s, double now, Goal& goal) {
    Object* arrow = s.arrowTarget;
    const bool arrowAtEnemy = arrow && std::find(s.enemies.begin(), s.enemies.end(), arrow) != s.enemies.end();
    auto nearest = [&](float within) {
        Object* best = nullptr;
        for (Object* o : s.enemies) {
            const float d = glm::length(o->transform().position() - s.heroAt);
            if (d < within) {
                within = d;
                best = o;
            }
        }
        return best;
    };
    Object* target = nullptr;
    bool fighting = false;
    if (level_ == 0) {
        target = nearest(kFreeRoamFightRange);
        if (!target && arrowAtEnemy) target = arrow;
        fighting = target != nullptr;
        if (!target) target = arrow;
    } else if (arrow && s.arrowAtPoint) {
        target = arrow;
    } else if (!s.enemies.empty()) {
        target = nearest(1e9f);
        fighting = true;
    }
    if (arrow != lastArrow_) {
        if (lastArrow_ && goalObject_ == lastArrow_ && !fighting) ++counts_.goalsReached;
        lastArrow_ = arrow;
        if (arrow) diary_.say(now, "the arrow points at " + arrow->name());
    }
    if (!target) return level_ == 0 && wanderGoal(s, now, goal);
    goal.object = target;
    goal.at = target->transform().position();
    goal.fighting = fighting;
    if (target != goalObject_) takeGoal(goal, now);
    return true;
}

// Free roam with nothing left to do: a far point drawn from the seed, now and then flown to.
bool Planner::wanderGoal(const Sight& s, double now, Goal& goal) {
    NavigationSystem* nav = s.engine->system<NavigationSystem>();
    if (!nav || nav->mesh().empty()) return false;
    if (!wandering_ || goalObject_ || now - wanderSinceSec_ > 90.0 || stuckTries_ > 4 ||
        flatLength(wanderTo_ - s.heroAt) < 2.5f) {
        constexpr float kTwoPi = 6.2831853f;
        Random& r = habits_.random();
        const float angle = r.range(0.f, kTwoPi);
        const float dist = r.range(60.f, 160.f);
        const Vec3 p = s.heroAt + Vec3(std::sin(angle) * dist, 0.f, std::cos(angle) * dist);
        const NavPoint np = nav->mesh().nearest(p, NavMesh::generousExtents());
        goalObject_ = nullptr;
        wanderSinceSec_ = now;
        wandering_ = np.valid();
        if (wandering_) {
            wanderTo_ = np.position;
            takeGoal(Goal{nullptr, wanderTo_, false}, now);
            forceFly_ = r.range(0, 3) == 0;
            char where[96];
            std::snprintf(where, sizeof where, "wander to (%.0f, %.0f)%s", wanderTo_.x, wanderTo_.z, forceFly_ ? ", flying" : "");
            diary_.say(now, where);
        }
    }
    if (!wandering_) return false;
    goal = Goal{nullptr, wanderTo_, false};
    return true;
}

void Planner::takeGoal(const Goal& goal, double now) {
    goalObject_ = goal.object;
    planSec_ = -10.0;
    forceFly_ = false;
    stuckTries_ = 0;
    bestDist_ = 1e9f;
    bestSec_ = now;
    travel_ = Travel::None;
    cruiseBoost_ = 0.f;
    goalHealth_ = goal.fighting ? enemyHealth(*goal.object) : 0.f;
    habits_.newGoal();
    if (goal.fighting) diary_.say(now, "fight " + goal.object->name());
}

// --- getting there ------------------------------------------------------------------------

void Planner::planTravel(const Sight& s, const Goal& goal, double now) {
    const Vec3 hero = s.heroAt;
    const float toGoal = glm::length(goal.at - hero);
    if (toGoal < bestDist_ - 0.5f) {
        bestDist_ = toGoal;
        bestSec_ = now;
    }
    const bool moved = glm::length(goal.at - plannedGoal_) > 2.f;
    if (now - planSec_ <= (goal.fighting ? 0.5 : 2.0) && !moved && travel_ != Travel::None) return;
    planSec_ = now;
    plannedGoal_ = goal.at;
    bool walk = false;
    corners_.clear();
    corner_ = 0;
    // In the air only the ground right under the hero counts as where he stands.
    const float below = s.flying ? groundBelow(*s.engine, hero, hero.y + 0.5f, s.hero) : hero.y;
    const bool nearGround = !s.flying || hero.y - below < 3.f;
    NavigationSystem* nav = s.engine->system<NavigationSystem>();
    if (nav && !nav->mesh().empty() && !forceFly_ && nearGround) {
        const Vec3 ext(2.f, 3.f, 2.f);
        const NavPoint from = nav->mesh().nearest(Vec3(hero.x, below, hero.z), ext);
        const NavPoint to = nav->mesh().nearest(goal.at, ext);
        bool complete = false;
        // A path that stops short by a step (something stands on the goal, as a
        // rescued man on his point) is walked, and the last step taken straight.
        if (from.valid() && to.valid() && from.island == to.island &&
            nav->mesh().findPath(from.position, to.position, corners_, &complete) && !corners_.empty() &&
            (complete || flatLength(corners_.back() - goal.at) < 2.5f)) {
            float len = 0.f;
            Vec3 prev = hero;
            for (const Vec3& p : corners_) {
                len += glm::length(p - prev);
                prev = p;
            }
            walk = len < (goal.fighting ? 3.f * kLongestWalk : kLongestWalk);
            if (corners_.size() > 1 && flatLength(corners_[0] - hero) < 0.5f) corner_ = 1;
        }
    }
    // On the goal's own level and a few steps from it, straight there on foot.
    if (!walk && nearGround && !forceFly_ && flatLength(goal.at - hero) < 6.f && std::fabs(goal.at.y - hero.y) < 1.5f) {
        walk = true;
        corners_.clear();
    }
    const Travel want = walk ? Travel::Walk : Travel::Fly;
    if (want != travel_) {
        char what[160];
        std::snprintf(what, sizeof what, "go to %s %s, %.0f m", nameOf(goal.object).c_str(), walk ? "on foot" : "by air", toGoal);
        diary_.say(now, what);
        if (want == Travel::Fly) flight_ = Phase::TakeOff;
    }
    if (want == Travel::Fly) cruiseY_ = cruiseHeight(s, goal.at) + cruiseBoost_;
    travel_ = want;
}

// Over the highest thing between here and there, never under the goal.
float Planner::cruiseHeight(const Sight& s, const Vec3& goal) const {
    const Vec3 hero = s.heroAt;
    float top = std::max(goal.y, hero.y - kCruiseClearance);
    const int samples = std::max(2, static_cast<int>(flatLength(goal - hero) / 4.f));
    for (int i = 0; i <= samples; ++i) {
        const Vec3 p = hero + (goal - hero) * (static_cast<float>(i) / samples);
        top = std::max(top, groundBelow(*s.engine, p, 300.f, s.hero));
    }
    return top + kCruiseClearance + habits_.cruiseExtra();
}

// Held up: no nearer for a while. On foot a hop or the air; in the air higher; coming
// down, let go where he is.
void Planner::watchProgress(const Sight& s, const Goal& goal, bool inSight, double now, Plan& plan) {
    // A fight goes on while the enemy's bar goes down; one in sight is given longer.
    if (goal.fighting) {
        const float health = enemyHealth(*goal.object);
        if (health < goalHealth_) bestSec_ = now;
        goalHealth_ = health;
    }
    const double allowSec = inSight && !s.flying ? 6.0 : travel_ == Travel::Walk ? 1.5 : 3.0;
    if (now - bestSec_ <= allowSec) return;
    ++counts_.stuck;
    ++stuckTries_;
    bestSec_ = now;
    bestDist_ = glm::length(goal.at - s.heroAt);
    if (travel_ == Travel::Walk) {
        if (stuckTries_ == 1 && habits_.hopFirst()) {
            plan.hop = true;
            diary_.say(now, "stuck: jump");
        } else {
            forceFly_ = true;
            planSec_ = -10.0;
            diary_.say(now, "stuck: take to the air");
        }
    } else if (flight_ == Phase::Approach) {
        flight_ = Phase::Drop;
        diary_.say(now, "stuck coming down: drop");
    } else {
        cruiseBoost_ += 10.f;
        cruiseY_ += 10.f;
        flight_ = Phase::Cruise;
        diary_.say(now, "stuck in the air: climb higher");
    }
}

bool Planner::tapFly(const Sight& s, double now, double spacingSec, Plan& plan) {
    if (now - flyTapSec_ <= spacingSec || !pressable(s.flyButton)) return false;
    plan.tap = s.flyButton;
    flyTapSec_ = now;
    return true;
}

// --- fighting -------------------------------------------------------------------------------

bool Planner::planFight(const Sight& s, const Goal& goal, bool inSight, double now, Plan& plan) {
    if (!goal.fighting || !inSight || s.flying) return false;
    const Vec3 toEnemy = goal.at - s.heroAt;
    const float d = flatLength(toEnemy);
    if (d >= kShieldRange || std::fabs(toEnemy.y) >= 2.f) return false;
    const float aim = std::fabs(yawBetween(s.heroFacing, toEnemy));
    if (d < kPunchReach && now - lastPunchSec_ > kPunchEverySec && pressable(s.punchButton)) {
        plan.tap = s.punchButton;
        lastPunchSec_ = now;
        ++counts_.punches;
    } else if (aim < kShieldAimDeg && now - lastShieldSec_ > kShieldEverySec && pressable(s.shieldButton)) {
        plan.tap = s.shieldButton;
        lastShieldSec_ = now;
        ++counts_.shieldThrows;
    }
    // In range: turn to face him, stepping in only to punch.
    plan.phase = Phase::Face;
    plan.aimAt = goal.at;
    plan.pace = d > kPunchReach * 0.8f ? (aim < kShieldAimDeg ? 0.35f : 0.25f) : 0.12f;
    return true;
}

// --- the walk -------------------------------------------------------------------------------

void Planner::planWalk(const Sight& s, const Goal& goal, double now, Plan& plan) {
    if (s.flying) {
        if (tapFly(s, now, 1.0, plan)) {
            ++counts_.landings;
            diary_.say(now, "land");
        }
        plan.phase = Phase::Land;
        return;
    }
    const Vec3 hero = s.heroAt;
    Vec3 next = goal.at;
    while (corner_ < corners_.size()) {
        next = corners_[corner_];
        if (flatLength(next - hero) > kCornerPassed || corner_ + 1 == corners_.size()) break;
        ++corner_;
    }
    const bool lastLeg = corner_ + 1 >= corners_.size();
    if (corner_ >= corners_.size()) next = goal.at;
    float remaining = flatLength(next - hero);
    for (std::size_t i = corner_; i + 1 < corners_.size(); ++i) remaining += glm::length(corners_[i + 1] - corners_[i]);
    // A corner on the way is taken a step to the side the player's line keeps to.
    if (!lastLeg) next += rightOf(flatDir(next - hero)) * habits_.cornerOffset();
    const Vec3 dir = flatDir(next - hero);
    plan.phase = Phase::Walk;
    plan.aimAt = next;
    plan.pace = remaining > kSlowLastMetres ? 1.f : std::max(0.3f, remaining / kSlowLastMetres);
    plan.sprint = remaining > kSprintAfter && std::fabs(yawBetween(s.heroFacing, dir)) < 30.f;
}

// --- the flight -------------------------------------------------------------------------------

// Where to come down when something overhangs the goal: the goal itself, else a spot
// beside it on the hero's side or round it (which side first is the player's habit).
Vec3 Planner::approachSpot(const Sight& s, const Goal& goal, bool& found) const {
    const Vec3 away = flatDir(s.heroAt - goal.at);
    const Vec3 side = rightOf(away) * habits_.side();
    const Vec3 tries[] = {Vec3(0.f), away * 6.f, side * 6.f, -side * 6.f, -away * 6.f, away * 12.f};
    for (const Vec3& off : tries) {
        const Vec3 p = goal.at + off;
        const float ground = groundBelow(*s.engine, p, s.heroAt.y + 1.f, s.hero);
        if (std::fabs(ground - goal.at.y) < 1.f) {
            found = true;
            return Vec3(p.x, ground, p.z);
        }
    }
    found = false;
    return goal.at;
}

void Planner::planFlight(const Sight& s, const Goal& goal, double now, Plan& plan) {
    if (!s.flying) {
        if (tapFly(s, now, 1.2, plan)) {
            ++counts_.takeOffs;
            flight_ = Phase::TakeOff;
            diary_.say(now, "take off");
        }
        plan.phase = Phase::TakeOff;
        return;
    }
    const Vec3 hero = s.heroAt;
    if (flight_ == Phase::TakeOff) flight_ = Phase::Cruise;
    const float horiz = flatLength(goal.at - hero);
    Vec3 aimAt = goal.at;
    if (flight_ == Phase::Cruise) {
        aimAt = Vec3(goal.at.x, cruiseY_, goal.at.z);
        if (horiz < std::max(12.f, (hero.y - goal.at.y) * 0.5f)) flight_ = Phase::Approach;
    }
    if (flight_ == Phase::Approach) {
        if (horiz > 30.f) flight_ = Phase::Cruise;
        const Vec3 into = goal.at + Vec3(0.f, 0.8f, 0.f);
        if (lineClear(*s.engine, hero, into, s.hero, goal.object)) {
            aimAt = into;  // nothing between: fly straight into it
        } else {
            bool found = false;
            const Vec3 spot = approachSpot(s, goal, found);
            aimAt = Vec3(spot.x, std::max(hero.y, spot.y + 3.f), spot.z);
            if (flatLength(spot - hero) < 1.2f) flight_ = Phase::Drop;
        }
    }
    if (flight_ == Phase::Drop) {
        // Right above a clear spot: let go and fall the rest of the way, then plan
        // afresh from the ground.
        if (tapFly(s, now, 1.0, plan)) {
            ++counts_.landings;
            diary_.say(now, "drop by " + nameOf(goal.object));
            travel_ = Travel::None;
            forceFly_ = false;
            bestSec_ = now;
        }
        plan.phase = Phase::Drop;
        return;
    }
    const Vec3 want = aimAt - hero;
    const float dist = glm::length(want);
    float pitch = std::atan2(want.y, std::max(0.01f, flatLength(want))) * kRadToDeg;
    if (flight_ == Phase::Cruise && hero.y < cruiseY_ - 3.f) pitch = std::max(pitch, kMaxFlightPitchDeg);
    const float yawErr = yawBetween(flatDir(s.viewForward), flatDir(want));
    plan.phase = flight_;
    plan.aimAt = aimAt;
    plan.pitchDeg = std::clamp(pitch, -kMaxFlightPitchDeg, kMaxFlightPitchDeg);
    // Thrust only once roughly facing the way; slow over the last metres so as not to overshoot.
    const float facing = std::fabs(yawErr) < 40.f || horiz < 2.f ? 1.f : 0.f;
    plan.pace = facing * std::clamp(dist / 6.f, 0.15f, 1.f);
    plan.sprint = dist > 40.f && std::fabs(yawErr) < 15.f;
}

}  // namespace bp
