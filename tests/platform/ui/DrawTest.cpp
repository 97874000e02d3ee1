#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "platform/ui/Joystick.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "UiFixture.h"

namespace bp::test {
namespace {

// An ImGui frame with no window, as the game's window would open one.
struct Draw : UiFixture, ::testing::Test {
    Draw() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // No imgui.ini: test programs run side by side in one folder, and one
        // would read the file while another writes it.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 720);
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~Draw() override { ImGui::DestroyContext(); }

    // Draws the UI into a fresh frame; the bounds of what was drawn, y down.
    int draw(ImVec2* lo = nullptr, ImVec2* hi = nullptr) {
        ImGui::NewFrame();
        ui->drawCanvases(*engine);
        const ImDrawList* list = ImGui::GetBackgroundDrawList();
        const int n = list->VtxBuffer.Size;
        ImVec2 a(FLT_MAX, FLT_MAX), b(-FLT_MAX, -FLT_MAX);
        for (const ImDrawVert& v : list->VtxBuffer) {
            a = ImVec2(std::min(a.x, v.pos.x), std::min(a.y, v.pos.y));
            b = ImVec2(std::max(b.x, v.pos.x), std::max(b.y, v.pos.y));
        }
        ImGui::Render();
        if (lo) *lo = a;
        if (hi) *hi = b;
        return n;
    }
};

TEST_F(Draw, NothingWithoutAFrameAndOnlyVisibleElements) {
    Object& c = canvas();
    Object& panel = box(c, "Panel", {640, 360}, {400, 300});
    panel.addComponent<UiImage>().sprite = UiSprite::Rounded;
    ImGui::NewFrame();
    ImGui::Render();
    ui->drawCanvases(*engine);  // between frames: must not touch ImGui
    EXPECT_GT(draw(), 0);
    panel.setActive(false);
    EXPECT_EQ(draw(), 0);
    panel.setActive(true);
    panel.getComponent<UiImage>()->color.a = 0.f;
    EXPECT_EQ(draw(), 0) << "fully transparent costs nothing";
}

TEST_F(Draw, TextBreaksIntoLinesInsideItsRectangle) {
    Object& c = canvas();
    Object& o = box(c, "Text", {640, 360}, {600, 400});
    auto& t = o.addComponent<UiText>();
    t.fontSize = 40.f;
    t.text = "one";
    ImVec2 lo, hi;
    ASSERT_GT(draw(&lo, &hi), 0);
    const float oneLine = hi.y - lo.y;
    EXPECT_LE(oneLine, 40.f + 1.f);
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, 640.f, 3.f) << "centred";
    EXPECT_NEAR((lo.y + hi.y) * 0.5f, 360.f, 8.f);

    t.text = "one\ntwo\nthree";
    draw(&lo, &hi);
    EXPECT_GT(hi.y - lo.y, 2.f * 40.f) << "three lines";
    EXPECT_LT(hi.y - lo.y, 3.f * 40.f + 1.f);

    // A long sentence wraps at the rectangle's width and stays inside it.
    t.text = "There was an Accient near City Center Gas Station, Rescue the Civilian and Take Him to Hospital!";
    t.alignment = TextAlign::Left;
    draw(&lo, &hi);
    EXPECT_GE(lo.x, 340.f - 1.f);
    EXPECT_LE(hi.x, 940.f + 1.f);
    EXPECT_GT(hi.y - lo.y, 40.f * 2.f);

