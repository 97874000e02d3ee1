#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace bp {

Component::~Component() = default;

Engine& Component::engine() const { return object_->scene().engine(); }

std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : std::string_view(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!created_ || !object_->activeInHierarchy()) return;
    if (enabled) {
        scene().goLive(*this);
    } else if (live_) {
        live_ = false;
        onDisable();
    }
}

void Component::invoke(std::string_view operation, float delaySec) { scene().invoke(*this, operation, delaySec); }
void Component::cancelInvoke(std::string_view operation) { scene().cancelInvoke(*this, operation); }
void Component::cancelInvoke() { scene().cancelInvoke(*this, ""); }
bool Component::isInvoking(std::string_view operation) const { return scene().isInvoking(*this, operation); }

RoutineId Component::startRoutine(Routine routine) { return scene().startRoutine(*this, std::move(routine)); }
void Component::stopRoutine(RoutineId id) { scene().stopRoutine(id); }
void Component::stopAllRoutines() { scene().stopRoutines(*this); }

// The default hooks tell the scene they are not overridden, so the component
// leaves that frame list after its first call; this is why an override never
// calls them (the frame contract in Engine.h).
void Component::onUpdate(float) {
    unusedHooks_ |= kUpdate;
    scene().listsDirty_ = true;
}
void Component::onFixedUpdate(float) {
    unusedHooks_ |= kFixed;
    scene().listsDirty_ = true;
}
void Component::onLateUpdate(float) {
    unusedHooks_ |= kLate;
    scene().listsDirty_ = true;
}

}  // namespace bp
