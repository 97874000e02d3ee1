// PostProcessLayer: the per-camera switch of post-processing. Put it on a camera's
// object; disabling the component (the settings screen does, in light mode) draws
// that camera without the post-processing volume. It has no fields of its own; a
// camera without a layer follows its own postProcessing flag alone.
#pragma once

#include "platform/core/Component.h"

namespace bp {

class Registry;

class PostProcessLayer : public Component {
public:
    static void reflect(Registry& r);
};

}  // namespace bp
