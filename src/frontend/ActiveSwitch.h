// ActiveSwitch: lets a button show or hide the object it sits on (a notice's
// close button, a panel opened from a tab) where no component of the scene has
// an operation for it. No fields.
#pragma once

#include "platform/core/Component.h"

namespace bp {

class Registry;

class ActiveSwitch : public Component {
public:
    void setActive(bool active);
    void show() { setActive(true); }
    void hide() { setActive(false); }

    static void reflect(Registry& registry);
};

}  // namespace bp
