// The frame-time display: what its meter makes of a run of frames, F3 and scripts
// turning it on and off, numbers that follow the frames and the renderer's counts,
// a corner clear of the buttons, and a card drawn over everything only while shown.
#include <gtest/gtest.h>

#include <imgui.h>

#include <string>

#include "UiFixture.h"
#include "platform/input/InputFixture.h"
#include "platform/ui/FrameStats.h"
#include "platform/ui/UiText.h"

namespace bp::test {
namespace {

TEST(FrameTimeMeter, MeanAndWorstCoverTheirWindowAndAlwaysTheLastFrame) {
    FrameTimeMeter m;
    EXPECT_EQ(m.meanMs(0.0, 0.5), 0.0) << "no frame yet";
    // A second of 20 ms frames, one 90 ms hitch among them, then a 40 ms frame.
    double t = 0.0;
    for (int i = 0; i < 50; ++i) {
        const double d = i == 10 ? 0.09 : 0.02;
        t += d;
        m.add(t, d);
    }
    t += 0.04;
    m.add(t, 0.04);
    struct Case {
        const char* what;
        double now, window, mean, worst;
    } cases[] = {
        {"the last half second", t, 0.49, (23 * 20.0 + 40.0) / 24.0, 40.0},
        {"the whole second sees the hitch", t, 1.5, (49 * 20.0 + 90.0 + 40.0) / 51.0, 90.0},
        {"long after, the last frame alone", t + 30.0, 0.5, 40.0, 40.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(m.meanMs(c.now, c.window), c.mean, 1e-6) << c.what;
        EXPECT_NEAR(m.worstMs(c.now, c.window), c.worst, 1e-6) << c.what;
    }
    // Past its capacity the oldest frames go first.
    for (int i = 0; i < FrameTimeMeter::kCapacity; ++i) {
        t += 0.001;
        m.add(t, 0.001);
    }
    EXPECT_EQ(m.count(), FrameTimeMeter::kCapacity);
    EXPECT_NEAR(m.worstMs(t, 100.0), 1.0, 1e-9) << "the hitch has been pushed out";
}

// A UI with the display, its clock fed by the test: each frame takes `frameSec`.
struct Display : UiFixture, ::testing::Test {
    FrameStats* stats = nullptr;
    double now = 100.0;
    double frameSec = 1.0 / 60.0;
    FrameStats::RenderCounts counts{120, 54321};

    Display() {
        auto s = std::make_unique<FrameStats>();
        stats = s.get();
        stats->setClock([this] { return now; });
        stats->setCountsSource([this] { return counts; });
        engine->addSystem(std::move(s));
        engine->setScreenSize({1280.f, 720.f});
    }
    void play(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
            now += frameSec;
        }
    }
    std::string text() const { return std::string(stats->text()); }
    Value script(const char* name) {
        Value v;
        std::string error;
        EXPECT_TRUE(engine->scriptValues().read(name, v, error)) << error;
        return v;
    }
};

TEST_F(Display, F3OnTheKeyboardOrFromAScriptTurnsItOnAndOff) {
    play(3);
    EXPECT_FALSE(stats->shown());
    EXPECT_EQ(text(), "");
    sendKey(*input, SDLK_F3, true);
    play(1);
    sendKey(*input, SDLK_F3, false);
    play(1);
    EXPECT_TRUE(stats->shown());
    EXPECT_NE(text().find("fps"), std::string::npos) << "numbers at once, not a quarter second later: " << text();
    EXPECT_TRUE(script("frameStats.shown").asBool());
    EXPECT_EQ(script("frameStats.text").asString(), text());

    // Under a modal panel, whose capture keeps the game from every key, too.
    Object& c = canvas();
    Object& panel = box(c, "Panel", {640, 360}, {400, 300});
    panel.getComponent<UiRect>()->modal = true;
    play(2);
    ASSERT_TRUE(in().captured());
    input->pressScriptButton("F3");
    play(2);
    EXPECT_FALSE(stats->shown());
    EXPECT_EQ(text(), "");
    EXPECT_FALSE(script("frameStats.shown").asBool());
}

TEST_F(Display, TheNumbersFollowTheFramesAndTheRenderersCounts) {
    stats->setShown(true);
    play(40);  // steady at 60 a second
    EXPECT_EQ(text(), "16.7 ms  60 fps\nworst 16.7 ms\n120 draws  54.3K tris");

    // Slower, and more drawn: the text waits for its quarter second, then says so.
    frameSec = 0.05;
    counts = {830, 1250000};
    play(1);
    EXPECT_EQ(text(), "16.7 ms  60 fps\nworst 16.7 ms\n120 draws  54.3K tris") << "not redrawn every frame";
    play(40);
    EXPECT_EQ(text(), "50.0 ms  20 fps\nworst 50.0 ms\n830 draws  1.25M tris");

    // One long frame in the stretch stays the worst for a second, not longer.
    frameSec = 0.4;
    play(1);
    frameSec = 0.05;
    play(12);
    EXPECT_NE(text().find("\nworst 400.0 ms\n"), std::string::npos) << text();
    EXPECT_EQ(text().rfind("50.0 ms", 0), std::string::npos) << "the mean holds it too: " << text();
    play(20);
    EXPECT_EQ(text(), "50.0 ms  20 fps\nworst 50.0 ms\n830 draws  1.25M tris");

    // Ten seconds a frame: the mean is that one frame, the rate below one.
    frameSec = 10.0;
    play(2);
    EXPECT_EQ(text(), "10000.0 ms  0.1 fps\nworst 10000.0 ms\n830 draws  1.25M tris");
}

TEST_F(Display, TheCardStandsClearOfButtonsTextsAndABanner) {
    Recorder& r = recorder();
    Object& c = canvas();
    stats->setShown(true);
    play(1);
    const UiScreenRect first = stats->placement();
    EXPECT_LT(first.max.x, 640.f) << "top left on an empty screen";
    EXPECT_LT(first.max.y, 360.f);
    EXPECT_GT(first.size().y, 80.f) << "large enough to read on a phone";

    // A back button and a title where it stood: it goes to the next free corner.
    button(c, "Back", {120, 660}, {200, 80}, r, "hit");
    Object& title = box(c, "Title", {640, 660}, {1100, 80});
    title.addComponent<UiText>().text = "SELECT LEVEL";
    play(20);
    const UiScreenRect second = stats->placement();
    EXPECT_GT(second.min.y, 360.f) << "the top row is taken";
    EXPECT_LT(second.max.x, 640.f);

    // A banner along the bottom and buttons in the lower corners leave the left edge.
    stats->setKeepClear([](UiScreenRect& banner) {
        banner = {{160.f, 656.f}, {1120.f, 720.f}};
        return true;
    });
    button(c, "Shield", {1160, 80}, {200, 120}, r, "hit");
    play(20);
    const UiScreenRect third = stats->placement();
    EXPECT_EQ(ui->coveredArea(third), 0.f);
    EXPECT_LT(third.max.y, 656.f) << "not over the banner";
    EXPECT_GT(third.min.y, 100.f);

    // Resized to a phone's shape: the card keeps to the screen.
    engine->setScreenSize({2400.f, 1080.f});
    play(20);
    const UiScreenRect phone = stats->placement();
    EXPECT_GE(phone.min.x, 0.f);
    EXPECT_LE(phone.max.x, 2400.f);
    EXPECT_LE(phone.max.y, 1080.f);
    EXPECT_NEAR(phone.size().y, first.size().y * 1.5f, 1.f) << "scaled with the layout";
}

// Beneath a modal panel the screen is dimmed and out of reach: only the panel's own
// buttons and texts are kept clear.
TEST_F(Display, UnderAModalPanelOnlyThePanelCounts) {
    Recorder& r = recorder();
    Object& c = canvas();
    // Buttons wall to wall.
    for (float x = 80.f; x < 1280.f; x += 160.f)
        for (float y = 60.f; y < 720.f; y += 120.f) button(c, "Beneath", {x, y}, {160, 120}, r, "hit");
    stats->setShown(true);
    play(1);
    EXPECT_GT(ui->coveredArea(stats->placement()), 0.f) << "nowhere free";
    Object& panel = box(c, "Panel", {640, 360}, {1280, 720});
    panel.getComponent<UiRect>()->modal = true;
    UiButton& close = button(panel, "Close", {150, 660}, {300, 100}, r, "hit");  // the top left corner
    play(20);
    const UiScreenRect card = stats->placement();
    EXPECT_EQ(ui->coveredArea(card), 0.f);
    UiScreenRect closeRect;
    ASSERT_TRUE(ui->screenRect(*engine, close.object(), closeRect));
    EXPECT_TRUE(card.min.x >= closeRect.max.x || card.max.x <= closeRect.min.x || card.min.y >= closeRect.max.y ||
                card.max.y <= closeRect.min.y)
        << "clear of the panel's own button";
    EXPECT_TRUE(card.min.x < 20.f || card.max.x > 1260.f || card.min.y < 20.f || card.max.y > 700.f) << "at an edge";
}

TEST_F(Display, DrawnOverEverythingOnlyWhileShown) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    auto drawn = [&] {
        ImGui::NewFrame();
        stats->render(*engine);
        const int n = ImGui::GetForegroundDrawList()->VtxBuffer.Size;
        const int behind = ImGui::GetBackgroundDrawList()->VtxBuffer.Size;
        ImGui::Render();
        EXPECT_EQ(behind, 0) << "nothing under the UI";
        return n;
    };
    play(2);
    EXPECT_EQ(drawn(), 0);
    stats->setShown(true);
    play(1);
    EXPECT_GT(drawn(), 100) << "a card and three lines of text";
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace bp::test
