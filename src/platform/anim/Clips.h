// The procedural clips: poses computed from a normalized time for the rigs of
// Rig.h, so characters built from primitives move without authored key data.
//
//   humanoid, looping    idle, walk, run, sprint, carry, carryWalk, fall, hover, fly,
//                        carryHover, carryFly, alert, closeRange, swing
//   humanoid, one-shot   jump, punch, throw, hit, dead
//   vehicle hooks        hookRest (loop), hookPick, hookDrop (one-shot; Arm and Hook)
//   the object itself    slide (one-shot: localPosition offset from the state's
//                        "from" to its "to", eased; from == to holds a place)
//
// The walk, run, sprint and carry-walk cycles share one phase convention (0: left
// foot forward, 0.5: right foot forward), so a blend between them never crosses
// the legs.
#pragma once

#include <span>
#include <string_view>

#include "platform/anim/Rig.h"

namespace bp {

struct ClipInput {
    float phase = 0.f;         // normalized time: wrapped to [0, 1) when looping, clamped to [0, 1] when not
    Vec3 from{0.f};            // the state's "from" and "to" (slide)
    Vec3 to{0.f};
    float hipsHeight = 1.f;    // rest height of Hips above the animated object, metres
};

// Writes the clip's channels into a pose that the caller has reset.
using ClipPoseFn = void (*)(const ClipInput&, Pose&);

struct ClipInfo {
    std::string_view name;
    float lengthSec;  // one cycle, or the whole one-shot
    bool loop;
    ClipPoseFn pose;
};

const ClipInfo* findClip(std::string_view name);
std::span<const ClipInfo> allClips();

}  // namespace bp
