/*
 * Looks up the input system once at creation, then polls it each frame and passes a lost focus on
 * to the manager's pauseGame.
 */
#include "frontend/FocusPause.h"

#include "mission/GamePlayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/input/InputSystem.h"

namespace bp {

void FocusPause::onCreate() { input_ = engine().system<InputSystem>(); }

void FocusPause::onUpdate(float) {
    // Without an input system the component stays idle.
    if (!input_ || !input_->lostFocus()) return;
    if (GamePlayManager* g = gpm.get(); g && engine().timeScale() > 0.f) g->pauseGame();
}

void FocusPause::reflect(Registry& r) { r.add<FocusPause>("FocusPause").field("gpm", &FocusPause::gpm); }

}  // namespace bp
