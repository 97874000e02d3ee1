// The soak's own pilot: the same twenty-second cycle in every stint, the moves a
// player makes most, through the same inputs a player's touches and keys become:
// walk and turn with the stick and the view, sprint, jump, take off, fly, land, punch,
// throw the shield, pause and resume; once a stint it restarts the level.
#include <array>
#include <cmath>
#include <string>

#include "SoakPilot.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiSystem.h"

namespace bp {

namespace {

class ScriptedPilot final : public SoakPilot {
public:
    void beginStint(Engine& engine, int) override {
        next_ = 0;
        restarted_ = false;
        if (InputSystem* input = engine.system<InputSystem>()) {
            for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"}) input->setScriptAxis(axis, 0.f);
            for (const char* button : {"Sprint", "Jump", "Fly"}) input->holdScriptButton(button, false);
        }
    }

    void beforeFrame(Engine& engine, double stintSec) override {
        InputSystem* input = engine.system<InputSystem>();
        if (!input) return;
        const double t = std::fmod(stintSec, kCycleSec);
        // The view drifts the whole time, as a thumb on the screen does.
        input->setScriptAxis("Mouse X", static_cast<float>(0.4 * std::sin(stintSec * 0.7)));
        input->setScriptAxis("Mouse Y", static_cast<float>(0.2 * std::sin(stintSec * 0.3)));
        if (t < lastT_) next_ = 0;  // a new cycle
        lastT_ = t;
        // Each step fires once per cycle, when its time is passed.
        while (next_ < kSteps.size() && t >= kSteps[next_].atSec) act(engine, *input, kSteps[next_++].move);
        // Once a stint, two cycles in: the level starts over (a scene reload).
        if (!restarted_ && stintSec >= 2 * kCycleSec) {
            restarted_ = true;
            ++restarts_;
            if (!callManager(engine, "restartGame")) ++missed_;
        }
    }

    std::string summary() const override {
        return std::to_string(moves_) + " moves, " + std::to_string(taps_) + " button taps, " + std::to_string(restarts_) +
               " restarts, " + std::to_string(missed_) + " moves the scene had no button for at that moment";
    }

private:
    enum class Move { Walk, Turn, Sprint, StopSprint, Jump, Stop, TakeOff, FlyOn, Land, Punch, Shield, Pause, Resume };
    struct Step {
        double atSec;
        Move move;
    };
    static constexpr double kCycleSec = 20.0;
    static constexpr std::array<Step, 15> kSteps = {{
        {0.0, Move::Walk}, {2.0, Move::Turn}, {3.0, Move::Sprint}, {5.0, Move::StopSprint}, {5.5, Move::Jump},
        {7.0, Move::Stop}, {7.5, Move::TakeOff}, {9.0, Move::FlyOn}, {12.0, Move::Land}, {14.0, Move::Punch},
        {15.0, Move::Shield}, {16.5, Move::Punch}, {17.0, Move::Pause}, {18.0, Move::Resume}, {19.0, Move::Stop},
    }};

    void act(Engine& engine, InputSystem& input, Move m) {
        ++moves_;
        switch (m) {
            case Move::Walk: input.setScriptAxis("Vertical", 1.f); input.setScriptAxis("Horizontal", 0.f); break;
            case Move::Turn: input.setScriptAxis("Horizontal", 0.7f); break;
            case Move::Sprint: input.holdScriptButton("Sprint", true); break;
            case Move::StopSprint: input.holdScriptButton("Sprint", false); input.setScriptAxis("Horizontal", 0.f); break;
            case Move::Jump: input.pressScriptButton("Jump"); break;
            case Move::Stop: input.setScriptAxis("Vertical", 0.f); input.setScriptAxis("Horizontal", 0.f); break;
            case Move::TakeOff: input.pressScriptButton("Fly"); break;
            case Move::FlyOn: input.setScriptAxis("Vertical", 1.f); break;
            case Move::Land: input.setScriptAxis("Vertical", 0.f); tapOr(engine, "FlyButton", nullptr); break;
            case Move::Punch: tapOr(engine, "PunchButton", "togglePunch"); break;
            case Move::Shield: tapOr(engine, "ShieldButton", "throwShield"); break;
            case Move::Pause: tapOr(engine, "PauseButton", "pauseGame"); break;
            case Move::Resume: tapOr(engine, "ResumeButton", "resumeGame"); break;
        }
    }

    // A player can only press what is on screen; when the button is hidden (a
    // cut-scene, a panel over it) the flow's own operation stands in, if there is one.
    void tapOr(Engine& engine, const char* button, const char* operation) {
        UiSystem* ui = engine.system<UiSystem>();
        Object* o = engine.scene().find(button, true);
        std::string error;
        if (ui && o && ui->tap(*o, error)) {
            ++taps_;
            return;
        }
        if (!operation || !callManager(engine, operation)) ++missed_;
    }

    static bool callManager(Engine& engine, const char* operation) {
        const TypeInfo* type = engine.registry().find("GamePlayManager");
        Component* manager = type ? engine.scene().findComponent(*type, true, 0) : nullptr;
        const OperationInfo* op = manager && type ? type->operation(operation) : nullptr;
        std::string error;
        return op && Registry::callOperation(*manager, *op, Value(), nullptr, error);
    }

    std::size_t next_ = 0;
    double lastT_ = 0.0;
    bool restarted_ = false;
    long moves_ = 0, taps_ = 0, restarts_ = 0, missed_ = 0;
};

}  // namespace

std::unique_ptr<SoakPilot> makePilot(const std::string& name) {
    if (name == "scripted") return std::make_unique<ScriptedPilot>();
    if (name == "autopilot") return makeAutopilotSoakPilot();
    return nullptr;
}

}  // namespace bp
