/*
 * Keeps one amount and draws it as an image fill and a percentage. The amount comes from a
 * followed load, which has precedence while it is held, or from a timed fill at constant speed.
 * Both ways of starting redraw at once; after that onUpdate moves the amount and redraws.
 */
#include "frontend/RadialLoadingBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace bp {

void RadialLoadingBar::follow(std::shared_ptr<AsyncSceneLoad> load) {
    // Shared ownership keeps the load object alive while the bar follows it; fillOver lets go of
    // it.
    load_ = std::move(load);
    show();
}

void RadialLoadingBar::fillOver(float seconds) {
    // Dropped because onUpdate prefers a held load, and the timed fill would then not advance.
    load_.reset();
    currentAmount = 0.f;
    // Five seconds give 0.2 per second. Zero or negative seconds give speed 0, which leaves the
    // bar empty and avoids the division.
    speed = seconds > 0.f ? 1.f / seconds : 0.f;
    show();
}

void RadialLoadingBar::onEnable() { show(); }

void RadialLoadingBar::onUpdate(float dt) {
    if (load_) currentAmount = load_->isDone() ? 1.f : load_->progress();
    else if (speed > 0.f) currentAmount = std::min(1.f, currentAmount + speed * dt);
    show();
}

void RadialLoadingBar::show() {
    const float amount = std::clamp(currentAmount, 0.f, 1.f);
    if (Object* bar = loadingBar.get())
        if (auto* image = bar->getComponent<UiImage>()) image->fillAmount = amount;
    if (UiText* t = percentText.get()) {
        // Whole percents only, and the text is rebuilt only when the number moves.
        // The small allowance keeps a wait's summed steps from showing 49% at the half.
        const int percent = static_cast<int>(std::floor(amount * 100.f + 1e-3f));
        if (percent != shownPercent_) {
            shownPercent_ = percent;
            t->setText(std::to_string(percent) + "%");
        }
    }
}

void RadialLoadingBar::reflect(Registry& r) {
    using B = RadialLoadingBar;
    r.add<B>("RadialLoadingBar")
        .field("loadingBar", &B::loadingBar)
        .field("currentAmount", &B::currentAmount)
        .field("speed", &B::speed)
        .field("percentText", &B::percentText)
        .op("fillOver", &B::fillOver);
}

}  // namespace bp
