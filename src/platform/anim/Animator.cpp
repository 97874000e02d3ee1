// Animator. Sections: parameters, controller loading and states, the frame pass
// (transitions, time, events, pose, root motion, IK), rig binding, registration.
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Clips.h"
#include "platform/anim/RootMotionHandler.h"
#include "platform/anim/TwoBoneIk.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace bp {

namespace {
// currentState returns a reference, so the empty name needs storage that outlives the call.
const std::string kNoState;
// Equal and NotEqual compare floats within this margin, since a damped value may come near its
// target without matching it exactly.
constexpr float kEqualTolerance = 1e-4f;
}  // namespace

// --- parameters ------------------------------------------------------------------

Animator::Param* Animator::find(int id) {
    for (Param& p : params_)
        if (p.id == id) return &p;
    return nullptr;
}

const Animator::Param* Animator::find(int id) const {
    for (const Param& p : params_)
        if (p.id == id) return &p;
    return nullptr;
}

Animator::Param& Animator::slot(int id, ParamType typeIfNew) {
    if (Param* p = find(id)) return *p;
    // New parameters go at the end, behind the declared ones, so the indexes used by conditions
    // stay right. Growing the vector can move its elements, so a reference from an earlier slot or
    // find must not be kept across this call.
    params_.push_back(Param{id, typeIfNew, 0.f, 0.f, false, false});
    return params_.back();
}

// A declared parameter keeps its kind; an undeclared one takes whatever it is given.
bool Animator::kindFits(Param& p, bool wantsBool) {
    // Triggers count as bools here; only Float is the other kind.
    const bool isBool = p.type != ParamType::Float;
    if (!p.declared) {
        if (isBool != wantsBool) p.type = wantsBool ? ParamType::Bool : ParamType::Float;
        return true;
    }
    if (isBool == wantsBool) return true;
    if (!p.warned && ctrl_) {
        p.warned = true;
        // The position in params_ doubles as the index into the controller's list, because
        // loadController puts declared parameters first and in the same order.
        const auto index = static_cast<std::size_t>(&p - params_.data());
        const std::string& name = index < ctrl_->params.size() ? ctrl_->params[index].name : kNoState;
        engine().log().warning("Animator on \"" + object().name() + "\": parameter \"" + name + "\" is " +
                               (isBool ? "a bool" : "a float") + "; setting it as " +
                               (wantsBool ? "a bool" : "a float") + " is ignored");
    }
    return false;
}

void Animator::setBool(int id, bool value) {
    Param& p = slot(id, ParamType::Bool);
    if (!kindFits(p, true)) return;
    p.value = value ? 1.f : 0.f;
    // Clearing the velocity keeps an undeclared parameter that later becomes a float from starting
    // its damping with old momentum.
    p.velocity = 0.f;
}

bool Animator::getBool(int id) const {
    const Param* p = find(id);
    return p && p->value != 0.f;
}

void Animator::setFloat(int id, float value) {
    // A NaN or infinity would poison every blend and comparison after it.
    if (!std::isfinite(value)) return;
    Param& p = slot(id, ParamType::Float);
    if (!kindFits(p, false)) return;
    p.value = value;
    p.velocity = 0.f;
}

void Animator::setFloat(int id, float target, float dampTimeSec, float dt) {
    if (!std::isfinite(target) || !std::isfinite(dampTimeSec) || !std::isfinite(dt)) return;
    Param& p = slot(id, ParamType::Float);
    if (!kindFits(p, false)) return;
    // Without a damping time the value jumps straight to the target, and the stored velocity is
    // dropped so that a later damped call starts from rest.
    if (dampTimeSec <= 0.f) {
        p.value = target;
        p.velocity = 0.f;
        return;
    }
    // A frame without duration, as in a pause, leaves both value and velocity alone, and the
    // damping carries on from there.
    if (dt <= 0.f) return;
    p.value = smoothDamp(p.value, target, p.velocity, dampTimeSec, dt);
}

