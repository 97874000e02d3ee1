/*
 * Walks a list of scene and button pairs, tapping one button at a time while its scene is the
 * current one. Each frame beforeFrame lets answerWhatLiesOver deal with an advertisement or a
 * question panel, and goes on to the route only when neither is there. An advertisement is closed
 * with the scripted pointer, the other buttons through UiSystem::tap. Both ways share reactingTo_,
 * reactAtSec_ and lastTapSec_, so the reaction delay and the gap between taps hold across them.
 */
#include "autopilot/MenuRoute.h"
#include "autopilot/Perception.h"

#include <ostream>

#include "mission/GamePlayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/ui/UiSystem.h"

namespace bp {

namespace {

// The panels that ask the player something on their way, and the answer he gives.
struct Question {
    const char* panel;
    const char* button;
    const char* said;
};
const Question kQuestions[] = {
    {"PrivacyPanel", "AcceptButton", "privacy: accept"},
    {"RateUsPanel", "NoThanksButton", "rate us: no thanks"},
    {"LockedPanel", "OkButton", "level locked: ok"},
};

// Taps on the screen at most this often, as a quick thumb would.
constexpr double kTapEverySec = 0.3;

}  // namespace

// The number is appended unchecked: 3 gives "Level3". If no active button has that name, the last
// step is never tapped and stalledSec grows.
std::vector<MenuStep> routeToMission(int level) {
    return {{"MainMenu", "PlayButton"}, {"ModeSelection", "MissionsButton"}, {"LevelSelection", "Level" + std::to_string(level)}};
}

std::vector<MenuStep> routeToFreeRoam() { return {{"MainMenu", "PlayButton"}, {"ModeSelection", "FlyButton"}}; }

// Planner resets its habits with a level from 0 up; the -1 here marks the menus as none of them.
MenuPilot::MenuPilot(std::uint32_t seed, std::ostream* out) : out_(out) { habits_.reset(seed, -1); }

void MenuPilot::follow(std::vector<MenuStep> route) {
    route_ = std::move(route);
    step_ = 0;
    reactingTo_ = nullptr;
    // Negative means not started: there is no engine here to read the time from, so the first
    // beforeFrame sets it.
    movedSec_ = -1.0;
}

double MenuPilot::stalledSec(const Engine& engine) const {
    return movedSec_ < 0.0 ? 0.0 : engine.clock().unscaledNow - movedSec_;
}

bool MenuPilot::levelUnderWay(Engine& engine) const {
    if (engine.sceneName() != "GamePlay") return false;
    const GamePlayManager* g = engine.scene().findComponent<GamePlayManager>(true);
    const auto up = [](const Ref<Object>& o) { return o && o->activeInHierarchy(); };
    return g && !up(g->levelCompletePanel) && !up(g->levelFailPanel);
}

bool MenuPilot::beforeFrame(Engine& engine) {
    const double realNow = engine.clock().unscaledNow;
    if (movedSec_ < 0.0) movedSec_ = realNow;
    // The level's own autopilot takes over from the scene's load: what covers it
    // then (the restart's advertisement) is its to close.
    if (step_ >= route_.size()) return levelUnderWay(engine);
    // Asked before the scene is compared, because these can lie over a screen the route does not
    // expect.
    if (answerWhatLiesOver(engine, realNow)) return false;
    const MenuStep& step = route_[step_];
    if (engine.sceneName() != step.scene) return false;
    Object* button = engine.scene().find(step.button);
    if (!tapAfterAMoment(engine, button, realNow)) return false;
    if (out_) *out_ << "  (" << step.scene << ": " << step.button << ")\n";
    // The step advances only on an accepted tap. Even after the last one this frame returns false;
    // later frames test for the level.
    ++step_;
    movedSec_ = realNow;
    return false;
}

// An advertisement over the screen, or a question on the way: true while one is up.
bool MenuPilot::answerWhatLiesOver(Engine& engine, double realNow) {
    if (LocalAdsClient* ads = engine.system<LocalAdsClient>(); ads && ads->coversScreen()) {
        if (ads->fullScreen() != LocalAdsClient::FullScreen::Interstitial || !ads->closeButtonWorks()) return true;
        for (const LocalAdsClient::OverlayItem& item : ads->layout(engine.screenSize())) {
            if (item.kind != LocalAdsClient::OverlayItem::Kind::CloseButton || !item.enabled) continue;
            // The close button is a layout item without an Object, so the client's address stands
            // for it in reactingTo_.
            if (reactingTo_ != ads) {
                reactingTo_ = ads;
                reactAtSec_ = realNow + habits_.reactionSec();
            }
            InputSystem* input = engine.system<InputSystem>();
            if (input && realNow >= reactAtSec_ && realNow - lastTapSec_ > kTapEverySec) {
                input->setScriptPointer((item.min + item.max) * 0.5f);
                input->pressScriptButton("Pointer");
                lastTapSec_ = realNow;
                if (out_) *out_ << "  (advertisement: close)\n";
            }
            break;
        }
        // True even when nothing was tapped, which holds the route back until the advertisement is
        // gone.
        return true;
    }
    for (const Question& q : kQuestions) {
        Object* panel = engine.scene().find(q.panel);
        if (!panel) continue;
        if (tapAfterAMoment(engine, findBelow(panel, q.button), realNow) && out_) *out_ << "  (" << q.said << ")\n";
        return true;
    }
    return false;
}

// A button first seen at 10.0 s with a reaction of 0.4 s is tapped on the first frame from 10.4 s,
// if the last tap is over 0.3 s old.
bool MenuPilot::tapAfterAMoment(Engine& engine, Object* button, double realNow) {
    if (!button || !button->activeInHierarchy()) return false;
    if (button != reactingTo_) {
        reactingTo_ = button;
        reactAtSec_ = realNow + habits_.reactionSec();
    }
    if (realNow < reactAtSec_ || realNow - lastTapSec_ <= kTapEverySec) return false;
    UiSystem* ui = engine.system<UiSystem>();
    std::string error;
    // A refused tap leaves the timers alone, so the next frame tries again without a new reaction.
    if (!ui || !ui->tap(*button, error)) return false;
    lastTapSec_ = realNow;
    // Forgotten once tapped, so the same button coming up again gets a fresh reaction.
    reactingTo_ = nullptr;
    return true;
}

}  // namespace bp
