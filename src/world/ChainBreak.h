// ChainBreak: fails the level when the breakable joint on its object tears (a chain
// that must hold): it raises GameConstants::isLevelFail, which the gameplay flow turns
// into the failure panel on its next frame. No fields; the object carries the Joint.
#pragma once

#include "platform/core/Component.h"

namespace bp {

class Registry;

class ChainBreak : public Component {
public:
    static void reflect(Registry& registry);

protected:
    void onJointBreak(float force) override;
};

}  // namespace bp
