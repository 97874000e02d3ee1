// HoldUntilControl: keeps what a level sets moving (the player's car, the level's own
// traffic) where the level put it until the player has control: the briefing has
// been up and sent away and the on-screen controls are back. Until then each held
// object's rigid body is kinematic, and its path mover is paused with the constant
// motions beneath it (the wheels) stopped; then each is given back once, as it was.
// A car that the traffic rules halted meanwhile stays halted. Only these objects wait:
// the mission clock runs through the briefing as ever, and so does the town.
// Every level puts up a briefing (at the end of its opening, or at once), so the hold
// always ends; a scene without a gameplay flow holds nothing.
// Scene fields:
//   gpm    the scene's GamePlayManager (its mainCanvas and dialogScript). Default none
//   held   the objects held. Default none
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Registry;

class HoldUntilControl : public Component {
public:
    Ref<GamePlayManager> gpm;
    std::vector<Ref<Object>> held;

    bool holding() const { return holding_; }

    static void reflect(Registry& registry);

protected:
    void onCreate() override;
    void onUpdate(float dt) override;

private:
    // What each held object was before the hold, so the release gives back only what
    // the hold took (a body the scene made kinematic stays so).
    struct Held {
        Ref<Object> object;
        bool bodyTaken = false;
        bool moverTaken = false;
    };
    void release();

    std::vector<Held> taken_;
    bool holding_ = false;
    bool briefed_ = false;  // the briefing has been on the screen
};

}  // namespace bp
