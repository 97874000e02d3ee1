// ObjectiveBox: a panel with one line of text about the current objective, shown and
// hidden by the scene's controls.
// Scene fields:
//   objText   UiText that shows the line. Default none
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;
class UiText;

class ObjectiveBox : public Component {
public:
    Ref<UiText> objText;

    // Shows the panel's own object with `textToShow` on it.
    void showObjBox(const std::string& textToShow);
    void hideObjBox();

    static void reflect(Registry& registry);
};

}  // namespace bp
