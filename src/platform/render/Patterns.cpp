/*
 * Draws the built-in textures pixel by pixel, with no files and no stored state. makePattern picks
 * a drawing function by name; each one fills a Canvas of fixed size and moves its image out. All
 * variation comes from integer hashes of pixel or cell coordinates, either directly through hash01
 * or smoothed by valueNoise, so a given name gives the same pixels on every call. The repeating
 * parts divide the image size evenly and noise lattices wrap at its edge, which keeps the textures
 * seamless when tiled.
 */
#include "platform/render/Patterns.h"

#include <algorithm>
#include <cmath>

namespace bp {

namespace {

// A fixed integer hash, so every run and build draws the same lit windows.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t salt = 0) {
    // Unsigned arithmetic wraps on overflow, which the mixing relies on; signed integers would
    // make it undefined. A different salt gives an unrelated value for the same cell.
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Keeps the low 24 bits, which a float holds exactly, and divides by their maximum, so the result
// runs from 0 to 1 with both ends possible.
float hash01(std::uint32_t x, std::uint32_t y, std::uint32_t salt = 0) {
    return static_cast<float>(hash(x, y, salt) & 0xffffffu) / static_cast<float>(0xffffff);
}

// Smooth value noise with a period of `period` cells, so the texture tiles.
float valueNoise(float x, float y, int period, std::uint32_t salt) {
    // floor rather than a plain cast, so a negative coordinate still lands in the cell below it
    // and the fractions stay within 0 to 1.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // Wraps lattice points into 0..period-1; the second modulo is for negative indices. With
    // period 8, point 8 reads point 0 and point -1 reads point 7. To tile, callers pass a period
    // equal to the image size in cells: 128 pixels at 8 per cell need 16.
    const auto at = [&](int i, int j) {
        return hash01(static_cast<std::uint32_t>(((i % period) + period) % period),
                      static_cast<std::uint32_t>(((j % period) + period) % period), salt);
    };
    // The smoothstep weights have zero slope at 0 and 1, so neighbouring cells join without
    // visible creases.
    const float sx = fx * fx * (3.f - 2.f * fx), sy = fy * fy * (3.f - 2.f * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Image under construction, allocated at four bytes per pixel and starting as opaque white.
struct Canvas {
    PatternImage img;
    Canvas(int w, int h) {
        img.width = w;
        img.height = h;
        img.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
    }
    // Does no bounds check: x and y must lie inside the image. Channels are clamped to 0..1 and
    // rounded, so 0.75 becomes 191. Alpha defaults to opaque.
    void set(int x, int y, float r, float g, float b, float a = 1.f) {
        std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                                     static_cast<std::size_t>(x)) * 4];
        const auto q = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
        p[0] = q(r);
        p[1] = q(g);
        p[2] = q(b);
        p[3] = q(a);
    }
};

PatternImage checker() {
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Squares are 8 pixels wide, eight to a side; the even count keeps the alternation
            // intact across a repeat.
            const float v = ((x / 8 + y / 8) % 2) ? 1.f : 0.75f;
            c.set(x, y, v, v, v);
        }
    // The image is a member of a local, which a return does not move by itself; without std::move
    // all the pixels would be copied.
    return std::move(c.img);
}

// Four floors of four windows per repeat. The alpha channel marks the lit panes,
// about a third of them, so a facade at dusk has a scatter of warm lights.
PatternImage windows() {
    constexpr int kSize = 256, kCell = kSize / 4;
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // cx and cy name the window and seed its hashes, so a whole pane shares one state; lx
            // and ly are the position inside its 64-pixel cell.
            const int cx = x / kCell, cy = y / kCell;
            const int lx = x % kCell, ly = y % kCell;
            const float grain = 0.04f * (valueNoise(x / 8.f, y / 8.f, kSize / 8, 3) - 0.5f);
            // Alpha starts at 0, no glow, and only a lit pane raises it.
            float r = 0.86f + grain, g = 0.84f + grain, b = 0.8f + grain, a = 0.f;
            // The pane covers lx 14..49 and ly 16..53. The sill sits directly below it, and the
            // mullion is the two middle columns, 31 and 32. The mullion is part of the pane, so it
            // has to be tested first below.
            const bool pane = lx >= 14 && lx < kCell - 14 && ly >= 16 && ly < kCell - 10;
            const bool sill = lx >= 11 && lx < kCell - 11 && ly >= 12 && ly < 16;
            const bool mullion = pane && (lx == kCell / 2 || lx == kCell / 2 - 1);
            if (sill) {
                r = g = b = 0.95f;
            } else if (mullion) {
                r = g = b = 0.3f;
            } else if (pane) {
                const float lit = hash01(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy), 11);
                // Reflections of the sky fade towards the top of each pane.
                const float t = static_cast<float>(ly - 16) / static_cast<float>(kCell - 26);
                if (lit < 0.38f) {
                    // A separate salt keeps the tint independent of the choice to light the pane;
                    // reusing lit would hold warm below 0.38.
                    const float warm = hash01(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy), 12);
                    r = 1.f;
                    g = 0.78f + 0.12f * warm;
                    b = 0.45f + 0.25f * warm;
                    // The glow is strongest at the foot of the pane, 1.0 at t = 0, and falls to
                    // about 0.76 in its top row.
                    a = 0.75f + 0.25f * (1.f - t);
                } else {
                    r = 0.16f + 0.1f * t;
                    g = 0.2f + 0.12f * t;
                    b = 0.27f + 0.15f * t;
                }
            }
            c.set(x, y, r, g, b, a);
        }
    return std::move(c.img);
}

