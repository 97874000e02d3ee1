// Clip bodies. Sections: helpers, gaits (walk/run/sprint/carry-walk/alert), poses held
// in place (idle, carry, fall, hover, fly and their carrying forms, close range, the brawler's swing),
// one-shots (jump, punch, throw, hit, dead), props (hooks, slide), the table.
//
// Angles are degrees; every amplitude is a look chosen by eye on the test figure,
// not a measured value.
#include "platform/anim/Clips.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bp {

namespace {

constexpr float kTau = 6.28318530718f;
constexpr float kPi = 3.14159265359f;

using P = RigPart;

float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.f - 2.f * t);
}

struct Key {
    float t, v;
};

// Eased curve through keys in time order; flat before the first and after the last.
template <std::size_t N>
float curve(float t, const std::array<Key, N>& k) {
    if (t <= k[0].t) return k[0].v;
    for (std::size_t i = 1; i < N; ++i)
        if (t <= k[i].t) return k[i - 1].v + (k[i].v - k[i - 1].v) * smooth(k[i - 1].t, k[i].t, t);
    return k[N - 1].v;
}

// Limb helpers: a hanging limb swung forward by `fwd` and out to its own side by `out`.
Quat rightArm(float fwd, float out = 6.f) { return roll(out) * pitch(-fwd); }
Quat leftArm(float fwd, float out = 6.f) { return roll(-out) * pitch(-fwd); }
Quat legForward(float fwd) { return pitch(-fwd); }
Quat knee(float bend) { return pitch(bend); }
Quat elbow(float bend) { return pitch(-bend); }

// Both arms held forward under a body carried across them.
void carryArms(Pose& p) {
    p.rot(P::RightUpperArm) = yaw(-12.f) * pitch(-72.f);
    p.rot(P::LeftUpperArm) = yaw(12.f) * pitch(-72.f);
    p.rot(P::RightLowerArm) = elbow(45.f);
    p.rot(P::LeftLowerArm) = elbow(45.f);
}

// --- gaits -------------------------------------------------------------------------

struct Gait {
    float legSwing, kneeBend, armSwing, armBase, elbowBend, bobM, lean, twist, cape;
};

// Phase 0: left foot forward; 0.5: right foot forward.
void gait(const ClipInput& in, const Gait& g, Pose& p, bool arms) {
    const float c = std::cos(kTau * in.phase);
    const float s = std::sin(kTau * in.phase);
    p.rot(P::LeftUpperLeg) = legForward(g.legSwing * c);
    p.rot(P::RightUpperLeg) = legForward(-g.legSwing * c);
    // A knee folds while its leg swings through, and stays a little bent in stance.
    p.rot(P::LeftLowerLeg) = knee(g.kneeBend * (0.1f + 0.9f * std::max(0.f, -s)));
    p.rot(P::RightLowerLeg) = knee(g.kneeBend * (0.1f + 0.9f * std::max(0.f, s)));
    if (arms) {
        p.rot(P::LeftUpperArm) = leftArm(g.armBase - g.armSwing * c);
        p.rot(P::RightUpperArm) = rightArm(g.armBase + g.armSwing * c);
        p.rot(P::LeftLowerArm) = elbow(g.elbowBend);
        p.rot(P::RightLowerArm) = elbow(g.elbowBend);
    }
    // Lowest when the feet are furthest apart, highest as they pass.
    p.off(P::Hips) = Vec3(0.f, -g.bobM * std::abs(c), 0.f);
    p.rot(P::Hips) = yaw(g.twist * c);
    p.rot(P::Spine) = pitch(g.lean) * yaw(-1.5f * g.twist * c);
    p.rot(P::Head) = pitch(-0.6f * g.lean);
    p.rot(P::Cape) = pitch(g.cape * (1.f + 0.25f * std::sin(2.f * kTau * in.phase)));
}

void walkClip(const ClipInput& in, Pose& p) { gait(in, {25.f, 45.f, 20.f, 0.f, 12.f, 0.03f, 3.f, 4.f, 12.f}, p, true); }
void runClip(const ClipInput& in, Pose& p) { gait(in, {45.f, 85.f, 45.f, 0.f, 80.f, 0.06f, 10.f, 7.f, 35.f}, p, true); }
void sprintClip(const ClipInput& in, Pose& p) { gait(in, {60.f, 105.f, 60.f, 0.f, 95.f, 0.08f, 20.f, 9.f, 55.f}, p, true); }
void carryWalkClip(const ClipInput& in, Pose& p) {
    gait(in, {22.f, 38.f, 0.f, 0.f, 0.f, 0.025f, -4.f, 3.f, 10.f}, p, false);
    carryArms(p);
}
// Pursuit with the fists up.
void alertClip(const ClipInput& in, Pose& p) { gait(in, {42.f, 80.f, 18.f, 35.f, 100.f, 0.05f, 15.f, 5.f, 30.f}, p, true); }

