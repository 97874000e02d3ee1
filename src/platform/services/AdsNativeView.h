// AdsNativeView: the area of a scene object where the advertising client draws a
// native advertisement. The game enables the view and asks the client to show a
// placement in it; nothing is drawn while the view is disabled or its object
// inactive. Scene fields: `anchorMin`, `anchorMax` (the area's top-left and
// bottom-right corners as fractions of the screen, x right and y down; defaults
// (0.15, 0.2) and (0.85, 0.8)), used unless the app places the view by its UI
// rectangle. The component starts enabled unless the scene says otherwise.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bp {

class Registry;

class AdsNativeView : public Component {
public:
    Vec2 anchorMin{0.15f, 0.2f};
    Vec2 anchorMax{0.85f, 0.8f};

    // Whether the client may draw into it now.
    bool visible() const { return isActiveAndEnabled(); }

    static void reflect(Registry& registry);

private:
    // Scripts and buttons switch the view the way the game does.
    void enableView() { setEnabled(true); }
    void disableView() { setEnabled(false); }
};

}  // namespace bp