PatternImage bricks() {
    constexpr int kSize = 128, kRow = 16, kBrick = 32;
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int row = y / kRow;
            // Odd rows move by half a brick. There are eight rows, an even number, so the bond
            // continues across the top and bottom edges.
            const int shifted = x + ((row % 2) ? kBrick / 2 : 0);
            // The modulo gives both halves of a brick cut by the image edge one shade: in an odd
            // row x = 120 shifts to 136, column 4, which wraps to 0, the same as x = 0.
            const int col = (shifted / kBrick) % (kSize / kBrick);
            const bool mortar = (y % kRow) < 2 || (shifted % kBrick) < 2;
            if (mortar) {
                c.set(x, y, 0.72f, 0.7f, 0.66f);
                continue;
            }
            const float v = hash01(static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row), 5);
            const float n = 0.06f * (valueNoise(x / 4.f, y / 4.f, kSize / 4, 6) - 0.5f);
            c.set(x, y, 0.62f + 0.15f * v + n, 0.3f + 0.08f * v + n, 0.24f + 0.05f * v + n);
        }
    return std::move(c.img);
}

constexpr int kAsphaltSize = 128;

// Shared by asphalt() and stripes(), which use the same size, so the bare half of the stripes
// matches the road pixel for pixel. The result lies between 0.25 and 0.43.
float asphaltShade(int x, int y) {
    const float fine = hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 7);
    const float coarse = valueNoise(x / 16.f, y / 16.f, kAsphaltSize / 16, 8);
    return 0.3f + 0.08f * coarse + 0.1f * (fine - 0.5f);
}

PatternImage asphalt() {
    Canvas c(kAsphaltSize, kAsphaltSize);
    for (int y = 0; y < kAsphaltSize; ++y)
        for (int x = 0; x < kAsphaltSize; ++x) {
            const float v = asphaltShade(x, y);
            c.set(x, y, v, v, v * 1.03f);
        }
    return std::move(c.img);
}

// Road paint: each repeat is a white bar (the left half) beside the bare asphalt it
// is painted on, so one thin box over the road draws a whole zebra crossing or a
// dashed lane line, the material's tiling giving the number of bars. A road material
// of the same colour shows through the gaps.
PatternImage stripes() {
    Canvas c(kAsphaltSize, kAsphaltSize);
    for (int y = 0; y < kAsphaltSize; ++y)
        for (int x = 0; x < kAsphaltSize; ++x) {
            if (x < kAsphaltSize / 2) {
                const float grain = hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 13);
                const float v = 0.93f + 0.04f * (grain - 0.5f);
                c.set(x, y, v, v, v * 0.98f);
            } else {
                const float v = asphaltShade(x, y);
                c.set(x, y, v, v, v * 1.03f);
            }
        }
    return std::move(c.img);
}

PatternImage tiles() {
    constexpr int kSize = 128, kTile = 32;
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool grout = (x % kTile) < 2 || (y % kTile) < 2;
            // Hashed by tile index, so a tile has one base shade, while fine varies from pixel to
            // pixel.
            const float v = hash01(static_cast<std::uint32_t>(x / kTile), static_cast<std::uint32_t>(y / kTile), 9);
            const float fine = 0.05f * (hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 10) - 0.5f);
            const float t = grout ? 0.55f : 0.8f + 0.08f * v + fine;
            c.set(x, y, t, t, t * 0.98f);
        }
    return std::move(c.img);
}

PatternImage noise() {
    constexpr int kSize = 128;
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The noise is centred on zero first, so the shade spans 0.6 to 1.0 around 0.8.
            const float v = 0.8f + 0.2f * (valueNoise(x / 8.f, y / 8.f, kSize / 8, 4) - 0.5f) * 2.f;
            c.set(x, y, v, v, v);
        }
    return std::move(c.img);
}

}  // namespace

// Names match exactly, including case. The image is drawn anew on each call, so a caller that
// needs it often should keep the result.
PatternImage makePattern(std::string_view name) {
    if (name == "checker") return checker();
    if (name == "windows") return windows();
    if (name == "bricks") return bricks();
    if (name == "asphalt") return asphalt();
    if (name == "stripes") return stripes();
    if (name == "tiles") return tiles();
    if (name == "noise") return noise();
    return {};
}

}  // namespace bp
