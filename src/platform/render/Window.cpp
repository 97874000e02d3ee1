#include "platform/render/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
// This file's private copy of the PNG writer: static, so nothing else in the
// program that carries its own copy can clash with it at link time.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/core/Beside.h"

namespace bp {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Large enough that headings stay sharp on a phone; smaller text is scaled down.
constexpr float kFontPixels = 64.f;

// Latin-1 and the few symbols the menus draw: arrows, home, play and back
// triangles, a dot, stars, the menu bars, a note, the gear, a bolt, ticks, a cross
// and a heart. A short list keeps the 64 px atlas small.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2190, 0x2193, 0x21BA, 0x21BA, 0x2302, 0x2302, 0x25B6, 0x25B6,
                                    0x25C0, 0x25C0, 0x25CF, 0x25CF, 0x2605, 0x2606, 0x2630, 0x2630, 0x266A, 0x266A,
                                    0x2699, 0x2699, 0x26A1, 0x26A1, 0x2713, 0x2714, 0x2716, 0x2716, 0x2764, 0x2764, 0};

bool gWindowOpen = false;

// The font atlas, rasterized on a thread of its own while SDL opens the window and
// its context (it needs neither). At 64 px there is no use in oversampling: the
// glyphs are only ever drawn at that size or smaller.
ImFontAtlas* buildFontAtlas() {
    auto* atlas = IM_NEW(ImFontAtlas)();
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    if (!atlas->AddFontFromFileTTF(kFontPath, kFontPixels, &config, kGlyphRanges)) atlas->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
    return atlas;
}

// Waits for the atlas on every way out of Window::create, so none is left behind.
struct FontAtlasJob {
    std::future<ImFontAtlas*> job = std::async(kBesideTheFrame, &buildFontAtlas);
    ImFontAtlas* take() { return job.valid() ? job.get() : nullptr; }
    ~FontAtlasJob() {
        if (ImFontAtlas* left = take()) IM_DELETE(left);
    }
};

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool imguiReady = false;
    bool keepLastFrame = false;
    // The copy of the last finished frame (keepLastFrame).
    GLuint captureFbo = 0;
    GLuint captureColor = 0;
    int captureW = 0, captureH = 0;
    bool captured = false;
    ImFontAtlas* fonts = nullptr;  // shared with the ImGui context, which does not own it

    ~Impl() {
        if (imguiReady) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (fonts) IM_DELETE(fonts);
        if (context) {
            if (captureFbo) glDeleteFramebuffers(1, &captureFbo);
            if (captureColor) glDeleteRenderbuffers(1, &captureColor);
            SDL_GL_DeleteContext(context);
        }
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        gWindowOpen = false;
    }

    void drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window, &w, &h); }

    void capture() {
        int w = 0, h = 0;
        drawableSize(w, h);
        if (w <= 0 || h <= 0) return;
        if (!captureFbo) {
            glGenFramebuffers(1, &captureFbo);
            glGenRenderbuffers(1, &captureColor);
        }
        if (w != captureW || h != captureH) {
            glBindRenderbuffer(GL_RENDERBUFFER, captureColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, captureFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, captureColor);
            captureW = w;
            captureH = h;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, captureFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        captured = true;
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::create(const WindowOptions& o, std::string& error) {
    if (gWindowOpen) {
        error = "a window is already open";
        return nullptr;
    }
    if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384) {
        error = "window size " + std::to_string(o.width) + " x " + std::to_string(o.height) + " is not drawable";
        return nullptr;
    }
    FontAtlasJob fontJob;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // With no display SDL falls back to drivers that draw into memory: a window there
    // reaches no screen, so it counts as none, unless such a driver was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offScreen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                                      std::strcmp(driver, "evdev") == 0);
    if (offScreen && !o.hidden && !SDL_getenv("SDL_VIDEODRIVER")) {
        error = std::string("no display (SDL found only its \"") + driver + "\" video driver, which shows nothing)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    gWindowOpen = true;
    auto impl = std::make_unique<Impl>();

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Phones keep the screen on while the game runs; the desktop does the same.
    SDL_DisableScreenSaver();

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    impl->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!impl->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // Late vsync (-1) tears a little instead of halving the frame rate on a missed
    // frame; drivers without it take plain vsync.
    if (o.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }

    IMGUI_CHECKVERSION();
    impl->fonts = fontJob.take();
    ImGui::CreateContext(impl->fonts);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.FontDefault = impl->fonts->Fonts.empty() ? nullptr : impl->fonts->Fonts[0];
    if (!ImGui_ImplSDL2_InitForOpenGL(impl->window, impl->context)) {
        error = "cannot set up the UI input";
        ImGui::DestroyContext();
        return nullptr;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
        error = "cannot set up the UI drawing";
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return nullptr;
    }
    impl->imguiReady = true;
    impl->keepLastFrame = o.keepLastFrame;

    std::unique_ptr<Window> w(new Window(std::move(impl)));
    const GLubyte* r = glGetString(GL_RENDERER);
    const GLubyte* v = glGetString(GL_VERSION);
    w->renderer_ = std::string(r ? reinterpret_cast<const char*>(r) : "?") + " (" +
                   (v ? reinterpret_cast<const char*>(v) : "?") + ")";
    return w;
}

bool Window::pollEvents(const std::function<void(const SDL_Event&)>& sink) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (sink) sink(e);
        if (e.type == SDL_QUIT) closed_ = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
            e.window.windowID == SDL_GetWindowID(impl_->window))
            closed_ = true;
    }
    return !closed_;
}

void Window::beginFrame() {
    // A frame begun twice without being shown is closed first: ImGui refuses a
    // second NewFrame.
    if (frameOpen_) ImGui::EndFrame();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    frameOpen_ = true;
}

void Window::clear() {
    int w = 0, h = 0;
    impl_->drawableSize(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Window::present() {
    if (!frameOpen_) beginFrame();
    ImGui::Render();
    frameOpen_ = false;
    int w = 0, h = 0;
    impl_->drawableSize(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The UI backend asks for a few desktop-only states; the errors it leaves are
    // not ours and must not be blamed on the next frame's drawing.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (impl_->keepLastFrame) impl_->capture();
    SDL_GL_SwapWindow(impl_->window);
}

Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    impl_->drawableSize(w, h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::setKeepLastFrame(bool keep) {
    impl_->keepLastFrame = keep;
    if (!keep) impl_->captured = false;
}

bool Window::readLastFrame(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string& error) {
    int w = 0, h = 0;
    if (impl_->captured) {
        w = impl_->captureW;
        h = impl_->captureH;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->captureFbo);
    } else {
        // Without a kept copy the back buffer is read: after a swap it holds the
        // shown frame on software and most desktop drivers, not on every phone.
        impl_->drawableSize(w, h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    if (w <= 0 || h <= 0) {
        error = "the window has no drawable area";
        return false;
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        error = "the frame could not be read back";
        return false;
    }
    // The graphics API counts rows from the bottom; images start at the top.
    rgba.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(&raw[static_cast<std::size_t>(h - 1 - y) * row], row, &rgba[static_cast<std::size_t>(y) * row]);
    // The screen has no transparency; some drivers leave the alpha channel unset.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    width = w;
    height = h;
    return true;
}

bool Window::screenshot(const std::string& pngPath, std::string& error) {
    if (pngPath.empty()) {
        error = "no file name for the screenshot";
        return false;
    }
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!readLastFrame(rgba, w, h, error)) return false;
    if (!stbi_write_png(pngPath.c_str(), w, h, 4, rgba.data(), w * 4)) {
        error = "cannot write " + pngPath;
        return false;
    }
    return true;
}

}  // namespace bp
