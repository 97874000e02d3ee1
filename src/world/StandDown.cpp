/*
 * Enabling switches off those listed objects that are active and records them in stoodDown_;
 * disabling switches on that record alone, so an object that was already off stays off.
 */
#include "world/StandDown.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace bp {

void StandDown::onEnable() {
    for (const Ref<Object>& ref : objects) {
        Object* o = ref.get();
        if (!o || !o->activeSelf()) continue;
        o->setActive(false);
        stoodDown_.push_back(o);
    }
}

void StandDown::onDisable() {
    for (const Ref<Object>& ref : stoodDown_)
        if (Object* o = ref.get()) o->setActive(true);
    stoodDown_.clear();
}

void StandDown::reflect(Registry& r) { r.add<StandDown>("StandDown").field("objects", &StandDown::objects); }

}  // namespace bp
