// BgSoundController: keeps exactly one background-music object alive, whatever scene
// is loaded. The first one created marks its object to survive scene loads and stays
// `instance`; a later scene's own copy is switched off and destroyed in its creation
// step, so the tune playing is neither doubled nor restarted by a scene change. The
// gameplay flow and the settings find the music by its tag "Music". The object must
// stand at the root of its scene to be kept. No scene fields.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class BgSoundController : public Component {
public:
    // The music object that survives scene loads; empty until the first is created,
    // and again once it is destroyed (an engine shut down in a test, say).
    static BgSoundController* Instance() { return instance.get(); }

    static void reflect(Registry& registry);

protected:
    void onCreate() override;

private:
    static Ref<BgSoundController> instance;
    Component* instanceQuery() { return Instance(); }
};

}  // namespace bp
