/*
 * Steers a level's arrows by rewriting the target held in each arrow's MyLookAt. takeFirstArrow
 * overwrites the front arrow's target at once. handArrowsOn first checks that some arrow points at
 * the dead enemy, then walks the whole scene for the closest standing enemy of the same flow, and
 * rewrites just the arrows that matched.
 */
#include "actors/EnemyArrows.h"

#include <limits>

#include "actors/EnemyAI.h"
#include "actors/EnemyAI2.h"
#include "camera/MyLookAt.h"
#include "mission/GamePlayManager.h"
#include "platform/core/Scene.h"

namespace bp {

namespace {

MyLookAt* lookOf(const Ref<Object>& arrow) {
    Object* a = arrow.get();
    return a ? a->getComponent<MyLookAt>() : nullptr;
}

// A live enemy of `gpm`: an active pursuer or gunman whose death has not begun.
bool standing(Object& o, const GamePlayManager* gpm) {
    if (!o.activeInHierarchy()) return false;
    // Failing the first test does not settle the answer: the object is still tried as a gunman.
    if (const EnemyAI* e = o.getComponent<EnemyAI>())
        if (e->enabled() && !e->isDead && e->gpm.get() == gpm) return true;
    if (const EnemyAI2* e = o.getComponent<EnemyAI2>())
        if (e->enabled() && !e->isDead && !e->oneTimeCheck && e->gpm.get() == gpm) return true;
    return false;
}

}  // namespace

void takeFirstArrow(GamePlayManager* gpm, Object& enemy) {
    if (!gpm || gpm->arrow.empty()) return;
    if (MyLookAt* look = lookOf(gpm->arrow.front())) look->target = &enemy;
}

void handArrowsOn(GamePlayManager* gpm, Object& fallen) {
    if (!gpm) return;
    bool aimedHere = false;
    for (const Ref<Object>& a : gpm->arrow)
        if (MyLookAt* look = lookOf(a)) aimedHere = aimedHere || look->target.get() == &fallen;
    // Most deaths leave the arrows to a destination point or another enemy: no search.
    if (!aimedHere) return;

    const Object* hero = gpm->player.get();
    const Vec3 from = (hero ? *hero : fallen).transform().position();
    Object* nearest = nullptr;
    // Infinity lets the first candidate win, and the strict comparison below keeps the earlier one
    // on a tie: of two enemies 5 m away, the first visited stays.
    float best = std::numeric_limits<float>::infinity();
    fallen.scene().forEachObject([&](Object& o) {
        // The fallen enemy is left out by identity, so the result does not depend on its death
        // flags being set before the call.
        if (&o == &fallen || !standing(o, gpm)) return;
        const float d = glm::distance(from, o.transform().position());
        if (d < best) {
            best = d;
            nearest = &o;
        }
    });
    if (!nearest) return;
    for (const Ref<Object>& a : gpm->arrow)
        if (MyLookAt* look = lookOf(a); look && look->target.get() == &fallen) look->target = nearest;
}

}  // namespace bp
