// Habits: the autopilot's own choices, which its seed varies as two players differ.
// How long it takes to react to what comes up (150 to 400 ms, as a person's thumb),
// which way round it tries first (a swerve past what blocks the lane, a landing spot
// beside an overhang), how far off the exact line it aims its walks (a step to one
// side of each corner), how high over the roofs it cruises, and whether a walk that is
// held up hops or takes to the air first. Drawn from the seed and the level, so each
// level's play is its own and the same seed plays it again the same way.
#pragma once

#include <cstdint>

#include "platform/core/Random.h"

namespace bp {

class Habits {
public:
    static constexpr double kQuickestReactionSec = 0.15;
    static constexpr double kSlowestReactionSec = 0.40;

    // `attempt` counts the plays of the level: a player who tries again plays it anew.
    void reset(std::uint32_t seed, int level, int attempt = 0) {
        random_.seed(seed * 2654435761u + static_cast<std::uint32_t>(level) * 40503u +
                     static_cast<std::uint32_t>(attempt) * 97u + 1u);
        newGoal();
    }
    // A fresh delay before acting on something new on the screen.
    double reactionSec() {
        return kQuickestReactionSec + (kSlowestReactionSec - kQuickestReactionSec) * random_.value01();
    }
    // Drawn again for every goal: a player does not take one line twice.
    void newGoal() {
        side_ = random_.range(0, 2) == 0 ? -1.f : 1.f;
        cornerOffset_ = random_.range(-kMostCornerOffset, kMostCornerOffset);
        cruiseExtra_ = random_.range(0.f, kMostCruiseExtra);
        hopFirst_ = random_.range(0, 3) != 0;
    }
    // +1 right first, -1 left first.
    float side() const { return side_; }
    // Metres to the side of each corner of a walk the stick aims at.
    float cornerOffset() const { return cornerOffset_; }
    // Metres of headroom over the roofs beyond what the flight needs.
    float cruiseExtra() const { return cruiseExtra_; }
    bool hopFirst() const { return hopFirst_; }
    // For the bot's own draws (free roam's wandering).
    Random& random() { return random_; }

private:
    static constexpr float kMostCornerOffset = 0.35f;
    static constexpr float kMostCruiseExtra = 4.f;

    Random random_;
    float side_ = 1.f;
    float cornerOffset_ = 0.f;
    float cruiseExtra_ = 0.f;
    bool hopFirst_ = true;
};

}  // namespace bp
