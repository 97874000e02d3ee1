// SirenScript: a four-lamp siren that lights its lamps one after another, 0.1 s each
// (a period of 0.4 s), from the moment it starts for as long as it lives.
// Scene fields:
//   siren   the four lamp objects, entries 0 to 3. Default empty (a missing lamp is skipped)
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class SirenScript : public Component {
public:
    std::vector<Ref<Object>> siren;

    static constexpr float kStepSec = 0.1f;

    void first();
    void second();
    void third();
    void fourth();

    static void reflect(Registry& registry);

protected:
    void onStart() override;

private:
    // Lights lamp `lit` and puts the other three out.
    void light(int lit);
};

}  // namespace bp
