// StraightTraffic: keeps a vehicle upright. Every frame its local pitch and roll are
// cleared and its heading (local yaw) kept. No fields.
#pragma once

#include "platform/core/Component.h"

namespace bp {

class Registry;

class StraightTraffic : public Component {
public:
    static void reflect(Registry& registry);

protected:
    void onUpdate(float dt) override;
};

}  // namespace bp