// --- held poses ----------------------------------------------------------------------

void breathe(const ClipInput& in, Pose& p, bool arms) {
    const float b = std::sin(kTau * in.phase);
    p.rot(P::Spine) = pitch(1.5f * b);
    p.rot(P::Head) = pitch(-0.8f * b);
    p.off(P::Hips) = Vec3(0.f, 0.004f * b, 0.f);
    p.rot(P::Cape) = pitch(4.f + 2.f * b);
    if (arms) {
        p.rot(P::LeftUpperArm) = leftArm(3.f, 6.f + 1.5f * b);
        p.rot(P::RightUpperArm) = rightArm(3.f, 6.f + 1.5f * b);
        p.rot(P::LeftLowerArm) = elbow(8.f);
        p.rot(P::RightLowerArm) = elbow(8.f);
    }
}

void idleClip(const ClipInput& in, Pose& p) { breathe(in, p, true); }

void carryClip(const ClipInput& in, Pose& p) {
    breathe(in, p, false);
    // Leaning back a little against the weight in the arms.
    p.rot(P::Spine) = pitch(-4.f + 1.f * std::sin(kTau * in.phase));
    carryArms(p);
}

void fallClip(const ClipInput& in, Pose& p) {
    const float s = std::sin(kTau * in.phase);
    p.rot(P::RightUpperArm) = rightArm(10.f, 70.f + 8.f * s);
    p.rot(P::LeftUpperArm) = leftArm(10.f, 70.f - 8.f * s);
    p.rot(P::RightLowerArm) = elbow(20.f);
    p.rot(P::LeftLowerArm) = elbow(20.f);
    p.rot(P::LeftUpperLeg) = legForward(15.f + 5.f * s);
    p.rot(P::RightUpperLeg) = legForward(15.f - 5.f * s);
    p.rot(P::LeftLowerLeg) = knee(30.f);
    p.rot(P::RightLowerLeg) = knee(30.f);
    p.rot(P::Spine) = pitch(-5.f);
    p.rot(P::Cape) = pitch(60.f + 10.f * s);
}

void hoverLegs(const ClipInput& in, Pose& p) {
    const float s = std::sin(kTau * in.phase);
    p.off(P::Hips) = Vec3(0.f, 0.04f * s, 0.f);
    p.rot(P::LeftUpperLeg) = legForward(10.f + 6.f * s);
    p.rot(P::RightUpperLeg) = legForward(4.f - 6.f * s);
    p.rot(P::LeftLowerLeg) = knee(20.f + 6.f * s);
    p.rot(P::RightLowerLeg) = knee(26.f - 6.f * s);
    p.rot(P::Cape) = pitch(20.f + 8.f * s);
}

void hoverClip(const ClipInput& in, Pose& p) {
    hoverLegs(in, p);
    const float s = std::sin(kTau * in.phase);
    p.rot(P::RightUpperArm) = rightArm(8.f, 25.f + 3.f * s);
    p.rot(P::LeftUpperArm) = leftArm(8.f, 25.f + 3.f * s);
    p.rot(P::RightLowerArm) = elbow(15.f);
    p.rot(P::LeftLowerArm) = elbow(15.f);
}

void carryHoverClip(const ClipInput& in, Pose& p) {
    hoverLegs(in, p);
    p.rot(P::Spine) = pitch(-4.f);
    carryArms(p);
}

// Lying along the flight path: Hips tip the whole body forward, the head looks
// ahead, one fist leads.
void flyClip(const ClipInput& in, Pose& p) {
    const float s = std::sin(kTau * in.phase);
    p.rot(P::Hips) = pitch(80.f);
    p.rot(P::Head) = pitch(-65.f);
    p.rot(P::RightUpperArm) = rightArm(170.f, 4.f);
    p.rot(P::LeftUpperArm) = leftArm(-15.f, 8.f);
    p.rot(P::LeftLowerArm) = elbow(5.f);
    p.rot(P::LeftUpperLeg) = legForward(4.f * s);
    p.rot(P::RightUpperLeg) = legForward(-4.f * s);
    p.rot(P::LeftLowerLeg) = knee(5.f);
    p.rot(P::RightLowerLeg) = knee(5.f);
    p.rot(P::Cape) = pitch(12.f + 8.f * std::sin(2.f * kTau * in.phase));
}