float Animator::getFloat(int id) const {
    const Param* p = find(id);
    return p ? p->value : 0.f;
}

// Looks at the controller's declarations only, so a parameter the game has set but the controller
// does not declare gives false.
bool Animator::hasParameter(std::string_view name) const { return ctrl_ && ctrl_->paramIndex(name) >= 0; }

Value Animator::parameterValue(std::string_view name) const {
    const Param* p = find(parameterId(name));
    if (!p) return Value();
    if (p->type == ParamType::Float) return Value(p->value);
    return Value(p->value != 0.f);
}

bool Animator::setParameterValue(std::string_view name, const Value& value) {
    const int id = parameterId(name);
    const Param* p = find(id);
    if (value.isBool()) {
        // The kind is checked before setBool is called, because setBool itself returns nothing:
        // the caller learns of a mismatch through false instead of a log warning.
        if (p && p->declared && p->type == ParamType::Float) return false;
        setBool(id, value.asBool());
        return true;
    }
    if (value.isNumber()) {
        if (p && p->declared && p->type != ParamType::Float) return false;
        const auto f = static_cast<float>(value.asNumber());
        if (!std::isfinite(f)) return false;
        setFloat(id, f);
        return true;
    }
    return false;
}

void Animator::setIKPosition(IKGoal, const Vec3& worldPosition) {
    // There is one goal, whatever IKGoal is passed. A position with a NaN or infinite coordinate
    // is dropped and the previous goal stays.
    if (std::isfinite(worldPosition.x) && std::isfinite(worldPosition.y) && std::isfinite(worldPosition.z))
        ikGoal_ = worldPosition;
}
void Animator::setIKPositionWeight(IKGoal, float weight) { ikWeight_ = std::isfinite(weight) ? clamp01(weight) : 0.f; }

// --- controller and states -------------------------------------------------------------

const std::string& Animator::currentState() const {
    if (!ctrl_ || state_ < 0) return kNoState;
    return ctrl_->states[static_cast<std::size_t>(state_)].name;
}

void Animator::play(std::string_view state) {
    if (!ctrl_) return;
    const int s = ctrl_->stateIndex(state);
    // An unknown name changes nothing. Naming the current state restarts it from time zero, and
    // the switch is a cut without a fade.
    if (s >= 0) enterState(s, 0.f);
}

void Animator::loadController() {
    // The name is recorded before loading, so a refused controller is not tried and logged again
    // every frame; animate reloads only when the two names differ.
    loadedName_ = controller;
    ctrl_.reset();
    state_ = -1;
    fadeDurationSec_ = 0.f;
    std::shared_ptr<const AnimatorController> c;
    if (!controller.empty()) {
        std::string error;
        // The name is checked before it becomes part of a path. For example, "guard" leads to
        // anim/guard.json under the asset directory.
        if (!isValidControllerName(controller)) {
            error = "controller name \"" + controller + "\" must be letters, digits, '_' or '-' (a file in anim/)";
        } else {
            const std::string path = engine().assetDir() + "/anim/" + controller + ".json";
            AnimationSystem* system = engine().system<AnimationSystem>();
            // Without an AnimationSystem the file is read directly and not cached.
            c = system ? system->controllerAt(path, error) : loadAnimatorController(path, error);
        }
        if (!c) engine().log().error("Animator on \"" + object().name() + "\": " + error);
    }
    // Declared parameters first, in the controller's order, so conditions index them
    // directly; values the game set beforehand survive the defaults.
    std::vector<Param> next;
    next.reserve(params_.size() + (c ? c->params.size() : 0));
    if (c) {
        for (const ParamDef& def : c->params) {
            Param p{def.id, def.type, def.defaultValue, 0.f, true, false};
            // params_ still holds the old list at this point, so a value set before loading wins
            // over the default: a float set to 3 with a declared default of 0 stays 3.
            if (const Param* old = find(def.id)) {
                p.value = old->value;
                p.velocity = old->velocity;
                // A velocity means nothing once a parameter changes between float and bool.
                if ((old->type == ParamType::Float) != (def.type == ParamType::Float)) p.velocity = 0.f;
            }
            next.push_back(p);
        }
    }
    // Parameters unknown to the new controller are kept behind the declared ones and lose their
    // declared mark. With no controller, that applies to all of them.
    for (const Param& old : params_) {
        const bool declared = c && std::any_of(c->params.begin(), c->params.end(), [&](const ParamDef& d) { return d.id == old.id; });
        if (declared) continue;
        Param p = old;
        p.declared = false;
        p.warned = false;
        next.push_back(p);
    }
    params_ = std::move(next);
    // The list holds addresses of events inside the old controller, which may be freed once
    // nothing shares it.
    silentEvents_.clear();
    ctrl_ = std::move(c);
    // This comes after params_ and ctrl_ are in place. Since state_ was reset to -1, the default
    // state starts without a fade.
    if (ctrl_) enterState(ctrl_->defaultState, 0.f);
}

