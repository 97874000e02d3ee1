// The built-in texture patterns: every name a material may give makes an image, and
// the road paint leaves the road showing between its bars.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/render/Material.h"
#include "platform/render/Patterns.h"

namespace bp::test {
namespace {

const std::uint8_t* texel(const PatternImage& img, int x, int y) {
    const auto at = static_cast<std::size_t>(y * img.width + x);
    return &img.rgba[at * 4];
}

TEST(RenderPatterns, EveryPatternNameMakesAnImageAndOtherNamesNone) {
    for (const char* name : {"checker", "windows", "bricks", "asphalt", "tiles", "noise", "stripes"}) {
        EXPECT_TRUE(MaterialLibrary::isPatternName(name)) << name;
        const PatternImage img = makePattern(name);
        ASSERT_GT(img.width, 0) << name;
        ASSERT_GT(img.height, 0) << name;
        EXPECT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width * img.height * 4)) << name;
    }
    EXPECT_FALSE(MaterialLibrary::isPatternName("stripe"));
    EXPECT_TRUE(makePattern("stripe").rgba.empty());
}

TEST(RenderPatterns, RoadPaintIsAWhiteBarBesideTheAsphaltItIsPaintedOn) {
    const PatternImage paint = makePattern("stripes");
    const PatternImage road = makePattern("asphalt");
    ASSERT_EQ(paint.width, road.width);
    ASSERT_EQ(paint.height, road.height);
    const int half = paint.width / 2;
    for (int y = 0; y < paint.height; y += 7) {
        // The bar: bright and opaque across the first half of every row.
        for (int x = 0; x < half; x += 5) {
            EXPECT_GT(texel(paint, x, y)[0], 220) << x << "," << y;
            EXPECT_EQ(texel(paint, x, y)[3], 255);
        }
        // The gap: texel for texel the asphalt, so the road reads on through it.
        for (int x = half; x < paint.width; x += 5)
            for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(texel(paint, x, y)[ch], texel(road, x, y)[ch]) << x << "," << y;
    }
}

}  // namespace
}  // namespace bp::test
