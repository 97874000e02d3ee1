// EnemyTally: the HUD's count of the level's fighters (its pursuers and gunmen), one
// pip each, lit while that fighter is up and dimmed once it is down, so a player sees
// how many are left to stop. With its label it shows only on a level with fighters.
// It looks for them when the HUD comes on (after the level's opening) and once a
// second after, for fighters a level brings in later; each found keeps its pip.
// Scene fields:
//   pips       the pip objects, each with a UiImage; a level's fighters beyond their
//              number go uncounted. Default none
//   label      object shown with the pips (their name on screen). Default none
//   upColor    RGBA of a pip whose fighter is up. Default [0.92, 0.22, 0.18, 0.95]
//   downColor  RGBA of one whose fighter is down. Default [0.25, 0.25, 0.28, 0.6]
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class EnemyTally : public Component {
public:
    std::vector<Ref<Object>> pips;
    Ref<Object> label;
    Color upColor{0.92f, 0.22f, 0.18f, 0.95f};
    Color downColor{0.25f, 0.25f, 0.28f, 0.6f};

    int fighters() const { return found_; }
    int standing() const;

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onUpdate(float dt) override;

private:
    void look();
    void show();

    std::vector<Ref<Object>> tracked_;  // one a pip, in the pips' order
    int found_ = 0;
    double nextLook_ = 0.0;
};

}  // namespace bp
