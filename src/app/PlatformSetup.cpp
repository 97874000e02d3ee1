#include "app/PlatformSetup.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/services/AdsTypes.h"
#include "platform/core/Links.h"
#include "platform/services/SystemBrowser.h"
#include "platform/ui/FrameStats.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace bp {

std::string navCacheDirBeside(const std::string& prefsPath) {
    if (prefsPath.empty()) return {};
    const std::size_t slash = prefsPath.find_last_of('/');
    return (slash == std::string::npos ? std::string() : prefsPath.substr(0, slash + 1)) + "navmesh-cache";
}

void registerPlatformTypes(Registry& registry) {
    registerPhysicsTypes(registry);
    registerNavTypes(registry);
    registerRenderTypes(registry);
    registerAnimTypes(registry);
    registerAudioTypes(registry);
    registerUiTypes(registry);
    registerAdsTypes(registry);
}

void installPlatform(Engine& engine, const PlatformOptions& options) {
    // Systems run in the order added, within each phase of the frame.
    auto input = std::make_unique<InputSystem>();
    // Controllers come with the window: SDL only reports them once its
    // controller subsystem is up, and headless runs read none.
    std::string error;
    if (options.window && !input->openControllers(error))
        engine.log().warning("input: no game controllers: " + error);
    auto ui = std::make_unique<UiSystem>();
    auto ads = std::make_unique<LocalAdsClient>(engine, LocalAdsOptions{options.adsOffline});
    UiSystem* uiPtr = ui.get();
    LocalAdsClient* adsPtr = ads.get();
    // A finger on a full-screen test advertisement must not press the game's
    // buttons beneath it.
    ui->setInputBlocker([adsPtr] { return adsPtr->coversScreen(); });
    // The close button of a test advertisement is pressed by the same finger the
    // UI sees, touch or mouse, where it really is in this frame.
    InputSystem* inputPtr = input.get();
    ads->setPointerSource([inputPtr](LocalAdsClient::PointerState& state) {
        // The input system brings the fingers into the frame first, whichever
        // system asks.
        for (const Finger& f : inputPtr->fingers()) {
            state.down = f.down;
            state.began = f.began;
            state.ended = f.ended;
            state.downAt = f.downPosition;
            state.at = f.position;
            return true;
        }
        return false;
    });
    // Native advertisements sit where their view is laid out on the canvas.
    ads->setViewPlacer([uiPtr, &engine](const Object& o, Vec2& min, Vec2& max) {
        UiScreenRect r;
        if (!uiPtr->screenRect(engine, o, r)) return false;
        min = r.min;
        max = r.max;
        return true;
    });

    if (options.openLinks) {
        if (options.browser) engine.links().setOpener(options.browser);
        else installSystemBrowser(engine.links());
    }

    engine.addSystem(std::move(input));
    engine.addSystem(std::move(ui));
    engine.addSystem(std::make_unique<PhysicsWorld>());
    auto nav = std::make_unique<NavigationSystem>();
    nav->setCache(NavMeshCache(options.navCacheDir));
    // Agents are watched from the active cameras (headless runs keep them too), so
    // those far from every camera may be stepped less often.
    nav->setViewpointSource([](Engine& e, std::vector<Vec3>& at) {
        if (RenderSystem* render = e.system<RenderSystem>())
            for (const Camera* c : render->camerasInOrder()) at.push_back(c->transform().position());
    });
    engine.addSystem(std::move(nav));
    engine.addSystem(std::make_unique<AnimationSystem>());
    engine.addSystem(std::make_unique<AudioSystem>(options.window != nullptr, options.clips));
    auto render = std::make_unique<RenderSystem>(options.window);
    const RenderSystem* renderPtr = render.get();
    // Nothing shows through a full-screen advertisement: the picture beneath it is not
    // drawn, so a frame costs the same on a slow renderer whatever the scene is.
    render->setCoverQuery([adsPtr] { return adsPtr->coversScreen(); });
    engine.addSystem(std::move(render));
    engine.addSystem(std::move(ads));

    // Last, so it is drawn over the advertisements and reads the frame just drawn.
    auto stats = std::make_unique<FrameStats>();
    stats->setShown(options.showFrameStats);
    stats->setCountsSource([renderPtr] {
        const RenderStats& s = renderPtr->stats();
        return FrameStats::RenderCounts{s.drawCalls, s.triangles};
    });
    stats->setKeepClear([adsPtr, &engine](UiScreenRect& r) { return adsPtr->bannerRect(engine.screenSize(), r.min, r.max); });
    engine.addSystem(std::move(stats));
}

}  // namespace bp
