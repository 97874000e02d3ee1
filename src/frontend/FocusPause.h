// FocusPause: the gameplay scene pauses itself, with its pause panel, when the
// window loses the focus or the phone sends the game to the background, as
// players expect of a phone game. Only a running game is paused: with time
// stopped (already paused, failed or completed) nothing changes.
// Scene fields: gpm (the scene's GamePlayManager, default none).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class InputSystem;
class Registry;

class FocusPause : public Component {
public:
    Ref<GamePlayManager> gpm;

    static void reflect(Registry& registry);

protected:
    void onCreate() override;
    void onUpdate(float dt) override;

private:
    InputSystem* input_ = nullptr;
};

}  // namespace bp
