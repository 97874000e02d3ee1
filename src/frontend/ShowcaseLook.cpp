/*
 * Resolves which look the figure wears, then renames its materials to match. onCreate writes the
 * result back to `look`, so the field tells what was shown even after a fallback. onStart handles
 * the hover apart from this, once the particle systems exist.
 */
#include "frontend/ShowcaseLook.h"

#include <algorithm>

#include "frontend/CharacterSelection.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "state/GameConstants.h"

namespace bp {

// A number outside 1..looks and a chosen hero not owned both fall back to 1: with looks at 4, a 5
// gives 1. The range test comes first, so owned() is asked only about numbers in range.
int ShowcaseLook::shownLook() const {
    const int n = useActiveCharacter ? GameConstants::activeCharacter : look;
    if (n < 1 || n > looks) return 1;
    if (useActiveCharacter && !CharacterSelection::owned(engine().prefs(), n)) return 1;
    return n;
}

void ShowcaseLook::onCreate() {
    const int n = shownLook();
    look = n;
    if (n > 1) {
        const std::string suffix = std::to_string(n);
        std::vector<MeshRenderer*> renderers;
        object().getComponentsInChildren<MeshRenderer>(renderers, true);
        for (MeshRenderer* r : renderers) {
            // Edited as a copy, so unmatched slots keep their name and place when the whole list
            // is set.
            std::vector<std::string> names = r->materials;
            for (std::string& name : names)
                if (std::find(materials.begin(), materials.end(), name) != materials.end()) name += suffix;
            r->setMaterials(std::move(names));
        }
    }
}

void ShowcaseLook::onStart() {
    // At start, when the particle systems below have all been created.
    if (hover) {
        if (auto* anim = getComponent<Animator>()) anim->setBool("Fly", true);
        std::vector<ParticleSystem*> jets;
        object().getComponentsInChildren<ParticleSystem>(jets, true);
        for (ParticleSystem* p : jets) p->play();
    }
}

void ShowcaseLook::reflect(Registry& r) {
    r.add<ShowcaseLook>("ShowcaseLook")
        .field("look", &ShowcaseLook::look)
        .field("useActiveCharacter", &ShowcaseLook::useActiveCharacter)
        .field("looks", &ShowcaseLook::looks)
        .field("materials", &ShowcaseLook::materials)
        .field("hover", &ShowcaseLook::hover);
}

}  // namespace bp
