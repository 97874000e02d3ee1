// StandDown: keeps objects that are not its level's switched off for as long as it is
// active: level 9 closes lanes of the main avenue for roadworks, so the town's cars
// whose paths run up those lanes (and would drive through the barriers) are kept off
// the road while it plays. Switched off, the level gives them back as they were.
// Scene fields:
//   objects   the objects kept switched off. Default none
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class StandDown : public Component {
public:
    std::vector<Ref<Object>> objects;

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    std::vector<Ref<Object>> stoodDown_;
};

}  // namespace bp
