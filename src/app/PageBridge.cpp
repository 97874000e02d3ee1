#include "app/PageBridge.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiSystem.h"
#include "state/GameConstants.h"

namespace bp {

namespace {
Engine* gEngine = nullptr;
}

void pageAttach(Engine* engine) { gEngine = engine; }

void pagePublishFrame(const Engine& engine, long frame) {
    // clang-format off
    EM_ASM({
        var b = window.brightpath;
        if (!b) return;
        b.started = true;
        b.frames = $0;
        b.timeScale = $1;
        b.scene = UTF8ToString($2);
        b.level = $3;
        b.time = $4;
    }, frame, engine.timeScale(), engine.sceneName().c_str(), GameConstants::activeLevel, engine.clock().unscaledNow);
    // clang-format on
}

}  // namespace bp

// Where the named button would be pressed, in the canvas's pixels: 1 with x and y
// in `out`, 0 when there is no such button or a player could not press it now.
extern "C" EMSCRIPTEN_KEEPALIVE int bp_page_tap_point(const char* name, float* out) {
    using namespace bp;
    if (!gEngine || !name) return 0;
    auto* ui = gEngine->system<UiSystem>();
    Object* object = gEngine->scene().find(name);
    if (!ui || !object) return 0;
    Vec2 point(0.f);
    std::string error;
    if (!ui->tapPoint(*object, point, error)) return 0;
    out[0] = point.x;
    out[1] = point.y;
    return 1;
}

// The middle of any active UI element (the stick, a panel) in the canvas's pixels.
extern "C" EMSCRIPTEN_KEEPALIVE int bp_page_ui_centre(const char* name, float* out) {
    using namespace bp;
    if (!gEngine || !name) return 0;
    auto* ui = gEngine->system<UiSystem>();
    Object* object = gEngine->scene().find(name);
    UiScreenRect rect;
    if (!ui || !object || !ui->screenRect(*gEngine, *object, rect)) return 0;
    out[0] = rect.centre().x;
    out[1] = rect.centre().y;
    return 1;
}

// Where the named object of the scene stands (x, y, z in metres).
extern "C" EMSCRIPTEN_KEEPALIVE int bp_page_position(const char* name, float* out) {
    using namespace bp;
    Object* object = gEngine && name ? gEngine->scene().find(name) : nullptr;
    if (!object) return 0;
    const Vec3 p = object->transform().position();
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    return 1;
}

// The page is being hidden or closed: what the game has written but not saved is
// saved now, as the desktop game does at an orderly quit (a tab gets no other).
extern "C" EMSCRIPTEN_KEEPALIVE void bp_page_save() {
    if (bp::gEngine && bp::gEngine->prefs().dirty()) bp::gEngine->prefs().save();
}

#else

namespace bp {
void pageAttach(Engine*) {}
void pagePublishFrame(const Engine&, long) {}
}  // namespace bp

#endif
