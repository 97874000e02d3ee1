// scenefmt: writes scene, prefab and material files in the layout of SceneFormat.h
// (usage in FormatCommand.h).
#include <iostream>
#include <string>
#include <vector>

#include "FormatCommand.h"

int main(int argc, char** argv) {
    return bp::tools::runFormatCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
