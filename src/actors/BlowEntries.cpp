/*
 * Keeps four slots, each counting how many of the body's volumes one striker is in. Entering
 * raises the count; leaving lowers it and stamps the step in which it reached zero, which the
 * lookup compares with the current step. Settling and clearing free slots whose leave reports may
 * never come.
 */
#include "actors/BlowEntries.h"

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace bp {

// A striker that left its last volume in an earlier step is forgotten: its slot is free.
BlowEntries::Striker* BlowEntries::find(const Object* object, const Component* collider, std::uint64_t step) {
    for (Striker& s : strikers_) {
        // With the last volume left in step 7, an entry in step 7 still finds the slot and is no
        // new blow; one in step 8 is.
        if (!s.followed || (s.volumes == 0 && s.leftStep != step)) continue;
        if (collider ? (s.keyedByCollider && s.collider.get() == collider)
                     : (!s.keyedByCollider && s.object.get() == object))
            return &s;
    }
    return nullptr;
}

bool BlowEntries::enter(Object* object, Component* collider, std::uint64_t step) {
    if (!object && !collider) return true;
    if (Striker* s = find(object, collider, step)) {
        ++s->volumes;
        return false;
    }
    for (Striker& s : strikers_) {
        if (s.followed && (s.volumes > 0 || s.leftStep == step)) continue;
        s.object = object;
        s.collider = collider;
        s.keyedByCollider = collider != nullptr;
        s.volumes = 1;
        s.followed = true;
        return true;
    }
    // With all slots taken the striker goes unrecorded, so its next volume may count as another
    // blow.
    return true;
}

void BlowEntries::leave(Object* object, Component* collider, std::uint64_t step) {
    Striker* s = find(object, collider, step);
    // Leaves can arrive unmatched, after a clear or from an unrecorded striker; the count must not
    // go negative.
    if (!s || s->volumes == 0) return;
    if (--s->volumes == 0) s->leftStep = step;
}

void BlowEntries::settle() {
    for (Striker& s : strikers_) {
        if (s.volumes == 0) continue;
        // A striker switched off or destroyed inside a volume sends no word of leaving.
        const Object* o = s.object.get();
        const Component* c = s.collider.get();
        // The flag tells a destroyed collider from one never given.
        const bool gone = !o || !o->activeInHierarchy() || (s.keyedByCollider && (!c || !c->enabled()));
        if (gone) {
            s.followed = false;
            s.volumes = 0;
        }
    }
}

void BlowEntries::clear() {
    for (Striker& s : strikers_) {
        s.followed = false;
        s.volumes = 0;
    }
}

void BlowEntries::restartWith(bool windowOpen) {
    // Repeated calls with an open window keep the counts.
    if (windowOpen && !windowOpen_) clear();
    windowOpen_ = windowOpen;
}

int BlowEntries::inside(const Object* object, const Component* collider) const {
    for (const Striker& s : strikers_)
        if (s.volumes > 0 && (collider ? (s.keyedByCollider && s.collider.get() == collider)
                                       : (!s.keyedByCollider && s.object.get() == object)))
            return s.volumes;
    return 0;
}

}  // namespace bp
