// Animator parameters: damped floats against the critically damped curve, names and
// ids, the scenario driver's access, and parameters the controller does not declare.
#include <cmath>
#include <limits>

#include "AnimFixture.h"

namespace bp::test {
namespace {

// Checks animator parameters by writing them in one way and reading them back in another: damped
// against a closed-form curve, by id against by name, and through the script calls against the
// typed ones. Each test builds its own figure with the "machine" controller and advances it in
// fixed frames. The damped tests write from a Listener callback once a frame, since a damped value
// moves by the duration handed to each call and not by itself.
struct Params : AnimFixture, ::testing::Test {};

// Share of a step closed by a critically damped spring of w = 2 / damp after t.
float closedShare(float t, float damp) {
    // At t = damp this gives wt = 2 and a share of 1 - 3e^-2, about 0.594; at two damping times
    // about 0.908, at four about 0.997.
    const float wt = 2.f * t / damp;
    return 1.f - (1.f + wt) * std::exp(-wt);
}

struct DampCase {
    float dampSec;
    float frameSec;
};

TEST_F(Params, DampedFloatFollowsTheCriticallyDampedCurveAtAnyFrameDuration) {
    const DampCase cases[] = {{0.1f, 1.f / 60.f}, {0.1f, 0.05f}, {0.5f, 1.f / 60.f},
                              {0.25f, 1.f / 120.f}, {0.05f, 1.f / 60.f}, {0.3f, 1.f / 30.f}};
    for (const DampCase& c : cases) {
        SCOPED_TRACE("damp " + std::to_string(c.dampSec) + " s, frames of " + std::to_string(c.frameSec) + " s");
        Object& o = figure("Hero" + std::to_string(c.dampSec), "machine");
        Animator& a = animator(o);
        auto& drive = o.addComponent<Listener>();
        // One damped step per frame, with the frame's own duration, is what lets the frame count
        // below stand for elapsed time.
        drive.everyFrame = [&a, &c](Listener&, float dt) { a.setFloat("Speed", 1.f, c.dampSec, dt); };
        float previous = 0.f;
        // Rounded, because a float quotient such as 0.1 / (1/60) may land just below 6 and
        // truncation would then compare the curve one frame early.
        const int perDamp = static_cast<int>(std::lround(c.dampSec / c.frameSec));
        for (int frame = 1; frame <= 4 * perDamp; ++frame) {
            engine->runFrame(c.frameSec);
            const float v = a.getFloat("Speed");
            ASSERT_GE(v, previous) << "the approach never turns back (frame " << frame << ")";
            ASSERT_LE(v, 1.f) << "the approach never overshoots (frame " << frame << ")";
            previous = v;
            for (int k : {1, 2, 4})
                if (frame == k * perDamp) {
                    EXPECT_NEAR(v, closedShare(k * c.dampSec, c.dampSec), 0.005f) << "after " << k << " damping times";
                }
        }
        // The first two cases share a damping time and so a figure name; each figure is destroyed
        // before the next is built.
        scene().destroy(o);
        frames(1);
    }
}

TEST_F(Params, DampedFloatComesDownAsItGoesUpAndHoldsOnAZeroDuration) {
    Object& o = figure("Hero", "machine");
    Animator& a = animator(o);
    frames(1);
    a.setFloat("Speed", 2.f);
    // Starts non-zero, so that reading 0 later proves the listener still ran while time was
    // stopped.
    float dt = kFrameSec;
    o.addComponent<Listener>().everyFrame = [&](Listener&, float frameDt) { a.setFloat("Speed", 0.f, 0.1f, frameDt); dt = frameDt; };
    frames(6);  // one damping time
    // From 2 toward 0, one damping time leaves 2 * (1 - 0.594), about 0.81.
    EXPECT_NEAR(a.getFloat("Speed"), 2.f * (1.f - closedShare(0.1f, 0.1f)), 0.01f);

    // A paused game hands a zero duration: the value stays where it is.
    const float held = a.getFloat("Speed");
    engine->setTimeScale(0.f);
    frames(30);
    EXPECT_EQ(dt, 0.f);
    EXPECT_EQ(a.getFloat("Speed"), held);

    // A damping time of 0 sets the value at once.
    a.setFloat("Speed", 0.7f, 0.f, kFrameSec);
    EXPECT_EQ(a.getFloat("Speed"), 0.7f);
}

TEST_F(Params, NamesAndIdsReachTheSameParameter) {
    Object& o = figure("Hero", "machine");
    Animator& a = animator(o);
    frames(1);
    const int go = Animator::parameterId("Go");
    EXPECT_EQ(go, Animator::parameterId(std::string("Go"))) << "ids are stable";
    EXPECT_NE(go, Animator::parameterId("go")) << "names are case-sensitive";
    a.setBool(go, true);
    EXPECT_TRUE(a.getBool("Go"));
    a.setFloat("Level", 0.25f);
    EXPECT_EQ(a.getFloat(Animator::parameterId("Level")), 0.25f);

    // The damped form by id and by name are one spring.
    Animator& b = animator(figure("Twin", "machine"));
    frames(1);
    // No frame runs in this loop: each damped call advances the value by the duration it is given.
    for (int i = 0; i < 5; ++i) {
        a.setFloat(Animator::parameterId("Speed"), 1.f, 0.2f, kFrameSec);
        b.setFloat("Speed", 1.f, 0.2f, kFrameSec);
    }
    // Exact equality holds because both figures take the same five steps; the check after it rules
    // out two values that both stayed at 0.
    EXPECT_EQ(a.getFloat("Speed"), b.getFloat("Speed"));
    EXPECT_GT(a.getFloat("Speed"), 0.f);
}

TEST_F(Params, ScriptAccessKeepsEachParameterKind) {
    Object& o = figure("Hero", "machine");
    Animator& a = animator(o);
    frames(1);
    EXPECT_TRUE(a.hasParameter("Go"));
    EXPECT_FALSE(a.hasParameter("Nope"));
    // The kind is asserted first, so a wrong kind ends the test before the value is read as a
    // bool.
    ASSERT_TRUE(a.parameterValue("Go").isBool());
    EXPECT_FALSE(a.parameterValue("Go").asBool());
    ASSERT_TRUE(a.parameterValue("Level").isNumber());
    ASSERT_TRUE(a.parameterValue("Kick").isBool()) << "a trigger reads as a flag";
    EXPECT_TRUE(a.parameterValue("Nope").isNull());

    EXPECT_TRUE(a.setParameterValue("Go", Value(true)));
    EXPECT_TRUE(a.getBool("Go"));
    EXPECT_TRUE(a.setParameterValue("Level", Value(3)));
    EXPECT_EQ(a.getFloat("Level"), 3.f) << "a whole number sets a float";
    EXPECT_FALSE(a.setParameterValue("Go", Value(1.5))) << "a flag refuses a number";
    EXPECT_FALSE(a.setParameterValue("Level", Value(true))) << "a float refuses a flag";
    EXPECT_FALSE(a.setParameterValue("Level", Value("fast")));
    // The refused writes left the earlier 3 in place.
    EXPECT_EQ(a.getFloat("Level"), 3.f);
}

TEST_F(Params, NonFiniteInputsAreIgnoredAndThePoseStaysFinite) {
    Object& o = figure("Hero", "machine");
    Animator& a = animator(o);
    HandReacher& reach = o.addComponent<HandReacher>();
    reach.goal = Vec3(NAN, 1.f, 0.f);
    frames(2);
    // A known finite value to fall back on. The four writes after it each carry one bad number:
    // the value, the damped target, the damping time and the script value.
    a.setFloat("Level", 0.25f);
    a.setFloat("Level", NAN);
    a.setFloat("Level", INFINITY, 0.1f, kFrameSec);
    a.setFloat("Level", 1.f, NAN, kFrameSec);
    EXPECT_FALSE(a.setParameterValue("Level", Value(std::numeric_limits<double>::infinity())));
    EXPECT_EQ(a.getFloat("Level"), 0.25f);
    // Set after the first frames, so the bad goal and the bad weight each get frames of their own.
    reach.weight = NAN;
    frames(5);
    const Vec3 hand = find(o, "RightHand").transform().position();
    EXPECT_TRUE(std::isfinite(hand.x) && std::isfinite(hand.y) && std::isfinite(hand.z));
}

TEST_F(Params, WrongKindWarnsOnceAndUndeclaredNamesAreKeptQuietly) {
    Object& o = figure("Hero", "machine");
    Animator& a = animator(o);
    // Set before the controller is read (it is read at the first animation pass):
    // the game's value wins over the controller's default.
    a.setFloat("Level", 0.3f);
    a.setBool("isIdle", true);
    frames(1);
    EXPECT_EQ(a.getFloat("Level"), 0.3f);
    EXPECT_TRUE(a.getBool("isIdle")) << "flags the controller does not use are remembered";
    // Being remembered does not make a name declared: hasParameter answers for the controller's
    // own list.
    EXPECT_FALSE(a.hasParameter("isIdle"));

    // Cleared so that the count below covers just the two wrong-kind writes.
    engine->log().clear();
    a.setFloat("Go", 1.f);
    a.setFloat("Go", 1.f);
    EXPECT_FALSE(a.getBool("Go"));
    int warnings = 0;
    // The comparison binds tighter than +=, so each matching line adds 1.
    for (const std::string& line : engine->log().lines()) warnings += line.find("\"Go\" is a bool") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace bp::test
