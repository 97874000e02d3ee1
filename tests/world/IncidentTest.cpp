// Free roam's incidents: when a step counts as done, under way and finished (with
// their bindings, once), and where the board leads the arrows among them.
#include <gtest/gtest.h>

#include <string>

#include "WorldFixture.h"
#include "platform/ui/UiText.h"
#include "world/Incident.h"
#include "world/IncidentBoard.h"

namespace bp::test {
namespace {

class Incidents : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

// Counts the calls the incidents' bindings make.
class Counter : public Component {
public:
    int begun = 0, done = 0;
    void onBegun() { ++begun; }
    void onDone() { ++done; }
};

struct Town {
    WorldFixture f;
    IncidentBoard* board = nullptr;
    Counter* counter = nullptr;
    UiText* tally = nullptr;

    Town() {
        f.registry.add<Counter>("Counter").op("onBegun", &Counter::onBegun).op("onDone", &Counter::onDone);
        Object& b = f.make("Board");
        board = &b.addComponent<IncidentBoard>();
        board->gpm = f.gpm;
        counter = &f.make("Counter").addComponent<Counter>();
        tally = &f.make("Tally").addComponent<UiText>();
        tally->object().setActive(false);
        board->tally = tally;
    }
    // An incident at `at` whose steps are children of it, each `spread` metres further east.
    Incident& incident(const std::string& name, Vec3 at, int steps, float spread = 1.f) {
        Object& root = f.make(name);
        root.transform().setPosition(at);
        Incident& inc = root.addComponent<Incident>();
        for (int i = 0; i < steps; ++i) {
            Object& s = f.make(name + "Step" + std::to_string(i), "Untagged", &root);
            s.transform().setPosition(at + Vec3(spread * static_cast<float>(i), 0.f, 0.f));
            inc.steps.push_back(&s);
        }
        Binding begun, done;
        begun.target = &counter->object();
        begun.operation = "onBegun";
        done.target = &counter->object();
        done.operation = "onDone";
        inc.onBegin.push_back(begun);
        inc.onDone.push_back(done);
        board->incidents.push_back(&inc);
        return inc;
    }
    Object* pointed() const { return f.arrows[0]->getComponent<MyLookAt>()->target.get(); }
    bool allPointAt(Object* o) const {
        for (Object* a : f.arrows)
            if (a->getComponent<MyLookAt>()->target.get() != o) return false;
        return true;
    }
};

TEST_F(Incidents, StepsAreDoneInAnyOrderAndOneNeverSwitchedOnIsNotWaitedFor) {
    Town t;
    Incident& inc = t.incident("Round", Vec3(10.f, 0.f, 0.f), 3);
    Object* unopened = inc.steps[2].get();
    unopened->setActive(false);  // a second round a lower level never opens
    t.f.go();
    t.f.frames(2);
    EXPECT_FALSE(inc.begun());
    inc.steps[1]->setActive(false);
    t.f.frames(1);
    EXPECT_TRUE(inc.begun());
    EXPECT_FALSE(inc.finished());
    EXPECT_EQ(t.counter->begun, 1);
    inc.steps[0]->setActive(false);
    t.f.frames(1);
    EXPECT_TRUE(inc.finished());
    EXPECT_EQ(t.counter->done, 1);
    // Finished is for good.
    unopened->setActive(true);
    t.f.frames(3);
    EXPECT_TRUE(inc.finished());
    EXPECT_EQ(t.counter->begun, 1);
    EXPECT_EQ(t.counter->done, 1);
}

TEST_F(Incidents, AnIncidentIsFinishedWhenNoStepIsLeftOnAndTheLastOpenedInTheSameFrameKeepsItGoing) {
    Town t;
    Incident& inc = t.incident("Patient", Vec3(10.f, 0.f, 0.f), 2);
    Object* pickUp = inc.steps[0].get();
    Object* dropOff = inc.steps[1].get();
    dropOff->setActive(false);
    t.f.go();
    t.f.frames(1);
    // The pick-up goes off and opens the drop-off in the same call.
    pickUp->setActive(false);
    dropOff->setActive(true);
    t.f.frames(3);
    EXPECT_TRUE(inc.begun());
    EXPECT_FALSE(inc.finished());
    EXPECT_EQ(t.counter->begun, 1);
    EXPECT_EQ(t.counter->done, 0);
    // A step that is done and comes back on (a point that stays) is still done.
    dropOff->setActive(false);
    t.f.frames(1);
    EXPECT_TRUE(inc.finished());
    dropOff->setActive(true);
    t.f.frames(3);
    EXPECT_TRUE(inc.finished());
    EXPECT_EQ(t.counter->done, 1);
    EXPECT_EQ(t.counter->begun, 1);
    EXPECT_TRUE(t.f.logged("Incident \"Patient\": finished"));
}

TEST_F(Incidents, ARemovedStepCountsAsDone) {
    Town t;
    Incident& inc = t.incident("Fight", Vec3(0.f, 0.f, 20.f), 2);
    t.f.go();
    t.f.frames(1);
    t.f.scene().destroy(*inc.steps[0]);
    t.f.frames(2);
    EXPECT_TRUE(inc.begun());
    t.f.scene().destroy(*inc.steps[1]);
    t.f.frames(2);
    EXPECT_TRUE(inc.finished());
}

TEST_F(Incidents, TheArrowsGoToTheNearestUnfinishedIncidentUnlessOneIsUnderWay) {
    Town t;
    Incident& near = t.incident("Near", Vec3(0.f, 0.f, 30.f), 2);
    Incident& far = t.incident("Far", Vec3(0.f, 0.f, 200.f), 2);
    t.f.go();
    t.f.frames(2);
    EXPECT_TRUE(t.allPointAt(near.steps[0].get()));
    EXPECT_EQ(t.board->leading(), &near);

    // The hero walks over to the far one: it is nearer now, and leads.
    t.f.hero->transform().setPosition(Vec3(0.f, 0.f, 190.f));
    t.f.frames(1);
    EXPECT_TRUE(t.allPointAt(far.steps[0].get()));

    // He goes back and begins the near one, then wanders off towards the far one: the
    // one under way keeps the arrows, on its next step.
    t.f.hero->transform().setPosition(Vec3(0.f, 0.f, 30.f));
    t.f.frames(1);
    near.steps[0]->setActive(false);
    t.f.frames(1);
    t.f.hero->transform().setPosition(Vec3(0.f, 0.f, 195.f));
    t.f.frames(2);
    EXPECT_TRUE(t.allPointAt(near.steps[1].get()));

    // Something of its own that takes the arrows (a drop-off starting) keeps them.
    Object& dropOff = t.f.make("DropOff", "Untagged", &near.object());
    MyLookAt::retarget(t.f.gpm->arrow, &dropOff);
    t.f.frames(2);
    EXPECT_TRUE(t.allPointAt(&dropOff));
    // Something outside it does not (an enemy of another incident starting).
    MyLookAt::retarget(t.f.gpm->arrow, far.steps[1].get());
    t.f.frames(1);
    EXPECT_TRUE(t.allPointAt(near.steps[1].get()));

    // Finished, it lets the far one have them; with all finished they are left be.
    near.steps[1]->setActive(false);
    dropOff.setActive(false);
    t.f.frames(2);
    EXPECT_TRUE(near.finished());
    EXPECT_TRUE(t.allPointAt(far.steps[0].get()));
    far.steps[0]->setActive(false);
    far.steps[1]->setActive(false);
    t.f.frames(2);
    EXPECT_EQ(t.board->leading(), nullptr);
    EXPECT_TRUE(t.allPointAt(far.steps[0].get()));
    EXPECT_EQ(t.board->finishedCount(), 2);
}

TEST_F(Incidents, TheTallyCountsTheFinishedAmongThoseInPlay) {
    Town t;
    Incident& first = t.incident("FirstRound", Vec3(0.f, 0.f, 30.f), 1);
    Incident& second = t.incident("SecondRound", Vec3(0.f, 0.f, 60.f), 1);
    second.object().setActive(false);  // opened by the first round on a later level
    t.f.go();
    t.f.frames(1);
    EXPECT_TRUE(t.tally->object().activeSelf());
    EXPECT_EQ(t.tally->text, "INCIDENTS 0/1");
    first.steps[0]->setActive(false);
    second.object().setActive(true);
    t.f.frames(2);
    EXPECT_EQ(t.tally->text, "INCIDENTS 1/2");
    EXPECT_TRUE(t.allPointAt(second.steps[0].get()));
}

}  // namespace
}  // namespace bp::test
