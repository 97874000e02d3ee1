#include <gtest/gtest.h>

#include <cfloat>

#include <imgui.h>

#include "AdsFixture.h"
#include "platform/core/Input.h"

namespace bp::test {
namespace {

// An ImGui context whose display is half the engine's drawable size, as on a
// high-density screen: the overlay must land inside the display all the same.
struct AdsDraw : AdsFixture, ::testing::Test {
    ImGuiContext* ctx = nullptr;
    AdsDraw() {
        ctx = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // No imgui.ini: test programs run side by side in one folder, and one
        // would read the file while another writes it.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(640.f, 360.f);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~AdsDraw() override { ImGui::DestroyContext(ctx); }
    // Draws one ImGui frame; returns the vertices the client added.
    int drawFrame(ImVec2 mouse = ImVec2(-FLT_MAX, -FLT_MAX)) {
        ImGui::GetIO().MousePos = mouse;
        ImGui::NewFrame();
        ads->render(*engine);
        const ImDrawList* list = ImGui::GetForegroundDrawList();
        int n = list->VtxBuffer.Size;
        for (const ImDrawVert& v : list->VtxBuffer) {
            EXPECT_GE(v.pos.x, -2.f);
            EXPECT_LE(v.pos.x, 642.f);
            EXPECT_GE(v.pos.y, -2.f);
            EXPECT_LE(v.pos.y, 362.f);
        }
        ImGui::EndFrame();
        return n;
    }
};

TEST_F(AdsDraw, DrawsOnlyInsideAnOpenFrameAndOnlyWhatShows) {
    ads->setReadyForScript(7, true);
    ads->showRewarded(7);
    ads->render(*engine);  // a context but no frame: nothing, and no crash
    ads->closeShowing();
    EXPECT_EQ(drawFrame(), 0) << "nothing showing, nothing drawn";

    auto banner = std::make_shared<AdsBannerView>();
    ads->showBanner(0, banner);
    frames(framesIn(1.0));
    const int bannerOnly = drawFrame();
    EXPECT_GT(bannerOnly, 0);
    ads->setReadyForScript(7, true);
    ads->showRewarded(7);
    EXPECT_GT(drawFrame(), bannerOnly) << "the video covers the screen over the banner";
}

TEST_F(AdsDraw, InAWindowTheMousePositionAndThePointerButtonPressTheCloseButton) {
    ads->setReadyForScript(1, true);
    ads->showInterstitial(1);
    frames(framesIn(2.5));
    const Vec2 button = closeButton() * 0.5f;  // display units are half the pixels
    drawFrame(ImVec2(button.x, button.y));
    engine->input().setButton(InputSource::Pointer, "Pointer", true);
    frames(1);
    EXPECT_TRUE(ads->coversScreen());
    engine->input().setButton(InputSource::Pointer, "Pointer", false);
    frames(1);
    EXPECT_FALSE(ads->coversScreen());
}

}  // namespace
}  // namespace bp::test
