// The program: command line to engine, then the game loop or a scenario script.
#pragma once

#include <string>
#include <vector>

namespace bp {

// Returns the process exit code.
int runApp(const std::vector<std::string>& args);

}  // namespace bp
