// Cost of the UI in one frame for a menu-sized canvas: layout, hit testing of a
// finger that drags the stick, shortcuts, axes, and the draw commands of every
// image, text, slider and stick into an ImGui frame. Also checks that a steady
// frame never reaches the heap, through the global operator new and through
// ImGui's own allocator, since the UI is rebuilt every frame and an allocation per
// frame would turn into hitches on a phone.
//
// Prints the allocation count and the time per frame; exits non-zero when a
// steady frame allocates at all.

#include <benchmark/benchmark.h>

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/LookArea.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualButton.h"

#include "AllocationCounter.h"

// ImGui does not allocate through operator new; its allocator is counted the same way.
namespace {
void* imguiAlloc(std::size_t size, void*) { return bp::alloc::countedMalloc(size); }
void imguiFree(void* p, void*) { bp::alloc::countedFree(p); }
}  // namespace

namespace {

using namespace bp;

constexpr float kFrameDt = 1.f / 60.f;
// Enough frames for start-ups to run and for ImGui's and the UI's lists to reach
// their working sizes.
constexpr int kWarmUpFrames = 30;
constexpr int kCountedFrames = 600;

// A settings screen over the game's controls: about the most a menu of this game shows.
struct MenuWorld {
    Registry registry;
    std::unique_ptr<Engine> engine;
    InputSystem* input = nullptr;
    UiSystem* ui = nullptr;
    int elements = 0;
    int frame = 0;

    MenuWorld() {
        registerUiTypes(registry);
        engine = std::make_unique<Engine>(registry);
        auto in = std::make_unique<InputSystem>();
        input = in.get();
        engine->addSystem(std::move(in));
        auto u = std::make_unique<UiSystem>();
        ui = u.get();
        engine->addSystem(std::move(u));

        Scene& s = engine->scene();
        Object& hud = s.createObject("Hud");
        hud.addComponent<Canvas>();
        // Left of the settings panel, so the finger reaches it while the menu is open.
        Object& stick = element(hud, "Stick", {0, 0}, {90, 110}, {160, 160});
        stick.addComponent<Joystick>();
        element(hud, "Look", {0.5f, 0}, {0, 0}, {0, 0}, {1, 1}).addComponent<LookArea>();
        const char* names[] = {"Sprint", "Jump", "Fly"};
        for (int i = 0; i < 3; ++i) {
            Object& b = element(hud, names[i], {1, 0}, {-120.f - 150.f * static_cast<float>(i), 140}, {120, 120});
            b.addComponent<UiImage>().sprite = UiSprite::Circle;
            b.addComponent<VirtualButton>().buttonName = names[i];
            label(b, names[i], 28);
        }
        for (int i = 0; i < 5; ++i) element(hud, "Heart" + std::to_string(i), {0, 1}, {60.f + 70.f * static_cast<float>(i), -60}, {60, 60})
                                        .addComponent<UiImage>()
                                        .sprite = UiSprite::Heart;
        label(element(hud, "Timer", {0.5f, 1}, {0, -50}, {300, 80}), "1:59", 56);

        Object& menu = s.createObject("Menu");
        menu.addComponent<Canvas>().sortOrder = 1;
        Object& panel = element(menu, "SettingsPanel", {0.5f, 0.5f}, {0, 0}, {900, 620});
        panel.addComponent<UiImage>().sprite = UiSprite::Rounded;
        label(element(panel, "Title", {0.5f, 1}, {0, -50}, {900, 80}), "Settings", 60);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                Object& b = element(panel, "Button" + std::to_string(row * 4 + col), {0, 1},
                                    {140.f + 210.f * static_cast<float>(col), -160.f - 90.f * static_cast<float>(row)},
                                    {190, 70});
                b.addComponent<UiImage>().sprite = UiSprite::Rounded;
                b.addComponent<UiButton>().key = col == 0 ? "Escape" : "";
                label(b, "Option " + std::to_string(row * 4 + col), 30);
            }
        for (int i = 0; i < 2; ++i) {
            Object& sl = element(panel, "Slider" + std::to_string(i), {0.5f, 0}, {0, 120.f + 70.f * static_cast<float>(i)}, {700, 40});
            sl.addComponent<UiSlider>().value = 0.5f;
        }
        label(element(panel, "Currency", {1, 0}, {-150, 50}, {260, 60}),
              "You Have: 650\n You Need: 50 and some words that wrap", 26);