void carryFlyClip(const ClipInput& in, Pose& p) {
    const float s = std::sin(kTau * in.phase);
    p.rot(P::Hips) = pitch(55.f);
    p.rot(P::Head) = pitch(-40.f);
    carryArms(p);
    p.rot(P::LeftUpperLeg) = legForward(4.f * s);
    p.rot(P::RightUpperLeg) = legForward(-4.f * s);
    p.rot(P::LeftLowerLeg) = knee(8.f);
    p.rot(P::RightLowerLeg) = knee(8.f);
    p.rot(P::Cape) = pitch(25.f + 8.f * std::sin(2.f * kTau * in.phase));
}

// Feet apart, right arm out at the target with a kick early in each cycle (a jab
// for brawlers, the recoil for gunmen). The kick rises from nothing, so the loop
// joins without a jump.
void closeRangeClip(const ClipInput& in, Pose& p) {
    const float kick = curve(in.phase, std::array<Key, 3>{{{0.f, 0.f}, {0.06f, 1.f}, {0.35f, 0.f}}});
    p.off(P::Hips) = Vec3(0.f, -0.04f, 0.f);
    p.rot(P::RightUpperLeg) = roll(10.f) * legForward(-12.f);
    p.rot(P::LeftUpperLeg) = roll(-10.f) * legForward(8.f);
    p.rot(P::LeftLowerLeg) = knee(20.f);
    p.rot(P::RightLowerLeg) = knee(20.f);
    p.rot(P::Spine) = pitch(8.f);
    p.rot(P::Head) = pitch(-8.f);
    p.rot(P::RightUpperArm) = yaw(-4.f) * pitch(-85.f + 10.f * kick);
    p.rot(P::RightLowerArm) = elbow(25.f * kick);
    p.rot(P::LeftUpperArm) = yaw(25.f) * pitch(-50.f);
    p.rot(P::LeftLowerArm) = elbow(100.f);
    p.rot(P::Cape) = pitch(6.f);
}

// An overhead blow with what the right hand holds (a brawler's bat): raised up and
// behind the head by 0.4, brought down in front at 0.55, up again by the end. The
// loop begins and ends with the arm raised, so the blow lands once a cycle and the
// weapon leaves whatever it struck before the next one.
void swingClip(const ClipInput& in, Pose& p) {
    const float t = in.phase;
    const float fwd = curve(t, std::array<Key, 5>{{{0.f, 160.f}, {0.4f, 200.f}, {0.55f, 45.f}, {0.7f, 40.f}, {1.f, 160.f}}});
    const float bend = curve(t, std::array<Key, 5>{{{0.f, 35.f}, {0.4f, 60.f}, {0.55f, 5.f}, {0.7f, 10.f}, {1.f, 35.f}}});
    const float lean = curve(t, std::array<Key, 5>{{{0.f, -4.f}, {0.4f, -10.f}, {0.55f, 16.f}, {0.7f, 14.f}, {1.f, -4.f}}});
    p.off(P::Hips) = Vec3(0.f, -0.05f, 0.f);
    p.rot(P::RightUpperLeg) = roll(10.f) * legForward(-14.f);
    p.rot(P::LeftUpperLeg) = roll(-10.f) * legForward(12.f);
    p.rot(P::LeftLowerLeg) = knee(22.f);
    p.rot(P::RightLowerLeg) = knee(22.f);
    p.rot(P::Spine) = pitch(lean);
    p.rot(P::Head) = pitch(-lean * 0.6f);
    p.rot(P::RightUpperArm) = rightArm(fwd, 8.f);
    p.rot(P::RightLowerArm) = elbow(bend);
    p.rot(P::LeftUpperArm) = leftArm(35.f, 20.f);
    p.rot(P::LeftLowerArm) = elbow(90.f);
    p.rot(P::Cape) = pitch(6.f);
}

// --- one-shots -----------------------------------------------------------------------