void Animator::enterState(int state, float fadeSec) {
    if (fadeSec > 0.f && state_ >= 0) {
        // The fade starts from the pose last shown, not from the old state. If a new transition
        // interrupts a fade 30% of the way through, the next one begins at that mixed pose and
        // nothing jumps. The pose is a frozen copy, so the old state no longer advances.
        fadeFrom_ = shown_;
        fadeFromRootSpeed_ = shownRootSpeed_;
        fadeFromRootMotion_ = shownRootMotion_;
        fadeElapsedSec_ = 0.f;
        fadeDurationSec_ = fadeSec;
    } else {
        fadeDurationSec_ = 0.f;
    }
    state_ = state;
    stateTime_ = 0.0;
    // Tells advance that this state has not been stepped yet, so an event at time 0 still fires.
    enteredThisPass_ = true;
}

bool Animator::conditionHolds(const Condition& c) const {
    // Conditions carry an index into the controller's parameter list, which works on params_ only
    // while the declared ones come first.
    const float v = params_[static_cast<std::size_t>(c.param)].value;
    using O = Condition::Op;
    switch (c.op) {
        case O::IsTrue: return v != 0.f;
        case O::IsFalse: return v == 0.f;
        case O::Greater: return v > c.value;
        case O::Less: return v < c.value;
        case O::GreaterEqual: return v >= c.value;
        case O::LessEqual: return v <= c.value;
        case O::Equal: return std::abs(v - c.value) <= kEqualTolerance;
        case O::NotEqual: return std::abs(v - c.value) > kEqualTolerance;
    }
    return false;
}

void Animator::evaluateTransitions() {
    const StateDef& s = ctrl_->states[static_cast<std::size_t>(state_)];
    // The order of the list is the priority: the first transition that passes is taken, and at
    // most one is taken per pass.
    for (int ti : s.transitions) {
        const TransitionDef& t = ctrl_->transitions[static_cast<std::size_t>(ti)];
        // Times are in cycles and stateTime_ does not wrap in a loop. An exit time of 0.9 holds
        // the transition back during the first cycle only; from 0.9 on it stays open. A negative
        // exit time means no wait.
        if (t.exitTime >= 0.f && stateTime_ < t.exitTime) continue;
        // An empty condition list passes, so such a transition depends on its exit time alone.
        if (!std::all_of(t.when.begin(), t.when.end(), [&](const Condition& c) { return conditionHolds(c); })) continue;
        // Triggers are used up only by the transition that is taken. One that fails on another
        // condition leaves its trigger set for a later pass.
        for (const Condition& c : t.when)
            if (ctrl_->params[static_cast<std::size_t>(c.param)].type == ParamType::Trigger)
                params_[static_cast<std::size_t>(c.param)].value = 0.f;
        enterState(t.to, t.durationSec);
        return;
    }
}

