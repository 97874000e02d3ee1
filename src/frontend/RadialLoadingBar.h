// RadialLoadingBar: the round bar of a loading overlay. It shows `currentAmount`
// (0..1) as the filled share of the image on `loadingBar`, and a percentage in
// `percentText` when the scene gives one. What fills it is the load itself: a
// followed asynchronous scene load sets the amount to the load's progress every
// frame; a timed wait (the native-advertisement wait) fills it at `speed` per
// second of game time.
// Scene fields:
//   loadingBar     object whose UiImage is the bar (its fillAmount is set). Default none
//   currentAmount  share shown, 0..1. Default 0
//   speed          fill per second while no load is followed. Default 0 (stands still)
//   percentText    UiText for "NN%". Default none
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class AsyncSceneLoad;
class Registry;
class UiText;

class RadialLoadingBar : public Component {
public:
    Ref<Object> loadingBar;
    float currentAmount = 0.f;
    float speed = 0.f;
    Ref<UiText> percentText;

    // From now on the bar shows this load's progress (1 once it is done).
    void follow(std::shared_ptr<AsyncSceneLoad> load);
    // Starts empty and fills in `seconds` of game time.
    void fillOver(float seconds);

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onUpdate(float dt) override;

private:
    void show();

    std::shared_ptr<AsyncSceneLoad> load_;
    int shownPercent_ = -1;
};

}  // namespace bp
