// LoadPlayer: shows the character the player chose in the shop
// (GameConstants::activeCharacter, 1-based, shop order), once, when it starts:
// either by showing one of several whole models, or by putting one of several
// materials into one slot of this object's MeshRenderer.
// Scene fields:
//   isMaterial           false: choose among objectsToRender; true: among materialToRender. Default false
//   isSkinMesh           whether the renderer is a skinned one; our characters are rigid
//                        primitives under a rig, so both forms use this object's
//                        MeshRenderer. Default false
//   MaterialLayerNumber  the MeshRenderer slot that is replaced. Default 0
//   materialToRender     material names, one per character. Default none
//   objectsToRender      models, one per character. Default none
// The scene must hold one entry per character the shop can set; an index outside the
// arrays or the renderer's slots changes nothing and is reported in the log.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class LoadPlayer : public Component {
public:
    bool isMaterial = false;
    bool isSkinMesh = false;
    int MaterialLayerNumber = 0;
    std::vector<std::string> materialToRender;
    std::vector<Ref<Object>> objectsToRender;

    void loadObject();
    void loadMaterial();

    // The working copy of the renderer's material list from the last loadMaterial.
    const std::vector<std::string>& workingMaterials() const { return mats; }

    static void reflect(Registry& registry);

protected:
    void onStart() override;

private:
    std::vector<std::string> mats;
};

}  // namespace bp
