// AnimatorController: a state machine read from assets/anim/NAME.json, shared by
// every Animator that names it.
//
// The file:
//   {"parameters": {"Speed": 0.0, "Grounded": true, "hit": "trigger"},
//    "default": "Locomotion",
//    "states": [STATE, ...],
//    "transitions": [TRANSITION, ...],
//    "events": [{"state": "Punch", "time": 0.4, "operation": "resetPunch", "arg": 1}]}
//
// parameters  name -> default: a number is a float, true/false a bool, "trigger" a
//             bool that the transition it lets through sets back to false.
// STATE       {"name": "Fly", "clip": "fly"}, or a blend along one parameter:
//             {"name": "Locomotion", "blend": "Speed", "motions": [
//                {"clip": "idle", "threshold": 0, "rootSpeed": 0},
//                {"clip": "run", "threshold": 1, "rootSpeed": 4.5}]}
//             "blend" may also be two parameter names, ["H", "V"]: the length of
//             that vector. Thresholds rise; between two the poses, cycle lengths
//             and root speeds mix linearly; outside them the nearest one holds.
//             Optional: "loop" (default: the clip's, or true when every motion
//             loops), "length" (seconds of one cycle, default the clip's),
//             "speed" (playback factor, default 1), "from" / "to" ([x, y, z], for
//             the slide clip; x is the Arm's pitch in degrees for tilt and topple),
//             "rootSpeed" on a one-clip state.
//             A state with a rootSpeed anywhere drives root motion: metres per
//             second along the object's forward axis at playback speed 1.
// TRANSITION  {"from": "Locomotion" | ["A", "B"] | "*", "to": "Jump",
//              "when": [["Speed", ">", 0.1], ["Jump", "==", true], "Fly", "!Grounded"],
//              "exitTime": 0.9, "duration": 0.15}
//             Every condition must hold: floats compare with > < >= <= == !=
//             (== and != within 1e-4), bools and triggers with == and != against
//             true/false, or by name ("Fly": true, "!Fly": false). "exitTime" also
//             waits for the state's normalized time since entry (1 = one cycle or
//             the whole one-shot); a transition needs conditions, an exit time or
//             both. "duration" cross-fades the pose in seconds (default 0). "*"
//             stands for every state but the target. The first transition that
//             holds, in file order, is taken; at most one a frame.
// events      at a state's normalized time (within each cycle of a looping state,
//             0 <= time < 1) the named operation is sent to the animated object's
//             components, with "arg" when given (bool, number or string).
//
// Unknown keys, clips, states and parameters, or a value of the wrong kind,
// refuse the whole file with "FILE:LINE: where: what".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Value.h"

namespace bp {

struct ClipInfo;

enum class ParamType : std::uint8_t { Bool, Float, Trigger };

struct ParamDef {
    std::string name;
    int id = 0;
    ParamType type = ParamType::Float;
    float defaultValue = 0.f;  // bools and triggers: 0 or 1
};

struct Condition {
    enum class Op : std::uint8_t { IsTrue, IsFalse, Greater, Less, GreaterEqual, LessEqual, Equal, NotEqual };
    int param = 0;  // index into AnimatorController::params
    Op op = Op::IsTrue;
    float value = 0.f;
};

struct Motion {
    const ClipInfo* clip = nullptr;
    float threshold = 0.f;
    float rootSpeed = 0.f;  // metres per second at playback speed 1
};

struct AnimationEvent {
    float time = 0.f;  // normalized
    std::string operation;
    Value arg;
};

struct StateDef {
    std::string name;
    std::vector<Motion> motions;  // one, or a blend in rising threshold order
    int blendParam = -1;          // index into params, -1 for a one-clip state
    int blendParam2 = -1;         // second component of a vector-length blend
    bool loop = true;
    float lengthSec = 0.f;        // > 0: fixed cycle length; 0: from the motions' clips
    float speed = 1.f;
    bool rootMotion = false;
    Vec3 from{0.f};
    Vec3 to{0.f};
    std::vector<AnimationEvent> events;  // in time order
    std::vector<int> transitions;        // indices into AnimatorController::transitions, in file order
};

struct TransitionDef {
    int from = -1;  // -1: any state but the target
    int to = 0;
    std::vector<Condition> when;
    float exitTime = -1.f;  // < 0: none
    float durationSec = 0.f;
};

struct AnimatorController {
    std::string file;
    std::vector<ParamDef> params;
    std::vector<StateDef> states;
    std::vector<TransitionDef> transitions;
    int defaultState = 0;

    int paramIndex(std::string_view name) const;
    int stateIndex(std::string_view name) const;
};

// The id of a parameter name: 32-bit FNV-1a of its bytes, as the same int on every
// run and platform, so code may keep ids in fields.
int animatorParameterId(std::string_view name);

// Controller names come from scene data: letters, digits, '_' and '-' only, so a
// name can never reach outside the animation folder.
bool isValidControllerName(std::string_view name);

// Checks and builds a controller; on failure null, and `error` reads "FILE:LINE: what".
std::shared_ptr<const AnimatorController> parseAnimatorController(const std::string& text, const std::string& file,
                                                                  std::string& error);
std::shared_ptr<const AnimatorController> loadAnimatorController(const std::string& path, std::string& error);

}  // namespace bp
