/*
 * Checks when the engine runs delayed calls and routines, how messages find operations by name,
 * and that seeded random numbers repeat. The fixture puts a probe on an active object; a test
 * makes its requests, moves game time on by a number of frames (1/60 s each unless a step is
 * given) and then reads the probe's counters or the lines in the journal. Due times count from the
 * clock at the moment of the request, so a frame run before a request moves its due frame by one.
 */
#include <gtest/gtest.h>

#include "Probe.h"

namespace bp::test {
namespace {

struct Scheduling : EngineFixture, ::testing::Test {
    Probe& p = makeProbe();
    Probe& makeProbe() {
        Object& o = scene().createObject("O");
        // The object is inactive while the probe is added and is switched on only when the probe
        // is complete, so activation finds it in place.
        o.setActive(false);
        Probe& pr = probe(o, "p");
        o.setActive(true);
        return pr;
    }
    // Frame number (counting from 1) in which `line` was first written, or -1.
    std::vector<std::string> timed() const {
        std::vector<std::string> out;
        // Keeps the lines of delayed calls, which carry their time after '@', and those of
        // routines; per-frame lines such as "p:update" would drown them.
        for (auto& l : journal.lines)
            if (l.find('@') != std::string::npos || l.find("routine") != std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(Scheduling, DelayedCallFiresOnTheFrameItsGameTimeArrives) {
    frames(1);
    p.invoke("ping", 0.4f);  // due at 1/60 + 0.4: frame 25
    frames(23);
    EXPECT_EQ(p.counter, 0);
    frames(1);
    EXPECT_EQ(p.counter, 1) << "a 0.4 s wait at 60 frames a second ends on the 24th frame, not the 25th";
}

// Each link of a chain of delayed calls, and each wait of a routine that waits
// again, counts from when the one before fell due rather than from the frame that ran
// it: at any frame rate a 0.25 s cycle runs four times a second, where counting from
// the frame it would fall behind by part of a frame at every link (37 in 10 s at 30
// frames a second).
TEST_F(Scheduling, ChainsOfCallsAndWaitsKeepTheirRhythmAtAnyFrameRate) {
    for (const float dt : {1.f / 30.f, 1.f / 60.f, 1.f / 144.f, 0.045f}) {
        SCOPED_TRACE(dt);
        Probe& q = makeProbe();
        frames(1, dt);
        q.speed = 0.25f;
        q.invoke("tick", 0.25f);
        q.startRoutine(q.beating(0.05f));
        // The extra 0.12 s keeps the end clear of a due time: 10.12 / 0.25 gives 40 whole ticks
        // and 10.12 / 0.05 gives 202 beats. The loop may overshoot by part of a frame, at 30
        // frames a second to 10.133 s, still short of beat 203 at 10.15 s.
        const double end = engine->clock().now + 10.12;
        while (engine->clock().now < end) frames(1, dt);
        EXPECT_EQ(q.counter, 40);
        EXPECT_EQ(q.beats, 202);
        // Both are needed before the next rate: deactivating ends the routine, but a delayed call
        // outlives it and has to be cancelled by name.
        q.object().setActive(false);
        q.cancelInvoke("tick");
    }
}

TEST_F(Scheduling, SeveralOutstandingCallsOfOneOperationAllRunInDueOrder) {
    p.invoke("ping", 0.5f);
    p.invoke("pong", 0.1f);
    p.invoke("ping", 0.1f);
    p.invoke("ping", 0.3f);
    EXPECT_TRUE(p.isInvoking("ping"));
    frames(60);
    std::vector<std::string> names;
    // Cuts the time off, "p:ping@..." becoming "p:ping", so that only the order is compared. The
    // pong comes first because it was requested before the ping that is also due at 0.1 s.
    for (auto& l : timed()) names.push_back(l.substr(0, l.find('@')));
    EXPECT_EQ(names, (std::vector<std::string>{"p:pong", "p:ping", "p:ping", "p:ping"})) << "equal due times keep request order";
    EXPECT_EQ(p.counter, 3);
    EXPECT_FALSE(p.isInvoking("ping"));
}

TEST_F(Scheduling, TimeScaleZeroHoldsCallsRoutinesAndPhysicsButNotFrames) {
    frames(1);
    p.invoke("ping", 0.1f);
    p.startRoutine(p.waiting(0.1f));
    engine->setTimeScale(0.f);
    // Cleared after the first frame, so the counts below cover the 120 held frames alone.
    journal.lines.clear();
    frames(120);
    EXPECT_EQ(p.counter, 0);
    EXPECT_FALSE(journal.has("p:routine after 0.100000"));
    EXPECT_EQ(journal.count("p:fixed"), 0);
    EXPECT_EQ(journal.count("p:update 0.000000"), 120) << "per-frame steps still run, with no duration";
    EXPECT_NEAR(engine->clock().now, 1.0 / 60.0, 1e-9);
    engine->setTimeScale(1.f);
    // The 0.1 s wait is six frames long and none of it passed while time was held; the seventh
    // frame leaves room for rounding.
    frames(7);
    EXPECT_EQ(p.counter, 1);
    EXPECT_TRUE(journal.has("p:routine after 0.100000"));
}

TEST_F(Scheduling, RoutineRunsToItsFirstWaitAtOnceAndWaitsFramesAndSeconds) {
    frames(1);
    p.startRoutine(p.waiting(0.05f));
    EXPECT_EQ(timed(), (std::vector<std::string>{"p:routine begin"}));
    // 0.05 s is three frames: after two, 0.033 s have passed and the routine still waits; the
    // third resumes it, and it then waits one more frame before its end.
    frames(2);
    EXPECT_FALSE(journal.has("p:routine after 0.050000"));
    frames(1);
    EXPECT_TRUE(journal.has("p:routine after 0.050000"));
    EXPECT_FALSE(journal.has("p:routine end"));
    frames(1);
    EXPECT_TRUE(journal.has("p:routine end"));
    EXPECT_EQ(scene().runningRoutines(), 0u);
}

TEST_F(Scheduling, RoutinesStopWithTheirObjectButDelayedCallsDoNot) {
    p.startRoutine(p.waiting(0.1f));
    p.invoke("ping", 0.1f);
    p.object().setActive(false);
    // The routine is gone at once, with no frame run in between.
    EXPECT_EQ(scene().runningRoutines(), 0u);
    frames(10);
    EXPECT_FALSE(journal.has("p:routine after 0.100000"));
    EXPECT_EQ(p.counter, 1) << "a delayed call ends only with its component";
    p.object().setActive(true);
    p.invoke("ping", 0.1f);
    scene().destroy(p.object());
    frames(10);
    EXPECT_EQ(scene().pendingDelayedCalls(), 0u);
}

TEST_F(Scheduling, CancelAndUnknownOperations) {
    p.invoke("ping", 0.1f);
    p.invoke("pong", 0.1f);
    p.cancelInvoke("ping");
    frames(10);
    EXPECT_EQ(p.counter, 0);
    EXPECT_EQ(timed().size(), 1u);
    // rfind with position 0 is a test for a prefix; the time after '@' is left open.
    EXPECT_EQ(timed()[0].rfind("p:pong@", 0), 0u);
    EXPECT_FALSE(p.isInvoking("pong"));
    p.invoke("noSuchOperation", 0.1f);
    p.invoke("setCounter", 0.1f);  // takes an argument: not a delayed call
    // Both requests are refused when made: nothing is queued, and each leaves one line in the log.
    EXPECT_EQ(scene().pendingDelayedCalls(), 0u);
    EXPECT_EQ(engine->log().lines().size(), 2u);
}

TEST_F(Scheduling, CallRequestedWithNoDelayInAFrameStepRunsAfterThatStep) {
    p.onUpdateDo = [](Probe& self) {
        if (self.scene().frame() == 1) self.invoke("ping", 0.f);
    };
    frames(1);
    EXPECT_EQ(p.counter, 1);
    EXPECT_LT(journal.indexOf("p:update 0.016667"), journal.indexOf("p:ping@0.016667"));
    EXPECT_LT(journal.indexOf("p:ping@0.016667"), journal.indexOf("p:late"));
}

TEST_F(Scheduling, MessagesReachEveryComponentThatHasTheOperation) {
    Object& o = p.object();
    Probe& second = o.addComponent<Probe>();
    o.addComponent<Quiet>();
    // The result says whether a component had the operation, not whether the call worked: the
    // wrong argument further down still gives true. The last parameter, true by default, decides
    // whether a miss is logged.
    EXPECT_TRUE(scene().sendMessage(o, "setCounter", Value(7)));
    EXPECT_EQ(p.counter, 7);
    EXPECT_EQ(second.counter, 7);
    engine->log().clear();
    EXPECT_FALSE(scene().sendMessage(o, "nothing", {}, false));
    EXPECT_TRUE(engine->log().lines().empty());
    EXPECT_FALSE(scene().sendMessage(o, "nothing"));
    EXPECT_EQ(engine->log().lines().size(), 1u);
    EXPECT_TRUE(scene().sendMessage(o, "setCounter", Value("seven")));
    EXPECT_EQ(p.counter, 7) << "a wrong argument is reported, not forced";
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
    Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        // The upper bound is excluded, so 0 to 5 come out; an empty range such as (5, 5) gives its
        // lower bound.
        const int x = a.range(0, 6);
        EXPECT_EQ(x, b.range(0, 6));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 6);
    }
    EXPECT_EQ(a.range(5, 5), 5);
    EXPECT_EQ(a.range(-3, -2), -3);
}

}  // namespace
}  // namespace bp::test
