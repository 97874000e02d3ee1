// The hero's aim help: whom a punch or a throw is aimed at (nearest standing fighter
// in front, in the view or his facing, within the strike's reach, a throw's in clear
// sight), the turn to him before the strike, the punch's step in, and a throw with
// nobody in front going where the view looks.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "actors/BasicBehaviour.h"
#include "actors/MoveBehaviour.h"
#include "actors/StrikeAim.h"
#include "platform/anim/Animator.h"

namespace bp::test {
namespace {

float yawDegOf(const Vec3& d) { return glm::degrees(std::atan2(d.x, d.z)); }
Vec3 flatUnit(Vec3 v) {
    v.y = 0.f;
    return glm::normalize(v);
}

// A hero with the movement framework and the aim, standing at the origin facing
// `heroYawDeg`; the view's camera 2.5 m behind him along `viewYawDeg`, looking that way.
struct AimRange : EnemyRange {
    StrikeAim* aim = nullptr;
    BasicBehaviour* manager = nullptr;
    Object* cam = nullptr;

    AimRange(float heroYawDeg, float viewYawDeg) {
        cam = &scene().createObject("MainCamera");
        const Quat view(glm::radians(Vec3(0.f, viewYawDeg, 0.f)));
        cam->transform().setRotation(view);
        cam->transform().setPosition(view * Vec3(0.f, 1.6f, -2.5f));
        hero->addComponent<Animator>().controller = "hero";
        manager = &hero->addComponent<BasicBehaviour>();
        manager->playerCamera = cam;
        hero->addComponent<MoveBehaviour>();
        aim = &hero->addComponent<StrikeAim>();
        placeHero(Vec3(0.f));
        face(heroYawDeg);
        frames(2);
    }
    void face(float yawDeg) {
        const Quat q(glm::radians(Vec3(0.f, yawDeg, 0.f)));
        hero->transform().setRotation(q);
        heroBody->moveRotation(q);
        manager->SetLastDirection(q * Vec3(0.f, 0.f, 1.f));
    }
    // A fighter standing where nothing makes it move: no eye, no mesh to run on.
    Object& fighter(const std::string& name, Vec3 at) { return pursuer(name, at, 180.f, 100, false).object(); }
    std::string targetName() const {
        const Object* t = aim->target();
        return t ? t->name() : "none";
    }
};

struct Stand {
    const char* name;
    Vec3 at;
    bool down = false;
};

struct ChoiceCase {
    const char* name;
    float heroYawDeg;
    float viewYawDeg;
    bool punch;
    std::vector<Stand> fighters;
    std::vector<Vec3> walls;  // 2 m wide blocks standing on the floor, wallHeight tall
    const char* expected;
    float wallHeight = 2.f;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class StrikeAimChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(StrikeAimChoice, PicksTheNearestStandingFighterInFront) {
    const ChoiceCase& c = GetParam();
    AimRange r(c.heroYawDeg, c.viewYawDeg);
    for (const Stand& s : c.fighters) {
        Object& f = r.fighter(s.name, s.at);
        if (s.down) f.getComponent<EnemyAI>()->isDead = true;
    }
    int i = 0;
    for (const Vec3& w : c.walls) {
        Object& wall = r.scene().createObject("Wall" + std::to_string(i++));
        wall.transform().setPosition(w + Vec3(0.f, 0.5f * c.wallHeight, 0.f));
        wall.addComponent<BoxCollider>().setSize(Vec3(2.f, c.wallHeight, 2.f));
    }
    r.frames(1);
    if (c.punch)
        r.aim->aimPunch();
    else
        r.aim->aimThrow();
    EXPECT_EQ(r.targetName(), c.expected);
}

// The view looks north (+z) unless a case turns it; the hero stands at the origin.
INSTANTIATE_TEST_SUITE_P(
    StrikeAim, StrikeAimChoice,
    ::testing::Values(
        // Facing the camera, a man behind him 1.5 m off to his side is in the view.
        ChoiceCase{"PunchBesideAHeroFacingTheCamera", 180.f, 0.f, true, {{"Side", Vec3(1.3f, 0.f, 0.75f)}}, {}, "Side"},
        ChoiceCase{"PunchAtWhomHeFacesOutOfView", 90.f, 0.f, true, {{"East", Vec3(2.f, 0.f, -1.4f)}}, {}, "East"},
        ChoiceCase{"PunchNotBehindHimOffTheScreen", 0.f, 0.f, true, {{"Behind", Vec3(-1.5f, 0.f, -1.8f)}}, {}, "none"},
        ChoiceCase{"PunchOutOfReach", 0.f, 0.f, true, {{"Far", Vec3(0.f, 0.f, 3.5f)}}, {}, "none"},
        ChoiceCase{"PunchTheNearerOfTwo", 0.f, 0.f, true,
                   {{"Two", Vec3(0.5f, 0.f, 2.2f)}, {"One", Vec3(-0.6f, 0.f, 1.2f)}}, {}, "One"},
        ChoiceCase{"PunchNotAtTheFallen", 0.f, 0.f, true,
                   {{"Fallen", Vec3(0.f, 0.f, 1.f), true}, {"Up", Vec3(0.4f, 0.f, 2.f)}}, {}, "Up"},
        ChoiceCase{"PunchNotAtARoofOverhead", 0.f, 0.f, true, {{"Roof", Vec3(0.f, 4.f, 1.5f)}}, {}, "none"},
        ChoiceCase{"ThrowAtTheOneInTheMiddleOfTheView", 0.f, 0.f, false,
                   {{"Aside", Vec3(6.f, 0.f, 12.f)}, {"Ahead", Vec3(0.3f, 0.f, 16.f)}}, {}, "Ahead"},
        ChoiceCase{"ThrowAtTheNearOneOfTwoInTheMiddle", 0.f, 0.f, false,
                   {{"Near", Vec3(-0.5f, 0.f, 7.f)}, {"Farther", Vec3(0.5f, 0.f, 14.f)}}, {}, "Near"},
        ChoiceCase{"ThrowPastAManBehindAWall", 0.f, 0.f, false,
                   {{"Hidden", Vec3(0.f, 0.f, 8.f)}, {"Seen", Vec3(5.f, 0.f, 12.f)}}, {Vec3(0.f, 0.f, 5.f)}, "Seen"},
        // Over a wall to his chest, his head in sight.
        ChoiceCase{"ThrowAtAHeadOverALowWall", 0.f, 0.f, false, {{"Behind", Vec3(0.f, 0.f, 9.f)}},
                   {Vec3(0.f, 0.f, 7.5f)}, "Behind", 1.3f},
        ChoiceCase{"ThrowBeyondItsReach", 0.f, 0.f, false, {{"Beyond", Vec3(0.f, 0.f, 30.f)}}, {}, "none"},
        ChoiceCase{"ThrowWhereTheViewTurned", 0.f, 90.f, false,
                   {{"North", Vec3(0.f, 0.f, 8.f)}, {"East", Vec3(9.f, 0.f, 0.5f)}}, {}, "East"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrikeAimTurn, APunchTurnsHimToTheFighterBeforeTheFistIsOutAndStepsHimIn) {
    AimRange r(180.f, 0.f);  // facing the camera
    Object& f = r.fighter("Gangster", Vec3(1.3f, 0.f, 0.75f));  // 1.5 m, 120 degrees round
    r.frames(1);
    r.aim->aimPunch();
    ASSERT_EQ(r.targetName(), "Gangster");
    // The fist reaches out 0.25 s into a punch.
    r.runUntil(r.now() + 0.2);
    const Vec3 toHim = f.transform().position() - r.hero->transform().position();
    EXPECT_NEAR(yawDegOf(r.hero->transform().forward()), yawDegOf(toHim), 4.f);
    const float gap = glm::length(Vec3(toHim.x, 0.f, toHim.z));
    EXPECT_NEAR(gap, r.aim->strikeDistance, 0.08f) << "stepped in to arm's length";
    // The turn holds after the aim lets go: standing, he keeps the new facing, and
    // the step ends where it brought him.
    const Vec3 there = r.hero->transform().position();
    r.runUntil(r.now() + 1.0);
    EXPECT_LT(glm::distance(r.hero->transform().position(), there), 0.05f);
    EXPECT_NEAR(yawDegOf(r.hero->transform().forward()), yawDegOf(toHim), 4.f);
}

TEST(StrikeAimTurn, AFighterAlreadyCloseIsStruckWhereHeStands) {
    AimRange r(0.f, 0.f);
    r.fighter("Gangster", Vec3(0.6f, 0.f, 0.3f));
    r.frames(1);
    const Vec3 start = r.hero->transform().position();
    r.aim->aimPunch();
    r.runUntil(r.now() + 0.3);
    EXPECT_LT(glm::distance(r.hero->transform().position(), start), 0.05f) << "no step towards one within reach";
}

TEST(StrikeAimTurn, AThrowWithNobodyInFrontGoesWhereTheViewLooks) {
    AimRange r(180.f, 30.f);  // facing the camera, the view a little east of north
    r.frames(1);
    r.aim->aimThrow();
    EXPECT_EQ(r.targetName(), "none");
    r.runUntil(r.now() + 0.5);
    const Vec3 view = flatUnit(r.cam->transform().forward());
    EXPECT_NEAR(yawDegOf(r.hero->transform().forward()), yawDegOf(view), 4.f);
    EXPECT_LT(glm::length(r.heroBody->velocity() * Vec3(1.f, 0.f, 1.f)), 0.05f) << "a throw steps nowhere";
}

TEST(StrikeAimTurn, AFollowUpGoesToTheSameManThoughAnotherCameNearer) {
    AimRange r(0.f, 0.f);
    Object& first = r.fighter("First", Vec3(0.f, 0.f, 9.f));
    r.frames(1);
    r.aim->aimThrow();
    ASSERT_EQ(r.targetName(), "First");
    r.runUntil(r.now() + 1.0);
    // A second man is now a little nearer than the first, as far off the middle.
    r.fighter("Second", Vec3(-0.8f, 0.f, 7.5f));
    first.transform().setPosition(Vec3(0.8f, 0.f, 8.5f));
    r.frames(1);
    r.aim->aimThrow();
    EXPECT_EQ(r.targetName(), "First");
    // Once the moment has passed the nearer man is the one.
    r.runUntil(r.now() + 4.0);
    r.aim->aimThrow();
    EXPECT_EQ(r.targetName(), "Second");
}

}  // namespace
}  // namespace bp::test
