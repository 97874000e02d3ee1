// DirectionArrowAnim: three direction-marker arrows that light one after another,
// each for `interval` seconds, from the moment it starts for as long as it lives.
// Scene fields:
//   Arrows     the three arrow objects, entries 0 to 2. Default empty (a missing one is skipped)
//   interval   seconds each arrow stays lit. Default 0.7
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class DirectionArrowAnim : public Component {
public:
    std::vector<Ref<Object>> Arrows;
    float interval = 0.7f;

    void one();
    void two();
    void three();

    static void reflect(Registry& registry);

protected:
    void onStart() override;

private:
    void light(int lit);
};

}  // namespace bp
