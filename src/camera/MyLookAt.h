// MyLookAt: keeps its object turned towards a target every frame, with the world's
// up as up. The gameplay scene's direction arrows carry it; whoever set their target
// last decides where they point.
// Scene fields:
//   target   object whose position is faced. Default none (the object keeps its turn)
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Object;
class Registry;

class MyLookAt : public Component {
public:
    Ref<Object> target;

    // Points every arrow of `arrows` that carries a MyLookAt at `target`; arrows
    // without one (or gone) are passed over.
    static void retarget(const std::vector<Ref<Object>>& arrows, Object* target);

    static void reflect(Registry& registry);

protected:
    void onUpdate(float dt) override;
};

}  // namespace bp
