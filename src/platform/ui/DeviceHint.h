// DeviceHint: a help text that names the controls of the device in the player's
// hands. It writes one of its three texts into the UiText on its object when it comes
// up, and again whenever the player changes device while it is shown.
//   keysText   with keys and mouse (and until anything else is seen). Default "".
//   touchText  on a touch screen. Default "".
//   padText    with a game controller. Default "".
// An empty text leaves what the UiText already says.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Input.h"

namespace bp {

class Registry;

class DeviceHint : public Component {
public:
    std::string keysText;
    std::string touchText;
    std::string padText;

    // The device the text was last chosen for.
    InputDevice shownFor() const { return shownFor_; }

    static void reflect(Registry& registry);

protected:
    void onEnable() override { choose(); }
    void onUpdate(float dt) override;

private:
    void choose();
    InputDevice shownFor_ = InputDevice::KeysAndMouse;
};

}  // namespace bp
