// Drawing into a real window (see WindowFixture.h for when these run).
#include <cstring>
#include <filesystem>

#include <SDL2/SDL.h>
#include <imgui.h>
#include <stb/stb_image.h>

#include "WindowFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/render/PostProcessVolume.h"

// Last: the X headers it brings define names such as None and Bool as macros.
#include <SDL2/SDL_syswm.h>

namespace bp::test {
namespace {

TEST_F(RenderWindow, BlockSceneShowsItsPrimitivesUnderASkyAndWritesAPng) {
    world->load("Block");
    const Image img = draw(40);  // long enough for the flames to rise
    ASSERT_EQ(img.w, kWidth);
    ASSERT_EQ(img.h, kHeight);
    // Red cube, blue sphere, and a sky that is bluer at the top than at the horizon.
    EXPECT_GT(img.dominated(0), 500);
    EXPECT_GT(img.dominated(2), 500);
    const std::uint8_t* top = img.at(kWidth / 2, 2);
    EXPECT_GT(top[2], top[0] + 30) << "sky overhead should be blue";
    // Nothing is left at the camera's clear colour (the sky covers it).
    const Vec3 clear = Vec3(0.19f, 0.3f, 0.47f) * 255.f;
    int atClear = 0;
    for (int i = 0; i < img.w * img.h; ++i) {
        const std::uint8_t* p = &img.rgba[static_cast<std::size_t>(i) * 4];
        if (std::abs(p[0] - clear.x) < 3 && std::abs(p[1] - clear.y) < 3 && std::abs(p[2] - clear.z) < 3) ++atClear;
    }
    EXPECT_LT(atClear, img.w * img.h / 100);
    EXPECT_GT(world->render->drawCalls(), 3);
    EXPECT_EQ(world->render->stats().shadowPasses, 1);
    // The one complaint allowed is the torn poster's texture file that is missing on purpose.
    for (const std::string& l : world->engine->log().lines())
        EXPECT_NE(l.find("nowhere.png"), std::string::npos) << l;

    const std::string png = (std::filesystem::temp_directory_path() / "bp_render_block.png").string();
    std::string error;
    ASSERT_TRUE(window->screenshot(png, error)) << error;
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // The file holds the same picture as the read-back, top row first.
    EXPECT_EQ(0, std::memcmp(data, img.rgba.data(), img.rgba.size()));
    stbi_image_free(data);
}

TEST_F(RenderWindow, TurningShadowsOffChangesThePictureAndOnAgainRestoresIt) {
    stillScene();
    Light* sun = find<Light>("Sun");
    ASSERT_NE(sun, nullptr);
    const Image withShadows = draw();
    sun->setShadows("none");
    const Image without = draw();
    EXPECT_EQ(world->render->stats().shadowPasses, 0);
    // Shadows of the cubes and the tower cover a fair share of the street.
    EXPECT_GT(withShadows.differingPixels(without), kWidth * kHeight / 100);
    sun->setShadows("hard");
    const Image again = draw();
    EXPECT_EQ(withShadows.differingPixels(again), 0);
}

TEST_F(RenderWindow, PostProcessingFollowsTheVolumeObjectAndTheCamerasLayer) {
    world->load("Block");
    const Image full = draw();
    EXPECT_TRUE(world->render->stats().postProcessed);
    // The light mode of the settings screen: volume hidden, layer disabled.
    Object* look = world->scene().find("Look");
    ASSERT_NE(look, nullptr);
    look->setActive(false);
    find<PostProcessLayer>("MainCamera")->setEnabled(false);
    const Image light = draw();
    EXPECT_FALSE(world->render->stats().postProcessed);
    EXPECT_GT(full.differingPixels(light), kWidth * kHeight / 20);
    // The layer alone also turns it off while the volume shows.
    look->setActive(true);
    draw(1);
    EXPECT_FALSE(world->render->stats().postProcessed);
    find<PostProcessLayer>("MainCamera")->setEnabled(true);
    draw(1);
    EXPECT_TRUE(world->render->stats().postProcessed);
}

TEST_F(RenderWindow, ReplacingAMaterialSlotRecoloursTheMesh) {
    world->load("Block");
    const Image before = draw();
    auto* cube = find<MeshRenderer>("RedCube");
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(cube->setMaterial(0, "Green"));
    const Image after = draw();
    EXPECT_LT(after.dominated(0), before.dominated(0) / 2);
    EXPECT_GT(after.dominated(1), before.dominated(1));
}

TEST_F(RenderWindow, FullFadeBlacksOutTheWholeFrame) {
    world->load("Block");
    world->render->fade().fadeTo(1.f, 0.f);
    const Image img = draw();
    int lit = 0;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
        if (img.rgba[i] > 2 || img.rgba[i + 1] > 2 || img.rgba[i + 2] > 2) ++lit;
    EXPECT_EQ(lit, 0);
}

TEST_F(RenderWindow, HigherDepthCameraDrawsOverTheLowerOne) {
    stillScene();
    // A second camera in the top-right quarter, right in front of the red cube.
    Object& o = world->scene().createObject("Inset");
    o.transform().setPosition({-1.5f, 1.f, -2.5f});
    auto& inset = o.addComponent<Camera>();
    inset.depth = 1.f;
    inset.viewport = {0.5f, 0.5f, 0.5f, 0.5f};
    inset.postProcessing = false;
    const Image img = draw();
    EXPECT_EQ(world->render->stats().cameras, 2);
    // Viewports count from the bottom left; the image from the top left.
    const std::uint8_t* p = img.at(kWidth * 3 / 4, kHeight / 4);
    EXPECT_GT(p[0], p[1] + 60) << "the inset shows the red cube";
    EXPECT_GT(p[0], p[2] + 60);
    // Below the main camera's depth, the full-screen main camera covers it.
    inset.depth = -1.f;
    const Image under = draw();
    EXPECT_GT(under.differingPixels(img), kWidth * kHeight / 8);
    EXPECT_EQ(under.differingPixels(draw()), 0);
}

TEST_F(RenderWindow, TheUiDrawsOverThePictureAndTheKeptFrameShowsIt) {
    world->load("Block");
    window->setKeepLastFrame(true);
    window->pollEvents(nullptr);
    window->beginFrame();
    world->engine->setScreenSize(window->drawableSize());
    world->engine->runFrame(kFrameSec);
    // What the UI layer does: draw into the frame the window opened.
    ImGui::GetForegroundDrawList()->AddRectFilled({20.f, 20.f}, {120.f, 70.f}, IM_COL32(255, 0, 255, 255));
    window->present();
    Image img;
    std::string error;
    ASSERT_TRUE(window->readLastFrame(img.rgba, img.w, img.h, error)) << error;
    const std::uint8_t* p = img.at(70, 45);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
    EXPECT_NE(img.at(200, 45)[1], 0);  // the sky beside it
    // Fade to black: the UI stays on top of the fade, as menus over a black screen do.
    world->render->fade().fadeTo(1.f, 0.f);
    const Image faded = draw(1);
    EXPECT_EQ(faded.at(200, 45)[2], 0);
}

TEST_F(RenderWindow, TextureFilesShowUprightAndUnmirrored) {
    world->load("Poster");
    const Image img = draw();
    struct Case {
        int x, y;
        int r, g, b;
        const char* where;
    };
    for (const Case& c : {Case{kWidth / 4, kHeight / 4, 230, 20, 20, "top left red"},
                          Case{kWidth * 3 / 4, kHeight / 4, 20, 20, 230, "top right blue"},
                          Case{kWidth / 4, kHeight * 3 / 4, 20, 200, 20, "bottom left green"},
                          Case{kWidth * 3 / 4, kHeight * 3 / 4, 230, 230, 20, "bottom right yellow"},
                          Case{kWidth / 2, kHeight / 2, 128, 128, 128, "an unreadable file draws untextured"}}) {
        const std::uint8_t* p = img.at(c.x, c.y);
        EXPECT_NEAR(p[0], c.r, 12) << c.where;
        EXPECT_NEAR(p[1], c.g, 12) << c.where;
        EXPECT_NEAR(p[2], c.b, 12) << c.where;
    }
    draw(2);
    int reports = 0;
    for (const std::string& l : world->engine->log().lines()) reports += l.find("nowhere.png") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(RenderWindow, EveryEffectDrawsWithoutComplaintFromTheDriver) {
    world->load("Effects");
    const Image img = draw(20);
    EXPECT_GT(world->render->stats().particles, 100);
    // Only the material file with the unreadable texture has anything to say.
    for (const std::string& l : world->engine->log().lines())
        EXPECT_NE(l.find("nowhere.png"), std::string::npos) << l;
    // The brake lamp glows red on the car's tail (bottom right of the view).
    EXPECT_GT(img.dominated(0, 80), 200);
}

TEST_F(RenderWindow, AResizedWindowDrawsAtItsNewSize) {
    world->load("Block");
    draw(1);
    SDL_Window* sdl = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdl, nullptr);
    // The X server takes the new size in its own time, and SDL may report the size it
    // asked for before the server has it: the server's own word that the window is
    // 480 x 400 (its configure notice) is what the drawing waits for. The clock only
    // bounds a server that never answers.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdl, &info)) << SDL_GetError();
    const bool x11 = info.subsystem == SDL_SYSWM_X11;
    const Uint8 wmEvents = SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_SetWindowSize(sdl, 480, 400);
    bool resized = !x11;
    for (const Uint32 giveUp = SDL_GetTicks() + 10000; !resized && SDL_GetTicks() < giveUp;) {
        window->pollEvents([&](const SDL_Event& e) {
            if (e.type != SDL_SYSWMEVENT || e.syswm.msg->subsystem != SDL_SYSWM_X11) return;
            const XEvent& x = e.syswm.msg->msg.x11.event;
            resized = resized || (x.type == ConfigureNotify && x.xconfigure.window == info.info.x11.window &&
                                  x.xconfigure.width == 480 && x.xconfigure.height == 400);
        });
        if (!resized) SDL_WaitEventTimeout(nullptr, 10);
    }
    SDL_EventState(SDL_SYSWMEVENT, wmEvents);
    ASSERT_TRUE(resized) << "the X server never said the window is 480 x 400";
    const Image img = draw(2);
    ASSERT_EQ(img.w, 480);
    ASSERT_EQ(img.h, 400);
    EXPECT_EQ(world->engine->screenSize(), Vec2(480.f, 400.f));
    EXPECT_TRUE(world->render->stats().postProcessed);
    // Still the whole scene: sky overhead, the red cube and blue sphere in view.
    EXPECT_GT(img.at(240, 2)[2], img.at(240, 2)[0] + 30);
    EXPECT_GT(img.dominated(0), 300);
    EXPECT_GT(img.dominated(2), 300);
}

// The light mode's smaller scene target: the 3D picture is drawn at the scale and
// stretched over the window; the UI drawn over it stays at full size, exactly where
// it was, with hard edges; with post-processing off the picture is stretched too.
TEST_F(RenderWindow, RenderScaleShrinksTheSceneTargetButNotTheUi) {
    stillScene();
    window->setKeepLastFrame(true);
    auto frameWithUi = [&] {
        for (int i = 0; i < 2; ++i) {
            window->pollEvents(nullptr);
            window->beginFrame();
            world->engine->setScreenSize(window->drawableSize());
            world->engine->runFrame(kFrameSec);
            ImGui::GetForegroundDrawList()->AddRectFilled({21.f, 21.f}, {121.f, 71.f}, IM_COL32(255, 0, 255, 255));
            window->present();
        }
        Image img;
        std::string error;
        EXPECT_TRUE(window->readLastFrame(img.rgba, img.w, img.h, error)) << error;
        return img;
    };
    const Image full = frameWithUi();
    EXPECT_EQ(world->render->stats().sceneWidth, kWidth);
    const int redFull = full.dominated(0);

    for (const bool post : {true, false}) {
        SCOPED_TRACE(post ? "post-processed" : "straight to the window");
        PostProcessLayer* layer = find<PostProcessLayer>("MainCamera");
        ASSERT_NE(layer, nullptr);
        layer->setEnabled(post);
        world->render->setQuality({0.5f, 5});
        const Image half = frameWithUi();
        EXPECT_EQ(world->render->stats().sceneWidth, kWidth / 2);
        EXPECT_EQ(world->render->stats().sceneHeight, kHeight / 2);
        EXPECT_EQ(world->render->stats().postProcessed, post);
        ASSERT_EQ(half.w, kWidth);
        ASSERT_EQ(half.h, kHeight);
        // The same picture, coarser: the red cube covers about as much of it.
        EXPECT_NEAR(half.dominated(0), redFull, redFull / 5);
        EXPECT_GT(half.at(kWidth / 2, 2)[2], half.at(kWidth / 2, 2)[0] + 30) << "sky overhead";
        // The UI rectangle: every pixel inside magenta, the ones just outside not.
        for (int y = 21; y < 71; y += 7)
            for (int x = 21; x < 121; x += 9) {
                const std::uint8_t* p = half.at(x, y);
                ASSERT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 255) << x << "," << y;
            }
        for (const auto& [x, y] : {std::pair{20, 40}, std::pair{121, 40}, std::pair{60, 20}, std::pair{60, 71}}) {
            const std::uint8_t* p = half.at(x, y);
            EXPECT_FALSE(p[0] == 255 && p[1] == 0 && p[2] == 255) << x << "," << y;
        }
    }
    world->render->setQuality(RenderQuality::full());
    frameWithUi();
    EXPECT_EQ(world->render->stats().sceneWidth, kWidth);
}

// Under an opaque cover over the whole screen (a full-screen advertisement) the
// scene costs nothing: no pass runs, and what is left in the window is black, not
// an old frame; once uncovered the same picture comes back.
TEST_F(RenderWindow, NothingOfTheSceneIsDrawnUnderAnOpaqueCover) {
    stillScene();
    const Image shown = draw(2);
    ASSERT_GT(world->render->stats().drawCalls, 10);
    bool covered = true;
    world->render->setCoverQuery([&covered] { return covered; });
    const Image under = draw(2);
    EXPECT_EQ(world->render->stats().drawCalls, 0);
    EXPECT_EQ(world->render->stats().cameras, 0);
    EXPECT_EQ(world->render->stats().shadowPasses, 0);
    for (std::size_t i = 0; i < under.rgba.size(); i += 4)
        ASSERT_TRUE(under.rgba[i] == 0 && under.rgba[i + 1] == 0 && under.rgba[i + 2] == 0) << "pixel " << i / 4;
    covered = false;
    const Image back = draw(2);
    EXPECT_GT(world->render->stats().drawCalls, 10);
    EXPECT_LT(back.differingPixels(shown), kWidth * kHeight / 200);
}

TEST_F(RenderWindow, LightModeDrawsAShorterBloomChain) {
    stillScene();
    draw(2);
    ASSERT_TRUE(world->render->stats().postProcessed);
    const int fullLevels = world->render->stats().bloomLevels;
    EXPECT_EQ(fullLevels, 5);
    world->render->setQuality(RenderQuality::light());
    draw(2);
    EXPECT_EQ(world->render->stats().bloomLevels, RenderQuality::light().bloomLevels);
    EXPECT_LT(world->render->stats().drawCalls, 100);
}

// The light mode samples textures without anisotropic filtering, and the full mode
// gets its filtering back on the textures already loaded.
TEST_F(RenderWindow, LightModeDropsAnisotropicFiltering) {
    stillScene();
    draw(2);
    const float full = world->render->stats().anisotropy;
    EXPECT_GE(full, 1.f);
    world->render->setQuality(RenderQuality::light());
    draw(2);
    EXPECT_EQ(world->render->stats().anisotropy, 1.f);
    world->render->setQuality(RenderQuality::full());
    draw(2);
    EXPECT_EQ(world->render->stats().anisotropy, full);
}

// An object moved behind the camera is no longer sent to the driver.
TEST_F(RenderWindow, ObjectsBehindTheCameraAreNotDrawn) {
    stillScene();
    draw(1);
    const int before = world->render->stats().meshesDrawn;
    Object* cube = world->scene().find("RedCube");
    ASSERT_NE(cube, nullptr);
    Object* cam = world->scene().find("MainCamera");
    ASSERT_NE(cam, nullptr);
    cube->transform().setPosition(cam->transform().position() - cam->transform().forward() * 5.f);
    draw(1);
    EXPECT_EQ(world->render->stats().meshesDrawn, before - 1);
}

// Opaque draws go nearest batch first; copies of one mesh and material spread in front
// of, among and behind the other objects must still be one draw, and all be drawn
// (without the point light, which gives the meshes it reaches a program of their own).
TEST_F(RenderWindow, CopiesOfAMeshAtEveryDepthAmongOthersStayOneDraw) {
    stillScene();
    Object* siren = world->scene().find("Siren");
    ASSERT_NE(siren, nullptr);
    siren->setActive(false);
    const Image alone = draw(2);
    const RenderStats before = world->render->stats();
    Object* cube = world->scene().find("RedCube");
    ASSERT_NE(cube, nullptr);
    for (const Vec3& p : {Vec3(-3.f, 2.f, -7.f), Vec3(-6.5f, 1.f, 2.f), Vec3(1.f, 1.f, 10.f)})
        world->scene().instantiate(*cube, p, cube->transform().rotation());
    const Image copies = draw(2);
    const RenderStats& after = world->render->stats();
    EXPECT_EQ(after.meshesDrawn, before.meshesDrawn + 3);
    EXPECT_EQ(after.drawCalls, before.drawCalls);
    EXPECT_GT(copies.dominated(0), alone.dominated(0) + 2000) << "the copies should show";
}

TEST_F(RenderWindow, ClosingTheWindowEndsTheLoopForGood) {
    EXPECT_TRUE(window->pollEvents(nullptr));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    int seen = 0;
    EXPECT_FALSE(window->pollEvents([&](const SDL_Event& e) { seen += e.type == SDL_QUIT; }));
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(window->closed());
    EXPECT_FALSE(window->pollEvents(nullptr));
    // A second window is refused while this one is open.
    std::string error;
    EXPECT_EQ(Window::create(WindowOptions{}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// A camera inside a hero's jet: the puffs around the eye are left out, so the
// picture still shows the scene instead of a screen of white, and the rest draw.
TEST_F(RenderWindow, AJetAroundTheCameraDoesNotWhiteOutThePicture) {
    stillScene();
    const Image clearView = draw();
    Object* cam = world->scene().find("MainCamera");
    ASSERT_NE(cam, nullptr);
    // Squeezed up to the hero, the follow camera brings its near plane in to 2 cm.
    cam->getComponent<Camera>()->nearClip = 0.02f;
    Object& jet = world->scene().createObject("Jet", cam);
    // Blowing from the eye out ahead, as a hero's boot jets do with the camera
    // squeezed in at his feet.
    jet.transform().setLocalPosition(Vec3(0.f, 0.f, 0.02f));
    auto& p = jet.addComponent<ParticleSystem>();
    p.preset = ParticlePreset::Thrust;
    p.scale = 0.4f;
    const Image inJet = draw(30);
    EXPECT_GT(world->render->stats().particles, 20);
    // The jet ahead still shows (four tenths of the picture); the puffs on the lens
    // would take seven.
    EXPECT_LT(inJet.differingPixels(clearView, 40), kWidth * kHeight / 2);
}

}  // namespace
}  // namespace bp::test
