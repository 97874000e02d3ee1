// Cameras and the camera fade, headless: which cameras draw in which order, how
// points map to the screen, and the fade timeline the gameplay flow relies on.
#include <cmath>

#include "RenderFixture.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessLayer.h"

namespace bp::test {
namespace {

std::vector<std::string> names(const std::vector<Camera*>& cams) {
    std::vector<std::string> out;
    for (const Camera* c : cams) out.push_back(c->object().name());
    return out;
}

TEST(RenderCameras, ActiveCamerasDrawByDepthThenByTheOrderTheyCameOn) {
    RenderEngine w;
    Camera& main = w.add<Camera>("Main");
    Camera& cut = w.add<Camera>("CutScene");
    Camera& overlay = w.add<Camera>("Overlay");
    Camera& minimap = w.add<Camera>("Minimap");
    main.depth = 0.f;
    cut.depth = 0.f;
    overlay.depth = 5.f;
    minimap.depth = -1.f;
    EXPECT_EQ(names(w.render->camerasInOrder()), (std::vector<std::string>{"Minimap", "Main", "CutScene", "Overlay"}));

    // Switching cameras is switching their objects: the main camera goes off for a
    // cut-scene and comes back on after it, now after the cut-scene camera.
    main.object().setActive(false);
    EXPECT_EQ(names(w.render->camerasInOrder()), (std::vector<std::string>{"Minimap", "CutScene", "Overlay"}));
    main.object().setActive(true);
    EXPECT_EQ(names(w.render->camerasInOrder()), (std::vector<std::string>{"Minimap", "CutScene", "Main", "Overlay"}));
    cut.setEnabled(false);
    // A depth changed at run time counts at once.
    minimap.depth = 10.f;
    EXPECT_EQ(names(w.render->camerasInOrder()), (std::vector<std::string>{"Main", "Overlay", "Minimap"}));

    // A camera under an inactive parent does not draw.
    Object& rig = w.scene().createObject("Rig");
    Camera& child = w.add<Camera>("Child", &rig);
    child.depth = 1.f;
    EXPECT_EQ(w.render->camerasInOrder().size(), 4u);
    rig.setActive(false);
    EXPECT_EQ(names(w.render->camerasInOrder()), (std::vector<std::string>{"Main", "Overlay", "Minimap"}));
}

TEST(RenderCameras, ScreenPointsAndRaysAgreeAndFollowTheFieldOfView) {
    RenderEngine w;
    Camera& cam = w.add<Camera>("Cam");
    cam.transform().setPosition({1.f, 2.f, 3.f});
    cam.transform().setEulerAngles({20.f, 40.f, 0.f});
    const Vec2 screen{1280.f, 720.f};
    struct Case {
        float fov;
        Vec2 pixel;
    };
    for (const Case& c : {Case{60.f, {640.f, 360.f}}, Case{60.f, {10.f, 700.f}}, Case{100.f, {1200.f, 40.f}},
                          Case{30.f, {300.f, 500.f}}}) {
        cam.fieldOfView = c.fov;
        Vec3 origin, dir;
        cam.screenPointToRay(c.pixel, screen, origin, dir);
        EXPECT_NEAR(glm::length(dir), 1.f, 1e-4f);
        const Vec3 p = origin + dir * 25.f;
        const Vec3 back = cam.worldToScreenPoint(p, screen);
        EXPECT_NEAR(back.x, c.pixel.x, 0.05f) << "fov " << c.fov;
        EXPECT_NEAR(back.y, c.pixel.y, 0.05f) << "fov " << c.fov;
        EXPECT_GT(back.z, 0.f);
    }
    // The centre ray is the camera's forward axis; a point behind it has z < 0.
    cam.fieldOfView = 60.f;
    Vec3 origin, dir;
    cam.screenPointToRay({640.f, 360.f}, screen, origin, dir);
    EXPECT_NEAR(glm::dot(dir, cam.transform().forward()), 1.f, 1e-4f);
    EXPECT_LT(cam.worldToScreenPoint(cam.transform().position() - cam.transform().forward() * 5.f, screen).z, 0.f);
    // A point on the upper edge of a 60 degree view: 30 degrees above the axis.
    cam.transform().setEulerAngles({0.f, 0.f, 0.f});
    cam.transform().setPosition({0.f, 0.f, 0.f});
    const Vec3 edge{0.f, std::tan(glm::radians(30.f)) * 10.f, 10.f};
    EXPECT_NEAR(cam.worldToScreenPoint(edge, screen).y, 0.f, 0.05f);
    cam.fieldOfView = 90.f;
    EXPECT_NEAR(cam.worldToScreenPoint(edge, screen).y, 360.f * (1.f - std::tan(glm::radians(30.f))), 0.05f);
}

TEST(RenderCameras, OutOfRangeFieldsAreDrawnAsSomethingSensible) {
    RenderEngine w;
    Camera& cam = w.add<Camera>("Cam");
    cam.fieldOfView = 0.f;
    cam.nearClip = -3.f;
    cam.farClip = 0.f;
    cam.viewport = {0.5f, -1.f, 2.f, 0.5f};
    EXPECT_GE(cam.fovValue(), 1.f);
    EXPECT_GT(cam.nearValue(), 0.f);
    EXPECT_GT(cam.farValue(), cam.nearValue());
    EXPECT_EQ(cam.pixelRect({1000.f, 500.f}), Vec4(500.f, 0.f, 500.f, 0.f));
    // A clear mode nobody knows never reaches the camera.
    cam.clearMode = ClearMode::Depth;
    std::string err;
    EXPECT_FALSE(cam.type()->field("clearMode")->set(cam, Value("sideways"), err));
    EXPECT_EQ(cam.clearMode, ClearMode::Depth);
    const Mat4 p = cam.projectionMatrix(std::nanf(""));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j]));
}

