// makeicon: draws the game's desktop icon at build time, so the package ships no
// art that was made by hand or fetched: a dusk sky over a city skyline with the
// hero's round shield (gold, a teal boss, two white chevrons) in front of it.
//
//   makeicon OUT.png [SIZE]     SIZE in pixels, 16 to 1024, default 256
//
// Every pixel is the mean of 4 x 4 samples, so the edges are smooth at any size.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

struct Rgba {
    float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
};

Rgba mix(const Rgba& x, const Rgba& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba hex(unsigned rgb) {
    return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, 1.f};
}

constexpr float kPi = 3.14159265f;

// Even-odd test of a point against a polygon of `n` corners (x, y pairs).
bool inPolygon(float x, float y, const float* corner, int n) {
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const float xi = corner[2 * i], yi = corner[2 * i + 1], xj = corner[2 * j], yj = corner[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// Two chevrons pointing up, the mark of flight, centred on the shield.
bool inChevrons(float x, float y) {
    static constexpr float upper[] = {-0.12f, 0.0f, 0.f, -0.11f, 0.12f, 0.0f, 0.12f, 0.055f, 0.f, -0.055f, -0.12f, 0.055f};
    static constexpr float lower[] = {-0.12f, 0.08f, 0.f, -0.03f, 0.12f, 0.08f, 0.12f, 0.135f, 0.f, 0.025f, -0.12f, 0.135f};
    return inPolygon(x, y, upper, 6) || inPolygon(x, y, lower, 6);
}

// The icon at a point of the unit square (0..1, y down).
Rgba sample(float u, float v) {
    // A rounded square: transparent outside its corners.
    const float corner = 0.19f;
    const float cx = std::clamp(u, corner, 1.f - corner), cy = std::clamp(v, corner, 1.f - corner);
    if (std::hypot(u - cx, v - cy) > corner) return {};

    // Dusk: deep blue above, warm orange at the horizon.
    Rgba c = mix(hex(0x16224f), hex(0xf3904a), std::pow(v, 1.6f));

    // The skyline: towers of a few heights along the bottom, lit windows in some.
    const int column = static_cast<int>(u * 12.f);
    static constexpr std::array<float, 12> tops{0.70f, 0.62f, 0.74f, 0.55f, 0.66f, 0.78f,
                                                0.58f, 0.69f, 0.52f, 0.72f, 0.64f, 0.76f};
    if (v > tops[static_cast<std::size_t>(column)]) {
        c = hex(0x141a33);
        const float wx = std::fmod(u * 12.f, 1.f), wy = std::fmod(v * 40.f, 1.f);
        if (wx > 0.3f && wx < 0.7f && wy > 0.35f && wy < 0.75f && ((column * 7 + static_cast<int>(v * 40.f)) % 3 == 0))
            c = hex(0xffd27a);
    }

    // The shield in front: a dark gold rim, a gold face, a teal boss and the
    // white chevrons of flight over it.
    const float sx = u - 0.5f, sy = v - 0.44f;
    const float d = std::hypot(sx, sy);
    if (d < 0.31f) {
        if (d > 0.285f) c = hex(0x9c6b1e);
        else if (d > 0.2f) c = hex(0xf2c14e);
        else if (d > 0.185f) c = hex(0x9c6b1e);
        else c = hex(0x1d7f86);
        if (inChevrons(sx, sy + 0.01f)) c = hex(0xffffff);
        // A soft light from the upper left.
        const float light = std::clamp(0.5f - (sx + sy) * 1.2f, 0.f, 1.f) * 0.18f;
        c = mix(c, hex(0xffffff), light);
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: makeicon OUT.png [SIZE]\n");
        return 2;
    }
    const int size = argc == 3 ? std::atoi(argv[2]) : 256;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "makeicon: SIZE must be 16 to 1024, not \"%s\"\n", argv[2]);
        return 2;
    }
    constexpr int kSub = 4;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgba sum;
            for (int j = 0; j < kSub; ++j)
                for (int i = 0; i < kSub; ++i) {
                    const Rgba s = sample((x + (i + 0.5f) / kSub) / size, (y + (j + 0.5f) / kSub) / size);
                    // Colours add weighted by coverage, so edges blend towards transparency cleanly.
                    sum.r += s.r * s.a;
                    sum.g += s.g * s.a;
                    sum.b += s.b * s.a;
                    sum.a += s.a;
                }
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            const float a = sum.a / (kSub * kSub);
            auto channel = [&](float c) {
                return static_cast<unsigned char>(std::lround(std::clamp(sum.a > 0.f ? c / sum.a : 0.f, 0.f, 1.f) * 255.f));
            };
            p[0] = channel(sum.r);
            p[1] = channel(sum.g);
            p[2] = channel(sum.b);
            p[3] = static_cast<unsigned char>(std::lround(a * 255.f));
        }
    if (!stbi_write_png(argv[1], size, size, 4, pixels.data(), size * 4)) {
        std::fprintf(stderr, "makeicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
