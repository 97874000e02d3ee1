// What the platform set-up wires together: links reach the system browser only
// from a windowed game (headless and scripted runs, in a window too, only record
// them), the test advertisements' close button takes the UI's own finger, a
// full-screen advertisement hides the menus beneath it, and the frame-time display
// starts as the command line says.
#include <gtest/gtest.h>

#include <imgui.h>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/input/InputSystem.h"
#include "platform/services/AdsLocalClient.h"
#include "platform/core/Links.h"
#include "platform/ui/FrameStats.h"
#include "platform/ui/UiSystem.h"

namespace bp {
namespace {

TEST(LinkOpener, OnlyAWindowedGameHandsLinksToTheBrowser) {
    // Stands for an open window; platformOptionsFor only passes it on.
    alignas(8) char fakeWindow[8] = {};
    Window* window = reinterpret_cast<Window*>(fakeWindow);
    struct Case {
        const char* what;
        bool script, windowed, opens;
    } cases[] = {
        {"game in a window", false, true, true},
        {"headless game", false, false, false},
        {"script in a window", true, true, false},
        {"headless script", true, false, false},
    };
    for (const Case& c : cases) {
        CommandLine cl;
        if (c.script) cl.script = "tests/scenarios/start_at_main_menu.bps";
        const PlatformOptions o = platformOptionsFor(cl, c.windowed ? window : nullptr);
        EXPECT_EQ(o.openLinks, c.opens) << c.what;
        EXPECT_EQ(o.window, c.windowed ? window : nullptr) << c.what;
    }
}

TEST(LinkOpener, TheInstalledBrowserGetsWebAddressesOnly) {
    for (bool openLinks : {true, false}) {
        Registry registry;
        registerPlatformTypes(registry);
        Engine engine(registry);
        std::vector<std::string> opened;
        PlatformOptions o;
        o.openLinks = openLinks;
        o.browser = [&opened](const std::string& url, std::string&) {
            opened.push_back(url);
            return true;
        };
        installPlatform(engine, o);
        EXPECT_EQ(engine.links().hasOpener(), openLinks);
        EXPECT_TRUE(engine.links().open("https://play.google.com/store/apps/details?id=com.halvorne.brightpath"));
        EXPECT_FALSE(engine.links().open("javascript:alert(1)"));
        EXPECT_FALSE(engine.links().open("file:///etc/passwd"));
        EXPECT_EQ(engine.links().last(), "https://play.google.com/store/apps/details?id=com.halvorne.brightpath")
            << "scripts read what was asked for either way";
        EXPECT_EQ(opened.size(), openLinks ? 1u : 0u);
    }
    // Without a browser of its own the window's opener is the system's.
    Registry registry;
    registerPlatformTypes(registry);
    Engine engine(registry);
    PlatformOptions o;
    o.openLinks = true;
    installPlatform(engine, o);
    EXPECT_TRUE(engine.links().hasOpener());
}

TEST(PlatformSetup, TheFingerThatTheUiSeesClosesTheTestAdvertisement) {
    Registry registry;
    registerPlatformTypes(registry);
    Engine engine(registry);
    installPlatform(engine, PlatformOptions{});
    auto* ads = engine.system<LocalAdsClient>();
    auto* input = engine.system<InputSystem>();
    ASSERT_TRUE(ads && input);
    ads->setReadyForScript(1, true);
    ads->showInterstitial(1);
    for (int i = 0; i < 130; ++i) engine.runFrame(1.f / 60.f);
    ASSERT_TRUE(ads->closeButtonWorks());
    Vec2 close(0.f);
    for (const auto& item : ads->layout(engine.screenSize()))
        if (item.kind == LocalAdsClient::OverlayItem::Kind::CloseButton) close = (item.min + item.max) * 0.5f;
    // The finger moves onto the button and only then goes down, as a mouse does.
    input->fingerDown(InputSystem::kMouseFinger, close);
    engine.runFrame(1.f / 60.f);
    input->fingerUp(InputSystem::kMouseFinger, close);
    engine.runFrame(1.f / 60.f);
    EXPECT_EQ(ads->fullScreen(), LocalAdsClient::FullScreen::None);
}

// The menu's canvases cost nothing while an opaque advertisement covers them.
TEST(PlatformSetup, AFullScreenAdvertisementHidesTheMenusBeneathIt) {
    Registry registry;
    registerPlatformTypes(registry);
    registerGameTypes(registry);
    Engine engine(registry);
    installPlatform(engine, PlatformOptions{});
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow("MainMenu", error)) << error;
    for (int i = 0; i < 3; ++i) engine.runFrame(1.f / 60.f);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    auto* ui = engine.system<UiSystem>();
    auto* ads = engine.system<LocalAdsClient>();
    ASSERT_TRUE(ui && ads);
    auto drawn = [&] {
        ImGui::NewFrame();
        ui->drawCanvases(engine);
        const int n = ImGui::GetBackgroundDrawList()->VtxBuffer.Size;
        ImGui::EndFrame();
        return n;
    };
    EXPECT_GT(drawn(), 1000);
    ads->setReadyForScript(1, true);
    ads->showInterstitial(1);
    ASSERT_TRUE(ads->coversScreen());
    EXPECT_EQ(drawn(), 0);
    ads->closeShowing();
    EXPECT_GT(drawn(), 1000);
    ImGui::DestroyContext();
}

TEST(PlatformSetup, TheFrameTimeDisplayStartsAsTheCommandLineSays) {
    for (const bool show : {false, true}) {
        CommandLine cl;
        cl.showFps = show;
        Registry registry;
        registerPlatformTypes(registry);
        Engine engine(registry);
        installPlatform(engine, platformOptionsFor(cl, nullptr));
        auto* stats = engine.system<FrameStats>();
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->shown(), show);
    }
}

}  // namespace
}  // namespace bp
