/*
 * Shows and hides a panel by switching the component's own object on and off. Without objText the
 * panel still opens, and hiding leaves its text unchanged.
 */
#include "mission/ObjectiveBox.h"

#include "platform/core/Registry.h"
#include "platform/ui/UiText.h"

namespace bp {

void ObjectiveBox::showObjBox(const std::string& textToShow) {
    object().setActive(true);
    if (objText) objText->setText(textToShow);
}

void ObjectiveBox::hideObjBox() { object().setActive(false); }

void ObjectiveBox::reflect(Registry& registry) {
    registry.add<ObjectiveBox>("ObjectiveBox")
        .field("objText", &ObjectiveBox::objText)
        .op("showObjBox", &ObjectiveBox::showObjBox)
        .op("hideObjBox", &ObjectiveBox::hideObjBox);
}

}  // namespace bp
