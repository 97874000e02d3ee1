// BlowEntries: tells a blow's entry into a body from the same blow crossing more of the
// body's volumes. A body reports a striking object (the hero's fist, a thrown shield)
// once for each of its own volumes it meets, and not always in the same physics step:
// the fist reaches a fighter's wide ragdoll box a step before the capsule inside it. So an
// entry is a new blow only when the striker was in none of the body's volumes; once it
// has left the last of them (or was switched off or destroyed inside one) its next
// entry is a blow of its own, in the same attack or a later one. Leaving one volume
// and meeting the next within the same physics step is still the one blow, whichever
// of the two the physics reports first. The moments are physics steps, not frames: a
// frame may hold two steps or none, and a blow must count the same at any frame rate.
// The striker is known by the collider the physics names, or by its object where no
// collider is given. Four strikers at once are followed; a fifth always counts.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/Ref.h"

namespace bp {

class Component;
class Object;

class BlowEntries {
public:
    // The striker met one more of the body's volumes; true when it was in none before.
    bool enter(Object* object, Component* collider, std::uint64_t step);
    // It left one of them.
    void leave(Object* object, Component* collider, std::uint64_t step);
    // Once a frame: strikers switched off or destroyed since no longer count as inside.
    void settle();
    void clear();
    // For blows that count only within a window (a punch, while the hero attacks): each
    // time the window opens, no striker is inside. Called with the window's state
    // whenever it may have changed; only the opening clears.
    void restartWith(bool windowOpen);

    // How many of the body's volumes the striker is in, as far as the entries tell.
    int inside(const Object* object, const Component* collider) const;

private:
    struct Striker {
        Ref<Object> object;
        Ref<Component> collider;
        bool keyedByCollider = false;
        int volumes = 0;
        bool followed = false;       // in a volume, or left the last one in leftStep
        std::uint64_t leftStep = 0;
    };
    Striker* find(const Object* object, const Component* collider, std::uint64_t step);

    std::array<Striker, 4> strikers_{};
    bool windowOpen_ = false;
};

}  // namespace bp
