// BackLightsEffect: two sets of lights that flash in turn, each set lit for
// `frequency` seconds, from the moment the component starts for as long as it lives.
// Entry i of `secondLights` is switched against entry i of `firstLights`; switching a
// light means switching its object (the lamp and whatever glows with it).
// Scene fields:
//   firstLights    Light list lit first. Default empty
//   secondLights   Light list lit second. Default empty
//   frequency      seconds each set stays lit. Default 0.5
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Light;
class Registry;

class BackLightsEffect : public Component {
public:
    std::vector<Ref<Light>> firstLights;
    std::vector<Ref<Light>> secondLights;
    float frequency = 0.5f;

    void showFirstLight();
    void showSecondLight();

    static void reflect(Registry& registry);

protected:
    void onStart() override;

private:
    void show(bool first);
};

}  // namespace bp
