// The looping effects on their periods (back lights, siren, direction arrows, an
// object circling a point), all of them held at time scale 0, and the music keeper
// that survives scene loads as one instance without restarting the tune.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/render/Light.h"
#include "world/BackLightsEffect.h"
#include "world/BgSoundController.h"
#include "world/DirectionArrowAnim.h"
#include "world/RotateAround.h"
#include "world/SirenScript.h"

namespace bp::test {
namespace {

// Shares the reset of GameConstants with the other suites, so no state from an earlier test
// reaches the effects.
class Effects : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

// Which of `objects` are active, as a string of 0 and 1.
std::string lit(const std::vector<Object*>& objects) {
    std::string s;
    for (const Object* o : objects) s += o->activeSelf() ? '1' : '0';
    return s;
}

// Build the objects and fill in the effect first, then call start(), then at() with rising times.
// Setting up after start() would miss the start-up.
struct EffectScene {
    WorldFixture f;
    double t0 = 0.0;
    // Names are the prefix and a number from 0, and the order of the list is the order in which
    // lit() writes its digits.
    std::vector<Object*> lamps(const std::string& prefix, int n, Object* parent) {
        std::vector<Object*> out;
        for (int i = 0; i < n; ++i) out.push_back(&f.make(prefix + std::to_string(i), "Untagged", parent));
        return out;
    }
    void start() {
        f.go();
        f.frames(1);  // start-ups run in this frame
        // Taken after the start-up frame, so t0 is the moment the effects began.
        t0 = f.now();
    }
    // Seconds since start(), not since the last call.
    void at(double sec) { f.runFor(t0, sec); }
};

TEST_F(Effects, BackLightsFlashInTurnEachSetLitForItsFrequency) {
    EffectScene s;
    Object& car = s.f.make("Car");
    auto first = s.lamps("Brake", 2, &car);
    auto second = s.lamps("Indicator", 2, &car);
    auto& fx = car.addComponent<BackLightsEffect>();
    // The effect is given the Light components, but what it switches is the objects that carry
    // them, which is what lit() reads.
    for (Object* o : first) fx.firstLights.push_back(&o->addComponent<Light>());
    for (Object* o : second) fx.secondLights.push_back(&o->addComponent<Light>());
    fx.frequency = 0.25f;
    s.start();
    std::vector<Object*> all{first[0], first[1], second[0], second[1]};
    // The times fall between switches, never on one. 0.35 / 0.25 is 1.4, cut to 1, which is odd,
    // so the second set is lit; 0.6 / 0.25 is 2.4, cut to 2, so the first set is.
    for (double t : {0.1, 0.35, 0.6, 0.85, 1.1}) {
        s.at(t);
        EXPECT_EQ(lit(all), static_cast<int>(t / 0.25) % 2 == 0 ? "1100" : "0011") << "at " << t;
    }
}

TEST_F(Effects, BackLightsWithNoFirstLightsSwitchNothingButKeepLooping) {
    EffectScene s;
    Object& car = s.f.make("Car");
    auto spare = s.lamps("Spare", 1, &car);
    auto& fx = car.addComponent<BackLightsEffect>();
    fx.secondLights.push_back(&spare[0]->addComponent<Light>());
    s.start();
    // The pending call tells which half of the loop comes next. It has changed by 0.6 seconds, so
    // the loop goes on with no lamp to switch in the first list.
    EXPECT_TRUE(fx.isInvoking("showSecondLight"));
    s.at(0.6);
    EXPECT_TRUE(fx.isInvoking("showFirstLight"));
    // The first list decides how many pairs are switched; with none in it, the spare lamp keeps
    // its state.
    EXPECT_TRUE(spare[0]->activeSelf());
}

TEST_F(Effects, ASecondListShorterThanTheFirstLeavesTheMissingPartnersAlone) {
    EffectScene s;
    Object& car = s.f.make("Car");
    auto first = s.lamps("Left", 3, &car);
    auto second = s.lamps("Right", 1, &car);
    auto& fx = car.addComponent<BackLightsEffect>();
    for (Object* o : first) fx.firstLights.push_back(&o->addComponent<Light>());
    fx.secondLights.push_back(&second[0]->addComponent<Light>());
    s.start();
    EXPECT_EQ(lit({first[0], first[1], first[2], second[0]}), "1110");
    // At the default frequency 0.75 falls in the second half. All three first lamps are off but
    // only one partner exists to be lit, and the two missing ones cause no harm.
    s.at(0.75);
    EXPECT_EQ(lit({first[0], first[1], first[2], second[0]}), "0001");
}

TEST_F(Effects, TheSirenLightsItsFourLampsInTurnATenthOfASecondEach) {
    EffectScene s;
    Object& car = s.f.make("Police");
    auto lamps = s.lamps("Lamp", 4, &car);
    auto& siren = car.addComponent<SirenScript>();
    for (Object* o : lamps) siren.siren.push_back(o);
    s.start();
    const char* pattern[] = {"1000", "0100", "0010", "0001"};
    for (int step = 0; step < 10; ++step) {
        // Samples the middle of each tenth, away from the switch. Step 5 is at 0.55 and 5 % 4 is
        // 1, so the second lamp is lit; ten steps go round twice and a half.
        s.at(0.05 + 0.1 * step);
        EXPECT_EQ(lit(lamps), pattern[step % 4]) << "at " << 0.05 + 0.1 * step;
    }
}

TEST_F(Effects, TheArrowsLightOneAfterAnotherForTheirInterval) {
    EffectScene s;
    Object& marker = s.f.make("Marker");
    auto arrows = s.lamps("Chevron", 3, &marker);
    auto& anim = marker.addComponent<DirectionArrowAnim>();
    for (Object* o : arrows) anim.Arrows.push_back(o);
    s.start();
    struct Check {
        double at;
        const char* lit;
    };
    // The interval is 0.7 seconds: 0.68 is still the old arrow and 0.7 already the new one. At
    // 2.1, three intervals, the turn goes back to the first arrow.
    for (const Check& c : {Check{0.0, "100"}, Check{0.68, "100"}, Check{0.7, "010"}, Check{1.38, "010"},
                           Check{1.4, "001"}, Check{2.08, "001"}, Check{2.1, "100"}, Check{2.8, "010"}}) {
        s.at(c.at);
        EXPECT_EQ(lit(arrows), c.lit) << "at " << c.at;
    }
}

TEST_F(Effects, AnObjectCirclesItsStartCentreFourDegreesInAFiftiethAtSpeedTen) {
    EffectScene s;
    Object& centre = s.f.make("Centre");
    centre.transform().setLocalPosition(Vec3(5.f, 0.f, 5.f));
    Object& orbiter = s.f.make("Orbiter");
    orbiter.transform().setLocalPosition(Vec3(5.f, 2.f, 15.f));
    auto& ra = orbiter.addComponent<RotateAround>();
    ra.target = &centre;
    s.f.go();
    // Not start(), whose own frame would turn the object by another amount. This single frame of
    // 0.02 both starts it and makes the first step.
    s.f.engine->runFrame(0.02f);
    // Started facing the centre, then turned by 4 degrees in the same frame.
    EXPECT_EQ(ra.point, Vec3(5.f, 0.f, 5.f));
    const Vec3 p = orbiter.transform().position();
    // The angle is measured from the z axis, where the object began: its offset from the centre
    // was 0 in x and 10 in z.
    const float angle = glm::degrees(std::atan2(p.x - 5.f, p.z - 5.f));
    EXPECT_NEAR(angle, 4.f, 1e-3f);
    EXPECT_NEAR(p.y, 2.f, 1e-5f);
    EXPECT_NEAR(glm::length(Vec3(p.x - 5.f, 0.f, p.z - 5.f)), 10.f, 1e-4f);
    // The object is 2 above the centre, so both directions are flattened before they are compared;
    // a dot product of 1 means they agree.
    const Vec3 toCentre = glm::normalize(Vec3(5.f, 0.f, 5.f) - p);
    const Vec3 fwd = orbiter.transform().forward();
    EXPECT_NEAR(glm::dot(glm::normalize(Vec3(fwd.x, 0.f, fwd.z)), glm::normalize(Vec3(toCentre.x, 0.f, toCentre.z))),
                1.f, 1e-5f)
        << "its facing turns with it";
    // Moving the target later does not move the circle; a full circle takes 1.8 s.
    centre.transform().setLocalPosition(Vec3(100.f, 0.f, 0.f));
    // With the first frame this makes 90 steps of 4 degrees, 360 in all, so the object is back at
    // x 5, z 15. Had the circle followed the target, it would be far off.
    for (int i = 0; i < 89; ++i) s.f.engine->runFrame(0.02f);
    EXPECT_NEAR(orbiter.transform().position().x, 5.f, 1e-3f);
    EXPECT_NEAR(orbiter.transform().position().z, 15.f, 1e-3f);
}

TEST_F(Effects, EveryEffectStandsStillAtTimeScaleZero) {
    EffectScene s;
    Object& car = s.f.make("Car");
    auto brake = s.lamps("Brake", 1, &car);
    auto lamps = s.lamps("Lamp", 4, &car);
    auto arrows = s.lamps("Chevron", 3, &car);
    auto& lights = car.addComponent<BackLightsEffect>();
    lights.firstLights.push_back(&brake[0]->addComponent<Light>());
    auto& siren = car.addComponent<SirenScript>();
    for (Object* o : lamps) siren.siren.push_back(o);
    auto& chevrons = car.addComponent<DirectionArrowAnim>();
    for (Object* o : arrows) chevrons.Arrows.push_back(o);
    Object& orbiter = s.f.make("Orbiter");
    orbiter.transform().setLocalPosition(Vec3(0.f, 0.f, 10.f));
    // No target is given; the object still has to stand still with the others.
    orbiter.addComponent<RotateAround>();
    s.start();
    // Lets the effects get under way first, so the state that is held comes from the middle of
    // their cycles.
    s.at(0.25);
    s.f.engine->setTimeScale(0.f);
    const std::string before = lit(brake) + lit(lamps) + lit(arrows);
    const Vec3 at = orbiter.transform().position();
    // At sixty frames a second this would be five seconds, far longer than a siren step or an
    // arrow's interval, so an effect that ignores the time scale would change.
    s.f.frames(300);
    EXPECT_EQ(lit(brake) + lit(lamps) + lit(arrows), before);
    EXPECT_EQ(orbiter.transform().position(), at);
}

// --- the music keeper ---------------------------------------------------------------

struct Loads {
    // Declared before the engine, which is built on it, so it is also destroyed after the engine.
    Registry registry;
    std::unique_ptr<Engine> engine;
    Loads() {
        registerAudioTypes(registry);
        registerWorldTypes(registry);
        EngineOptions o;
        o.assetDir = BP_TEST_DATA "/world";
        engine = std::make_unique<Engine>(registry, o);
    }
    // A failed ASSERT leaves only this function, so the calling test carries on; the failure is
    // still recorded.
    void load(const std::string& name) {
        std::string error;
        ASSERT_TRUE(engine->loadSceneNow(name, error)) << error;
    }
    std::vector<Object*> musicObjects() {
        std::vector<Object*> out;
        engine->scene().forEachObject([&](Object& o) {
            if (o.name() == "Music") out.push_back(&o);
        });
        return out;
    }
    void seconds(double sec) {
        // The added half rounds to the nearest frame, so 0.1 seconds gives 6 frames even if the
        // product falls just below 6.
        for (int i = 0; i < static_cast<int>(sec * 60.0 + 0.5); ++i) engine->runFrame(1.f / 60.f);
    }
};

TEST_F(Effects, TheMusicKeeperSurvivesLoadsAsOneInstanceAndNeverRestartsTheTune) {
    Loads l;
    l.load("MusicA");
    l.seconds(0.1);
    std::vector<Object*> music = l.musicObjects();
    ASSERT_EQ(music.size(), 1u);
    BgSoundController* kept = BgSoundController::Instance();
    ASSERT_NE(kept, nullptr);
    // The instance must be the object from the scene, not one made on the side.
    EXPECT_EQ(&kept->object(), music[0]);
    AudioSource* tune = music[0]->getComponent<AudioSource>();
    ASSERT_TRUE(tune->playing());
    l.seconds(2.0);
    // Read once, before the loads. After each load the time must be beyond this value, so a tune
    // that started over would fall short.
    const double played = tune->time();
    EXPECT_GT(played, 2.0);

    // One scene with its own keeper, one for silence in between, and then the first scene again,
    // whose copy must give way like the other.
    for (const char* next : {"MusicB", "Quiet", "MusicA"}) {
        SCOPED_TRACE(next);
        l.load(next);
        // The new scene's copy, if it brought one, is off at once and silent...
        for (Object* o : l.musicObjects()) {
            if (o == &kept->object()) continue;
            EXPECT_FALSE(o->activeInHierarchy());
            EXPECT_FALSE(o->getComponent<AudioSource>()->playing());
        }
        l.seconds(0.5);
        // ...and gone by the end of the frame; the first one plays on.
        music = l.musicObjects();
        ASSERT_EQ(music.size(), 1u);
        EXPECT_EQ(music[0], &kept->object());
        EXPECT_EQ(BgSoundController::Instance(), kept);
        EXPECT_TRUE(tune->playing());
        EXPECT_GT(tune->time(), played) << "not restarted";
        // A search by tag must find the kept object too, not a copy that has been removed.
        EXPECT_EQ(l.engine->scene().findWithTag("Music"), &kept->object());
    }
}

TEST_F(Effects, AMusicKeeperBelowTheRootPlaysForItsSceneOnlyRatherThanKeepingItsRoot) {
    Loads l;
    l.load("MusicNested");
    l.seconds(0.1);
    EXPECT_TRUE(l.engine->log().contains(
        "BgSoundController: \"Music\" is not at the root of its scene, so it plays for this scene only"));
    l.load("Quiet");
    l.seconds(0.1);
    EXPECT_TRUE(l.musicObjects().empty());
    EXPECT_EQ(l.engine->scene().find("Backdrop", true), nullptr) << "the backdrop went with its scene";
    // The instance is cleared when its object goes, which is what lets the next scene's keeper
    // take its place below.
    EXPECT_EQ(BgSoundController::Instance(), nullptr);
    l.load("MusicA");
    l.seconds(0.1);
    ASSERT_EQ(l.musicObjects().size(), 1u) << "the next scene's keeper takes over";
    EXPECT_EQ(&BgSoundController::Instance()->object(), l.musicObjects()[0]);
}

}  // namespace
}  // namespace bp::test
