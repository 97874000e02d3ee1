// The HUD's reading of the direction arrow: a ring over a target on screen, and an
// edge pointer round to one off it or behind the camera, each with the distance from
// the hero (or what he drives) in whole metres.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "camera/CameraTypes.h"
#include "camera/MyLookAt.h"
#include "camera/TargetMarker.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTypes.h"

namespace bp::test {
namespace {

constexpr float kFrameSec = 1.f / 60.f;

// A camera at 1.5 m looking along +z, the hero beneath it, an arrow that points at
// the target, and the HUD's marker, pointer and their distance texts.
struct MarkerFixture {
    Registry registry;
    std::unique_ptr<Engine> engine;
    Object* camObj = nullptr;
    Object* hero = nullptr;
    Object* car = nullptr;
    Object* target = nullptr;
    Object* arrow = nullptr;
    Object* ring = nullptr;
    Object* ringText = nullptr;
    Object* pointer = nullptr;
    Object* pointerText = nullptr;
    TargetMarker* marker = nullptr;

    MarkerFixture() {
        registerRenderTypes(registry);
        registerUiTypes(registry);
        registerCameraTypes(registry);
        engine = std::make_unique<Engine>(registry);
        Scene& s = engine->scene();
        camObj = &s.createObject("MainCamera");
        camObj->transform().setPosition(Vec3(0.f, 1.5f, 0.f));
        camObj->addComponent<Camera>();  // 60 degrees, drawn over the whole screen
        arrow = &s.createObject("Arrow", camObj);
        arrow->addComponent<MyLookAt>();
        hero = &s.createObject("Hero");
        car = &s.createObject("Car");
        car->transform().setPosition(Vec3(0.f, 0.f, -6.f));
        target = &s.createObject("Target");

        Object& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        Object& hud = s.createObject("TargetMarker", &canvas);
        auto& full = hud.addComponent<UiRect>();
        full.anchorMin = Vec2(0.f);
        full.anchorMax = Vec2(1.f);
        full.size = Vec2(0.f);
        auto corner = [&](const char* name, Object* parent) -> Object& {
            Object& o = s.createObject(name, parent);
            auto& r = o.addComponent<UiRect>();
            r.anchorMin = r.anchorMax = Vec2(0.f);
            return o;
        };
        ring = &corner("Ring", &hud);
        ring->addComponent<UiImage>().sprite = UiSprite::Ring;
        ringText = &s.createObject("Text", ring);
        ringText->addComponent<UiRect>();
        ringText->addComponent<UiText>();
        pointer = &corner("Pointer", &hud);
        pointer->addComponent<UiImage>().sprite = UiSprite::Arrow;
        Object& fill = s.createObject("Fill", pointer);
        fill.addComponent<UiRect>();
        fill.addComponent<UiImage>().sprite = UiSprite::Arrow;
        pointerText = &corner("PointerDistance", &hud);
        Object& label = s.createObject("Text", pointerText);
        label.addComponent<UiRect>();
        label.addComponent<UiText>();

        marker = &hud.addComponent<TargetMarker>();
        marker->arrow = arrow;
        marker->view = camObj;
        marker->from = {hero, car};
        marker->marker = ring;
        marker->markerText = ringText;
        marker->pointer = pointer;
        marker->pointerText = pointerText;
    }

