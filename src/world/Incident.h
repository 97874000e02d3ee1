// Incident: one thing to do round the town in free roam (a street fight, the garbage
// truck's round, a fire, a patient for the hospital), told by the objects that stand
// for what is left of it: its `steps` (the enemies to beat, the points to reach, the
// can the truck empties). A step is done once it has been on and then goes off or is
// removed (a point that switches itself off, an enemy taken away after death); a step
// switched on later (the drop-off its pick-up opens) waits until then. The incident is
// under way from its first done step and finished once none is left on; `onBegin` and
// `onDone` run once at those moments. The IncidentBoard leads the arrows between them.
// Scene fields:
//   steps     objects, in the order they are met. Default none
//   onBegin   bindings called when the first step is done. Default none
//   onDone    bindings called when the incident is finished. Default none
#pragma once

#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Object;
class Registry;

class Incident : public Component {
public:
    std::vector<Ref<Object>> steps;
    std::vector<Binding> onBegin;
    std::vector<Binding> onDone;

    bool begun() const { return begun_; }
    bool finished() const { return finished_; }
    // The first step that is on now; null when none is.
    Object* currentStep() const;

    // Looks at the steps again (every frame; the board asks too, so the order of
    // the two in a frame does not matter).
    void refresh();

    static void reflect(Registry& registry);

protected:
    void onUpdate(float dt) override;

private:
    std::vector<char> seen_;
    std::vector<char> done_;
    bool begun_ = false;
    bool finished_ = false;
};

}  // namespace bp
