/*
 * Runs an engine frame by frame and checks the order in which components get their lifecycle
 * steps. Objects are set up inactive with labelled probes and then activated; the probes write
 * lines such as "a:create" into a shared journal, which the tests compare with the expected
 * sequence. Several tests clear the journal midway, so later checks see just the steps that
 * followed. Destruction shows both as journal lines and as references that turn false.
 */
#include <gtest/gtest.h>

#include "Probe.h"

namespace bp::test {
namespace {

struct Lifecycle : EngineFixture, ::testing::Test {
    // An object whose probes get their labels before any callback runs.
    Object& withProbes(const std::string& name, std::initializer_list<const char*> labels, Object* parent = nullptr) {
        Object& o = scene().createObject(name, parent);
        // The object comes back inactive, so a test has to activate it before it expects any step.
        o.setActive(false);
        for (const char* l : labels) probe(o, l);
        return o;
    }
    // The lines of one probe, without its physics steps (whose count depends on
    // how much time the accumulator carries over).
    std::vector<std::string> only(const std::string& prefix) const {
        // rfind with position 0 can match at the very start alone, so it works as a prefix test.
        // With prefix "late:" the line "late:start" comes out as "start", and "late:fixed" is
        // dropped.
        std::vector<std::string> out;
        for (auto& l : journal.lines)
            if (l.rfind(prefix, 0) == 0 && l != prefix + "fixed") out.push_back(l.substr(prefix.size()));
        return out;
    }
};

TEST_F(Lifecycle, CreationPrecedesEveryStartAndStartPrecedesFirstUpdate) {
    Object& a = withProbes("A", {"a"});
    Object& b = withProbes("B", {"b"});
    a.setActive(true);
    b.setActive(true);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));
    journal.lines.clear();
    frames(1);
    // Both start before either updates; late after update; 1/60 s is less than one physics step.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:start", "b:start", "a:update 0.016667", "b:update 0.016667",
                                                       "a:late", "b:late"}));
}

TEST_F(Lifecycle, PhysicsStepsRunEveryFiftiethOfASecondBeforeTheFrameUpdate) {
    Object& a = withProbes("A", {"a"});
    a.setActive(true);
    // 60 frames of 1/60 s make one second, which holds 50 steps of 0.02 s.
    frames(60);
    EXPECT_EQ(journal.count("a:fixed"), 50);
    frames(3, 0.5f);  // a stall asks for 25 steps a frame; at most 8 run
    EXPECT_EQ(journal.count("a:fixed"), 50 + 24);
    journal.lines.clear();
    // The stalled frames asked for 75 steps and ran 24. This frame still gets a single step, so
    // the time beyond the limit was dropped and not carried over.
    frames(1, 0.02f);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a:fixed", "a:update 0.020000", "a:late"}));
}

TEST_F(Lifecycle, ObjectActivatedMidFrameStartsNextFrameBeforeItsFirstUpdate) {
    Object& late = withProbes("Late", {"late"});
    Object& host = withProbes("Host", {"host"});
    host.setActive(true);
    // The activation happens inside the host's update, when the start stage of this frame has
    // already passed.
    host.getComponent<Probe>()->onUpdateDo = [&](Probe&) { late.setActive(true); };
    frames(1);
    const auto l = only("late:");
    EXPECT_EQ(l, (std::vector<std::string>{"create", "enable"}));  // no update or late step in the frame it woke
    frames(1);
    EXPECT_EQ(only("late:"), (std::vector<std::string>{"create", "enable", "start", "update 0.016667", "late"}));
}

TEST_F(Lifecycle, DeactivationDisablesTheSubtreeAndReactivationDoesNotRecreateOrRestart) {
    Object& parent = withProbes("Parent", {"parent"});
    withProbes("Child", {"child"}, &parent).setActive(true);
    parent.setActive(true);
    frames(1);
    journal.lines.clear();
    parent.setActive(false);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"parent:disable", "child:disable"}));
    frames(2);
    EXPECT_EQ(journal.lines.size(), 2u) << "inactive objects get no steps";
    parent.setActive(true);
    frames(1);
    // The journal was cleared after the first frame, so a zero here means that no second create or
    // start ran.
    EXPECT_EQ(journal.count("parent:create"), 0);
    EXPECT_EQ(journal.count("parent:start"), 0);
    EXPECT_TRUE(journal.has("parent:enable"));
    EXPECT_TRUE(journal.has("child:update 0.016667"));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNeitherEnabledNorStarted) {
    Object& o = withProbes("O", {"o"});
    o.getComponent<Probe>()->setEnabled(false);
    o.setActive(true);
    frames(2);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"o:create"}));
    o.getComponent<Probe>()->setEnabled(true);
    frames(1);
    EXPECT_EQ(only("o:"), (std::vector<std::string>{"create", "enable", "start", "update 0.016667", "late"}));
}

