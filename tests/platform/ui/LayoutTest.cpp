/*
 * Checks where anchored UI rectangles land on the screen at several sizes and aspect ratios, and
 * which scale a Canvas derives from them. The parameterised test builds one canvas per Screen
 * through the fixture's helpers, then compares the rectangles the UI system reports with ones
 * worked out by hand in units of unitFor(). The same elements are then probed with elementAt(),
 * which holds layout and finger hits to one geometry. The CanvasScale test needs no engine and
 * asks a bare Canvas for its scale.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"

namespace bp::test {
namespace {

struct Screen {
    const char* label;
    Vec2 size;
    float match;  // Canvas.matchWidthOrHeight
};

class Layout : public UiFixture, public ::testing::TestWithParam<Screen> {};

// Screen pixels per reference pixel: the width's or the height's ratio, or halfway in log space.
float unitFor(const Screen& s) {
    // At 1024 x 768 the ratios are w = 0.8 and h = 1.067, so a match of 0 gives 0.8 and a match of
    // 1 gives 1.067.
    const float w = s.size.x / 1280.f, h = s.size.y / 720.f;
    // Equals w^(1 - match) * h^match: 2048 x 1536 at 0.5 gives sqrt(1.6 * 2.133), about 1.848.
    return std::exp2(std::log2(w) * (1.f - s.match) + std::log2(h) * s.match);
}

void expectRect(const UiScreenRect& r, Vec2 min, Vec2 max, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(r.min.x, min.x, 0.01f);
    EXPECT_NEAR(r.min.y, min.y, 0.01f);
    EXPECT_NEAR(r.max.x, max.x, 0.01f);
    EXPECT_NEAR(r.max.y, max.y, 0.01f);
}

TEST_P(Layout, AnchoredElementsKeepTheirPlacesAtAnyAspectRatio) {
    const Screen s = GetParam();
    engine->setScreenSize(s.size);
    Object& c = canvas("Canvas", 0, s.match);
    // Anchors and offsets count y upwards, screen rectangles downwards: 20 below the top edge
    // comes out as y = 20 * u.
    Object& topLeft = rect(c, "TopLeft", {0, 1}, {0, 1}, {20, -20}, {100, 50}, {0, 1});
    Object& bottomRight = rect(c, "BottomRight", {1, 0}, {1, 0}, {-20, 20}, {100, 50}, {1, 0});
    // With stretched anchors the size is added to the span between them, so zero means exactly the
    // parent's rectangle.
    Object& fill = rect(c, "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Object& middle = rect(c, "Middle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    // A bar along the top, 10 reference pixels in from each side, and a child in its right end.
    Object& bar = rect(c, "Bar", {0, 1}, {1, 1}, {0, -40}, {-20, 80}, {0.5f, 0.5f});
    // The bar's right end is at W - 10 * u and its middle 40 * u down, so this 40-unit square
    // starts at W - 50 * u and 20 * u.
    Object& barEnd = rect(bar, "BarEnd", {1, 0.5f}, {1, 0.5f}, {0, 0}, {40, 40}, {1, 0.5f});

    const float u = unitFor(s);
    const float W = s.size.x, H = s.size.y;
    UiScreenRect r;
    ASSERT_TRUE(ui->screenRect(*engine, topLeft, r));
    expectRect(r, {20 * u, 20 * u}, {120 * u, 70 * u}, "top left corner");
    ASSERT_TRUE(ui->screenRect(*engine, bottomRight, r));
    expectRect(r, {W - 120 * u, H - 70 * u}, {W - 20 * u, H - 20 * u}, "bottom right corner");
    ASSERT_TRUE(ui->screenRect(*engine, fill, r));
    expectRect(r, {0, 0}, {W, H}, "stretched to the screen");
    ASSERT_TRUE(ui->screenRect(*engine, middle, r));
    expectRect(r, {W / 2 - 100 * u, H / 2 - 50 * u}, {W / 2 + 100 * u, H / 2 + 50 * u}, "centred");
    ASSERT_TRUE(ui->screenRect(*engine, bar, r));
    expectRect(r, {10 * u, 0}, {W - 10 * u, 80 * u}, "stretched across the top");
    ASSERT_TRUE(ui->screenRect(*engine, barEnd, r));
    expectRect(r, {W - 50 * u, 20 * u}, {W - 10 * u, 60 * u}, "inside its parent's right end");

    // What the layout says is what the fingers meet.
    EXPECT_EQ(ui->elementAt(*engine, {W - 30 * u, 40 * u}), nullptr) << "rects without an image catch nothing";
    bottomRight.addComponent<UiImage>();
    // The element's right edge lies 20 units in: 21 units is just inside it, 19 just outside.
    EXPECT_EQ(ui->elementAt(*engine, {W - 21 * u, H - 21 * u}), &bottomRight);
    EXPECT_EQ(ui->elementAt(*engine, {W - 19 * u, H - 21 * u}), nullptr);
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Screens, Layout,
                         ::testing::Values(Screen{"hd_16x9", {1280, 720}, 1.f}, Screen{"fullhd_16x9", {1920, 1080}, 1.f},
                                           Screen{"ipad_4x3", {1024, 768}, 1.f}, Screen{"small_4x3", {960, 720}, 1.f},
                                           Screen{"phone_19x9_width", {2280, 1080}, 0.f},
                                           Screen{"ipad_4x3_blend", {2048, 1536}, 0.5f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CanvasScale, MatchesWidthHeightOrBlendsThem) {
    Canvas c;
    EXPECT_FLOAT_EQ(c.scaleFor({1920, 1080}), 1.5f);
    EXPECT_FLOAT_EQ(c.scaleFor({1024, 768}), 768.f / 720.f) << "height is matched by default";
    c.matchWidthOrHeight = 0.f;
    EXPECT_FLOAT_EQ(c.scaleFor({1024, 768}), 0.8f);
    c.matchWidthOrHeight = 0.5f;
    // The blend is the geometric mean of 0.8 and 1.067, about 0.924.
    EXPECT_NEAR(c.scaleFor({1024, 768}), std::sqrt(0.8f * 768.f / 720.f), 1e-5f);
    // Expand keeps the whole reference rectangle on the screen, shrink fills the screen with it.
    c.screenMatchMode = ScreenMatchMode::Expand;
    EXPECT_FLOAT_EQ(c.scaleFor({800, 600}), 0.625f) << "4:3: the width decides";
    EXPECT_FLOAT_EQ(c.scaleFor({2520, 1080}), 1.5f) << "21:9: the height decides";
    EXPECT_FLOAT_EQ(c.scaleFor({1000, 900}), 1000.f / 1280.f);
    c.screenMatchMode = ScreenMatchMode::Shrink;
    // The ratios are 0.625 and 0.833; shrink takes the larger, expand the smaller.
    EXPECT_FLOAT_EQ(c.scaleFor({800, 600}), 600.f / 720.f);
    EXPECT_FLOAT_EQ(c.scaleFor({2520, 1080}), 2520.f / 1280.f);
    c.screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    c.referenceResolution = {0, 0};
    EXPECT_GT(c.scaleFor({1280, 720}), 0.f) << "a broken reference falls back instead of dividing by zero";
    EXPECT_FALSE(std::isnan(c.scaleFor({0, 0})));
}


}  // namespace
}  // namespace bp::test