TEST(RenderCameras, PostProcessingNeedsTheFlagAndAnEnabledLayer) {
    RenderEngine w;
    Camera& cam = w.add<Camera>("Cam");
    EXPECT_TRUE(cam.wantsPostProcessing());  // no layer: the flag alone
    auto& layer = cam.object().addComponent<PostProcessLayer>();
    EXPECT_TRUE(cam.wantsPostProcessing());
    layer.setEnabled(false);
    EXPECT_FALSE(cam.wantsPostProcessing());
    layer.setEnabled(true);
    cam.postProcessing = false;
    EXPECT_FALSE(cam.wantsPostProcessing());
}

// The gameplay flow's fade: black over `time`, and two seconds after the call a
// clear over 0.8 s, both as delayed calls on game time.
class Fader : public Component {
public:
    void fadeIn(float time) {
        engine().system<RenderSystem>()->fade().fadeTo(1.f, time);
        invoke("fadeOut", 2.f);
    }
    void fadeOut() { engine().system<RenderSystem>()->fade().fadeTo(0.f, 0.8f); }
    static void reflect(Registry& r) { r.add<Fader>("Fader").op("fadeIn", &Fader::fadeIn).op("fadeOut", &Fader::fadeOut); }
};

TEST(RenderFade, FadeInBlacksOutOverOneAndAHalfSecondsHoldsToTwoAndClearsOverPointEight) {
    RenderEngine w;
    Fader::reflect(w.registry);
    Fader& f = w.add<Fader>("Flow");
    const CameraFade& fade = w.render->fade();
    w.frames(10);
    EXPECT_EQ(fade.opacity(), 0.f);  // created transparent

    // Called from a per-frame step, as triggers do: frame 0 is the frame of the call.
    std::vector<float> seen;  // opacity at the end of each frame, frame 0 first
    f.fadeIn(1.5f);
    seen.push_back(fade.opacity());
    for (int i = 0; i < 200; ++i) {
        w.frames(1);
        seen.push_back(fade.opacity());
    }
    struct Point {
        int frame;
        float opacity;
    };
    for (const Point& p : {Point{0, 0.f}, Point{45, 0.5f}, Point{89, 89.f / 90.f}, Point{90, 1.f}, Point{119, 1.f},
                           Point{120, 1.f}, Point{144, 0.5f}, Point{167, 1.f / 48.f}, Point{168, 0.f}, Point{200, 0.f}})
        EXPECT_NEAR(seen[static_cast<std::size_t>(p.frame)], p.opacity, 1e-4f) << "frame " << p.frame;
    for (std::size_t i = 1; i <= 90; ++i) EXPECT_GE(seen[i], seen[i - 1]);
    for (std::size_t i = 121; i <= 168; ++i) EXPECT_LT(seen[i], seen[i - 1]);
}

TEST(RenderFade, APauseHoldsTheFadeAndANewFadeStartsFromWhatIsShown) {
    RenderEngine w;
    CameraFade& fade = w.render->fade();
    w.frames(1);
    fade.fadeTo(1.f, 1.f);
    w.frames(30);
    EXPECT_NEAR(fade.opacity(), 0.5f, 1e-4f);
    w.engine->setTimeScale(0.f);
    w.frames(100);
    EXPECT_NEAR(fade.opacity(), 0.5f, 1e-4f);
    w.engine->setTimeScale(1.f);
    w.frames(15);
    EXPECT_NEAR(fade.opacity(), 0.75f, 1e-4f);
    // Reversed half-way: from 0.75 down to 0 over 0.5 s.
    fade.fadeTo(0.f, 0.5f);
    w.frames(15);
    EXPECT_NEAR(fade.opacity(), 0.375f, 1e-4f);
    w.frames(15);
    EXPECT_EQ(fade.opacity(), 0.f);
    EXPECT_FALSE(fade.fading());
    // No duration jumps at once; nonsense values stay inside 0..1.
    fade.fadeTo(1.f, 0.f);
    EXPECT_EQ(fade.opacity(), 1.f);
    fade.fadeTo(7.f, std::nanf(""));
    EXPECT_EQ(fade.opacity(), 1.f);
    fade.fadeTo(std::nanf(""), 1.f);
    w.frames(60);
    EXPECT_EQ(fade.opacity(), 0.f);
}

TEST(RenderFade, ANewSceneStartsWithTheOverlayClear) {
    RenderEngine w;
    w.load("Figure");
    w.render->fade().fadeTo(1.f, 0.5f);
    w.frames(60);
    ASSERT_EQ(w.render->fade().opacity(), 1.f);
    w.engine->loadScene("Block");
    w.frames(2);
    EXPECT_EQ(w.engine->sceneName(), "Block");
    EXPECT_EQ(w.render->fade().opacity(), 0.f);
    EXPECT_FALSE(w.render->fade().fading());
}

}  // namespace
}  // namespace bp::test
