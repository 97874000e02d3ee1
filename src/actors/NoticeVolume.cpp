/*
 * Finds the enemy components above it once at start, then passes the hero's entry on to whichever
 * of them exist.
 */
#include "actors/NoticeVolume.h"

#include "actors/EnemyAI.h"
#include "actors/EnemyAI2.h"
#include "platform/core/Registry.h"

namespace bp {

void NoticeVolume::onStart() {
    pursuer_ = object().getComponentInParent<EnemyAI>();
    gunman_ = object().getComponentInParent<EnemyAI2>();
}

void NoticeVolume::onTriggerEnter(const TriggerContact& contact) {
    if (contact.otherTag != "Player") return;
    // The two checks are independent, so one missing kind of enemy is simply skipped.
    if (EnemyAI* p = pursuer_.get()) p->markDetected();
    if (EnemyAI2* g = gunman_.get()) g->markDetected();
}

void NoticeVolume::reflect(Registry& registry) { registry.add<NoticeVolume>("NoticeVolume"); }

}  // namespace bp
