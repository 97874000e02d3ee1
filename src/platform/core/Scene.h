// Scene: the live tree of objects and everything that runs on it — the component
// lifecycle, the per-frame lists, delayed calls, stepped routines and deferred
// destruction. There is one Scene for the life of the engine; loading a scene by
// name replaces its objects (all but those kept across loads).
//
//   objects        createObject, instantiate, destroy, keepAcrossLoads
//   look-ups       findWithTag, find, findComponent, forEachObject
//   messages       sendMessage
//   physics events deliverContact, deliverTrigger, deliverJointBreak, deliverParticleHit
//   frame phases   runStarts .. endFrame (called by Engine::runFrame only)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace bp {

class Engine;
struct OperationInfo;
struct TypeInfo;

enum class ContactPhase { Begin, Stay, End };
enum class TriggerPhase { Enter, Exit };

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    double now() const;
    std::uint64_t frame() const;
    // The game time of what is being handled: while a delayed call runs, the time it
    // fell due; while a routine goes on from a wait for seconds, the time that wait
    // ended; otherwise now(). Delays, waits and timed destructions asked for then count
    // from it, so a chain of them (a gun's firing cycle, a fade and what follows it)
    // keeps its own rhythm at any frame rate instead of falling behind by part of a
    // frame at every link.
    double eventTime() const { return eventSec_ >= 0.0 ? eventSec_ : now(); }

    // --- objects -------------------------------------------------------------
    // A new active object under `parent` (or a root), in the live scene.
    Object& createObject(std::string name, Object* parent = nullptr);
    // A copy of `original` (a template or a live object) with its components'
    // field values; references inside the copied tree point at the copies.
    Object& instantiate(const Object& original, const Vec3& position, const Quat& rotation, Object* parent = nullptr);
    Object& instantiate(const Object& original, Object* parent = nullptr);
    // Takes effect at the end of the frame, or once `delaySec` of game time has passed.
    void destroy(Object& object, float delaySec = 0.f);
    // The root of `object` survives scene loads.
    void keepAcrossLoads(Object& object);

    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    // First object with the tag that is active in the hierarchy, in load order.
    Object* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<Object*>& out) const;
    // First object with the name, in load order; inactive ones only when asked.
    Object* find(std::string_view name, bool includeInactive = false) const;
    Component* findComponent(const TypeInfo& type, bool includeInactive = false, int index = 0) const;
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        T* found = nullptr;
        forEachObject([&](Object& o) {
            if (found || (!includeInactive && !o.activeInHierarchy())) return;
            found = o.getComponent<T>();
        });
        return found;
    }
    template <class F>
    void forEachObject(F&& f) const {
        for (std::size_t i = 0; i < roots_.size(); ++i) visit(*roots_[i], f);
    }

    // Calls the operation named `operation` on every component of `target` that has
    // it. Logs an error when none does and `requireReceiver` is set.
    bool sendMessage(Object& target, std::string_view operation, const Value& arg = {}, bool requireReceiver = true);

    // --- physics notifications (from the physics layer) ------------------------
    void deliverContact(Object& target, ContactPhase phase, const Contact& contact);
    void deliverTrigger(Object& target, TriggerPhase phase, const TriggerContact& contact);
    void deliverJointBreak(Object& target, float force);
    void deliverParticleHit(Object& target, Object& system);
    void runInverseKinematics(Object& target);

    // --- scheduling (used through Component) ------------------------------------
    void invoke(Component& c, std::string_view operation, float delaySec);
    void cancelInvoke(Component& c, std::string_view operation);  // "" cancels all of c's
    bool isInvoking(const Component& c, std::string_view operation) const;
    std::size_t pendingDelayedCalls() const { return delayed_.size(); }
    RoutineId startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopRoutines(const Component& owner);
    std::size_t runningRoutines() const;

    // --- frame phases (Engine::runFrame) ------------------------------------------
    void runStarts();
    void runFixedUpdate(float dt);
    void runUpdate(float dt);
    void runDelayedCallsAndRoutines();
    void runLateUpdate(float dt);
    void endFrame();

    // --- building and replacing (SceneLoader, Engine) ---------------------------
    // An object outside the live scene: no lifecycle runs until it is attached.
    std::unique_ptr<Object> newDetachedObject(std::string name);
    // Adds built roots to the live scene and runs their creation steps, in order.
    void attachRoots(std::vector<std::unique_ptr<Object>> roots);
    // Keeps template trees (copied by instantiate, never live themselves).
    void holdTemplates(std::vector<std::unique_ptr<Object>> templates);
    // Destroys every root not kept across loads, and the templates, at once.
    void unloadAll();

private:
    friend class Object;
    friend class Component;

    template <class F>
    static void visit(Object& o, F& f) {
        f(o);
        for (std::size_t i = 0; i < o.children_.size(); ++i) visit(*o.children_[i], f);
    }

    void applyActivation(Object& o, bool parentActive);
    void goLive(Component& c);
    // Disables the live components of `o` and stops their routines.
    void goDark(Object& o);
    void componentAttached(Component& c);
    void markAttached(Object& o, bool attached);
    std::unique_ptr<Object> detach(Object& o);
    void destroyNow(Object& o);
    void runDestroyQueue();
    void disableForDestroy(Object& o);
    void callDestroy(Object& o);
    void markDead(Object& o);
    void pruneLists();
    void stopRoutinesOfObject(const Object& o);
    std::unique_ptr<Object> cloneTree(const Object& src, std::vector<std::pair<const Object*, Object*>>& objects,
                                      std::vector<std::pair<const Component*, Component*>>& comps);

    struct DelayedCall {
        double due;
        std::uint64_t seq;
        Component* target;
        const OperationInfo* op;
    };
    struct RoutineSlot {
        Routine::Handle handle;
        Component* owner;
        std::uint64_t id;
        bool running;
        bool cancelled;
    };
    struct TimedDestroy {
        double due;
        Ref<Object> object;
    };

    Engine& engine_;
    std::uint32_t nextObjectId_ = 1;
    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<std::unique_ptr<Object>> templates_;

    std::vector<Component*> startQueue_;
    std::vector<Component*> update_, fixed_, late_;
    bool listsDirty_ = false;

    std::vector<DelayedCall> delayed_;  // a min-heap on (due, seq)
    double eventSec_ = -1.0;            // eventTime() while a call or a routine's wake runs
    std::uint64_t nextDelayedSeq_ = 0;
    std::vector<RoutineSlot> routines_;
    std::uint64_t nextRoutineId_ = 1;

    std::vector<Ref<Object>> destroyQueue_;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<std::unique_ptr<Object>> graveyard_;
};

}  // namespace bp