// Take-off into a held tuck, with a hop of the hips for a standing jump.
void jumpClip(const ClipInput& in, Pose& p) {
    const float air = smooth(0.f, 0.25f, in.phase);
    const float arc = std::sin(kPi * clamp01(in.phase));
    p.off(P::Hips) = Vec3(0.f, 0.25f * arc, 0.f);
    p.rot(P::LeftUpperLeg) = legForward(35.f * air);
    p.rot(P::RightUpperLeg) = legForward(15.f * air);
    p.rot(P::LeftLowerLeg) = knee(70.f * air);
    p.rot(P::RightLowerLeg) = knee(50.f * air);
    p.rot(P::RightUpperArm) = rightArm(25.f * air, 6.f + 25.f * air);
    p.rot(P::LeftUpperArm) = leftArm(25.f * air, 6.f + 25.f * air);
    p.rot(P::RightLowerArm) = elbow(30.f * air);
    p.rot(P::LeftLowerArm) = elbow(30.f * air);
    p.rot(P::Spine) = pitch(6.f * air);
    p.rot(P::Cape) = pitch(20.f + 30.f * air);
}

// Wind-up to 0.3, strike at 0.42, held, back to guard by the end.
void punchClip(const ClipInput& in, Pose& p) {
    const float t = in.phase;
    const float fwd = curve(t, std::array<Key, 5>{{{0.f, 40.f}, {0.3f, -20.f}, {0.42f, 90.f}, {0.6f, 90.f}, {1.f, 40.f}}});
    const float bend = curve(t, std::array<Key, 5>{{{0.f, 100.f}, {0.3f, 120.f}, {0.42f, 0.f}, {0.6f, 0.f}, {1.f, 100.f}}});
    const float turn = curve(t, std::array<Key, 5>{{{0.f, 0.f}, {0.3f, 18.f}, {0.42f, -25.f}, {0.6f, -25.f}, {1.f, 0.f}}});
    p.rot(P::RightUpperArm) = rightArm(fwd);
    p.rot(P::RightLowerArm) = elbow(bend);
    p.rot(P::LeftUpperArm) = leftArm(45.f);
    p.rot(P::LeftLowerArm) = elbow(110.f);
    p.rot(P::Spine) = pitch(5.f) * yaw(turn);
    p.rot(P::LeftUpperLeg) = legForward(12.f);
    p.rot(P::RightUpperLeg) = legForward(-10.f);
    p.rot(P::LeftLowerLeg) = knee(15.f);
    p.rot(P::RightLowerLeg) = knee(15.f);
}

// Backhand throw of the shield: arm across the chest by 0.55, released at 0.75.
void throwClip(const ClipInput& in, Pose& p) {
    const float t = in.phase;
    const float fwd = curve(t, std::array<Key, 4>{{{0.f, 20.f}, {0.55f, 80.f}, {0.75f, 85.f}, {1.f, 30.f}}});
    const float across = curve(t, std::array<Key, 4>{{{0.f, 0.f}, {0.55f, -65.f}, {0.75f, 55.f}, {1.f, 20.f}}});
    const float bend = curve(t, std::array<Key, 4>{{{0.f, 10.f}, {0.55f, 110.f}, {0.75f, 10.f}, {1.f, 20.f}}});
    const float turn = curve(t, std::array<Key, 4>{{{0.f, 0.f}, {0.55f, -35.f}, {0.75f, 30.f}, {1.f, 0.f}}});
    p.rot(P::RightUpperArm) = yaw(across) * pitch(-fwd);
    p.rot(P::RightLowerArm) = elbow(bend);
    p.rot(P::LeftUpperArm) = leftArm(20.f, 15.f);
    p.rot(P::LeftLowerArm) = elbow(30.f);
    p.rot(P::Spine) = yaw(turn);
    p.rot(P::LeftUpperLeg) = legForward(10.f);
    p.rot(P::RightUpperLeg) = legForward(-8.f);
}

// A flinch back and a recovery.
void hitClip(const ClipInput& in, Pose& p) {
    const float k = curve(in.phase, std::array<Key, 3>{{{0.f, 0.f}, {0.25f, 1.f}, {1.f, 0.f}}});
    p.rot(P::Spine) = pitch(-18.f * k);
    p.rot(P::Head) = pitch(-12.f * k);
    p.rot(P::RightUpperArm) = rightArm(25.f * k, 6.f + 10.f * k);
    p.rot(P::LeftUpperArm) = leftArm(25.f * k, 6.f + 10.f * k);
    p.rot(P::RightLowerArm) = elbow(40.f * k);
    p.rot(P::LeftLowerArm) = elbow(40.f * k);
    p.rot(P::LeftLowerLeg) = knee(15.f * k);
    p.rot(P::RightLowerLeg) = knee(15.f * k);
    p.off(P::Hips) = Vec3(0.f, -0.03f * k, -0.05f * k);
}