float Animator::blendValue(const StateDef& s) const {
    if (s.blendParam < 0) return 0.f;
    const float x = params_[static_cast<std::size_t>(s.blendParam)].value;
    if (s.blendParam2 < 0) return x;
    const float y = params_[static_cast<std::size_t>(s.blendParam2)].value;
    // Two parameters act as the axes of a vector and the blend follows its length: 3 and 4 give 5,
    // whatever the direction.
    return std::sqrt(x * x + y * y);
}

namespace {
// The two neighbouring motions around `b` and how far from the first to the second.
void segment(const StateDef& s, float b, std::size_t& i, float& w) {
    const auto& m = s.motions;
    i = 0;
    w = 0.f;
    // Below the first threshold the first motion plays alone, and above the last one the last
    // plays alone. In both cases w is 0, which tells callers not to read motion i + 1. At least
    // one motion is required.
    if (m.size() == 1 || b <= m.front().threshold) return;
    if (b >= m.back().threshold) {
        i = m.size() - 1;
        return;
    }
    while (i + 2 < m.size() && b > m[i + 1].threshold) ++i;
    // With thresholds 0, 2 and 6 and b at 3, the loop stops at i = 1 and w is (3 - 2) / (6 - 2) =
    // 0.25. The thresholds must ascend for this to work.
    w = (b - m[i].threshold) / (m[i + 1].threshold - m[i].threshold);
}
}  // namespace

float Animator::stateLengthSec(const StateDef& s, float blend) const {
    // A length set on the state overrides the clips. Otherwise the lengths are mixed like the
    // poses: 0.8 s and 1.2 s at w = 0.25 give 0.9 s.
    if (s.lengthSec > 0.f) return s.lengthSec;
    std::size_t i;
    float w;
    segment(s, blend, i, w);
    const float a = s.motions[i].clip->lengthSec;
    return w > 0.f ? a + (s.motions[i + 1].clip->lengthSec - a) * w : a;
}

float Animator::rootSpeed(const StateDef& s, float blend) const {
    std::size_t i;
    float w;
    segment(s, blend, i, w);
    const float a = s.motions[i].rootSpeed;
    return w > 0.f ? a + (s.motions[i + 1].rootSpeed - a) * w : a;
}

void Animator::poseState(const StateDef& s, float blend, Pose& out) {
    std::size_t i;
    float w;
    segment(s, blend, i, w);
    ClipInput in;
    // A loop keeps the fraction of its time, so 2.75 becomes 0.75; a one-shot state stops at 1 and
    // holds its final pose.
    in.phase = s.loop ? static_cast<float>(stateTime_ - std::floor(stateTime_))
                      : static_cast<float>(std::clamp(stateTime_, 0.0, 1.0));
    in.from = s.from;
    in.to = s.to;
    in.hipsHeight = hipsHeight_;
    if (w <= 0.f) {
        out.reset();
        s.motions[i].clip->pose(in, out);
        return;
    }
    // Both scratch poses are overwritten here, so out must be neither of them; animate passes
    // shown_ or scratchCurrent_.
    scratchA_.reset();
    s.motions[i].clip->pose(in, scratchA_);
    scratchB_.reset();
    s.motions[i + 1].clip->pose(in, scratchB_);
    blendPoses(scratchA_, scratchB_, w, out);
}

// --- the frame pass ---------------------------------------------------------------------

void Animator::advance(float step) {
    const StateDef& s = ctrl_->states[static_cast<std::size_t>(state_)];
    // Events count as passed when they lie strictly after the earlier time, so a fresh state
    // starts a hair below zero to include an event at 0.
    const double before = enteredThisPass_ ? -1e-9 : stateTime_;
    enteredThisPass_ = false;
    // The floor of one millisecond keeps the division below finite for a state whose length is
    // zero.
    const float lengthSec = std::max(1e-3f, stateLengthSec(s, blendValue(s)));
    // Converts seconds into cycles: a step of 0.1 s at state speed 2 with a length of 0.8 s adds
    // 0.25.
    stateTime_ += static_cast<double>(step * s.speed / lengthSec);
    if (fadeDurationSec_ > 0.f) {
        // Fades run on the animator's step and ignore the state's own speed.
        fadeElapsedSec_ += step;
        if (fadeElapsedSec_ >= fadeDurationSec_) fadeDurationSec_ = 0.f;
    }
    // Events come last because a handler may call play, which resets the time and fade; updating
    // those afterwards would spoil the new state.
    fireEvents(s, before, stateTime_);
}

