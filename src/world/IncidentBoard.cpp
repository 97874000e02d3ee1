/*
 * Each frame brings the incidents up to date, rewrites the tally if its numbers moved, then picks
 * one incident and turns the arrows to its current step. The order matters: both the tally and the
 * choice read the state that refresh has just settled.
 */
#include "world/IncidentBoard.h"

#include <cstdio>

#include "camera/MyLookAt.h"
#include "mission/GamePlayManager.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiText.h"
#include "world/Incident.h"

namespace bp {

int IncidentBoard::finishedCount() const {
    int n = 0;
    for (const Ref<Incident>& i : incidents)
        if (i.get() && i->finished()) ++n;
    return n;
}

int IncidentBoard::inPlayCount() const {
    int n = 0;
    // Finished incidents count even when switched off, so the total does not shrink as they are
    // completed: two finished and off, one on and one not yet opened give 3.
    for (const Ref<Incident>& i : incidents)
        if (i.get() && (i->finished() || i->object().activeInHierarchy())) ++n;
    return n;
}

void IncidentBoard::onUpdate(float) {
    for (const Ref<Incident>& i : incidents)
        if (Incident* inc = i.get(); inc && inc->isActiveAndEnabled()) inc->refresh();
    showTally();
    GamePlayManager* g = gpm.get();
    Object* hero = g ? g->player.get() : nullptr;
    // The tally is already up to date by here; without a hero or arrows only the leading is
    // skipped, and leading_ keeps its last value.
    if (!g || !hero || g->arrow.empty()) return;

    const Vec3 from = hero->transform().position();
    Incident* best = nullptr;
    float bestDist = 0.f;
    bool bestUnderWay = false;
    for (const Ref<Incident>& i : incidents) {
        Incident* inc = i.get();
        if (!inc || !inc->isActiveAndEnabled() || inc->finished()) continue;
        Object* step = inc->currentStep();
        if (!step) continue;
        const float d = glm::length(step->transform().position() - from);
        // One under way wins over any that is not; among equals the nearer.
        if (!best || (inc->begun() && !bestUnderWay) || (inc->begun() == bestUnderWay && d < bestDist)) {
            best = inc;
            bestDist = d;
            bestUnderWay = inc->begun();
        }
    }
    leading_ = best;
    if (!best) return;
    // The first arrow's target stands for the whole list when deciding whether to retarget.
    MyLookAt* look = g->arrow.front() ? g->arrow.front()->getComponent<MyLookAt>() : nullptr;
    Object* pointed = look ? look->target.get() : nullptr;
    if (pointed && pointed->activeInHierarchy() && pointed->isDescendantOf(best->object())) return;
    MyLookAt::retarget(g->arrow, best->currentStep());
}

void IncidentBoard::showTally() {
    UiText* t = tally.get();
    if (!t) return;
    // The HUD keeps the line hidden where no board runs (the missions).
    if (!t->object().activeSelf()) t->object().setActive(true);
    const int done = finishedCount();
    const int all = inPlayCount();
    // Both shown counts start at -1, which no real count equals, so the first call writes the text
    // even for 0/0.
    if (done == shownDone_ && all == shownAll_) return;
    shownDone_ = done;
    shownAll_ = all;
    char buf[48];
    std::snprintf(buf, sizeof buf, "INCIDENTS %d/%d", done, all);
    t->setText(buf);
}

void IncidentBoard::reflect(Registry& r) {
    using B = IncidentBoard;
    r.add<B>("IncidentBoard")
        .field("gpm", &B::gpm)
        .field("incidents", &B::incidents)
        .field("tally", &B::tally)
        .op("finishedCount", &B::finishedCount);
}

}  // namespace bp
