// IncidentBoard: free roam's list of incidents round the town, and where the direction
// arrows lead among them. The incident under way (one whose first step is done: a
// patient picked up, a fight begun) keeps the arrows until it is finished; otherwise
// the nearest incident not yet finished takes them, measured from the hero to the
// step it is at. The arrows go to that incident's first step that is on, unless they
// already point at something on inside the incident (a drop-off that took them when
// its pick-up opened it). With every incident finished the arrows are left be.
// Scene fields:
//   gpm        the scene's GamePlayManager (its player and arrow). Default none
//   incidents  the Incident components. Default none
//   tally      UiText that reads "INCIDENTS done/in play", shown by the board. Default none
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "world/Incident.h"

namespace bp {

class GamePlayManager;
class Registry;
class UiText;

class IncidentBoard : public Component {
public:
    Ref<GamePlayManager> gpm;
    std::vector<Ref<Incident>> incidents;
    Ref<UiText> tally;

    int finishedCount() const;
    // Finished ones and those switched on (a second round waits off until opened).
    int inPlayCount() const;
    // The incident the arrows lead to now; null when none is left.
    Incident* leading() const { return leading_.get(); }

    static void reflect(Registry& registry);

protected:
    void onUpdate(float dt) override;

private:
    void showTally();

    Ref<Incident> leading_;
    int shownDone_ = -1;
    int shownAll_ = -1;
};

}  // namespace bp
