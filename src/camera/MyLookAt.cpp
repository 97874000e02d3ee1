/*
 * Re-aims the object at its target's current position on each update; retarget swaps that target
 * across a list.
 */
#include "camera/MyLookAt.h"

#include "platform/core/Registry.h"

namespace bp {

// A null `target` leaves the arrows at their last turn.
void MyLookAt::retarget(const std::vector<Ref<Object>>& arrows, Object* target) {
    for (const Ref<Object>& a : arrows)
        if (Object* arrow = a.get())
            if (MyLookAt* look = arrow->getComponent<MyLookAt>()) look->target = target;
}

void MyLookAt::onUpdate(float /*dt*/) {
    if (Object* t = target.get()) transform().lookAt(t->transform().position(), kUp);
}

void MyLookAt::reflect(Registry& r) { r.add<MyLookAt>("MyLookAt").field("target", &MyLookAt::target); }

}  // namespace bp