        for (int i = 0; i < kWarmUpFrames; ++i) step();
    }

    Object& element(Object& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                    Vec2 anchorMax = Vec2(-1.f)) {
        Object& o = engine->scene().createObject(name, &parent);
        auto& r = o.addComponent<UiRect>();
        r.anchorMin = anchor;
        r.anchorMax = anchorMax.x < 0.f ? anchor : anchorMax;
        r.anchoredPosition = position;
        r.size = size;
        ++elements;
        return o;
    }
    void label(Object& parent, const std::string& text, float size) {
        Object& o = element(parent, parent.name() + "Label", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        auto& t = o.addComponent<UiText>();
        t.text = text;
        t.fontSize = size;
    }

    // One frame of the game with its UI: a finger steers in circles, input, frame, draw.
    void step() {
        ++frame;
        const float a = static_cast<float>(frame) * 0.1f;
        const Vec2 centre(90.f, 720.f - 110.f);
        if (frame == 5) input->fingerDown(1, centre);
        if (frame > 5) input->fingerMove(1, centre + Vec2(std::cos(a), std::sin(a)) * 60.f);
        ImGui::NewFrame();
        engine->runFrame(kFrameDt);
        ui->drawCanvases(*engine);
        ImGui::Render();
    }
};

std::unique_ptr<MenuWorld> gWorld;

void setUpImGui() {
    ImGui::SetAllocatorFunctions(&imguiAlloc, &imguiFree, nullptr);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    io.IniFilename = nullptr;
    // The game draws in DejaVu Sans; the bench only needs some font of the same use.
    const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (FILE* f = std::fopen(kDejaVu, "rb")) {
        std::fclose(f);
        io.FontDefault = io.Fonts->AddFontFromFileTTF(kDejaVu, 64.f);
    }
    if (!io.FontDefault) io.Fonts->AddFontDefault();
    io.Fonts->Build();
}

void BM_UiFrame(benchmark::State& state) {
    if (!gWorld) gWorld = std::make_unique<MenuWorld>();
    for (auto _ : state) {
        gWorld->step();
        benchmark::ClobberMemory();
    }
    state.counters["elements"] = gWorld->elements;
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

}  // namespace

int main(int argc, char** argv) {
    setUpImGui();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();

    if (!gWorld) gWorld = std::make_unique<MenuWorld>();
    for (int i = 0; i < kWarmUpFrames; ++i) gWorld->step();
    bp::alloc::startCounting();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCountedFrames; ++i) gWorld->step();
    const auto t1 = std::chrono::steady_clock::now();
    const std::uint64_t allocations = bp::alloc::stopCounting();
    const double usPerFrame = std::chrono::duration<double, std::micro>(t1 - t0).count() / kCountedFrames;
    // A cheap frame means nothing if it drew nothing or the stick never moved.
    const int vertices = ImGui::GetDrawData() ? ImGui::GetDrawData()->TotalVtxCount : 0;
    const float steer = std::abs(gWorld->engine->input().axis("Horizontal")) + std::abs(gWorld->engine->input().axis("Vertical"));
    std::printf("ui frame, %d elements, %d vertices: %llu heap allocations in %d steady frames, %.1f us per frame\n",
                gWorld->elements, vertices, static_cast<unsigned long long>(allocations), kCountedFrames, usPerFrame);
    const bool worked = vertices > 0 && steer > 0.f;
    if (!worked) std::printf("ui frame: nothing was drawn or the stick did not steer\n");
    gWorld.reset();
    ImGui::DestroyContext();
    benchmark::Shutdown();
    return allocations == 0 && worked ? 0 : 1;
}