// Each event fires once a pass at most, even when one pass spans several cycles.
// A handler that changes the state (play, or disabling this animator) ends the
// old state's events for the pass.
void Animator::fireEvents(const StateDef& s, double before, double after) {
    const int state = state_;
    for (const AnimationEvent& e : s.events) {
        if (state_ != state || !isActiveAndEnabled()) return;
        bool crossed;
        if (s.loop) {
            const double last = std::floor(after - e.time);  // the latest cycle whose event time has come
            // For an event at 0.25 and a pass from 1.9 to 2.3, last is 2 and 2.25 lies after 1.9,
            // so it fires; the next pass from 2.3 does not repeat it. The check on last stops an
            // event at time 1 from firing as soon as the state is entered.
            crossed = last >= 0.0 && last + e.time > before;
        } else {
            // The start is excluded and the end included, so an event exactly on the border of two
            // passes fires in the first of them only.
            crossed = before < e.time && e.time <= after;
        }
        // The message is sent only if the event was crossed. What follows is reached when
        // sendMessage returned false, and it warns once per event rather than on every cycle.
        if (!crossed || scene().sendMessage(object(), e.operation, e.arg, false)) continue;
        if (std::find(silentEvents_.begin(), silentEvents_.end(), &e) != silentEvents_.end()) continue;
        silentEvents_.push_back(&e);
        engine().log().warning("Animator on \"" + object().name() + "\": event " + e.operation + " of state \"" +
                               s.name + "\" in " + ctrl_->file + " has no receiver on the object");
    }
}

void Animator::animate(float scaledDt, float unscaledDt) {
    const float dt = unscaledTime ? unscaledDt : scaledDt;
    // Comparing names lets scripts swap the controller by assigning the field; the change takes
    // effect at the next pass.
    if (loadedName_ != controller) loadController();
    if (!ctrl_) return;
    // An event handler may swap the controller; this one stays alive for the pass.
    const std::shared_ptr<const AnimatorController> pinned = ctrl_;
    // Binding cancels a running fade, so it has to come before the transitions, whose new fade
    // must survive.
    if (needsBind_ || bindingStale()) bind();

    // A negative speed counts as 0. With no step, transitions and events wait, but the pose is
    // still written below.
    const float step = dt * std::max(0.f, speed);
    if (step > 0.f) {
        evaluateTransitions();
        advance(step);
        // A handler may have disabled this animator or replaced its controller, and then the pose
        // must not be written.
        if (!isActiveAndEnabled() || ctrl_ != pinned || state_ < 0) return;
    }

    const StateDef& s = ctrl_->states[static_cast<std::size_t>(state_)];
    const float blend = blendValue(s);
    float rs = s.rootMotion ? rootSpeed(s, blend) * s.speed : 0.f;
    bool rootActive = s.rootMotion;
    if (fadeDurationSec_ > 0.f) {
        // This stays below 1, because advance clears the duration once the fade has run its time.
        // At 0.05 s of 0.2 s it is 0.25, and a root speed going from 0 to 4 is then 1.
        const float t = fadeElapsedSec_ / fadeDurationSec_;
        poseState(s, blend, scratchCurrent_);
        blendPoses(fadeFrom_, scratchCurrent_, t, shown_);
        rs = fadeFromRootSpeed_ + (rs - fadeFromRootSpeed_) * t;
        // Fading from a walking state to a standing one keeps root motion on until the fade ends,
        // so the speed runs down to 0 instead of cutting off.
        rootActive = rootActive || fadeFromRootMotion_;
    } else {
        poseState(s, blend, shown_);
    }
    // Kept for enterState, which copies them together with shown_ as the start of the next fade.
    shownRootSpeed_ = rs;
    shownRootMotion_ = rootActive;
    applyPose(shown_);

    // The playback speed is already in the velocity, so the time passed on is dt; passing step
    // would apply that speed twice.
    if (applyRootMotion && rootActive && step > 0.f) applyRootMotionStep(rs * std::max(0.f, speed), dt);
    else rootVelocity_ = Vec3(0.f);

    // Goals hold for one pass: a component that stops setting them lets go of the hand.
    ikWeight_ = 0.f;
    // Components set the goal and weight during this call. It follows applyPose so that the solve
    // bends the arm from this frame's pose.
    scene().runInverseKinematics(object());
    if (ikWeight_ > 0.f) solveIk();
}