    void aimAt(const Vec3& at) {
        target->transform().setPosition(at);
        arrow->getComponent<MyLookAt>()->target = target;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
    std::string ringDistance() const { return ringText->getComponent<UiText>()->text; }
    std::string pointerDistance() const { return pointerText->getComponentInChildren<UiText>(true)->text; }
    Vec2 screenRef() const { return engine->screenSize() / engine->screenSize().y * 720.f; }
};

TEST(TargetMarker, ARingOverATargetOnScreenWithItsDistanceFromTheHero) {
    MarkerFixture f;
    f.aimAt(Vec3(3.f, 0.f, 24.f));
    f.frames(1);
    EXPECT_TRUE(f.marker->markerShown());
    EXPECT_TRUE(f.ring->activeSelf());
    EXPECT_FALSE(f.pointer->activeSelf());
    EXPECT_FALSE(f.pointerText->activeSelf());
    // Where the camera draws the point two metres above the target, in the canvas's
    // reference pixels (y up).
    const Vec2 screen = f.engine->screenSize();
    const Vec3 p = f.camObj->getComponent<Camera>()->worldToScreenPoint(Vec3(3.f, 2.f, 24.f), screen);
    const float scale = screen.y / 720.f;
    const Vec2 rect = f.ring->getComponent<UiRect>()->anchoredPosition;
    EXPECT_NEAR(rect.x, p.x / scale, 0.5f);
    EXPECT_NEAR(rect.y, (screen.y - p.y) / scale, 0.5f);
    // sqrt(9 + 576) = 24.19 from the hero at the origin.
    EXPECT_EQ(f.ringDistance(), "24 m");
    EXPECT_EQ(f.marker->distanceShown(), 24);

    // Walked up to it, the figure follows; with the hero gone (he drives) it is
    // measured from the car, six metres behind the start: sqrt(9 + 900) = 30.15.
    f.hero->transform().setPosition(Vec3(3.f, 0.f, 14.f));
    f.frames(1);
    EXPECT_EQ(f.ringDistance(), "10 m");
    f.hero->setActive(false);
    f.frames(1);
    EXPECT_EQ(f.ringDistance(), "30 m");
}

// Off the screen or behind the camera the ring goes and a pointer at the edge points
// round to the target. A point behind the camera projects mirrored onto the screen;
// the pointer must still take the target's own side.
TEST(TargetMarker, AnEdgePointerTakesTheTargetsSideEvenBehindTheCamera) {
    enum Edge { Left, Right, Top, Bottom };
    struct Case {
        const char* what;
        Vec3 at;
        Edge edge;
        float angle;  // degrees counter-clockwise from the right, within 35
    };
    const Case cases[] = {
        {"far to the right", Vec3(30.f, 0.f, 5.f), Right, 0.f},
        {"far to the left", Vec3(-30.f, 0.f, 5.f), Left, 180.f},
        {"behind on the left", Vec3(-6.f, 0.f, -20.f), Left, 180.f},
        {"behind on the right", Vec3(6.f, 0.f, -20.f), Right, 0.f},
        {"straight behind", Vec3(0.f, 0.f, -30.f), Bottom, -90.f},
        {"high above, ahead (a roof)", Vec3(0.f, 90.f, 10.f), Top, 90.f},
        {"below, ahead (the street from a roof)", Vec3(0.f, -90.f, 10.f), Bottom, -90.f},
        {"behind and high up on the right", Vec3(8.f, 60.f, -10.f), Right, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerFixture f;
        f.aimAt(c.at);
        f.frames(1);
        EXPECT_FALSE(f.ring->activeSelf());
        ASSERT_TRUE(f.pointer->activeSelf());
        EXPECT_TRUE(f.pointerText->activeSelf());
        const Vec2 size = f.screenRef();
        const Vec2 at = f.pointer->getComponent<UiRect>()->anchoredPosition;
        const float margin = f.marker->edgeMargin;
        switch (c.edge) {
            case Left: EXPECT_NEAR(at.x, margin, 1.f); break;
            case Right: EXPECT_NEAR(at.x, size.x - margin, 1.f); break;
            case Top: EXPECT_NEAR(at.y, size.y - f.marker->topMargin, 1.f); break;
            case Bottom: EXPECT_NEAR(at.y, margin, 1.f); break;
        }
        float turn = std::remainder(f.marker->pointerAngle() - c.angle, 360.f);
        EXPECT_LT(std::abs(turn), 35.f) << "points at " << f.marker->pointerAngle();
        // Outline and fill turn together.
        EXPECT_FLOAT_EQ(f.pointer->getComponent<UiImage>()->angle, f.marker->pointerAngle());
        EXPECT_FLOAT_EQ(f.pointer->getComponentInChildren<UiImage>(true)->angle, f.marker->pointerAngle());
        // The distance sits inside the pointer, on the screen.
        const Vec2 text = f.pointerText->getComponent<UiRect>()->anchoredPosition;
        EXPECT_GT(text.x, 0.f);
        EXPECT_LT(text.x, size.x);
        EXPECT_GT(text.y, 0.f);
        EXPECT_LT(text.y, size.y);
        EXPECT_EQ(f.pointerDistance(), std::to_string(static_cast<int>(std::lround(glm::length(c.at)))) + " m");
    }
}

// At 4:3, at 21:9 and in a tall browser window the pointer keeps to the screen, and
// below the timer's row at the top.
TEST(TargetMarker, ThePointerKeepsToTheScreenAtEveryShape) {
    for (const Vec2 screen : {Vec2(800.f, 600.f), Vec2(2520.f, 1080.f), Vec2(600.f, 900.f)}) {
        MarkerFixture f;
        f.engine->setScreenSize(screen);
        const Vec2 size = f.screenRef();
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * 0.3927f;
            f.aimAt(Vec3(std::sin(a) * 40.f, std::cos(a * 3.f) * 30.f, std::cos(a) * 40.f));
            f.frames(1);
            const Object* shown = f.pointer->activeSelf() ? f.pointer : f.ring;
            ASSERT_TRUE(shown->activeSelf());
            const Vec2 at = shown->getComponent<UiRect>()->anchoredPosition;
            EXPECT_GE(at.x, f.marker->edgeMargin - 1.f) << screen.x << "x" << screen.y << " case " << k;
            EXPECT_LE(at.x, size.x - f.marker->edgeMargin + 1.f) << screen.x << "x" << screen.y << " case " << k;
            EXPECT_GE(at.y, f.marker->edgeMargin - 1.f) << screen.x << "x" << screen.y << " case " << k;
            EXPECT_LE(at.y, size.y - f.marker->topMargin + 1.f) << screen.x << "x" << screen.y << " case " << k;
        }
    }
}

TEST(TargetMarker, NothingShowsWithoutATargetOrWhileTheArrowIsOff) {
    MarkerFixture f;
    f.frames(1);
    EXPECT_FALSE(f.ring->activeSelf());
    EXPECT_FALSE(f.pointer->activeSelf());
    EXPECT_EQ(f.marker->distanceShown(), -1);
    f.aimAt(Vec3(0.f, 0.f, 20.f));
    f.frames(1);
    EXPECT_TRUE(f.ring->activeSelf());
    // A cut-scene switches the main camera, and the arrow under it, off.
    f.camObj->setActive(false);
    f.frames(1);
    EXPECT_FALSE(f.ring->activeSelf());
    EXPECT_FALSE(f.pointer->activeSelf());
    f.camObj->setActive(true);
    f.frames(1);
    EXPECT_TRUE(f.ring->activeSelf());
    // The target destroyed (a body taken away): hidden again.
    f.engine->scene().destroy(*f.target);
    f.frames(2);
    EXPECT_FALSE(f.ring->activeSelf());
    EXPECT_EQ(f.marker->distanceShown(), -1);
}

}  // namespace
}  // namespace bp::test
