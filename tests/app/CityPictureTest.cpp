// The gameplay city as the renderer draws it, against pictures kept in
// tests/data/city-pictures: a street view where the bench stands the hero and a view
// from above over most of the town, each in the full and the light graphics mode,
// from a fixed camera with the world frozen at its first frame and no UI on top.
// Any change to how the city is gathered, batched, culled or shaded must keep these
// pictures.
//
// The kept pictures are the frame's means over 8 x 8 pixel cells (160 x 90 of a
// 1280 x 720 frame): small files, and a comparison that looks at what is where rather
// than at single pixels, so a shadow map fitted a little differently (its edges
// move by a pixel or two) or a scene drawn at another resolution passes, while a
// missing building or lamp, a wrong colour or a black frame fails. See
// PictureDifference for the limits and why they are what they are.
//
// Needs a display (skipped without one unless BP_REQUIRE_DISPLAY=1; `make test` runs
// it under xvfb-run). BP_CITY_PICTURES_WRITE=1 writes the pictures afresh, for when
// the city itself changes; look at them before committing them. BP_CITY_PICTURES_SHOW=1
// prints each difference and keeps the pictures drawn in the test's temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "frontend/Settings.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "state/GameConstants.h"

namespace bp {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kCell = 8;
constexpr int kCellsX = kWidth / kCell, kCellsY = kHeight / kCell;
constexpr float kFrameSec = 1.f / 60.f;

std::string picturePath(const std::string& name) { return std::string(BP_TEST_DATA) + "/city-pictures/" + name + ".png"; }

// RGB means of the frame's cells, top row first.
struct CellPicture {
    std::vector<float> rgb;  // kCellsX * kCellsY * 3
    const float* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * kCellsX + x) * 3]; }
};

CellPicture cellMeans(const std::vector<std::uint8_t>& rgba, int w, int h) {
    CellPicture p;
    p.rgb.assign(static_cast<std::size_t>(kCellsX) * kCellsY * 3, 0.f);
    if (w != kWidth || h != kHeight) return p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            float* c = &p.rgb[(static_cast<std::size_t>(y / kCell) * kCellsX + x / kCell) * 3];
            for (int k = 0; k < 3; ++k) c[k] += px[k];
        }
    for (float& v : p.rgb) v /= kCell * kCell;
    return p;
}

bool loadPicture(const std::string& path, CellPicture& out) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!data) return false;
    const bool fits = w == kCellsX && h == kCellsY;
    if (fits) out.rgb.assign(data, data + static_cast<std::size_t>(w) * h * 3);
    stbi_image_free(data);
    return fits;
}

bool savePicture(const std::string& path, const CellPicture& p) {
    std::vector<std::uint8_t> bytes(p.rgb.size());
    for (std::size_t i = 0; i < p.rgb.size(); ++i) bytes[i] = static_cast<std::uint8_t>(std::lround(std::clamp(p.rgb[i], 0.f, 255.f)));
    return stbi_write_png(path.c_str(), kCellsX, kCellsY, 3, bytes.data(), kCellsX * 3) != 0;
}

// How far apart two pictures may be. A cell is stray when one of its channel means is
// off by more than `strayLevels` (8-bit levels); stray cells that touch (8-neighbours)
// make a patch. Measured on this city (1280 x 720, llvmpipe):
// - the light mode (no shadows) drawn at three quarters of the size and stretched,
//   against the full size: no stray cell, mean 0.4-0.6;
// - the full mode with a shadow map of half the resolution (its edges wider and a
//   pixel or two off): 44 stray cells, the largest patch 19, mean 0.3; a quarter
//   of it: 106 cells, a patch of 95;
// - a street lamp 20 m from the camera gone: a patch of 15 to 21 cells; the lamp
//   beside the camera: 112; the skyscraper from above: 389;
// - every colour 6 % darker in green and blue: mean 8.4 with no stray cell.
struct Tolerance {
    float strayLevels;
    int largestPatch;
    int strayShare;   // at most one cell in this many stray
    float meanLevels;
};
// Without shadows nothing but resolution may differ: a lamp 20 m off must show.
constexpr Tolerance kUnshadowed{24.f, 8, 200, 3.f};
// With shadows a map fitted otherwise moves their edges, as a map of half the
// resolution does; a nearby lamp or a building must still show.
constexpr Tolerance kShadowed{24.f, 40, 100, 3.f};

struct PictureDifference {
    Tolerance tolerance{};
    float mean = 0.f;   // over all cells
    int strayCells = 0;
    int largestPatch = 0;

    bool same() const {
        return mean <= tolerance.meanLevels && largestPatch <= tolerance.largestPatch &&
               strayCells * tolerance.strayShare <= kCellsX * kCellsY;
    }
};

