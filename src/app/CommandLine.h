// The command line of build/brightpath.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bp {

struct CommandLine {
    bool headless = false;
    bool window = false;       // with --script or --autoplay: play in a real window
    bool fullscreen = false;
    int windowWidth = 1280;    // --window-size WxH
    int windowHeight = 720;
    bool help = false;
    std::string scene = "MainMenu";
    std::string prefsPath;     // "" = the per-user file (or a fresh one for scripts)
    std::uint32_t seed = 1;
    std::optional<long> frames;
    // Frames a second of game time for runs at a set rate (--frames, --script,
    // --autoplay); a played game is paced to it. --frame-jitter varies each frame
    // between half and twice 1/fps, from --seed.
    double fps = 60.0;
    bool fpsGiven = false;
    bool frameJitter = false;
    std::string script;
    std::optional<int> autoplay;  // --autoplay N: level 1..10, 0 free roam
    bool autoplayAll = false;     // --autoplay all
    std::string screenshot;    // PNG written after the last frame (needs --frames)
    bool adsOffline = false;   // --ads offline: no advertisement ever becomes ready
    bool verbose = false;      // every diagnostic line on the terminal, not only warnings and errors
    bool showFps = false;      // --show-fps: the frame-time display from the start (F3 toggles it)
};

// Parses argv; on a bad option or value returns nullopt and says why in `error`.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);
// The options, and where the log file of a run with the per-user preferences is.
std::string usageText();
// The log file of a run whose preferences live at `prefsPath`: brightpath.log beside them.
std::string logPathBeside(const std::string& prefsPath);
// What the words alone cannot show: a --prefs or --script that names something other
// than a file (a folder, a device, a pipe). False, with why.
bool checkFiles(const CommandLine& cl, std::string& error);

}  // namespace bp
