// SelectVehicle: shows the large vehicle when GameConstants::activeCharacter is 1
// and the small one for any other value, once, when it starts.
// Scene fields: largeCar, smallCar (objects, default none).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class SelectVehicle : public Component {
public:
    Ref<Object> largeCar;
    Ref<Object> smallCar;

    static void reflect(Registry& registry);

protected:
    void onStart() override;
};

}  // namespace bp
