/*
 * Holds the tree of objects, drives the life cycle of their components and runs the frame phases.
 * Activation creates components, makes them live and queues them for start-up; runStarts then
 * enters them in the update lists that the frame loops walk. Delayed calls sit in a heap ordered
 * by due time, and coroutines sit in slots that are resumed once their wait is over. Destruction
 * is deferred: destroy puts an object in a queue, and runDestroyQueue runs its last steps and
 * clears raw pointers to it from the shared lists before freeing memory. Callbacks may re-enter
 * the scene at nearly any point, so loops go by index and state flags are set before a callback
 * runs.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace bp {

namespace {
// Calls with equal due times run in the order they were requested: with due 2.0 and seq 4 and 7,
// seq 4 is popped first.
bool dueBefore(const auto& a, const auto& b) {
    // std::push_heap keeps the largest first; invert to pop the earliest.
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
}  // namespace

Scene::Scene(Engine& engine) : engine_(engine) {
    // Room for a busy scene so steady frames never grow these.
    startQueue_.reserve(1024);
    update_.reserve(1024);
    fixed_.reserve(256);
    late_.reserve(256);
    delayed_.reserve(256);
    routines_.reserve(128);
    destroyQueue_.reserve(128);
    timedDestroys_.reserve(64);
}

Scene::~Scene() {
    // Orderly teardown: destruction steps run for everything that was created.
    for (auto& r : roots_) r->persistent_ = false;
    // The persistent flags were cleared above because unloadAll skips roots that carry them.
    // Running it here lets the destruction steps use the scene while its members still exist.
    unloadAll();
}

double Scene::now() const { return engine_.clock().now; }
std::uint64_t Scene::frame() const { return engine_.clock().frame; }

// --- objects -------------------------------------------------------------------

std::unique_ptr<Object> Scene::newDetachedObject(std::string name) {
    std::unique_ptr<Object> o(new Object(*this, nextObjectId_++));
    o->name_ = std::move(name);
    return o;
}

// With no parent the object becomes a root and goes live at once. Under a parent that is not
// attached it stays dormant, and no component step runs until that tree is attached.
Object& Scene::createObject(std::string name, Object* parent) {
    std::unique_ptr<Object> o = newDetachedObject(std::move(name));
    // Taken before the pointer is moved into its list; the object itself stays at the same
    // address.
    Object& ref = *o;
    ref.parent_ = parent;
    if (parent) parent->children_.push_back(std::move(o));
    else roots_.push_back(std::move(o));
    const bool live = parent ? parent->attached_ : true;
    if (live) {
        markAttached(ref, true);
        applyActivation(ref, parent ? parent->activeInHierarchy_ : true);
    }
    return ref;
}

void Scene::markAttached(Object& o, bool attached) {
    o.attached_ = attached;
    for (auto& c : o.children_) markAttached(*c, attached);
}

// Hands ownership to the caller, or returns null if the object is not in the list its state points
// to. An object without a parent is looked for among the roots if attached, otherwise among the
// templates. parent_, attached_ and the activation state are left as they were.
std::unique_ptr<Object> Scene::detach(Object& o) {
    auto& list = o.parent_ ? o.parent_->children_ : (o.attached_ ? roots_ : templates_);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &o) {
            std::unique_ptr<Object> out = std::move(*it);
            list.erase(it);
            return out;
        }
    }
    return nullptr;
}

// Works in two passes: all the new roots are in the tree before the first is activated, so a
// creation step can find objects from a later root of the same batch.
void Scene::attachRoots(std::vector<std::unique_ptr<Object>> roots) {
    const std::size_t first = roots_.size();
    for (auto& r : roots) {
        r->parent_ = nullptr;
        markAttached(*r, true);
        roots_.push_back(std::move(r));
    }
    // The size is read again each round because a creation step may append roots. Visiting those
    // too does no harm, since applyActivation returns when the state is already right.
    for (std::size_t i = first; i < roots_.size(); ++i) applyActivation(*roots_[i], true);
}

void Scene::holdTemplates(std::vector<std::unique_ptr<Object>> templates) {
    for (auto& t : templates) templates_.push_back(std::move(t));
}

// Marks the topmost ancestor, because unloadAll looks at the flag on roots alone. The rest of that
// tree is therefore kept as well.
void Scene::keepAcrossLoads(Object& object) {
    Object* root = &object;
    while (root->parent_) root = root->parent_;
    root->persistent_ = true;
}

// An immediate request only queues the object; it stays in the tree, and active if it was, until
// the queue runs. Repeated immediate requests are dropped by the flag.
void Scene::destroy(Object& object, float delaySec) {
    if (object.destroyRequested_) return;
    if (delaySec > 0.f) {
        // The flag is not set for a timed request, so the object can still be destroyed sooner. A
        // delay of 2 requested at event time 5.0 falls due at 7.0 and is carried out by the first
        // endFrame that reaches it.
        timedDestroys_.push_back({eventTime() + delaySec, Ref<Object>(&object)});
        return;
    }
    object.destroyRequested_ = true;
    destroyQueue_.emplace_back(&object);
}

// --- activation ----------------------------------------------------------------

void Scene::applyActivation(Object& o, bool parentActive) {
    // An object is active when its parent is, its own switch is on, it belongs to the live tree
    // and nobody has asked to destroy it. The last condition keeps a condemned object from being
    // switched on again.
    const bool active = parentActive && o.activeSelf_ && o.attached_ && !o.destroyRequested_;
    // Without a change here nothing changes below either, so the whole subtree can be skipped.
    if (active == o.activeInHierarchy_) return;
    // Set before any callback, so a component added by a creation step sees an active object and
    // is brought up at once by componentAttached. The created_ and live_ checks below then pass
    // over it.
    o.activeInHierarchy_ = active;
    if (active) {
        // Indexes, not iterators: a creation step may add components or children.
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (!c.created_) {
                c.created_ = true;
                c.onCreate();
            }
        }
        // Second pass: the components present have had onCreate before the first onEnable of this
        // loop runs. The loop ends early if an onEnable deactivates the object.
        for (std::size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) {
            Component& c = *o.components_[i];
            if (c.enabled_ && !c.live_) goLive(c);
        }
    } else {
        goDark(o);
    }
    // Uses the current state rather than the local value, because a callback above may have
    // switched the object off again.
    for (std::size_t i = 0; i < o.children_.size(); ++i) applyActivation(*o.children_[i], o.activeInHierarchy_);
}

void Scene::goDark(Object& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.live_) {
            // Cleared before the callback, so a nested deactivation does not call onDisable twice.
            c.live_ = false;
            c.onDisable();
        }
    }
    // Routines end with deactivation, but pending delayed calls are left in the heap and still run
    // on an inactive object.
    stopRoutinesOfObject(o);
}

// Start-up happens once in a component's life, so re-enabling a started one calls only onEnable.
// The queued flag keeps a component that is switched off and on before runStarts from entering the
// queue twice.
void Scene::goLive(Component& c) {
    c.live_ = true;
    c.onEnable();
    // live_ is tested again because onEnable may have disabled the component.
    if (!c.started_ && !c.queuedForStart_ && c.live_) {
        c.queuedForStart_ = true;
        startQueue_.push_back(&c);
    }
}

// Brings up a component added to an object that is already active. On an inactive object nothing
// happens here; applyActivation creates it when the object first becomes active.
void Scene::componentAttached(Component& c) {
    if (!c.object_->activeInHierarchy_) return;
    c.created_ = true;
    c.onCreate();
    // The object is checked again because onCreate may have deactivated it.
    if (c.enabled_ && c.object_->activeInHierarchy_) goLive(c);
}

// --- look-ups ------------------------------------------------------------------

Object* Scene::findWithTag(std::string_view tag) const {
    Object* found = nullptr;
    // The walk is not cut short after a match; the found test keeps the first one.
    forEachObject([&](Object& o) {
        if (!found && o.activeInHierarchy_ && o.tag_ == tag) found = &o;
    });
    return found;
}

void Scene::findAllWithTag(std::string_view tag, std::vector<Object*>& out) const {
    forEachObject([&](Object& o) {
        if (o.activeInHierarchy_ && o.tag_ == tag) out.push_back(&o);
    });
}

Object* Scene::find(std::string_view name, bool includeInactive) const {
    Object* found = nullptr;
    forEachObject([&](Object& o) {
        if (!found && (includeInactive || o.activeInHierarchy_) && o.name_ == name) found = &o;
    });
    return found;
}

// Returns the match at position index, counted from 0 in visiting order, so index 1 gives the
// second match. Inactivity is judged by the object: a disabled component on an active object still
// counts.
Component* Scene::findComponent(const TypeInfo& type, bool includeInactive, int index) const {
    Component* found = nullptr;
    int seen = 0;
    forEachObject([&](Object& o) {
        if (found || (!includeInactive && !o.activeInHierarchy_)) return;
        for (const auto& c : o.components_) {
            if (type.isA(c.get()) && seen++ == index) {
                found = c.get();
                return;
            }
        }
    });
    return found;
}

// --- messages and physics notifications ------------------------------------------

bool Scene::sendMessage(Object& target, std::string_view operation, const Value& arg, bool requireReceiver) {
    bool received = false;
    if (target.activeInHierarchy_) {
        for (std::size_t i = 0; i < target.components_.size(); ++i) {
            Component& c = *target.components_[i];
            const OperationInfo* op = c.type_ ? c.type_->operation(operation) : nullptr;
            if (!op) continue;
            // Set before the call, so a receiver whose call fails still counts; the failure is
            // logged on its own and not as a missing receiver.
            received = true;
            if (std::string err; !Registry::callOperation(c, *op, arg, nullptr, err))
                engine_.log().error("message " + std::string(operation) + " to \"" + target.name_ + "\": " + err);
        }
    }
    if (!received && requireReceiver)
        engine_.log().error("message " + std::string(operation) + " to \"" + target.name_ + "\" has no receiver");
    return received;
}

void Scene::deliverContact(Object& target, ContactPhase phase, const Contact& contact) {
    for (std::size_t i = 0; i < target.components_.size(); ++i) {
        Component& c = *target.components_[i];
        // Tested for each component in turn, because an earlier handler may have disabled a later
        // one.
        if (!c.live_) continue;
        switch (phase) {
            case ContactPhase::Begin: c.onContactBegin(contact); break;
            case ContactPhase::Stay: c.onContactStay(contact); break;
            case ContactPhase::End: c.onContactEnd(contact); break;
        }
    }
}

void Scene::deliverTrigger(Object& target, TriggerPhase phase, const TriggerContact& contact) {
    for (std::size_t i = 0; i < target.components_.size(); ++i) {
        Component& c = *target.components_[i];
        if (!c.live_) continue;
        if (phase == TriggerPhase::Enter) c.onTriggerEnter(contact);
        else c.onTriggerExit(contact);
    }
}

void Scene::deliverJointBreak(Object& target, float force) {
    for (std::size_t i = 0; i < target.components_.size(); ++i)
        if (target.components_[i]->live_) target.components_[i]->onJointBreak(force);
}

void Scene::deliverParticleHit(Object& target, Object& system) {
    for (std::size_t i = 0; i < target.components_.size(); ++i)
        if (target.components_[i]->live_) target.components_[i]->onParticleHit(system);
}

void Scene::runInverseKinematics(Object& target) {
    for (std::size_t i = 0; i < target.components_.size(); ++i)
        if (target.components_[i]->live_) target.components_[i]->onInverseKinematics();
}

// --- delayed calls ---------------------------------------------------------------

void Scene::invoke(Component& c, std::string_view operation, float delaySec) {
    // The operation is looked up now and its pointer stored, so an unknown name is reported at the
    // request and not when the call falls due.
    const OperationInfo* op = c.type_ ? c.type_->operation(operation) : nullptr;
    if (!op || op->arg != ArgKind::None) {
        engine_.log().error("delayed call: " + std::string(c.typeName()) + " has no operation " + std::string(operation) +
                            " without an argument");
        return;
    }
    // A negative delay counts as zero. The sequence number breaks ties and also lets
    // runDelayedCallsAndRoutines tell old requests from those made while it runs.
    delayed_.push_back({eventTime() + std::max(0.f, delaySec), nextDelayedSeq_++, &c, op});
    std::push_heap(delayed_.begin(), delayed_.end(), [](const auto& a, const auto& b) { return dueBefore(a, b); });
}

// An empty operation name cancels all pending calls of the component. Erasing from the middle
// breaks the heap order, so the heap is rebuilt if anything went.
void Scene::cancelInvoke(Component& c, std::string_view operation) {
    const auto before = delayed_.size();
    std::erase_if(delayed_, [&](const DelayedCall& d) { return d.target == &c && (operation.empty() || d.op->name == operation); });
    if (delayed_.size() != before)
        std::make_heap(delayed_.begin(), delayed_.end(), [](const auto& a, const auto& b) { return dueBefore(a, b); });
}

bool Scene::isInvoking(const Component& c, std::string_view operation) const {
    return std::any_of(delayed_.begin(), delayed_.end(),
                       [&](const DelayedCall& d) { return d.target == &c && (operation.empty() || d.op->name == operation); });
}

// --- routines ----------------------------------------------------------------------

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.waitsForTime = true;
    // Counted from the event time, not the frame time, so repeated waits do not drift. A 0.5 s
    // wait that ends at 0.5 but is resumed in a frame at 0.6 is followed by one ending at 1.0, not
    // 1.1.
    p.wakeAt = p.scene->eventTime() + std::max(0.f, seconds);
    // Recorded for timed waits too: even a zero wait lasts until a later frame.
    p.suspendedFrame = p.scene->frame();
}

void WaitFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.waitsForTime = false;
    p.suspendedFrame = p.scene->frame();
}

// Takes over the coroutine and runs it up to its first wait. The id is returned even if the
// routine has already finished; stopping it then has no effect.
RoutineId Scene::startRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (!owner.object_->activeInHierarchy_ || owner.dead_) {
        engine_.log().error("routine of " + std::string(owner.typeName()) + " on inactive object \"" + owner.object_->name_ +
                            "\" not started");
        h.destroy();
        return {};
    }
    // Must be set before the first resume, because the wait functions read the clock through it.
    h.promise().scene = this;
    const std::uint64_t id = nextRoutineId_++;
    // Entered as running, so that a stop issued from inside the routine sets the cancelled flag
    // instead of destroying a frame that is executing.
    routines_.push_back({h, &owner, id, true, false});
    const std::size_t index = routines_.size() - 1;
    // May start further routines and so reallocate the slots. Slots are erased only at the end of
    // runDelayedCallsAndRoutines, which keeps the index valid.
    h.resume();
    // The slot may have moved while the routine ran; find it by index again.
    RoutineSlot& slot = routines_[index];
    slot.running = false;
    // A finished routine stays suspended at its final point, so its frame must be destroyed here.
    // The slot is only emptied, as erasing it would shift the indexes other loops hold.
    if (h.done() || slot.cancelled) {
        h.destroy();
        slot.handle = nullptr;
    }
    return RoutineId{id};
}

void Scene::stopRoutine(RoutineId id) {
    for (RoutineSlot& s : routines_) {
        if (s.id != id.value || !s.handle) continue;
        // A running coroutine cannot be destroyed from within itself. Whoever resumed it sees the
        // flag when it next suspends and destroys it then.
        if (s.running) s.cancelled = true;
        else { s.handle.destroy(); s.handle = nullptr; }
    }
}

void Scene::stopRoutines(const Component& owner) {
    for (RoutineSlot& s : routines_) {
        if (s.owner != &owner || !s.handle) continue;
        if (s.running) s.cancelled = true;
        else { s.handle.destroy(); s.handle = nullptr; }
    }
}

void Scene::stopRoutinesOfObject(const Object& o) {
    for (RoutineSlot& s : routines_) {
        // The handle is tested first on purpose: an emptied slot may outlive its owner, whose
        // pointer must then not be followed.
        if (!s.handle || s.owner->object_ != &o) continue;
        if (s.running) s.cancelled = true;
        else { s.handle.destroy(); s.handle = nullptr; }
    }
}

// Counts slots that still hold a coroutine, including a cancelled one that has not yet returned to
// its resumer.
std::size_t Scene::runningRoutines() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const RoutineSlot& s) { return s.handle != nullptr; }));
}

// --- frame phases ------------------------------------------------------------------

void Scene::runStarts() {
    // A start-up may activate more objects; they start in this same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // Cleared even if the component is passed over below, so that one disabled before its
        // start can be queued again when it next goes live.
        c->queuedForStart_ = false;
        if (!c->live_ || c->started_ || c->dead_) continue;
        c->started_ = true;
        c->onStart();
        // Because started_ lets a component through here once, it enters each list once. Disabling
        // it does not remove it; the update loops skip it until it is live again.
        update_.push_back(c);
        fixed_.push_back(c);
        late_.push_back(c);
    }
    startQueue_.clear();
}

// Drops dead components and those whose unusedHooks_ has the bit for that list. The update loops
// call this after they finish, since erasing during the walk would invalidate it.
void Scene::pruneLists() {
    if (!listsDirty_) return;
    listsDirty_ = false;
    std::erase_if(update_, [](Component* c) { return c->dead_ || (c->unusedHooks_ & Component::kUpdate); });
    std::erase_if(fixed_, [](Component* c) { return c->dead_ || (c->unusedHooks_ & Component::kFixed); });
    std::erase_if(late_, [](Component* c) { return c->dead_ || (c->unusedHooks_ & Component::kLate); });
}

// The lists only grow in runStarts and only shrink in pruneLists, so these loops
// see a stable list.
void Scene::runFixedUpdate(float dt) {
    for (Component* c : fixed_)
        if (c->live_) c->onFixedUpdate(dt);
    pruneLists();
}

void Scene::runUpdate(float dt) {
    for (Component* c : update_)
        if (c->live_) c->onUpdate(dt);
    pruneLists();
}

void Scene::runLateUpdate(float dt) {
    for (Component* c : late_)
        if (c->live_) c->onLateUpdate(dt);
    pruneLists();
}

void Scene::runDelayedCallsAndRoutines() {
    const auto cmp = [](const auto& a, const auto& b) { return dueBefore(a, b); };
    // Calls requested while these run wait for the next frame, even with no delay.
    const std::uint64_t seqLimit = nextDelayedSeq_;
    // The small tolerance lets a call or wait run in this frame if rounding put its due time a
    // hair after the current time.
    const double t = now() + Clock::kEpsilonSec;
    while (!delayed_.empty() && delayed_.front().due <= t && delayed_.front().seq < seqLimit) {
        std::pop_heap(delayed_.begin(), delayed_.end(), cmp);
        // Copied and removed from the heap before the call, because the operation may add or
        // cancel delayed calls and move the storage.
        const DelayedCall call = delayed_.back();
        delayed_.pop_back();
        // Makes the call's due time the event time, so an operation that re-invokes itself with a
        // fixed delay keeps its rhythm even when frames come late. The value -1 is put back after
        // the call to end the event.
        eventSec_ = call.due;
        call.op->call(*call.target, Value());
        eventSec_ = -1.0;
    }

    const std::uint64_t f = frame();
    // Fixed before the loop: routines started by these ones are appended after count and have
    // already run to their first wait.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Routine::Handle h = routines_[i].handle;
        if (!h || routines_[i].cancelled) continue;
        const auto& p = h.promise();
        // A routine that suspended in frame 10 is resumed in frame 11 at the earliest, and a timed
        // one only once its wake time has come as well.
        if (p.suspendedFrame >= f || (p.waitsForTime && p.wakeAt > t)) continue;
        routines_[i].running = true;
        eventSec_ = p.waitsForTime ? p.wakeAt : -1.0;
        h.resume();
        eventSec_ = -1.0;
        // Fetched again, because the resumed routine may have started others and moved the slots.
        RoutineSlot& slot = routines_[i];
        slot.running = false;
        if (h.done() || slot.cancelled) {
            h.destroy();
            slot.handle = nullptr;
        }
    }
    // Emptied slots are removed here, after the loop, when no index into the list is in use by it.
    std::erase_if(routines_, [](const RoutineSlot& s) { return s.handle == nullptr; });
}

// Turns timed destructions that are due into immediate ones, then runs the queue, so they are
// carried out in this same call.
void Scene::endFrame() {
    if (!timedDestroys_.empty()) {
        const double t = now() + Clock::kEpsilonSec;
        for (std::size_t i = 0; i < timedDestroys_.size();) {
            if (timedDestroys_[i].due <= t) {
                if (Object* o = timedDestroys_[i].object.get()) destroy(*o);
                // Fills the gap with the last entry instead of shifting the rest, so order is not
                // kept. The index stays put so that the entry moved in is checked too.
                timedDestroys_[i] = std::move(timedDestroys_.back());
                timedDestroys_.pop_back();
            } else {
                ++i;
            }
        }
    }
    if (destroyQueue_.empty()) return;
    runDestroyQueue();
}

void Scene::runDestroyQueue() {
    // A destruction step may destroy more; those go in this same pass. The objects
    // stay in the tree until the whole pass is over, then leave it in one sweep per
    // list, so destroying a whole scene costs time in proportion to its size.
    std::vector<Object*> parents;
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* o = destroyQueue_[i].get();
        // Skips objects already removed in this pass, such as a child queued after its parent was
        // destroyed.
        if (!o || o->removed_) continue;
        destroyNow(*o);
        // Remembers which child lists need sweeping. A parent destroyed later in the pass is
        // sorted out by the removed_ test before its list is swept.
        if (o->parent_ && !o->parent_->removed_) parents.push_back(o->parent_);
    }
    destroyQueue_.clear();
    // From here on, pointers to dead components are cleared from the start queue, delayed calls,
    // routines and update lists. This must come before the graveyard is emptied, since the dead_
    // tests read the components.
    std::erase_if(startQueue_, [](Component* c) { return c->dead_; });
    const auto before = delayed_.size();
    std::erase_if(delayed_, [](const DelayedCall& d) { return d.target->dead_; });
    if (delayed_.size() != before)
        std::make_heap(delayed_.begin(), delayed_.end(), [](const auto& a, const auto& b) { return dueBefore(a, b); });
    for (RoutineSlot& r : routines_) {
        if (!r.handle || !r.owner->dead_) continue;
        if (r.running) r.cancelled = true;
        else { r.handle.destroy(); r.handle = nullptr; }
    }
    // Moves removed objects to the graveyard instead of freeing them, so the parents collected
    // above can still be examined while the other lists are swept.
    auto sweep = [this](std::vector<std::unique_ptr<Object>>& list) {
        for (auto& p : list)
            if (p->removed_) graveyard_.push_back(std::move(p));
        std::erase_if(list, [](const std::unique_ptr<Object>& p) { return p == nullptr; });
    };
    sweep(roots_);
    for (Object* p : parents)
        if (!p->removed_) sweep(p->children_);
    // Forces the prune on the next line to do its work; it returns at once when the flag is not
    // set.
    listsDirty_ = true;
    pruneLists();
    // The objects' memory is released here, after the last use of the pointers gathered in this
    // pass.
    graveyard_.clear();
}

void Scene::disableForDestroy(Object& o) {
    // Written directly rather than through applyActivation, so the walk reaches the whole subtree
    // even where objects are already inactive.
    o.activeInHierarchy_ = false;
    goDark(o);
    for (std::size_t i = 0; i < o.children_.size(); ++i) disableForDestroy(*o.children_[i]);
}

void Scene::callDestroy(Object& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // Components that were never created get no onDestroy. The dead_ test avoids a second call
        // for a child destroyed earlier in the same pass, which is still in its parent's list.
        if (c.created_ && !c.dead_) c.onDestroy();
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i) callDestroy(*o.children_[i]);
}

void Scene::markDead(Object& o) {
    o.removed_ = true;
    for (auto& c : o.components_) c->dead_ = true;
    for (auto& ch : o.children_) markDead(*ch);
}

// Each step covers the whole subtree before the next begins, so all its components are disabled
// before the first onDestroy, and none is marked dead by this call until the last onDestroy has
// returned.
void Scene::destroyNow(Object& o) {
    o.destroyRequested_ = true;
    disableForDestroy(o);
    callDestroy(o);
    markDead(o);
}

// Destroys the roots not marked persistent and runs the queue at once, without waiting for
// endFrame. Timed destructions of surviving objects are kept.
void Scene::unloadAll() {
    for (auto& r : roots_)
        if (!r->persistent_) destroy(*r);
    runDestroyQueue();
    // Pending timed destructions of the old scene's objects are void now.
    std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.object || t.object->destroyRequested(); });
    // Templates are freed without destruction steps, and only after the roots' own steps have run.
    templates_.clear();
}

// --- copies -------------------------------------------------------------------------

std::unique_ptr<Object> Scene::cloneTree(const Object& src, std::vector<std::pair<const Object*, Object*>>& objects,
                                         std::vector<std::pair<const Component*, Component*>>& comps) {
    std::unique_ptr<Object> o = newDetachedObject(src.name_);
    o->tag_ = src.tag_;
    o->activeSelf_ = src.activeSelf_;
    o->transform_.setLocalPosition(src.transform_.localPosition());
    o->transform_.setLocalRotation(src.transform_.localRotation());
    o->transform_.setLocalScale(src.transform_.localScale());
    objects.emplace_back(&src, o.get());
    for (const auto& c : src.components_) {
        if (!c->type_) {
            engine_.log().warning("copy of \"" + src.name_ + "\": a component of an unregistered type was left out");
            continue;
        }
        // The copy is a fresh component: its type and enabled switch are carried over, but not its
        // progress through creation and start-up, so it goes through those steps itself.
        std::unique_ptr<Component> copy = c->type_->create();
        copy->object_ = o.get();
        copy->type_ = c->type_;
        copy->enabled_ = c->enabled_;
        comps.emplace_back(c.get(), copy.get());
        o->components_.push_back(std::move(copy));
    }
    for (const auto& ch : src.children_) {
        std::unique_ptr<Object> child = cloneTree(*ch, objects, comps);
        child->parent_ = o.get();
        o->children_.push_back(std::move(child));
    }
    return o;
}

Object& Scene::instantiate(const Object& original, Object* parent) {
    return instantiate(original, original.transform_.localPosition(), original.transform_.localRotation(), parent);
}

Object& Scene::instantiate(const Object& original, const Vec3& position, const Quat& rotation, Object* parent) {
    std::vector<std::pair<const Object*, Object*>> objects;
    std::vector<std::pair<const Component*, Component*>> comps;
    std::unique_ptr<Object> root = cloneTree(original, objects, comps);

    // Redirects references during the field copy. One that points inside the original tree gets
    // the matching copy; one that points outside it is kept, so the copy shares that target with
    // the original.
    struct Map final : CloneMap {
        const std::vector<std::pair<const Object*, Object*>>& objects;
        const std::vector<std::pair<const Component*, Component*>>& comps;
        Map(const std::vector<std::pair<const Object*, Object*>>& o,
            const std::vector<std::pair<const Component*, Component*>>& c)
            : objects(o), comps(c) {}
        Object* map(Object* o) const override {
            for (const auto& [from, to] : objects)
                if (from == o) return to;
            return o;
        }
        Component* map(Component* c) const override {
            for (const auto& [from, to] : comps)
                if (from == c) return to;
            return c;
        }
    } remap(objects, comps);
    // Runs after the whole tree is cloned, when the pairs are complete, and before activation, so
    // onCreate already sees the copied values. The type needs no null test, since cloneTree leaves
    // out components without one.
    for (const auto& [from, to] : comps)
        for (const FieldInfo& f : from->type_->fields) f.copy(*from, *to, remap);

    Object& ref = *root;
    ref.parent_ = parent;
    if (parent) parent->children_.push_back(std::move(root));
    else roots_.push_back(std::move(root));
    // Replaces the placement cloneTree gave the root, again before activation so that the creation
    // steps find the object in its place.
    ref.transform_.setPosition(position);
    ref.transform_.setRotation(rotation);
    // As in createObject, a copy placed under an unattached parent stays dormant until that tree
    // is attached.
    const bool live = parent ? parent->attached_ : true;
    if (live) {
        markAttached(ref, true);
        applyActivation(ref, parent ? parent->activeInHierarchy_ : true);
    }
    return ref;
}

}  // namespace bp
