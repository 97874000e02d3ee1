#include "autopilot/Inputs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "autopilot/Perception.h"
#include "autopilot/Plan.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiSystem.h"

namespace bp {

namespace {
// The follow camera's aiming speed: degrees in each 1/60 s at full deflection.
constexpr float kAimDegPer60 = 6.f;
// Taps on a dialog, a panel or an advertisement at most this often, as a quick thumb would.
constexpr double kTapEverySec = 0.3;
// The view swings round behind the hero as a player keeps it: this share of the way
// in each 1/60 s walking, a little more facing an enemy; it levels off by this share.
constexpr float kWalkTurnShare = 0.25f, kFaceTurnShare = 0.3f, kLevelShare = 0.2f;
// A steering button is let go this near the wheels' angle wanted.
constexpr float kSteerSlack = 0.08f;
}  // namespace

void Inputs::release(Engine& engine) {
    InputSystem* input = engine.system<InputSystem>();
    if (!input) return;
    apply(*input, Controls{});
    input->holdScriptButton("Jump", false);
    input->holdScriptButton("Fly", false);
}

void Inputs::carryOut(Engine& engine, const Plan& plan, const Sight& s, float dt, double realNow) {
    InputSystem* input = engine.system<InputSystem>();
    if (!input) return;
    Controls c;
    switch (plan.phase) {
        case Phase::CloseAd:
            if (paced(realNow)) tapScreen(*input, Vec2(plan.aimAt));
            break;
        case Phase::SendAway:
        case Phase::Read:
            if (plan.tap && paced(realNow)) tap(engine, plan.tap);
            break;
        case Phase::Walk: c = walk(plan, s, dt, kWalkTurnShare); break;
        case Phase::Face: c = walk(plan, s, dt, kFaceTurnShare); break;
        case Phase::Cruise:
        case Phase::Approach: c = fly(plan, s, dt); break;
        case Phase::Drive: c = drive(plan, s); break;
        case Phase::Over:
        case Phase::Wait:
        case Phase::StandBy:
        case Phase::Land:
        case Phase::TakeOff:
        case Phase::Drop: break;
    }
    // The HUD's buttons (fly, punch, shield) are pressed when the plan says.
    if (plan.tap && plan.phase != Phase::SendAway && plan.phase != Phase::Read) tap(engine, plan.tap);
    if (plan.hop) input->pressScriptButton("Jump");
    apply(*input, c);
}

void Inputs::apply(InputSystem& input, const Controls& c) const {
    input.setScriptAxis("Horizontal", std::clamp(c.horizontal, -1.f, 1.f));
    input.setScriptAxis("Vertical", std::clamp(c.vertical, -1.f, 1.f));
    input.setScriptAxis("Mouse X", std::clamp(c.lookX, -1.f, 1.f));
    input.setScriptAxis("Mouse Y", std::clamp(c.lookY, -1.f, 1.f));
    input.holdScriptButton("Sprint", c.sprint);
}

bool Inputs::paced(double realNow) {
    if (realNow - lastTapSec_ <= kTapEverySec) return false;
    lastTapSec_ = realNow;
    return true;
}

bool Inputs::tap(Engine& engine, Object* button) {
    UiSystem* ui = engine.system<UiSystem>();
    std::string error;
    if (!ui || !button || !button->activeInHierarchy() || !ui->tap(*button, error)) return false;
    ++taps_;
    return true;
}

// A finger down and up again at a point of the screen, over two frames.
void Inputs::tapScreen(InputSystem& input, Vec2 at) {
    input.setScriptPointer(at);
    input.pressScriptButton("Pointer");
    ++taps_;
}

float Inputs::turnView(float degrees, float dt) {
    const float share = std::max(dt, 1e-4f) * 60.f;
    return degrees / (kAimDegPer60 * share);
}

// On foot, or facing an enemy: the stick towards the aim point as the view has it, the
// view swinging round behind.
Inputs::Controls Inputs::walk(const Plan& plan, const Sight& s, float dt, float turnShare) {
    Controls c;
    const Vec3 dir = flatDir(plan.aimAt - s.heroAt);
    const Vec3 view = flatDir(s.viewForward);
    c.vertical = glm::dot(dir, view) * plan.pace;
    c.horizontal = glm::dot(dir, rightOf(view)) * plan.pace;
    c.sprint = plan.sprint;
    c.lookX = turnView(yawBetween(view, dir) * easeShare(turnShare, dt), dt);
    c.lookY = turnView(-s.cameraTiltDeg * easeShare(kLevelShare, dt), dt);
    return c;
}

// In the air the hero flies where the view looks: the view is turned onto the aim
// point and the pitch the plan holds, and the stick pushes on.
Inputs::Controls Inputs::fly(const Plan& plan, const Sight& s, float dt) {
    Controls c;
    c.lookX = turnView(yawBetween(flatDir(s.viewForward), flatDir(plan.aimAt - s.heroAt)), dt);
    c.lookY = turnView(plan.pitchDeg - s.viewPitchDeg, dt);
    c.vertical = plan.pace;
    c.sprint = plan.sprint;
    return c;
}

// The pedal as planned. The wheel and the tilt set the wheels' angle; the buttons swing
// them full over, so they are held towards the angle wanted and let go near it.
Inputs::Controls Inputs::drive(const Plan& plan, const Sight& s) {
    Controls c;
    c.vertical = plan.pedal;
    if (!s.carSteersByButtons) {
        c.horizontal = plan.steer;
        return c;
    }
    const float now = s.carSteering;
    c.horizontal = now < plan.steer - kSteerSlack ? 1.f : now > plan.steer + kSteerSlack ? -1.f : 0.f;
    // Let go (which eases back to straight) only when straight is what is wanted.
    if (c.horizontal == 0.f && std::fabs(plan.steer) > 0.15f) c.horizontal = plan.steer > 0.f ? 1.f : -1.f;
    return c;
}

}  // namespace bp
