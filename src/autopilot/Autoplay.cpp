#include "autopilot/Autoplay.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "autopilot/MenuRoute.h"
#include "mission/Timer.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameClock.h"
#include "platform/core/Object.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "state/GameConstants.h"
#include "world/IncidentBoard.h"

namespace bp {

namespace {

constexpr int kLevels = 10;
// Real seconds the menus may stand still (nothing left to tap, no scene coming) before
// they count as leading nowhere; a skip that no video pays for is known sooner.
constexpr double kLostSec = 60.0;
constexpr double kNoVideoSec = 10.0;
// A lost level is played again from the failure panel at most this often.
constexpr int kMostTries = 3;
// Past the level's own timer the game has stopped counting (a pause, a panel nobody
// answers): the level is given up rather than run for ever.
constexpr double kBeyondTimerSec = 120.0;

struct Row {
    bool played = false;
    Autopilot::Outcome outcome = Autopilot::Outcome::Playing;
    double sec = 0.0;
    int tries = 0;
    std::string note;
};

class Runner {
public:
    Runner(Engine& engine, const AutoplayOptions& o, const AutoplayFrame& frame, std::ostream& out, std::ostream& err)
        : engine_(engine), options_(o), frame_(frame), out_(out), err_(err), bot_(o.seed, &out), menus_(o.seed, &out),
          clock_(o.fps, o.frameJitter, o.seed) {}

    int run() {
        if (engine_.sceneName() != "MainMenu") {
            err_ << "autoplay: the game is not at its main menu (" << engine_.sceneName() << ") to start from\n";
            return 2;
        }
        if (!options_.all && options_.level == 0) return wander();
        if (!options_.all) {
            out_ << "main menu to level " << options_.level << ":\n";
            if (!reach(routeToMission(options_.level), kLostSec)) return lost();
            const Row row = play(options_.level);
            printRow(options_.level, row, true);
            return row.outcome == Autopilot::Outcome::Complete ? 0 : 1;
        }
        return playAll();
    }

private:
    void frame() { frame_(clock_.next()); }

    // Frames with the menu pilot at the controls until a level is under way at the end of
    // `route`; false when the menus stand still for `lostSec`.
    bool reach(std::vector<MenuStep> route, double lostSec) {
        menus_.follow(std::move(route));
        for (;;) {
            if (menus_.beforeFrame(engine_)) return true;
            if (menus_.stalledSec(engine_) > lostSec || engine_.quitRequested()) return false;
            frame();
        }
    }

    int lost() {
        err_ << "autoplay: the menus led nowhere from " << engine_.sceneName() << "\n";
        return 1;
    }

    Row play(int level) {
        out_ << "level " << level << ":\n";
        bot_.begin(engine_, level);
        const double giveUpAt = engine_.clock().now + Timer::levelTimeSec(level) + kBeyondTimerSec;
        while (engine_.clock().now < giveUpAt) {
            bot_.beforeFrame(engine_, clock_.peek());
            if (bot_.outcome() != Autopilot::Outcome::Playing) break;
            frame();
        }
        Row row;
        row.played = true;
        row.outcome = bot_.outcome();
        row.sec = bot_.levelSec();
        if (row.outcome == Autopilot::Outcome::Playing) {
            row.outcome = Autopilot::Outcome::TimeUp;
            row.note = "the game stopped answering";
        } else if (row.outcome == Autopilot::Outcome::Failed) {
            row.note = bot_.failReason();
        }
        return row;
    }

    int wander() {
        out_ << "main menu to free roam:\n";
        if (!reach(routeToFreeRoam(), kLostSec)) return lost();
        out_ << "free roam:\n";
        bot_.begin(engine_, 0);
        const double endAt = engine_.clock().now + options_.wanderSec;
        long restarts = 0;
        while (engine_.clock().now < endAt - 0.5 * clock_.peek()) {
            bot_.beforeFrame(engine_, clock_.peek());
            if (bot_.outcome() == Autopilot::Outcome::Playing) {
                frame();
                continue;
            }
            // The scene may run the mission timer in free roam too: its end is played
            // on from the failure panel's retry, as a player would.
            if (!reach({{"GamePlay", "RetryButton"}}, kNoVideoSec)) {
                err_ << "autoplay: free roam ended (" << outcomeName(bot_.outcome()) << ") with no retry button\n";
                return 1;
            }
            ++restarts;
            out_ << "  (retry)\n";
            bot_.begin(engine_, 0);
        }
        const Autopilot::Counts c = bot_.counts();
        out_ << "free roam: " << options_.wanderSec << " s played, " << c.incidentsDone << " incidents completed, "
             << static_cast<long>(c.metresCovered) << " m covered, " << c.takeOffs << " take-offs, " << c.landings
             << " landings, " << c.stuck << " times stuck, " << restarts << " retries\n";
        // A town with things to do and none of them done is a free roam that failed.
        if (c.incidentsDone == 0 && engine_.scene().findComponent<IncidentBoard>(true)) {
            err_ << "autoplay: free roam completed no incident\n";
            return 1;
        }
        return 0;
    }

