// The command line of build/brightpath.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bp {

struct CommandLine {
    bool headless = false;
    bool window = false;       // with --script: play the script in a real window
    bool fullscreen = false;
    int windowWidth = 1280;    // --window-size WxH
    int windowHeight = 720;
    bool help = false;
    std::string scene = "MainMenu";
    std::string prefsPath;     // "" = the per-user file (or a fresh one for scripts)
    std::uint32_t seed = 1;
    std::optional<long> frames;
    std::string script;
    std::string screenshot;    // PNG written after the last frame (needs --frames)
    bool adsOffline = false;   // --ads offline: no advertisement ever becomes ready
};

// Parses argv; on a bad option or value returns nullopt and says why in `error`.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* usageText();

}  // namespace bp
