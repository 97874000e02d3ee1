/*
 * Switches scene objects, movers and rigid bodies, testing a reference, an index or an operation
 * name before acting on it. setEntryActive goes through setActive and makeKinematic through
 * bodyOf, so the null checks sit in those two.
 */
#include "world/SceneRefs.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/nav/ConstantMotion.h"
#include "platform/physics/RigidBody.h"

namespace bp::world {

void setActive(const Ref<Object>& o, bool active) {
    if (Object* obj = o.get()) obj->setActive(active);
}

void setEntryActive(const std::vector<Ref<Object>>& list, int index, bool active) {
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) setActive(list[static_cast<std::size_t>(index)], active);
}

void setConstantMotionsEnabled(Object& root, bool enabled) {
    for (const auto& c : root.components())
        if (auto* motion = dynamic_cast<ConstantMotion*>(c.get())) motion->setEnabled(enabled);
    for (const auto& child : root.children()) setConstantMotionsEnabled(*child, enabled);
}

RigidBody* bodyOf(Object* o) { return o ? o->getComponentInParent<RigidBody>() : nullptr; }

void makeKinematic(Object* o, bool kinematic) {
    if (RigidBody* body = bodyOf(o)) body->setKinematic(kinematic);
}

void requestOptional(Component& c, std::string_view operation, float delaySec) {
    const TypeInfo* type = c.type();
    // The name is looked up before invoke, so an operation the type lacks ends in the log line
    // below and not in a pending call. A component without type information takes the same way
    // out.
    if (type && type->operation(operation)) {
        c.invoke(operation, delaySec);
        return;
    }
    c.engine().log().write(std::string(c.typeName()) + " \"" + c.object().name() + "\": nothing shows " +
                           std::string(operation) + "; the step is skipped");
}

}  // namespace bp::world
