// A hidden window with the render system drawing into it, for tests that need a
// display: without one they skip, unless BP_REQUIRE_DISPLAY=1 says the run must
// draw (CI runs them under xvfb-run), and then they fail.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "platform/core/Object.h"
#include "platform/render/Window.h"

namespace bp::test {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

struct Image {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * w + x) * 4]; }
    // Pixels whose colour differs from the other image's by more than `tolerance` in a channel.
    int differingPixels(const Image& o, int tolerance = 8) const {
        if (o.w != w || o.h != h) return w * h;
        int n = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(rgba[i + c]) - int(o.rgba[i + c])) > tolerance) {
                    ++n;
                    break;
                }
        return n;
    }
    // Pixels where channel `c` exceeds each of the other two by `margin`.
    int dominated(int c, int margin = 60) const {
        int n = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const int v = rgba[i + c], a = rgba[i + (c + 1) % 3], b = rgba[i + (c + 2) % 3];
            if (v > a + margin && v > b + margin) ++n;
        }
        return n;
    }
};

class RenderWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const char* req = std::getenv("BP_REQUIRE_DISPLAY");
        const bool required = req && std::string(req) == "1";
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            if (required) FAIL() << "BP_REQUIRE_DISPLAY=1 but there is no DISPLAY";
            GTEST_SKIP() << "no DISPLAY: run under xvfb-run to draw";
        }
        WindowOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.hidden = true;
        o.vsync = false;
        std::string error;
        window = Window::create(o, error);
        if (!window) {
            if (required) FAIL() << "no window: " << error;
            GTEST_SKIP() << "no window: " << error;
        }
        world = std::make_unique<RenderEngine>(window.get());
    }
    void TearDown() override {
        world.reset();   // the graphics objects go while the context lives
        window.reset();
    }

    // Runs frames as the app does and reads back the last one.
    void runFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            window->pollEvents(nullptr);
            window->beginFrame();
            world->engine->setScreenSize(window->drawableSize());
            world->engine->runFrame(kFrameSec);
            window->present();
        }
    }
    Image draw(int frames = 2) {
        runFrames(frames);
        Image img;
        std::string error;
        EXPECT_TRUE(window->readLastFrame(img.rgba, img.w, img.h, error)) << error;
        return img;
    }

    // The flames flicker from frame to frame; comparisons of two pictures go without them.
    void stillScene() {
        world->load("Block");
        Object* flames = world->scene().find("Flames");
        ASSERT_NE(flames, nullptr);
        flames->setActive(false);
    }

    template <class T>
    T* find(const std::string& object) {
        Object* o = world->scene().find(object);
        return o ? o->getComponent<T>() : nullptr;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<RenderEngine> world;
};

}  // namespace bp::test
