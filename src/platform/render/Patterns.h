// The built-in texture patterns materials can name, made in code so the game ships
// no image files for its city: sRGB RGBA8 pixels, rows from the bottom up (the
// order the graphics API takes), with alpha as the glow mask where a pattern has
// lamps (the lit windows of "windows"), otherwise opaque.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace bp {

struct PatternImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// An empty image for a name that is not a pattern.
PatternImage makePattern(std::string_view name);

}  // namespace bp
