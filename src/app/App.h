// The program: command line to engine, then the game loop or a scenario script.
#pragma once

#include <string>
#include <vector>

namespace bp {

struct CommandLine;
struct PlatformOptions;
class Window;

// What the platform gets for this command line and window (null: headless): only a
// windowed game opens links in the system browser; scripts, even in a window, and
// headless runs record them.
PlatformOptions platformOptionsFor(const CommandLine& cl, Window* window);

// Returns the process exit code.
int runApp(const std::vector<std::string>& args);

}  // namespace bp
