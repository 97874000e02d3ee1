// Window: the game's SDL2 window with its OpenGL ES 3.0 context and Dear ImGui set
// up for drawing (no .ini file; DejaVu Sans at 64 px as the default font, so text
// is drawn at any size with ImDrawList::AddText(font, size, ...)). Landscape
// 1280 x 720 by default, resizable. One window at a time. The app loop:
//   while (window->pollEvents(sink)) {
//       window->beginFrame();
//       engine.setScreenSize(window->drawableSize());
//       engine.runFrame(dt);
//       window->present();
//   }
// A headless run makes no Window at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

union SDL_Event;

namespace bp {

struct WindowOptions {
    std::string title = "Brightpath";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;         // tests and benchmarks draw without showing anything
    // Keeps a copy of each finished frame so screenshot() returns exactly what was
    // shown; costs one copy of the screen per frame, so only for --screenshot.
    bool keepLastFrame = false;
};

class Window {
public:
    // nullptr and a reason when no window or context could be made (no display,
    // no OpenGL ES 3.0).
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands every pending event to ImGui's SDL backend and to `sink`. False once the
    // window was closed (it stays false).
    bool pollEvents(const std::function<void(const SDL_Event&)>& sink);
    // Starts the UI frame (the backends' and ImGui's NewFrame).
    void beginFrame();
    // Clears the frame to black (in place of a 3D picture nothing would show of).
    void clear();
    // Draws the UI over the 3D picture and shows the frame.
    void present();

    Vec2 drawableSize() const;
    const std::string& rendererName() const { return renderer_; }
    bool closed() const { return closed_; }
    void setKeepLastFrame(bool keep);

    // The last presented frame, UI included, as a PNG file.
    bool screenshot(const std::string& pngPath, std::string& error);
    // The same picture as RGBA8 rows from the top down.
    bool readLastFrame(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string& error);

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::string renderer_;
    bool closed_ = false;
    bool frameOpen_ = false;
};

}  // namespace bp
