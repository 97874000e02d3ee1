#include "autopilot/Autoplay.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "mission/GamePlayManager.h"
#include "mission/Timer.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameClock.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "state/GameConstants.h"
#include "world/IncidentBoard.h"

namespace bp {

namespace {

constexpr int kLevels = 10;

struct Row {
    bool played = false;
    Autopilot::Outcome outcome = Autopilot::Outcome::Playing;
    double sec = 0.0;
    std::string note;
};

class Runner {
public:
    Runner(Engine& engine, const AutoplayOptions& o, const AutoplayFrame& frame, std::ostream& out, std::ostream& err)
        : engine_(engine), options_(o), frame_(frame), out_(out), err_(err), bot_(o.seed, &out),
          clock_(o.fps, o.frameJitter, o.seed) {}

    int run() {
        if (options_.level == 0 && !options_.all) return wander();
        if (!options_.all) {
            if (!startLevel(options_.level)) return 2;
            const Row row = play(options_.level);
            printRow(options_.level, row, true);
            return row.outcome == Autopilot::Outcome::Complete ? 0 : 1;
        }
        return playAll();
    }

private:
    // The menus' choice of a level, made before the gameplay scene loads.
    bool startLevel(int level) {
        GameConstants::activeMode = 1;
        GameConstants::activeLevel = level;
        std::string error;
        if (!engine_.loadSceneNow("GamePlay", error)) {
            err_ << "brightpath: " << error << "\n";
            return false;
        }
        return true;
    }

