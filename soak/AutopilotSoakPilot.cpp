// The autopilot as the soak's pilot: it plays each stint's level to its end (free
// roam: wanders), and when the level is over before the stint is, plays it again
// from the panel's replay or retry button.
#include <string>

#include "SoakPilot.h"
#include "autopilot/Autopilot.h"
#include "mission/GamePlayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/ui/UiSystem.h"

namespace bp {

namespace {

// The soak runs its frames at 1/60 s (Soak.cpp).
constexpr float kFrameSec = 1.f / 60.f;

// Depth-first search by exact name, the root included; a null root gives null, so an unset panel
// can be passed straight in. Hidden objects are found too, which is why the callers test
// activeInHierarchy.
Object* findIn(Object* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    for (const auto& c : root->children())
        if (Object* o = findIn(c.get(), name)) return o;
    return nullptr;
}

class AutopilotSoakPilot final : public SoakPilot {
public:
    void beginStint(Engine& engine, int level) override {
        level_ = level;
        bot_.begin(engine, level);
        // A tap made on the last frame of the previous stint must not start the bot a second time.
        // The totals are kept, as they cover the whole soak.
        restarting_ = false;
        ended_ = false;
    }

    void beforeFrame(Engine& engine, double) override {
        if (restarting_) {
            restarting_ = false;
            ended_ = false;
            bot_.begin(engine, level_);
        }
        bot_.beforeFrame(engine, kFrameSec);
        if (bot_.outcome() == Autopilot::Outcome::Playing) return;
        const bool won = bot_.outcome() == Autopilot::Outcome::Complete;
        if (!ended_) {
            ended_ = true;
            won ? ++wins_ : ++losses_;
            endFrames_ = 0;
        }
        GamePlayManager* gpm = engine.scene().findComponent<GamePlayManager>(true);
        UiSystem* ui = engine.system<UiSystem>();
        if (!gpm || !ui) return;
        // What covers the panel goes first: its advertisement, the rate-us offer.
        if (LocalAdsClient* ads = engine.system<LocalAdsClient>(); ads && ads->coversScreen()) {
            if (ads->fullScreen() == LocalAdsClient::FullScreen::Interstitial && ads->closeButtonWorks())
                if (InputSystem* input = engine.system<InputSystem>()) input->pressScriptButton("Return");
            return;
        }
        std::string error;
        if (Object* no = findIn(gpm->rateUsPanel.get(), "NoThanksButton"); no && no->activeInHierarchy()) {
            ui->tap(*no, error);
            return;
        }
        Object* again = won ? findIn(gpm->levelCompletePanel.get(), "ReplayButton")
                            : findIn(gpm->levelFailPanel.get(), "RetryButton");
        if (again && again->activeInHierarchy() && ui->tap(*again, error)) {
            restarting_ = true;
        } else if (++endFrames_ == 600) {
            ++stranded_;  // ten seconds and still nothing to press
        }
    }

    std::string summary() const override {
        const Autopilot::Counts& c = bot_.counts();
        return std::to_string(wins_) + " levels won, " + std::to_string(losses_) + " lost, " + std::to_string(c.enemiesDown) +
               " enemies down, " + std::to_string(c.takeOffs) + " take-offs, " + std::to_string(c.shieldThrows) +
               " shields, " + std::to_string(c.punches) + " punches, " + std::to_string(c.stuck) + " times stuck, " +
               std::to_string(stranded_) + " ends with no button to play again";
    }

private:
    Autopilot bot_{1};
    int level_ = 0;
    bool restarting_ = false;
    bool ended_ = false;
    long endFrames_ = 0;
    long wins_ = 0, losses_ = 0, stranded_ = 0;
};

}  // namespace

std::unique_ptr<SoakPilot> makeAutopilotSoakPilot() { return std::make_unique<AutopilotSoakPilot>(); }

}  // namespace bp