void Animator::applyRootMotionStep(float rootSpeedMps, float dt) {
    Vec3 f = transform().forward();
    f.y = 0.f;
    const float len = glm::length(f);
    if (len < 1e-4f) {  // facing straight up or down: no horizontal forward
        rootVelocity_ = Vec3(0.f);
        return;
    }
    // Dividing by the flattened length restores full speed on a slope: a forward of (0, 0.6, 0.8)
    // still moves at rootSpeedMps, level with the ground.
    rootVelocity_ = f / len * rootSpeedMps;
    const Vec3 delta = rootVelocity_ * dt;
    if (!rootHandlerComponent_) findRootHandler();
    if (!rootHandlerComponent_) {
        transform().translate(delta);
        return;
    }
    // A switched-off handler (a body that is not moving now) takes nothing, and the
    // object stays where the body holds it.
    if (rootHandlerComponent_->isActiveAndEnabled()) rootHandler_->takeRootMotion(*this, rootVelocity_, delta, dt);
}

// Looked up when first needed and again after the handler goes, so a body added
// at run time takes over the motion from its first frame.
void Animator::findRootHandler() {
    rootHandler_ = nullptr;
    rootHandlerComponent_ = nullptr;
    // The first component that implements RootMotionHandler wins; any further ones are not asked.
    for (const auto& c : object().components()) {
        if (auto* h = dynamic_cast<RootMotionHandler*>(c.get())) {
            rootHandler_ = h;
            rootHandlerComponent_ = c.get();
            return;
        }
    }
}

void Animator::solveIk() {
    Object* upper = rigPart(RigPart::RightUpperArm);
    Object* lower = rigPart(RigPart::RightLowerArm);
    Object* hand = rigPart(RigPart::RightHand);
    if (!upper || !lower || !hand) return;
    // Only used for a straight arm: a right elbow bends back, down and out.
    const Vec3 hint = transform().rotation() * Vec3(0.4f, -0.4f, -1.f);
    applyTwoBone(upper->transform(), lower->transform(), hand->transform(), ikGoal_, ikWeight_, hint);
}

// --- rig binding -------------------------------------------------------------------------

bool Animator::bindingStale() const {
    for (std::size_t i = 0; i < kRigPartCount; ++i) {
        // Only parts that were found are watched. A part that was missing and appears later is not
        // noticed here and waits for the next bind.
        if (!(boundMask_ & (1u << i))) continue;
        const Object* o = parts_[i].get();
        if (!o || !o->activeInHierarchy()) return true;
    }
    return false;
}

void Animator::restoreRest() {
    for (std::size_t i = 0; i < kRigPartCount; ++i) {
        if (Object* o = parts_[i].get()) {
            // Undoes the current pose, so that bind reads true rest values. Otherwise the posed
            // joints would become the new rest and each bind would add another pose on top.
            o->transform().setLocalRotation(restRotation_[i]);
            o->transform().setLocalPosition(restPosition_[i]);
        }
        parts_[i] = nullptr;
    }
    boundMask_ = 0;
    // The object's own position goes back only if a pose moved it; otherwise this would drag it to
    // where it stood when it was bound.
    if (selfMoved_) {
        transform().setLocalPosition(selfRest_);
        selfMoved_ = false;
    }
}

