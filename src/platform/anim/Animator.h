// Animator: runs a character's or prop's animation state machine (an
// AnimatorController, format in AnimatorController.h) on the rig below its object;
// scene fields: `controller` (name of assets/anim/NAME.json, default "": inert),
// `speed` (playback factor, default 1; 0 freezes state, pose, events and root
// motion), `applyRootMotion` (default true: a state with a root speed moves the
// object forward, or hands the motion to its RootMotionHandler; false keeps the
// object in place), `unscaledTime` (default false: plays on game time, so a pause
// freezes it).
//
//   parameters      setBool/getBool, setFloat/getFloat (also damped), setTrigger,
//                   by name or by parameterId(name); parameterValue/setParameterValue
//                   for scripts. A parameter the controller does not declare is
//                   remembered quietly (game code sets flags a controller may not
//                   use); setting a declared one with the wrong kind warns once.
//                   Values set before the controller is loaded (e.g. on an object not
//                   yet active) win over the controller's defaults.
//   state           currentState(), normalizedTime(), isInTransition(), play(state)
//   hand IK         setIKPosition / setIKPositionWeight for the right hand, from a
//                   component's onInverseKinematics; they hold for that pass only.
//   root motion     rootMotionVelocity(); see RootMotionHandler.h
//
// Damped floats: setFloat(name, target, dampTimeSec, dt) moves the value as a
// critically damped spring with angular frequency w = 2 / dampTimeSec, keeping a
// velocity per parameter: from rest a step closes by 1 - (1 + w t) e^(-w t), that is
// 59% after dampTimeSec, 91% after twice and 99.7% after four times, never
// overshooting (bp::smoothDamp). A dampTimeSec of 0 sets the value at once; dt 0
// changes nothing. A plain setFloat stops the spring. NaN and infinite values are
// ignored, so one bad input cannot break every blend after it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/Rig.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace bp {

class AnimationSystem;
class Engine;
class Registry;
class RootMotionHandler;

class Animator : public Component {
public:
    std::string controller;
    float speed = 1.f;
    bool applyRootMotion = true;
    bool unscaledTime = false;

    enum class IKGoal { RightHand };

    static int parameterId(std::string_view name) { return animatorParameterId(name); }

    void setBool(std::string_view name, bool value) { setBool(parameterId(name), value); }
    void setBool(int id, bool value);
    bool getBool(std::string_view name) const { return getBool(parameterId(name)); }
    bool getBool(int id) const;
    void setFloat(std::string_view name, float value) { setFloat(parameterId(name), value); }
    void setFloat(int id, float value);
    void setFloat(std::string_view name, float target, float dampTimeSec, float dt) {
        setFloat(parameterId(name), target, dampTimeSec, dt);
    }
    void setFloat(int id, float target, float dampTimeSec, float dt);
    float getFloat(std::string_view name) const { return getFloat(parameterId(name)); }
    float getFloat(int id) const;
    void setTrigger(std::string_view name) { setBool(parameterId(name), true); }
    void setTrigger(int id) { setBool(id, true); }
    void resetTrigger(std::string_view name) { setBool(parameterId(name), false); }
    // Declared by the loaded controller.
    bool hasParameter(std::string_view name) const;

    // A bool (flags, triggers) or a float; null for a name never set nor declared.
    Value parameterValue(std::string_view name) const;
    // A bool or a number, of the parameter's kind when it is declared; false otherwise.
    bool setParameterValue(std::string_view name, const Value& value);

    // "" until a controller is loaded (at creation, or at the first animation pass).
    const std::string& currentState() const;
    // Since the state was entered: 1 = one cycle, or the whole of a one-shot.
    float normalizedTime() const { return static_cast<float>(stateTime_); }
    bool isInTransition() const { return fadeDurationSec_ > 0.f; }
    // Enters a state at once, from its start; an unknown name is ignored.
    void play(std::string_view state);
    bool hasController() const { return ctrl_ != nullptr; }
    const AnimatorController* loadedController() const { return ctrl_.get(); }

    void setIKPosition(IKGoal goal, const Vec3& worldPosition);
    void setIKPositionWeight(IKGoal goal, float weight);
    Vec3 getIKPosition(IKGoal) const { return ikGoal_; }
    float getIKPositionWeight(IKGoal) const { return ikWeight_; }

    // World metres per second of root motion in the last pass (zero when none).
    Vec3 rootMotionVelocity() const { return rootVelocity_; }
    // The bound part, or null when the rig has none.
    Object* rigPart(RigPart part) const { return parts_[static_cast<std::size_t>(part)].get(); }
    // Finds the rig parts again (after swapping a character model, say).
    void rebind() { needsBind_ = true; }

    static void reflect(Registry& registry);

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class AnimationSystem;

    struct Param {
        int id;
        ParamType type;
        float value;
        float velocity;  // of the damped approach
        bool declared;
        bool warned;
    };

    // The whole pass of one frame (AnimationSystem::animate).
    void animate(float scaledDt, float unscaledDt);
    void loadController();
    void enterState(int state, float fadeSec);
    void evaluateTransitions();
    bool conditionHolds(const Condition& c) const;
    void advance(float advance);
    void fireEvents(const StateDef& s, double before, double after);
    float blendValue(const StateDef& s) const;
    float stateLengthSec(const StateDef& s, float blend) const;
    float rootSpeed(const StateDef& s, float blend) const;
    void poseState(const StateDef& s, float blend, Pose& out);
    void bind();
    bool bindingStale() const;
    void restoreRest();
    void applyPose(const Pose& p);
    void applyRootMotionStep(float rootSpeedMps, float dt);
    void findRootHandler();
    void solveIk();

    Param* find(int id);
    const Param* find(int id) const;
    Param& slot(int id, ParamType typeIfNew);
    bool kindFits(Param& p, bool wantsBool);

    // A flag set by its name alone, the one argument an animation event or a
    // button binding carries.
    void setBoolTrue(const std::string& name) { setBool(name, true); }
    void setBoolFalse(const std::string& name) { setBool(name, false); }

    std::shared_ptr<const AnimatorController> ctrl_;
    std::string loadedName_;
    std::vector<Param> params_;  // declared ones first, in the controller's order
    // Events whose operation no component had, so the warning is written once each.
    std::vector<const AnimationEvent*> silentEvents_;

    int state_ = -1;
    double stateTime_ = 0.0;      // normalized, since entry
    bool enteredThisPass_ = false;
    float fadeElapsedSec_ = 0.f;
    float fadeDurationSec_ = 0.f;
    float fadeFromRootSpeed_ = 0.f;
    bool fadeFromRootMotion_ = false;
    Pose fadeFrom_;               // the pose shown when the transition began
    Pose shown_;                  // the pose applied last
    float shownRootSpeed_ = 0.f;
    bool shownRootMotion_ = false;
    Pose scratchCurrent_, scratchA_, scratchB_;

    std::array<Ref<Object>, kRigPartCount> parts_;
    std::array<Quat, kRigPartCount> restRotation_{};
    std::array<Vec3, kRigPartCount> restPosition_{};
    Vec3 selfRest_{0.f};
    bool selfMoved_ = false;
    float hipsHeight_ = 1.f;
    std::uint32_t boundMask_ = 0;  // bit per RigPart that was found
    bool needsBind_ = true;
    Ref<Component> rootHandlerComponent_;
    RootMotionHandler* rootHandler_ = nullptr;
    Vec3 rootVelocity_{0.f};

    Vec3 ikGoal_{0.f};
    float ikWeight_ = 0.f;
};

}  // namespace bp
