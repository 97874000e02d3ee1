// What the bot did in a play, for the summaries: the planner keeps the counts of its
// moves, the autopilot adds the taps its inputs made.
#pragma once

namespace bp {

struct PlayCounts {
    long goalsReached = 0;
    long takeOffs = 0;
    long landings = 0;
    long shieldThrows = 0;
    long punches = 0;
    long enemiesDown = 0;
    long taps = 0;
    long stuck = 0;
    long incidentsDone = 0;      // free roam's incidents finished
    double metresCovered = 0.0;  // by the hero, along the ground
};

}  // namespace bp