// Falling flat on the back: Hips turn the whole body over and drop to lie just above
// the ground, accelerating like a real fall; held at the end.
void deadClip(const ClipInput& in, Pose& p) {
    const float u = clamp01(in.phase / 0.65f);
    const float f = u * u;
    const float lying = std::max(0.f, in.hipsHeight - 0.15f);
    p.rot(P::Hips) = pitch(-90.f * f);
    p.off(P::Hips) = Vec3(0.f, -lying * f, -0.2f * f);
    p.rot(P::RightUpperArm) = rightArm(10.f * f, 6.f + 64.f * f);
    p.rot(P::LeftUpperArm) = leftArm(10.f * f, 6.f + 64.f * f);
    p.rot(P::RightLowerArm) = elbow(15.f * f);
    p.rot(P::LeftLowerArm) = elbow(15.f * f);
    p.rot(P::Head) = yaw(25.f * f);
    p.rot(P::LeftLowerLeg) = knee(10.f * f);
    p.rot(P::RightUpperLeg) = roll(8.f * f);
}

// --- props -------------------------------------------------------------------------

void restClip(const ClipInput&, Pose&) {}

// The arm swings up and back over the body (negative pitch of Arm) while the hook
// turns the other way to keep the can level, then tips it at the top.
void hookPose(float lift, float tip, Pose& p) {
    p.rot(P::Arm) = pitch(-110.f * lift);
    p.rot(P::Hook) = pitch(110.f * lift - 70.f * tip);
}
void hookPickClip(const ClipInput& in, Pose& p) {
    hookPose(smooth(0.f, 0.75f, in.phase), smooth(0.75f, 1.f, in.phase), p);
}
// From where hookPick ends back to rest: level the can, then lower it.
void hookDropClip(const ClipInput& in, Pose& p) {
    hookPose(1.f - smooth(0.25f, 1.f, in.phase), 1.f - smooth(0.f, 0.25f, in.phase), p);
}

void slideClip(const ClipInput& in, Pose& p) {
    p.selfOffset = in.from + (in.to - in.from) * smooth(0.f, 1.f, in.phase);
    p.movesSelf = true;
}

// A prop's Arm (a pole's mast, pivoting at its foot) pitched from `from.x` to `to.x`
// degrees: eased for a sway, accelerating for a fall that stops dead on the ground.
void tiltClip(const ClipInput& in, Pose& p) {
    p.rot(P::Arm) = pitch(in.from.x + (in.to.x - in.from.x) * smooth(0.f, 1.f, in.phase));
}
void toppleClip(const ClipInput& in, Pose& p) {
    const float u = clamp01(in.phase);
    p.rot(P::Arm) = pitch(in.from.x + (in.to.x - in.from.x) * u * u);
}

constexpr std::array kClips{
    ClipInfo{"idle", 3.0f, true, idleClip},
    ClipInfo{"walk", 1.0f, true, walkClip},
    ClipInfo{"run", 0.7f, true, runClip},
    ClipInfo{"sprint", 0.55f, true, sprintClip},
    ClipInfo{"carry", 3.0f, true, carryClip},
    ClipInfo{"carryWalk", 1.1f, true, carryWalkClip},
    ClipInfo{"fall", 0.8f, true, fallClip},
    ClipInfo{"hover", 2.0f, true, hoverClip},
    ClipInfo{"fly", 0.8f, true, flyClip},
    ClipInfo{"carryHover", 2.0f, true, carryHoverClip},
    ClipInfo{"carryFly", 0.8f, true, carryFlyClip},
    ClipInfo{"alert", 0.7f, true, alertClip},
    ClipInfo{"closeRange", 0.8f, true, closeRangeClip},
    ClipInfo{"swing", 1.2f, true, swingClip},
    ClipInfo{"jump", 0.9f, false, jumpClip},
    ClipInfo{"punch", 0.6f, false, punchClip},
    ClipInfo{"throw", 1.0f, false, throwClip},
    ClipInfo{"hit", 0.4f, false, hitClip},
    ClipInfo{"dead", 1.0f, false, deadClip},
    ClipInfo{"hookRest", 1.0f, true, restClip},
    ClipInfo{"hookPick", 3.0f, false, hookPickClip},
    ClipInfo{"hookDrop", 3.0f, false, hookDropClip},
    ClipInfo{"slide", 0.5f, false, slideClip},
    ClipInfo{"tilt", 1.0f, false, tiltClip},
    ClipInfo{"topple", 1.0f, false, toppleClip},
};

}  // namespace

const ClipInfo* findClip(std::string_view name) {
    for (const ClipInfo& c : kClips)
        if (c.name == name) return &c;
    return nullptr;
}

std::span<const ClipInfo> allClips() { return kClips; }

}  // namespace bp