std::ostream& operator<<(std::ostream& o, const PictureDifference& d) {
    return o << "mean " << d.mean << " levels, " << d.strayCells << " cells off by more than " << d.tolerance.strayLevels
             << ", the largest patch of them " << d.largestPatch;
}

PictureDifference compare(const CellPicture& a, const CellPicture& b, const Tolerance& t) {
    PictureDifference d;
    d.tolerance = t;
    std::vector<char> stray(static_cast<std::size_t>(kCellsX) * kCellsY, 0);
    double sum = 0.0;
    for (int y = 0; y < kCellsY; ++y)
        for (int x = 0; x < kCellsX; ++x) {
            float worst = 0.f;
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a.at(x, y)[k] - b.at(x, y)[k]));
            sum += worst;
            if (worst > t.strayLevels) {
                stray[static_cast<std::size_t>(y) * kCellsX + x] = 1;
                ++d.strayCells;
            }
        }
    d.mean = static_cast<float>(sum / (kCellsX * kCellsY));
    // Patches of stray cells, by flood fill.
    std::vector<int> stack;
    for (int start = 0; start < kCellsX * kCellsY; ++start) {
        if (stray[static_cast<std::size_t>(start)] != 1) continue;
        int size = 0;
        stack.assign(1, start);
        stray[static_cast<std::size_t>(start)] = 2;
        while (!stack.empty()) {
            const int c = stack.back();
            stack.pop_back();
            ++size;
            const int cx = c % kCellsX, cy = c / kCellsX;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= kCellsX || ny >= kCellsY) continue;
                    const int n = ny * kCellsX + nx;
                    if (stray[static_cast<std::size_t>(n)] != 1) continue;
                    stray[static_cast<std::size_t>(n)] = 2;
                    stack.push_back(n);
                }
        }
        d.largestPatch = std::max(d.largestPatch, size);
    }
    return d;
}

struct View {
    const char* name;
    Vec3 eye;
    Vec3 target;
};

// The street view stands behind the hero at level 2's start on the main avenue (the
// bench's spot), looking north up the avenue past the bank and the gas station; the
// high view looks over the town's southern half from above block A1.
constexpr View kStreet{"street", {11.f, 1.8f, -32.6f}, {22.5f, 2.5f, -12.7f}};
constexpr View kAbove{"above", {-30.f, 60.f, -120.f}, {20.f, 0.f, 10.f}};

class CityPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* req = std::getenv("BP_REQUIRE_DISPLAY");
        required_ = req && std::string(req) == "1";
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            skipReason_ = "no DISPLAY: run under xvfb-run to draw";
            return;
        }
        WindowOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.hidden = true;
        o.vsync = false;
        std::string error;
        window_ = Window::create(o, error).release();
        if (!window_) {
            skipReason_ = "no window: " + error;
            return;
        }
        GameConstants::resetAll();
        GameConstants::activeMode = 0;
        registry_ = new Registry;
        registerPlatformTypes(*registry_);
        registerGameTypes(*registry_);
        EngineOptions eo;
        eo.seed = 7;
        eo.headless = false;
        engine_ = new Engine(*registry_, eo);
        PlatformOptions po;
        po.window = window_;
        installPlatform(*engine_, po);
        if (!engine_->loadSceneNow("GamePlay", error)) {
            skipReason_ = "the gameplay scene does not load: " + error;
            loadFailed_ = true;
            return;
        }
        engine_->runFrame(kFrameSec);
        freeze();
    }
    static void TearDownTestSuite() {
        delete engine_;  // the graphics objects go while the context lives
        delete registry_;
        delete window_;
        engine_ = nullptr;
        registry_ = nullptr;
        window_ = nullptr;
        GameConstants::resetAll();
    }
    void SetUp() override {
        if (loadFailed_) FAIL() << skipReason_;
        if (!engine_) {
            if (required_) FAIL() << "BP_REQUIRE_DISPLAY=1 but " << skipReason_;
            GTEST_SKIP() << skipReason_;
        }
    }

    // Everything that moves stands still from here on (time scale 0), the hero at
    // level 2's start; the camera is ours alone; no UI is drawn over the city.
    static void freeze() {
        Scene& scene = engine_->scene();
        Object* hero = scene.find("Hero");
        Object* level = scene.find("Level2", true);
        Object* spot = level ? level->findPath("Start2") : nullptr;
        if (hero && spot) {
            hero->transform().setPosition(spot->transform().position());
            hero->transform().setRotation(spot->transform().rotation());
        }
        engine_->setTimeScale(0.f);
        camera_ = scene.find("MainCamera");
        if (camera_)
            for (const auto& c : camera_->components())
                if (c.get() != camera_->getComponent<Camera>()) c->setEnabled(false);
        // The canvases, and the direction arrow that hangs in front of the camera.
        for (const auto& root : scene.roots())
            if (root->getComponent<Canvas>()) root->setActive(false);
        if (Object* arrow = scene.find("DirectionArrow")) arrow->setActive(false);
    }

    static void setLightMode(bool light) {
        for (const auto& root : engine_->scene().roots())
            if (Settings* s = root->getComponentInChildren<Settings>(true)) {
                s->toggleShadows(light);
                return;
            }
        ADD_FAILURE() << "no settings panel in the gameplay scene";
    }

    static CellPicture draw(const View& v, bool light) {
        setLightMode(light);
        EXPECT_NE(camera_, nullptr);
        if (camera_) camera_->transform().setPositionAndRotation(v.eye, lookRotation(glm::normalize(v.target - v.eye)));
        // The first frames after a switch build programs and targets; the third is steady.
        for (int i = 0; i < 3; ++i) {
            window_->pollEvents(nullptr);
            window_->beginFrame();
            engine_->setScreenSize(window_->drawableSize());
            engine_->runFrame(kFrameSec);
            window_->present();
        }
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        std::string error;
        EXPECT_TRUE(window_->readLastFrame(rgba, w, h, error)) << error;
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        return cellMeans(rgba, w, h);
    }

    static std::string pictureName(const View& v, bool light) { return std::string(v.name) + (light ? "-light" : "-full"); }

    // The picture against its kept copy (or written as that copy).
    static void expectKeptPicture(const View& v, bool light) {
        const CellPicture now = draw(v, light);
        const std::string path = picturePath(pictureName(v, light));
        const char* write = std::getenv("BP_CITY_PICTURES_WRITE");
        if (write && std::string(write) == "1") {
            ASSERT_TRUE(savePicture(path, now)) << path;
            return;
        }
        CellPicture kept;
        ASSERT_TRUE(loadPicture(path, kept)) << "no picture of " << kCellsX << " x " << kCellsY << " at " << path;
        const PictureDifference d = compare(now, kept, light ? kUnshadowed : kShadowed);
        EXPECT_TRUE(d.same()) << pictureName(v, light) << ": " << d;
        // What it looked like, for a reader of a failure (or of any run, asked).
        const char* show = std::getenv("BP_CITY_PICTURES_SHOW");
        const bool shown = show && std::string(show) == "1";
        if (shown) std::cout << pictureName(v, light) << ": " << d << "\n";
        if (!d.same() || shown) savePicture(::testing::TempDir() + "city-" + pictureName(v, light) + "-now.png", now);
    }

    inline static bool required_ = false;
    inline static bool loadFailed_ = false;
    inline static std::string skipReason_;
    inline static Window* window_ = nullptr;
    inline static Registry* registry_ = nullptr;
    inline static Engine* engine_ = nullptr;
    inline static Object* camera_ = nullptr;
};

TEST_F(CityPicture, TheStreetAndTheTownFromAboveLookAsKeptInBothModes) {
    for (const View& v : {kStreet, kAbove})
        for (bool light : {false, true}) expectKeptPicture(v, light);
}

// The limits above must see a fault the size of the smallest thing in the city that
// matters, or a wrong colour, and never take a black frame for the city.
TEST_F(CityPicture, TheComparisonSeesAMissingLampAMissingTowerWrongColoursAndABlackFrame) {
    const CellPicture street = draw(kStreet, false);
    const CellPicture streetLight = draw(kStreet, true);
    const CellPicture above = draw(kAbove, false);
    EXPECT_TRUE(compare(street, street, kShadowed).same());

    CellPicture black = street;
    std::fill(black.rgb.begin(), black.rgb.end(), 0.f);
    EXPECT_FALSE(compare(street, black, kShadowed).same());

    // Green and blue a little lower, as a wrong tone curve or light would make them.
    CellPicture tinted = street;
    for (std::size_t i = 0; i < tinted.rgb.size(); ++i) tinted.rgb[i] *= i % 3 == 0 ? 1.f : 0.94f;
    EXPECT_FALSE(compare(street, tinted, kShadowed).same()) << compare(street, tinted, kShadowed);

    // The lamp beside the street view's camera and the next one up the avenue, 20 m
    // off; the skyscraper seen from above.
    struct Missing {
        const char* object;
        View view;
        bool light;
        const CellPicture& with;
    } cases[] = {{"LampC2_1", kStreet, false, street}, {"LampC2_2", kStreet, true, streetLight}, {"Skyscraper", kAbove, false, above}};
    for (const Missing& m : cases) {
        Object* o = engine_->scene().find(m.object, true);
        ASSERT_NE(o, nullptr) << m.object;
        o->setActive(false);
        const CellPicture without = draw(m.view, m.light);
        o->setActive(true);
        const PictureDifference d = compare(m.with, without, m.light ? kUnshadowed : kShadowed);
        EXPECT_FALSE(d.same()) << m.object << " gone: " << d;
    }
}

}  // namespace
}  // namespace bp