namespace {
// Depth first, active objects only, and not into another animator's rig (a carried
// character keeps its own Hips).
void findParts(Object& o, std::array<Ref<Object>, kRigPartCount>& parts, std::uint32_t& mask) {
    for (const auto& child : o.children()) {
        Object& c = *child;
        if (!c.activeInHierarchy() || c.getComponent<Animator>()) continue;
        for (std::size_t i = 0; i < kRigPartCount; ++i) {
            // The first object found with a name keeps the part, and later ones with the same name
            // are ignored. The mask has 32 bits, which limits the number of parts.
            if ((mask & (1u << i)) || c.name() != rigPartName(static_cast<RigPart>(i))) continue;
            parts[i] = &c;
            mask |= 1u << i;
            break;
        }
        // The search goes on below a matched part too, since arms and hands usually hang under
        // other parts.
        findParts(c, parts, mask);
    }
}
}  // namespace

void Animator::bind() {
    // Has to come first, since the rest values and the hip height below are read from the
    // transforms as they stand.
    restoreRest();
    findParts(object(), parts_, boundMask_);
    for (std::size_t i = 0; i < kRigPartCount; ++i) {
        if (Object* o = parts_[i].get()) {
            restRotation_[i] = o->transform().localRotation();
            restPosition_[i] = o->transform().localPosition();
        }
    }
    selfRest_ = transform().localPosition();
    hipsHeight_ = 1.f;
    if (Object* hips = rigPart(RigPart::Hips)) {
        // The height is measured in the animator's own space, so the object's place and scale in
        // the world do not change it. Without hips, or with hips at 0.05 or lower, it stays 1.
        const float h = transform().inverseTransformPoint(hips->transform().position()).y;
        if (h > 0.05f) hipsHeight_ = h;
    }
    // The pose of a fade in progress belongs to the old binding.
    fadeDurationSec_ = 0.f;
    needsBind_ = false;
}

void Animator::applyPose(const Pose& p) {
    for (std::size_t i = 0; i < kRigPartCount; ++i) {
        if (Object* o = parts_[i].get()) {
            // Pose values are relative to the rest stored by bind. Starting from the rest each
            // time, rather than from the current transform, keeps them from adding up over frames.
            o->transform().setLocalRotation(restRotation_[i] * p.rotation[i]);
            o->transform().setLocalPosition(restPosition_[i] + p.offset[i]);
        }
    }
    // A pose that does not move the object leaves its position to root motion and the game.
    if (p.movesSelf) {
        transform().setLocalPosition(selfRest_ + p.selfOffset);
        selfMoved_ = true;
    }
}

// --- lifecycle and registration -------------------------------------------------------------

void Animator::onCreate() {
    // Loading at creation makes the parameters and the default state available before the first
    // pass. An empty name is left for animate, which loads once a name is assigned.
    if (!controller.empty()) loadController();
}

void Animator::onEnable() {
    // The rig may have changed while the animator was off, so the parts are looked up again at the
    // next pass.
    needsBind_ = true;
    if (AnimationSystem* system = engine().system<AnimationSystem>()) system->add(*this);
}

void Animator::onDisable() {
    // This can run inside the system's own walk, for instance from an event handler, which is why
    // the system only empties the slot.
    if (AnimationSystem* system = engine().system<AnimationSystem>()) system->remove(*this);
}

void Animator::reflect(Registry& registry) {
    // setTrigger is overloaded, so the cast below picks the version that takes a name, the form a
    // scene or script can supply.
    registry.add<Animator>("Animator")
        .field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .field("unscaledTime", &Animator::unscaledTime)
        .op("setBoolTrue", &Animator::setBoolTrue)
        .op("setBoolFalse", &Animator::setBoolFalse)
        .op("setTrigger", static_cast<void (Animator::*)(std::string_view)>(&Animator::setTrigger))
        .op("play", &Animator::play)
        .op("rebind", &Animator::rebind)
        .op("currentState", &Animator::currentState);
}

}  // namespace bp