    // --- all ten in a row --------------------------------------------------------------

    int playAll() {
        std::vector<Row> rows(kLevels + 1);
        out_ << "main menu to level 1:\n";
        bool going = reach(routeToMission(1), kLostSec);
        if (!going) lost();
        for (int level = 1; going && level <= kLevels;) {
            Row row = play(level);
            row.tries = rows[level].tries + 1;
            rows[level] = row;
            if (row.outcome == Autopilot::Outcome::Complete) {
                if (level == kLevels) break;
                going = moveOnFromCompletion(level + 1);
                ++level;
            } else if (level < kLevels && skipFromFailure(level + 1)) {
                rows[level].note += rows[level].note.empty() ? "skipped" : "; skipped";
                ++level;
            } else if (row.tries < kMostTries) {
                going = reach({{"GamePlay", "RetryButton"}}, kLostSec);
            } else {
                going = false;
            }
            if (!going && level <= kLevels && !rows[level].played) out_ << "  (level " << level << " could not be reached)\n";
        }
        out_ << "\n level  outcome    game time  note\n";
        bool all = true;
        for (int l = 1; l <= kLevels; ++l) {
            if (rows[l].played && rows[l].tries > 1) rows[l].note += (rows[l].note.empty() ? "" : "; ") + std::string("try ") + std::to_string(rows[l].tries);
            printRow(l, rows[l], false);
            all = all && rows[l].played && rows[l].outcome == Autopilot::Outcome::Complete;
        }
        return all ? 0 : 1;
    }

    // The completion panel's next button; where it has none (level 8), the main menu
    // and the way to the next level through the menus.
    bool moveOnFromCompletion(int next) {
        Object* nextButton = engine_.scene().find("NextButton");
        if (nextButton) return reach({{"GamePlay", "NextButton"}}, kLostSec);
        std::vector<MenuStep> route = {{"GamePlay", "CompleteMenuButton"}};
        for (MenuStep& s : routeToMission(next)) route.push_back(std::move(s));
        return reach(std::move(route), kLostSec);
    }

    // A level lost: the failure panel's skip, paid for by watching a rewarded video,
    // unlocks the next and goes to the level list. No video to be had: false.
    bool skipFromFailure(int next) {
        return reach({{"GamePlay", "SkipLevelButton"}, {"LevelSelection", "Level" + std::to_string(next)}}, kNoVideoSec);
    }

    void printRow(int level, const Row& row, bool single) {
        char line[240];
        if (single) {
            std::snprintf(line, sizeof line, "level %d: %s in %.2f s of game time%s%s\n", level, outcomeName(row.outcome),
                          row.sec, row.note.empty() ? "" : ": ", row.note.c_str());
        } else if (!row.played) {
            std::snprintf(line, sizeof line, " %5d  %-9s  %9s  \n", level, "not reached", "-");
        } else {
            std::snprintf(line, sizeof line, " %5d  %-9s  %8.2f s  %s\n", level, outcomeName(row.outcome), row.sec,
                          row.note.c_str());
        }
        out_ << line;
    }

    Engine& engine_;
    AutoplayOptions options_;
    const AutoplayFrame& frame_;
    std::ostream& out_;
    std::ostream& err_;
    Autopilot bot_;
    MenuPilot menus_;
    FrameClock clock_;
};

}  // namespace

void prepareAutoplayStore(Prefs& prefs, const AutoplayOptions& options) {
    if (options.all || options.level <= 1) return;
    if (prefs.getInt(GameConstants::unlockedLevels, 1) < options.level) prefs.setInt(GameConstants::unlockedLevels, options.level);
}

int runAutoplay(Engine& engine, const AutoplayOptions& options, const AutoplayFrame& frame, std::ostream& out,
                std::ostream& err) {
    Runner runner(engine, options, frame, out, err);
    return runner.run();
}

}  // namespace bp
