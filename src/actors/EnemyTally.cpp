/*
 * Gives each standing fighter it finds a slot in tracked_ and paints the pip of the same index
 * from it. look() only appends, so a fallen fighter keeps his slot and dims in place, while show()
 * repaints every frame between the slower scans.
 */
#include "actors/EnemyTally.h"

#include "actors/Fighters.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiImage.h"

namespace bp {

namespace {
// A scan goes over the whole town: not every frame.
constexpr double kLookEverySec = 1.0;
}  // namespace

void EnemyTally::onEnable() {
    tracked_.resize(pips.size());
    look();
    show();
}

void EnemyTally::look() {
    // Set before the early return, so a full tally also waits a second before asking again.
    nextLook_ = scene().now() + kLookEverySec;
    if (found_ >= static_cast<int>(tracked_.size())) return;
    scene().forEachObject([&](Object& o) {
        // Checked again per object because found_ grows during the walk: with 3 pips and 5
        // fighters, the first 3 met get them.
        if (found_ >= static_cast<int>(tracked_.size()) || !standingFighter(o)) return;
        for (int i = 0; i < found_; ++i)
            if (tracked_[static_cast<std::size_t>(i)].get() == &o) return;
        tracked_[static_cast<std::size_t>(found_++)] = &o;
    });
}

// Counts only those still up, whereas fighters() includes the fallen.
int EnemyTally::standing() const {
    int n = 0;
    for (int i = 0; i < found_; ++i)
        if (const Object* o = tracked_[static_cast<std::size_t>(i)].get(); o && standingFighter(*o)) ++n;
    return n;
}

void EnemyTally::show() {
    if (Object* l = label.get(); l && l->activeSelf() != (found_ > 0)) l->setActive(found_ > 0);
    for (std::size_t i = 0; i < pips.size(); ++i) {
        Object* pip = pips[i].get();
        if (!pip) continue;
        // With 5 pips and 3 found, pips 0 to 2 show and 3 and 4 are hidden.
        const bool counted = static_cast<int>(i) < found_;
        if (pip->activeSelf() != counted) pip->setActive(counted);
        if (!counted) continue;
        // A body that has been taken away is down too: its reference is empty.
        const Object* f = tracked_[i].get();
        if (UiImage* img = pip->getComponent<UiImage>()) img->color = f && standingFighter(*f) ? upColor : downColor;
    }
}

void EnemyTally::onUpdate(float) {
    if (scene().now() >= nextLook_) look();
    show();
}

void EnemyTally::reflect(Registry& registry) {
    using E = EnemyTally;
    registry.add<E>("EnemyTally")
        .field("pips", &E::pips)
        .field("label", &E::label)
        .field("upColor", &E::upColor)
        .field("downColor", &E::downColor)
        .op("fighters", &E::fighters)
        .op("standing", &E::standing);
}

}  // namespace bp
