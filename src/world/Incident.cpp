/*
 * Works out an incident's progress by polling whether its step objects are on, remembering for
 * each step whether it has been seen on and whether it has gone off since. From those marks
 * refresh raises two one-way flags, begun and then finished, and runs the bindings that belong to
 * each.
 */
#include "world/Incident.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace bp {

namespace {
bool on(const Ref<Object>& o) { return o.get() && o->activeInHierarchy(); }
}  // namespace

Object* Incident::currentStep() const {
    for (const Ref<Object>& s : steps)
        if (on(s)) return s.get();
    return nullptr;
}

void Incident::refresh() {
    if (finished_) return;
    // Sized on each call, so steps added to the list later start out unseen and not done.
    seen_.resize(steps.size(), 0);
    done_.resize(steps.size(), 0);
    bool anyOn = false;
    bool anyDone = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (on(steps[i])) {
            seen_[i] = 1;
            // Done is final: a finished step that comes back on no longer holds the incident open.
            anyOn = anyOn || !done_[i];
        } else if (seen_[i]) {
            done_[i] = 1;
        }
        anyDone = anyDone || done_[i];
    }
    Log& log = engine().log();
    if (anyDone && !begun_) {
        begun_ = true;
        log.write("Incident \"" + object().name() + "\": under way");
        for (const Binding& b : onBegin) callBinding(b, log);
    }
    // anyOn was counted before onBegin ran, so a follow-up step must already be on when its
    // forerunner is seen off; one that onBegin switches on comes too late.
    if (begun_ && !anyOn) {
        finished_ = true;
        log.write("Incident \"" + object().name() + "\": finished");
        for (const Binding& b : onDone) callBinding(b, log);
    }
}

void Incident::onUpdate(float) { refresh(); }

void Incident::reflect(Registry& r) {
    using I = Incident;
    r.add<I>("Incident")
        .field("steps", &I::steps)
        .field("onBegin", &I::onBegin)
        .field("onDone", &I::onDone)
        .op("begun", &I::begun)
        .op("finished", &I::finished);
}

}  // namespace bp
