// PlatformSetup: puts the engine's services together for one run of the game: the
// component types of every platform layer, and the systems in the order the frame
// needs them (input before the UI reads fingers, physics before navigation, the 3D
// picture before the UI and the test advertisements drawn over it, the frame-time
// display over everything).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace bp {

class AudioClipBank;
class Engine;
class Registry;
class Window;

struct PlatformOptions {
    Window* window = nullptr;  // null: headless, nothing is drawn and no device is opened
    bool adsOffline = false;
    // Links go to the system browser (a windowed game); otherwise they are only
    // recorded, as headless and scripted runs want.
    bool openLinks = false;
    // The browser to hand them to; empty means the system's (installSystemBrowser,
    // platform/services).
    std::function<bool(const std::string& url, std::string& why)> browser;
    // The synthesized clips, when a run starts many engines (fuzzing, soaks) and should
    // make them once; null makes a fresh bank.
    std::shared_ptr<const AudioClipBank> clips;
    // Where baked navigation meshes are kept between runs; empty bakes every time.
    std::string navCacheDir;
    // The frame-time display is up from the first frame (--show-fps); F3 toggles it.
    bool showFrameStats = false;
};

// The navigation cache's folder beside the preferences file: the user's data
// folder is the one place that is written for both the installed game and a
// build, and it is the player's own, so nothing is shared between users.
std::string navCacheDirBeside(const std::string& prefsPath);

void registerPlatformTypes(Registry& registry);
void installPlatform(Engine& engine, const PlatformOptions& options);

}  // namespace bp
