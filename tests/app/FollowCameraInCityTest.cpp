// The follow camera against the city's walls, in level 4 where the hero flies up the
// skyscraper's face and fights on its roof. The hero is carried along paths that hug
// the tower, the podium and the roof's parapets while the view turns and tilts
// through every angle, and each frame the camera is checked as a player sees it: the
// near plane in the open (no wall filling the screen), the hero in sight, and the
// near plane short of the hero's own body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "actors/Player.h"
#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiButton.h"
#include "state/GameConstants.h"

namespace bp {
namespace {

constexpr float kFrameSec = 1.f / 60.f;
constexpr float kPi = 3.14159265f;
// The hero's capsule (prefabs/Hero.json): 0.3 m round, its middle 0.9 m up.
constexpr float kHeroRadius = 0.3f;
constexpr float kHeroMiddle = 0.9f;
constexpr float kHeroHalfSegment = 0.6f;

// The skyscraper's tower (prefabs/city/Skyscraper.json at (40, 0.12, 50)): 22 m square,
// its faces at x 29 and 51, z 39 and 61, its roof at 92.4; the podium 36 m square
// up to 8.17.
constexpr float kTowerX = 40.f, kTowerZ = 50.f, kTowerHalf = 11.f;
constexpr float kPodiumHalf = 18.f;

class Level4Scene {
public:
    Level4Scene() {
        GameConstants::resetAll();
        GameConstants::activeMode = 1;
        GameConstants::activeLevel = 4;
        registerPlatformTypes(registry_);
        registerGameTypes(registry_);
        engine_ = std::make_unique<Engine>(registry_);
        installPlatform(*engine_, {});
        // The tutorial panel was dismissed on an earlier run.
        engine_->prefs().setInt(GameConstants::startCheck, 1);
        std::string error;
        loaded = engine_->loadSceneNow("GamePlay", error);
        EXPECT_TRUE(loaded) << error;
        if (!loaded) return;
        // Past the opening: the follow camera has the view.
        frames(static_cast<int>(7.f / kFrameSec));
        // The briefing holds the controls until it is tapped away.
        if (Object* dialog = engine_->scene().find("Dialog", true))
            if (auto* button = dialog->getComponent<UiButton>()) button->click();
        frames(60);
        hero = engine_->scene().find("Hero", true);
        camObject = engine_->scene().find("MainCamera", true);
        if (!hero || !camObject) return;
        camera = camObject->getComponent<Camera>();
        follow = camObject->getComponent<ThirdPersonOrbitCamBasic>();
        // The roof's gunmen may shoot; the hero is carried, not flown, so nothing
        // else but the camera decides what is on screen.
        hero->getComponent<Player>()->currentHealth = 1000000;
        hero->getComponent<RigidBody>()->setKinematic(true);
    }
    ~Level4Scene() { GameConstants::resetAll(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->runFrame(kFrameSec);
    }
    Engine& engine() { return *engine_; }
    PhysicsWorld& physics() { return *engine_->system<PhysicsWorld>(); }

    bool loaded = false;
    Object* hero = nullptr;
    Object* camObject = nullptr;
    Camera* camera = nullptr;
    ThirdPersonOrbitCamBasic* follow = nullptr;

private:
    Registry registry_;
    std::unique_ptr<Engine> engine_;
};

// Half the diagonal of the near plane's rectangle, out to its corners: a ball this big
// round the camera holds everything the near plane can cut.
float nearPlaneReach(const Camera& c, Vec2 screen) {
    const Vec4 r = c.pixelRect(screen);
    const float aspect = r.w > 0.f ? r.z / r.w : 16.f / 9.f;
    const float t = std::tan(c.fovValue() * 0.5f * kPi / 180.f);
    return c.nearValue() * std::sqrt(1.f + t * t * (1.f + aspect * aspect));
}

float distanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
    return glm::length(p - (a + ab * t));
}

// What went wrong in a frame, or nothing.
std::string judge(Level4Scene& s) {
    std::ostringstream out;
    const Vec3 cam = s.camObject->transform().position();
    QueryOptions solid;
    solid.includeTriggers = false;
    solid.ignore = s.hero;
    std::vector<Collider*> inside;
    if (s.physics().overlapSphere(cam, nearPlaneReach(*s.camera, s.engine().screenSize()), inside, solid) > 0)
        out << "near plane in " << inside.front()->object().name() << "; ";
    const Vec3 feet = s.hero->transform().drawnPosition();
    const Vec3 middle = feet + kUp * kHeroMiddle;
    RaycastHit hit;
    const Vec3 toHero = middle - cam;
    if (glm::length(toHero) > 1e-3f && s.physics().raycast(cam, toHero, glm::length(toHero), hit, solid))
        out << "hero hidden by " << hit.object->name() << "; ";
    const float gap = distanceToSegment(cam, middle - kUp * kHeroHalfSegment, middle + kUp * kHeroHalfSegment) - kHeroRadius;
    if (gap < s.camera->nearValue()) out << "near plane cuts the hero (" << gap << " m off him); ";
    return out.str();
}

struct Failures {
    int frames = 0;
    int bad = 0;
    std::vector<std::string> first;
    void check(Level4Scene& s, const std::string& where) {
        ++frames;
        const std::string what = judge(s);
        if (what.empty()) return;
        ++bad;
        if (first.size() < 12) {
            const Vec3 h = s.hero->transform().position();
            const Vec3 c = s.camObject->transform().position();
            std::ostringstream o;
            o << where << " hero (" << h.x << ", " << h.y << ", " << h.z << ") camera (" << c.x << ", " << c.y << ", "
              << c.z << ") yaw " << s.follow->GetH() << " pitch " << s.follow->angleVValue() << ": " << what;
            first.push_back(o.str());
        }
    }
    std::string report() const {
        std::string r = std::to_string(bad) + " of " + std::to_string(frames) + " frames wrong, first:\n";
        for (const std::string& f : first) r += "  " + f + "\n";
        return r;
    }
};

// The point at `u` (0..1) round a square of half side `half` about the tower's axis.
Vec3 roundSquare(float u, float half, float y) {
    const float side = half * 2.f;
    float d = std::fmod(u, 1.f) * side * 4.f;
    const float x0 = kTowerX - half, z0 = kTowerZ - half;
    if (d < side) return {x0 + d, y, z0};
    d -= side;
    if (d < side) return {x0 + side, y, z0 + d};
    d -= side;
    if (d < side) return {x0 + side - d, y, z0 + side};
    d -= side;
    return {x0, y, z0 + side - d};
}

// The point at `u` (0..1) of the way along a polyline.
Vec3 alongPolyline(const std::vector<Vec3>& points, float u) {
    float total = 0.f;
    for (std::size_t i = 1; i < points.size(); ++i) total += glm::length(points[i] - points[i - 1]);
    float d = std::clamp(u, 0.f, 1.f) * total;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float len = glm::length(points[i] - points[i - 1]);
        if (d <= len) return points[i - 1] + (points[i] - points[i - 1]) * (d / len);
        d -= len;
    }
    return points.back();
}

// Carries the hero along `path` (u from 0 to 1) over `seconds`, the view turning
// sideways at `turn` of full deflection and nodding up and down through its limits.
void fly(Level4Scene& s, Failures& f, const std::string& name, float seconds, const std::function<Vec3(float)>& path,
         float turn, bool nod) {
    InputSystem& in = *s.engine().system<InputSystem>();
    const int n = static_cast<int>(seconds / kFrameSec);
    s.hero->transform().setPosition(path(0.f));
    for (int i = 0; i < n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        in.setScriptAxis("Mouse X", turn);
        // Up and down through the whole pitch range every 3.3 s.
        in.setScriptAxis("Mouse Y", nod ? (std::fmod(static_cast<float>(i), 200.f) < 100.f ? 0.2f : -0.2f) : 0.f);
        s.hero->transform().setPosition(path(u));
        s.frames(1);
        f.check(s, name);
    }
    in.setScriptAxis("Mouse X", 0.f);
    in.setScriptAxis("Mouse Y", 0.f);
}

TEST(FollowCameraInCity, NeverEndsInsideAColliderRoundTheSkyscraper) {
    Level4Scene s;
    ASSERT_TRUE(s.loaded);
    ASSERT_NE(s.hero, nullptr);
    ASSERT_NE(s.follow, nullptr);
    ASSERT_TRUE(s.camObject->activeInHierarchy());
    // Flight lets the view look 60 degrees up.
    s.follow->SetMaxVerticalAngle(60.f);
    Failures f;

    // Round the tower with the hero's shoulder on the glass, and a little off it.
    for (float y : {14.f, 50.f, 88.f}) {
        for (float off : {kHeroRadius + 0.05f, 1.2f}) {
            const std::string name = "round the tower at " + std::to_string(y) + " m, " + std::to_string(off) + " m off";
            fly(s, f, name, 10.f, [&](float u) { return roundSquare(u, kTowerHalf + off, y); }, 0.35f, true);
        }
    }
    // Round the podium, low.
    fly(s, f, "round the podium", 12.f, [](float u) { return roundSquare(u, kPodiumHalf + 0.4f, 3.f); }, -0.35f, true);
    // Up the south face, against it, the view turning; then up the east face
    // looking out (the wall at the hero's back) and looking in.
    fly(s, f, "up the south face", 8.f, [](float u) { return Vec3(kTowerX, 10.f + u * 86.f, kTowerZ - kTowerHalf - 0.35f); },
        0.4f, true);
    for (const float turn : {0.f, 1.f}) {
        s.follow->SetMaxVerticalAngle(60.f);
        fly(s, f, "up the east face", 6.f,
            [](float u) { return Vec3(kTowerX + kTowerHalf + 0.35f, 10.f + u * 84.f, kTowerZ); }, turn, true);
    }
    // On the roof: along the inside of the parapets from the stair hut round to it
    // again (it stands 0.6 m off them, too near for the hero), and round the hut,
    // where the fight is.
    const float in = kTowerHalf - 0.4f - 0.35f;
    const std::vector<Vec3> parapets = {{kTowerX + 4.5f, 92.45f, kTowerZ + in}, {kTowerX - in, 92.45f, kTowerZ + in},
                                        {kTowerX - in, 92.45f, kTowerZ - in}, {kTowerX + in, 92.45f, kTowerZ - in},
                                        {kTowerX + in, 92.45f, kTowerZ + 4.5f}};
    fly(s, f, "along the parapets", 12.f, [&](float u) { return alongPolyline(parapets, u); }, 0.3f, true);
    fly(s, f, "round the stair hut", 6.f, [](float u) {
        const Vec3 p = roundSquare(u, 2.5f + 0.35f, 92.45f);
        return Vec3(p.x + 7.5f, p.y, p.z + 7.5f);
    }, -0.5f, true);
    EXPECT_EQ(f.bad, 0) << f.report();
    EXPECT_GT(f.frames, 5000);
}

}  // namespace
}  // namespace bp