    Row play(int level) {
        out_ << "level " << level << ":\n";
        bot_.begin(engine_, level);
        // Past the level's own timer the game has stopped counting (a pause, a panel
        // nobody answers): give up rather than run for ever.
        const double giveUpAt = engine_.clock().now + Timer::levelTimeSec(level) + 120.0;
        while (engine_.clock().now < giveUpAt && bot_.outcome() == Autopilot::Outcome::Playing) {
            bot_.beforeFrame(engine_);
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
        GameConstants::activeMode = 0;
        std::string error;
        if (!engine_.loadSceneNow("GamePlay", error)) {
            err_ << "brightpath: " << error << "\n";
            return 2;
        }
        out_ << "free roam:\n";
        bot_.begin(engine_, 0);
        const double endAt = engine_.clock().now + options_.wanderSec;
        long restarts = 0;
        while (engine_.clock().now < endAt - 0.5 * clock_.peek()) {
            bot_.beforeFrame(engine_);
            if (bot_.outcome() != Autopilot::Outcome::Playing) {
                // The scene may run the mission timer in free roam too: its end is
                // played on from the failure panel's retry, as a player would.
                GamePlayManager* gpm = engine_.scene().findComponent<GamePlayManager>(true);
                Object* retry = gpm ? findIn(gpm->levelFailPanel.get(), "RetryButton") : nullptr;
                if (!tap(retry)) {
                    err_ << "autoplay: free roam ended (" << outcomeName(bot_.outcome()) << ") with no retry button\n";
                    return 1;
                }
                frame();
                ++restarts;
                out_ << "  (retry)\n";
                bot_.begin(engine_, 0);
                continue;
            }
            frame();
        }
        const Autopilot::Counts& c = bot_.counts();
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

    int playAll() {
        std::vector<Row> rows(kLevels + 1);
        std::vector<bool> chosen(kLevels + 1, false);
        int level = 1;
        bool ok = startLevel(1);
        if (!ok) return 2;
        while (level <= kLevels) {
            rows[level] = play(level);
            if (level == kLevels) break;
            const int next = level + 1;
            if (rows[level].outcome == Autopilot::Outcome::Complete) ok = moveOnFromCompletion(next);
            else ok = skipFromFailure(next);
            if (!ok) {
                // A player is stuck here; the table still wants the rest, so the
                // next level is chosen as --autoplay N chooses it, and says so.
                out_ << "  (level " << next << " could not be reached from level " << level
                     << "'s panel; started as --autoplay " << next << " starts it)\n";
                if (!startLevel(next)) return 2;
                chosen[next] = true;
            }
            level = next;
        }
        out_ << "\n level  outcome    game time  note\n";
        bool all = true;
        for (int l = 1; l <= kLevels; ++l) {
            if (chosen[l]) rows[l].note += rows[l].note.empty() ? "not unlocked: chosen" : " Not unlocked: chosen";
            printRow(l, rows[l], false);
            all = all && rows[l].played && rows[l].outcome == Autopilot::Outcome::Complete;
        }
        return all ? 0 : 1;
    }

    void printRow(int level, const Row& row, bool single) {
        char line[200];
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

    // --- moving on as a player does -------------------------------------------------------
    void frame() { frame_(clock_.next()); }

    bool tap(Object* o) {
        UiSystem* ui = engine_.system<UiSystem>();
        std::string error;
        return ui && o && o->activeInHierarchy() && ui->tap(*o, error);
    }

    // One frame of waiting on the screens that come in the way: an interstitial is
    // closed once it lets itself be, a rewarded video is watched, a privacy question
    // on a fresh store is accepted, the rate-us offer declined.
    void handleInterruptions() {
        if (LocalAdsClient* ads = engine_.system<LocalAdsClient>(); ads && ads->coversScreen()) {
            if (ads->fullScreen() == LocalAdsClient::FullScreen::Interstitial && ads->closeButtonWorks())
                if (InputSystem* input = engine_.system<InputSystem>()) input->pressScriptButton("Return");
            return;
        }
        if (tap(engine_.scene().find("AcceptButton"))) return;
        tap(engine_.scene().find("NoThanksButton"));
    }

    // Runs frames until `name` can be tapped (and taps it), at most `seconds` of frames.
    bool tapWhenThere(const char* name, double seconds) {
        for (const double until = engine_.clock().unscaledNow + seconds; engine_.clock().unscaledNow < until;) {
            handleInterruptions();
            Object* o = engine_.scene().find(name);
            if (o && !coveredByAd() && tap(o)) {
                frame();
                return true;
            }
            frame();
        }
        return false;
    }

    bool coveredByAd() const {
        LocalAdsClient* ads = engine_.system<LocalAdsClient>();
        return ads && ads->coversScreen();
    }

    bool waitForScene(const char* name, double seconds) {
        for (const double until = engine_.clock().unscaledNow + seconds; engine_.clock().unscaledNow < until;) {
            if (engine_.sceneName() == name && !coveredByAd()) return true;
            handleInterruptions();
            frame();
        }
        return engine_.sceneName() == name;
    }

    bool viaLevelList(int next) {
        return waitForScene("LevelSelection", 30.0) && tapWhenThere(("Level" + std::to_string(next)).c_str(), 20.0) &&
               waitForScene("GamePlay", 30.0);
    }

    // The panel's own advertisement closed first: a player cannot reach the buttons under it.
    void waitForClearScreen() {
        for (const double until = engine_.clock().unscaledNow + 20.0; engine_.clock().unscaledNow < until && coveredByAd();) {
            handleInterruptions();
            frame();
        }
    }

    bool moveOnFromCompletion(int next) {
        GamePlayManager* gpm = engine_.scene().findComponent<GamePlayManager>(true);
        if (!gpm) return false;
        waitForClearScreen();
        // The rate-us offer may be over the panel.
        for (int f = 0; f < 10 && gpm->rateUsPanel && gpm->rateUsPanel->activeInHierarchy(); ++f) {
            tap(findIn(gpm->rateUsPanel.get(), "NoThanksButton"));
            frame();
        }
        if (gpm->nextBtn && gpm->nextBtn->activeInHierarchy()) {
            out_ << "  (next level)\n";
            if (!tap(gpm->nextBtn.get())) return false;
            frame();
            return engine_.sceneName() == "GamePlay";
        }
        // No next button (level 8): the main menu, the missions and the level list.
        out_ << "  (main menu, missions, level " << next << ")\n";
        if (!tap(findIn(gpm->levelCompletePanel.get(), "CompleteMenuButton"))) return false;
        frame();
        return waitForScene("MainMenu", 10.0) && tapWhenThere("PlayButton", 20.0) && waitForScene("ModeSelection", 20.0) &&
               tapWhenThere("MissionsButton", 20.0) && viaLevelList(next);
    }

    // A level lost: the failure panel's skip, paid for by watching a rewarded video,
    // unlocks the next and goes to the level list.
    bool skipFromFailure(int next) {
        GamePlayManager* gpm = engine_.scene().findComponent<GamePlayManager>(true);
        if (!gpm) return false;
        waitForClearScreen();
        out_ << "  (skip level: rewarded video, level " << next << ")\n";
        if (!tap(findIn(gpm->levelFailPanel.get(), "SkipLevelButton"))) return false;
        frame();
        if (engine_.sceneName() == "GamePlay" && !coveredByAd()) {
            if (gpm->rewardText) out_ << "  (skip level: " << gpm->rewardText->text << ")\n";
            return false;
        }
        return viaLevelList(next);
    }

    static Object* findIn(Object* root, const std::string& name) {
        if (!root) return nullptr;
        if (root->name() == name) return root;
        for (const auto& c : root->children())
            if (Object* o = findIn(c.get(), name)) return o;
        return nullptr;
    }

    Engine& engine_;
    AutoplayOptions options_;
    const AutoplayFrame& frame_;
    std::ostream& out_;
    std::ostream& err_;
    Autopilot bot_;
    FrameClock clock_;
};

}  // namespace

int runAutoplay(Engine& engine, const AutoplayOptions& options, const AutoplayFrame& frame, std::ostream& out,
                std::ostream& err) {
    Runner runner(engine, options, frame, out, err);
    return runner.run();
}

}  // namespace bp