    // The same text on a 4:3 screen keeps its size relative to the screen height.
    t.text = "one";
    t.alignment = TextAlign::Center;
    engine->setScreenSize({1024, 768});
    ImGui::GetIO().DisplaySize = ImVec2(1024, 768);
    draw(&lo, &hi);
    EXPECT_NEAR(hi.y - lo.y, oneLine * 768.f / 720.f, 2.f);
}

// A layout check compares what texts cover; that has to be what is drawn.
TEST_F(Draw, TheMeasuredTextIsWhatIsDrawnAndItsShadowGoesBeneathItOffset) {
    Object& c = canvas();
    Object& o = box(c, "Text", {640, 360}, {700, 400});
    auto& t = o.addComponent<UiText>();
    t.fontSize = 40.f;
    for (const char* text : {"one", "A Civilian was Injured in Gangster Fight, Take Him to the Hospital!"}) {
        SCOPED_TRACE(text);
        t.text = text;
        ImVec2 lo, hi;
        const int plain = draw(&lo, &hi);
        ASSERT_GT(plain, 0);
        UiScreenRect r;
        ASSERT_TRUE(ui->drawnRect(*engine, o, r));
        // Measured by the glyphs' advances and the lines' height, drawn as the glyphs'
        // boxes: as wide within a tenth of the text's size, and the glyphs inside the
        // lines but for a descender's tip.
        const float slack = 0.1f * t.fontSize;
        EXPECT_NEAR(r.min.x, lo.x, slack);
        EXPECT_NEAR(r.max.x, hi.x, slack);
        EXPECT_LE(r.min.y, lo.y + 1.f);
        EXPECT_GE(r.max.y, hi.y - slack);
        EXPECT_LT(r.max.x - r.min.x, 700.f + 1.f) << "a long text wraps inside its rectangle";

        t.shadowColor = Color(0, 0, 0, 0.5f);
        ImVec2 slo, shi;
        EXPECT_EQ(draw(&slo, &shi), 2 * plain) << "the text twice";
        EXPECT_NEAR(shi.x - hi.x, 4.f, 0.5f) << "the shadow is to the right";
        EXPECT_NEAR(shi.y - hi.y, 4.f, 0.5f) << "and below";
        EXPECT_NEAR(slo.x, lo.x, 0.5f);
        t.shadowColor = Color(0.f);
    }
    // Without a font there is nothing to measure: the rectangle stands for the text.
    ImGui::DestroyContext();
    UiScreenRect r;
    ASSERT_TRUE(ui->drawnRect(*engine, o, r));
    EXPECT_NEAR(r.max.x - r.min.x, 700.f, 0.01f);
    ImGui::CreateContext();
}

TEST_F(Draw, ControlsDrawTheirOwnShapes) {
    Object& c = canvas();
    box(c, "Stick", {200, 200}, {200, 200}).addComponent<Joystick>();
    box(c, "Slider", {640, 360}, {400, 40}).addComponent<UiSlider>().value = 0.5f;
    for (const EnumName<UiSprite>& sprite : EnumNames<UiSprite>::list)
        box(c, std::string(sprite.name), {900, 500}, {100, 60}).addComponent<UiImage>().sprite = sprite.value;
    ImVec2 lo, hi;
    EXPECT_GT(draw(&lo, &hi), 0);
    EXPECT_NEAR(lo.x, 100.f, 2.f) << "the stick's base reaches its rectangle's left side";
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

TEST_F(Draw, FillAmountDrawsItsShareOfTheShape) {
    Object& c = canvas();
    // A bar across the middle and a ring beside it; only their share is drawn.
    Object& bar = box(c, "Bar", {400, 360}, {400, 40});
    UiImage& barImage = bar.addComponent<UiImage>();
    barImage.fillAmount = 0.25f;
    ImVec2 lo, hi;
    draw(&lo, &hi);
    EXPECT_NEAR(lo.x, 200.f, 1.f);
    EXPECT_NEAR(hi.x, 300.f, 1.f) << "a quarter of the bar, from the left";
    barImage.fillAmount = 0.f;
    EXPECT_EQ(draw(), 0);

    bar.setActive(false);
    Object& ring = box(c, "Ring", {900, 360}, {200, 200});
    UiImage& ringImage = ring.addComponent<UiImage>();
    ringImage.sprite = UiSprite::Ring;
    ringImage.fillAmount = 0.5f;
    draw(&lo, &hi);
    // Clockwise from twelve o'clock: half a turn is the right half.
    EXPECT_GT(lo.x, 895.f);
    EXPECT_NEAR(hi.x, 1000.f, 2.f);
    EXPECT_NEAR(hi.y - lo.y, 200.f, 2.f);
    ringImage.sprite = UiSprite::Circle;
    ringImage.fillAmount = 0.75f;
    draw(&lo, &hi);
    EXPECT_NEAR(lo.x, 800.f, 2.f) << "three quarters reach round to the left";
    EXPECT_GT(lo.y, 255.f);
    EXPECT_LT(lo.y, 265.f);
}

TEST_F(Draw, TheFocusRingIsDrawnRoundTheFocusedButtonOnly) {
    Object& c = canvas();
    Recorder& rec = recorder();
    button(c, "Ok", {640, 360}, {200, 80}, rec, "hit");
    ImVec2 lo, hi;
    draw(&lo, &hi);
    EXPECT_NEAR(lo.x, 540.f, 1.f) << "no ring before a key";
    input->pressScriptButton("Down");
    frames(2);
    draw(&lo, &hi);
    EXPECT_LT(lo.x, 535.f) << "the ring stands outside the button";
    EXPECT_GT(hi.x, 745.f);
}

}  // namespace
}  // namespace bp::test
