/*
 * Registers a two-point line's settings by name, gives its ends in world space, and lists the line
 * with the render system between onEnable and onDisable.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/RenderSystem.h"

namespace bp {

void LineRenderer::reflect(Registry& r) {
    r.add<LineRenderer>("LineRenderer")
        .field("start", &LineRenderer::start)
        .field("end", &LineRenderer::end)
        .field("width", &LineRenderer::width)
        .field("color", &LineRenderer::color)
        .field("intensity", &LineRenderer::intensity)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .op("show", &LineRenderer::show)
        .op("hide", &LineRenderer::hide);
}

void LineRenderer::setPosition(int index, const Vec3& p) {
    if (index == 0) start = p;
    else if (index == 1) end = p;
}

// The flag is read on each call, so flipping it reinterprets the stored points without converting
// them: (0, 0, 1) is a world position while it is true, a point in the object's space otherwise.
Vec3 LineRenderer::worldStart() const { return useWorldSpace ? start : transform().transformPoint(start); }
Vec3 LineRenderer::worldEnd() const { return useWorldSpace ? end : transform().transformPoint(end); }

void LineRenderer::onEnable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->add(*this);
}

void LineRenderer::onDisable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->remove(*this);
}

}  // namespace bp
