// Component: the base of every behaviour attached to an object. The scene calls
// its hooks in the frame order of Engine::runFrame; a component overrides the
// hooks it needs (a per-frame, physics or after-frame hook it does not override
// costs nothing after its first frame) and keeps the frame contract written at
// the top of Engine.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Value.h"

namespace bp {

class Engine;
class Scene;
struct TypeInfo;

class Component : public Tracked {
public:
    Component() = default;
    ~Component() override;

    Object& object() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    Scene& scene() const { return object_->scene(); }
    Engine& engine() const;
    const TypeInfo* type() const { return type_; }
    // The registered type name, or "" for an unregistered type.
    std::string_view typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and created.
    bool isActiveAndEnabled() const { return live_; }
    bool started() const { return started_; }

    // Delayed calls of this component's own registered operations, in game seconds.
    void invoke(std::string_view operation, float delaySec);
    void cancelInvoke(std::string_view operation);
    void cancelInvoke();
    bool isInvoking(std::string_view operation) const;

    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    template <class T>
    T* getComponent() const { return object_->getComponent<T>(); }

protected:
    // Creation step: once, when the object is first active in the hierarchy.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Start-up: once, before the first per-frame step.
    virtual void onStart() {}
    virtual void onUpdate(float dt);
    virtual void onFixedUpdate(float dt);
    virtual void onLateUpdate(float dt);
    virtual void onContactBegin(const Contact&) {}
    virtual void onContactStay(const Contact&) {}
    virtual void onContactEnd(const Contact&) {}
    virtual void onTriggerEnter(const TriggerContact&) {}
    virtual void onTriggerExit(const TriggerContact&) {}
    virtual void onJointBreak(float /*force*/) {}
    virtual void onParticleHit(Object& /*system*/) {}
    virtual void onInverseKinematics() {}
    virtual void onDestroy() {}

private:
    friend class Scene;
    friend class Object;

    enum Hook : std::uint8_t { kUpdate = 1, kFixed = 2, kLate = 4 };

    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
    bool created_ = false;
    bool started_ = false;
    bool queuedForStart_ = false;
    bool dead_ = false;
    std::uint8_t unusedHooks_ = 0;   // hooks found not overridden; dropped from the frame lists
};

}  // namespace bp
