/*
 * Dresses the promotion buttons once at start by copying appearance values from the icons, and
 * turns a one-based promotion number into a store page address. Buttons, icons and links are
 * parallel lists matched by index, and they may differ in length.
 */
#include "frontend/Marketing.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Links.h"
#include "platform/ui/UiImage.h"
#include "state/StoreLinks.h"

namespace bp {

namespace {
constexpr int kPromotions = 3;
}

void Marketing::onStart() {
    Log& log = engine().log();
    log.write("asdf");
    for (std::size_t i = 0; i < icons.size(); ++i) {
        log.write(std::to_string(i));
        const UiImage* icon = icons[i].get();
        // An icon without a button at its index gives null here, and the pair is skipped below.
        Object* button = i < buttons.size() ? buttons[i].get() : nullptr;
        UiImage* image = button ? button->getComponent<UiImage>() : nullptr;
        if (!icon || !image) continue;
        image->sprite = icon->sprite;
        image->color = icon->color;
        image->cornerRadius = icon->cornerRadius;
        image->lineWidth = icon->lineWidth;
        image->angle = icon->angle;
    }
}

void Marketing::marketingLink(int val) {
    // Checked before the subtraction, so the cast to an unsigned index never sees a negative
    // number; 2 becomes index 1.
    if (val < 1 || val > kPromotions) {
        engine().log().write("MarketingLink Default");
        return;
    }
    const std::size_t i = static_cast<std::size_t>(val - 1);
    // A scene with fewer identifiers than promotions opens nothing for the missing ones.
    if (i >= links.size()) return;
    engine().links().open(std::string(store_links::kAppDetailsPrefix) + links[i]);
}

void Marketing::reflect(Registry& r) {
    r.add<Marketing>("Marketing")
        .field("buttons", &Marketing::buttons)
        .field("icons", &Marketing::icons)
        .field("links", &Marketing::links)
        .op("marketingLink", &Marketing::marketingLink);
}

}  // namespace bp
