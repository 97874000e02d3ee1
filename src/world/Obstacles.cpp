/*
 * Ends the level when the hero enters the volume: in failure at an "obstacle", in success at an
 * "End". In both cases his body is made kinematic at once, and the verdict is passed to the
 * manager 3 s later through invoke. Meanwhile a struck obstacle blinks, as changeMaterial and
 * changeMaterial2 schedule each other and swap materialToRender with the material remembered at
 * start.
 */
#include "world/Obstacles.h"

#include "mission/GamePlayManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/MeshRenderer.h"
#include "state/GameConstants.h"
#include "world/SceneRefs.h"

namespace bp {

namespace {
constexpr float kBlinkSec = 0.5f;
constexpr float kEndDelaySec = 3.f;
}  // namespace

void Obstacles::onStart() {
    // Must run before the first blink, which returns to this material; without a renderer the
    // scene's value stays.
    if (MeshRenderer* mr = getComponent<MeshRenderer>()) objectMaterial = mr->material(0);
}

void Obstacles::onTriggerEnter(const TriggerContact& contact) {
    Log& log = engine().log();
    const std::string name = contact.other ? contact.other->name() : std::string();
    log.write("Obstacles: " + name + " entered " + object().name());
    if (contact.otherTag != "Player") return;
    GamePlayManager* g = gpm.get();

    if (object().compareTag("obstacle")) {
        log.write("Obstacles: the hero hit " + object().name());
        world::makeKinematic(contact.other, true);
        changeMaterial();
        if (g)
            if (AudioSource* crash = g->crashSound.get()) crash->play();
        if (isAnimator) {
            log.write("Obstacles: " + object().name() + " stops its animation");
            // A speed of 0 holds the animation at its current pose. The Animator may sit on a
            // parent of the object with the trigger.
            if (Animator* anim = object().getComponentInParent<Animator>()) anim->speed = 0.f;
        }
        invoke("LevelFail", kEndDelaySec);
    } else if (object().compareTag("End")) {
        log.write("Obstacles: the hero reached " + object().name());
        world::makeKinematic(contact.other, true);
        // The canvas stays hidden during the 3 s wait; Complete switches it on again before it
        // reports to the manager.
        if (g) world::setActive(g->mainCanvas, false);
        invoke("Complete", kEndDelaySec);
    }
}

void Obstacles::showMaterial(const std::string& name) {
    if (MeshRenderer* mr = getComponent<MeshRenderer>()) mr->setMainMaterial(name);
}

void Obstacles::changeMaterial() {
    showMaterial(materialToRender);
    // Each look lasts 0.5 s, a full blink 1 s, so about three blinks fit in before LevelFail. No
    // step of this class ends the cycle.
    invoke("changeMaterial2", kBlinkSec);
}

void Obstacles::changeMaterial2() {
    showMaterial(objectMaterial);
    invoke("changeMaterial", kBlinkSec);
}

void Obstacles::LevelFail() {
    if (GamePlayManager* g = gpm.get()) {
        world::setActive(g->mainCanvas, true);
        g->GameOver(FailReason::Obstacle);
    }
}

void Obstacles::Complete() {
    if (GamePlayManager* g = gpm.get()) {
        world::setActive(g->mainCanvas, true);
        g->LevelComplete();
    }
}

void Obstacles::reflect(Registry& r) {
    using O = Obstacles;
    r.add<O>("Obstacles")
        .field("gpm", &O::gpm)
        .field("materialToRender", &O::materialToRender)
        .field("objectMaterial", &O::objectMaterial)
        .field("isAnimator", &O::isAnimator)
        .op("changeMaterial", &O::changeMaterial)
        .op("changeMaterial2", &O::changeMaterial2)
        .op("LevelFail", &O::LevelFail)
        .op("Complete", &O::Complete);
}

}  // namespace bp
