// MyTest: tells the log when the panel it sits on comes and goes ("Screen
// Enabled" / "Screen Disabled"). No fields.
#pragma once

#include "platform/core/Component.h"

namespace bp {

class Registry;

class MyTest : public Component {
public:
    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace bp