TEST_F(Lifecycle, DestructionWaitsForTheEndOfTheFrameAndClearsReferences) {
    Object& victim = withProbes("Victim", {"v"});
    withProbes("Kid", {"kid"}, &victim).setActive(true);
    Object& killer = withProbes("Killer", {"k"});
    victim.setActive(true);
    killer.setActive(true);
    Ref<Object> ref(&victim);
    killer.getComponent<Probe>()->onUpdateDo = [&](Probe& p) {
        // The reference yields null once the object is gone, so a later update would not ask for
        // its destruction again.
        if (Object* v = ref.get()) p.scene().destroy(*v);
    };
    frames(1);
    // The victim still ran its after-frame step in the frame it was destroyed.
    EXPECT_LT(journal.indexOf("v:late"), journal.indexOf("v:destroy"));
    EXPECT_LT(journal.indexOf("v:disable"), journal.indexOf("v:destroy"));
    EXPECT_TRUE(journal.has("kid:destroy"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(scene().find("Victim", true), nullptr);
    EXPECT_EQ(scene().find("Kid", true), nullptr);
}

TEST_F(Lifecycle, ChildAndParentDestroyedInOneFrameEachGetOneDestructionStep) {
    Object& parent = withProbes("Parent", {"parent"});
    Object& a = withProbes("A", {"a"}, &parent);
    withProbes("B", {"b"}, &parent).setActive(true);
    Object& c = withProbes("C", {"c"}, &parent);
    a.setActive(true);
    c.setActive(true);
    parent.setActive(true);
    frames(1);
    scene().destroy(a);
    frames(1);
    ASSERT_EQ(parent.children().size(), 2u);
    EXPECT_EQ(parent.children()[0]->name(), "B") << "siblings keep their order";
    EXPECT_EQ(parent.children()[1]->name(), "C");
    scene().destroy(c);
    // c is queued by itself and again as part of its parent's subtree, while b goes through the
    // parent alone. Either way one destroy line is expected.
    scene().destroy(parent);
    frames(1);
    EXPECT_EQ(journal.count("c:destroy"), 1);
    EXPECT_EQ(journal.count("b:destroy"), 1);
    EXPECT_EQ(journal.count("parent:destroy"), 1);
    EXPECT_TRUE(scene().roots().empty());
}

TEST_F(Lifecycle, TimedDestructionUsesGameTime) {
    Object& o = withProbes("O", {"o"});
    o.setActive(true);
    Ref<Object> ref(&o);
    scene().destroy(o, 0.5f);
    // 29 frames reach 29/60, about 0.483 s, just short of 0.5. The 100 frames at scale 0 add
    // nothing, and the one frame after them brings game time to 30/60 and ends the object.
    frames(29);
    EXPECT_TRUE(ref);
    engine->setTimeScale(0.f);
    frames(100);
    EXPECT_TRUE(ref) << "time scale 0 holds a timed destruction";
    engine->setTimeScale(1.f);
    frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, QuietComponentsLeaveTheFrameListsAfterTheirFirstFrame) {
    for (int i = 0; i < 100; ++i) scene().createObject("q").addComponent<Quiet>();
    // Two frames put the quiet objects past their first one before a probe joins; the probe must
    // still get its update.
    frames(2);
    Object& o = withProbes("O", {"o"});
    o.setActive(true);
    frames(1);
    EXPECT_TRUE(journal.has("o:update 0.016667"));
}

TEST_F(Lifecycle, SceneTeardownRunsDestructionSteps) {
    withProbes("O", {"o"}).setActive(true);
    frames(1);
    // Destroying the engine tears the scene down. The journal is read afterwards, so it has to
    // outlive the engine.
    engine.reset();
    EXPECT_TRUE(journal.has("o:destroy"));
}

}  // namespace
}  // namespace bp::test
