// What the fuzz targets share: the libFuzzer entry points every target defines, a
// scratch folder that lives as long as the process, and the registry of every
// component type the game knows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace bp {

class Registry;

namespace fuzz {

// A fresh folder under $TMPDIR, removed when the process ends normally.
const std::string& scratchFolder();
// Writes `bytes` to `path` whole; aborts when it cannot, since a fuzz run that
// cannot write its own scratch files finds nothing.
void writeFile(const std::string& path, std::string_view bytes);
// With BP_FUZZ_SAY=1 in the environment, what a target made of each input goes to
// standard error: how to see that a seed reaches the code it is meant to.
void say(const std::string& line);
// Every platform and game type, registered once.
Registry& gameRegistry();

}  // namespace fuzz
}  // namespace bp
