// CoinCounter: shows the saved currency in the UiText on its object, in the same
// form as the settings panel's (whole values without decimals); the text is
// rebuilt only when the amount changes. No fields.
#pragma once

#include "platform/core/Component.h"

namespace bp {

class Registry;

class CoinCounter : public Component {
public:
    static void reflect(Registry& registry);

protected:
    void onEnable() override { shown_ = false; }
    void onUpdate(float dt) override;

private:
    float amount_ = 0.f;
    bool shown_ = false;
};

}  // namespace bp
