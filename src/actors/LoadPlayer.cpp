/*
 * Applies the chosen character once at start, by model or by material as isMaterial says. Both
 * paths turn the 1-based choice into an array index and log a warning when it does not fit. They
 * are also registered as operations, so each reads the current choice again whenever it is called.
 */
#include "actors/LoadPlayer.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/MeshRenderer.h"
#include "state/GameConstants.h"

namespace bp {

void LoadPlayer::onStart() {
    engine().log().write("Start:character: " + std::to_string(GameConstants::activeCharacter));
    if (isMaterial)
        loadMaterial();
    else
        loadObject();
}

void LoadPlayer::loadObject() {
    // Everything off first, whatever the scene left on, so exactly one model shows.
    for (const Ref<Object>& model : objectsToRender)
        if (model) model->setActive(false);
    // Character 1 maps to index 0; a choice of 0 becomes -1 and is refused below.
    const int index = GameConstants::activeCharacter - 1;
    // The models are already hidden at this point, so a choice without a model leaves none of them
    // showing.
    if (index < 0 || index >= static_cast<int>(objectsToRender.size()) || !objectsToRender[index]) {
        engine().log().warning("LoadPlayer on \"" + object().name() + "\": no model for character " +
                               std::to_string(GameConstants::activeCharacter));
        return;
    }
    objectsToRender[index]->setActive(true);
}

void LoadPlayer::loadMaterial() {
    // Skinned or not, a character part here is drawn by a MeshRenderer.
    MeshRenderer* renderer = getComponent<MeshRenderer>();
    const int index = GameConstants::activeCharacter - 1;
    // The renderer is tested first because the last condition reads its material count. All checks
    // come before the first write, so a refused call leaves both the renderer and mats untouched.
    if (!renderer || index < 0 || index >= static_cast<int>(materialToRender.size()) || MaterialLayerNumber < 0 ||
        MaterialLayerNumber >= renderer->materialCount()) {
        engine().log().warning("LoadPlayer on \"" + object().name() + "\": no material slot " +
                               std::to_string(MaterialLayerNumber) + " for character " +
                               std::to_string(GameConstants::activeCharacter));
        return;
    }
    // The whole list is copied and handed back with one entry changed, so the other slots keep
    // their materials: with three slots and layer 1, entries 0 and 2 return as they were.
    mats = renderer->materials;
    mats[static_cast<std::size_t>(MaterialLayerNumber)] = materialToRender[static_cast<std::size_t>(index)];
    renderer->setMaterials(mats);
}

void LoadPlayer::reflect(Registry& registry) {
    registry.add<LoadPlayer>("LoadPlayer")
        .field("isMaterial", &LoadPlayer::isMaterial)
        .field("isSkinMesh", &LoadPlayer::isSkinMesh)
        .field("MaterialLayerNumber", &LoadPlayer::MaterialLayerNumber)
        .field("materialToRender", &LoadPlayer::materialToRender)
        .field("objectsToRender", &LoadPlayer::objectsToRender)
        .field("mats", &LoadPlayer::mats)
        .op("loadObject", &LoadPlayer::loadObject)
        .op("loadMaterial", &LoadPlayer::loadMaterial);
}

}  // namespace bp
