// States and transitions, playback speed and time scale, animation events, and the
// checks that refuse a bad controller file.
#include <cctype>
#include <cmath>
#include <vector>

#include "AnimFixture.h"
#include "platform/anim/AnimatorController.h"

namespace bp::test {
namespace {

// Drives one figure through the "machine" controller and checks which state it is in after an
// exact number of frames, then feeds broken controller texts to the parser and checks the errors.
// The state tests share the hero, its animator and a Listener that records the operations called
// by animation events. They set parameters first and then run frames, because transitions are
// taken during a frame. The parser tests need no scene, apart from the last, which builds a
// fixture of its own to see what an animator does without a usable controller.
struct Machine : AnimFixture, ::testing::Test {
    Object* hero = nullptr;
    Animator* a = nullptr;
    Listener* events = nullptr;

    // The frame is needed before the assertion because the controller is read at the first
    // animation pass. Each test therefore starts one frame into Rest, and a failed assertion here
    // skips the test body. The pointers refer to objects the scene holds.
    void SetUp() override {
        hero = &figure("Hero", "machine");
        a = &animator(*hero);
        events = &hero->addComponent<Listener>();
        frames(1);
        ASSERT_TRUE(a->hasController());
    }
    Quat spineRotation() { return find(*hero, "Spine").transform().localRotation(); }
    // Compares the whole recorded text, argument included, so "count 2" and "count 3" would be
    // different calls.
    int countOf(const std::string& call) const {
        int n = 0;
        for (const std::string& c : events->calls) n += c == call;
        return n;
    }
};

TEST_F(Machine, TransitionsFireOnTheirConditionsInTheFrameTheyHold) {
    EXPECT_EQ(a->currentState(), "Rest");
    frames(10);
    EXPECT_EQ(a->currentState(), "Rest") << "nothing holds yet";

    a->setBool("Go", true);
    frames(1);
    EXPECT_EQ(a->currentState(), "Walk");
    EXPECT_FALSE(a->isInTransition()) << "this transition has no cross-fade";

    a->setBool("Go", false);
    frames(1);
    // The target is reported as the current state from the first frame of the fade, while
    // isInTransition stays true until the fade ends.
    EXPECT_EQ(a->currentState(), "Rest");
    EXPECT_TRUE(a->isInTransition()) << "Walk to Rest fades over 0.2 s";
    // Twelve frames of 1/60 s make up the 0.2 s fade.
    frames(12);
    EXPECT_FALSE(a->isInTransition());

    // A float comparison, from any state.
    a->setFloat("Level", 0.5f);
    frames(1);
    EXPECT_EQ(a->currentState(), "Rest") << "0.5 is not above 0.5";
    a->setFloat("Level", 0.51f);
    frames(1);
    EXPECT_EQ(a->currentState(), "High");
    a->setFloat("Level", 0.f);
    frames(1);
    EXPECT_EQ(a->currentState(), "Rest");
}

TEST_F(Machine, TriggerIsUsedUpAndExitTimeWaitsForTheOneShot) {
    a->setTrigger("Kick");
    frames(1);
    EXPECT_EQ(a->currentState(), "Kick");
    EXPECT_FALSE(a->getBool("Kick")) << "the transition used the trigger up";

    // The kick lasts 0.5 s (30 frames, one of them the entry frame's own advance).
    frames(28);
    EXPECT_EQ(a->currentState(), "Kick");
    // After the entry frame and 28 more the state stands at 29/30, about 0.97, so the exit time
    // has not been reached. The two frames that follow carry it past 1.
    EXPECT_LT(a->normalizedTime(), 1.f);
    frames(2);
    EXPECT_EQ(a->currentState(), "Rest");

    // A trigger no transition can take stays set until one can.
    a->setBool("Go", true);
    frames(1);
    a->setFloat("Level", 1.f);
    frames(1);
    ASSERT_EQ(a->currentState(), "High");
    // Cleared so that Rest, once reached, has no Walk condition holding beside the waiting
    // trigger.
    a->setBool("Go", false);
    a->setTrigger("Kick");
    frames(3);
    EXPECT_TRUE(a->getBool("Kick"));
    // This ends High. The first frame goes to Rest and leaves the trigger set; the second takes
    // Rest to Kick.
    a->setFloat("Level", 0.f);
    frames(1);
    EXPECT_EQ(a->currentState(), "Rest");
    frames(1);
    EXPECT_EQ(a->currentState(), "Kick") << "at most one transition a frame";
}

TEST_F(Machine, PlaybackSpeedZeroFreezesStatePoseEventsAndTransitions) {
    a->setBool("Go", true);
    frames(20);
    ASSERT_EQ(a->currentState(), "Walk");
    // Snapshots for exact comparison: a frozen animator must not drift even by a rounding error
    // over 120 frames.
    const float time = a->normalizedTime();
    const Quat pose = spineRotation();
    const std::size_t calls = events->calls.size();

    a->speed = 0.f;
    // Makes the Walk to Rest condition hold during the freeze. It stays pending, so the first
    // frame at normal speed takes the transition.
    a->setBool("Go", false);
    frames(120);
    EXPECT_EQ(a->currentState(), "Walk") << "no transition while frozen";
    EXPECT_EQ(a->normalizedTime(), time);
    EXPECT_EQ(spineRotation(), pose);
    EXPECT_EQ(events->calls.size(), calls) << "no event while frozen";

    a->speed = 1.f;
    frames(1);
    EXPECT_EQ(a->currentState(), "Rest");
}

TEST_F(Machine, PlaybackSpeedScalesStateTime) {
    a->setBool("Go", true);
    frames(1);
    // Measured after the entry frame, so the difference covers just the 15 frames at double speed:
    // 15/60 * 2 = 0.5 of the 1 s cycle.
    const float start = a->normalizedTime();
    a->speed = 2.f;
    frames(15);  // 0.25 s at double speed
    EXPECT_NEAR(a->normalizedTime() - start, 0.5f, 1e-3f);
}

TEST_F(Machine, TimeScaleZeroFreezesUnlessTheAnimatorPlaysOnUnscaledTime) {
    a->setBool("Go", true);
    frames(10);
    const float time = a->normalizedTime();
    engine->setTimeScale(0.f);
    frames(60);
    EXPECT_EQ(a->normalizedTime(), time);

    // A pause-menu figure keeps moving.
    a->unscaledTime = true;
    // The time scale is still 0 here, so the half cycle gained in 30 frames comes from unscaled
    // time alone.
    frames(30);
    EXPECT_NEAR(a->normalizedTime() - time, 0.5f, 1e-3f);
}

TEST_F(Machine, EventsCallTheirOperationsOnceAtTheirTime) {
    a->setTrigger("Kick");
    frames(1);
    const double kickBegan = scene().now() - kFrameSec;  // the entry frame already advanced the state
    frames(40);
    // Asserted before callTimes is indexed, so a kick without a recorded hit stops the test. Forty
    // frames outlast the 30-frame kick, which would show a second call.
    ASSERT_EQ(countOf("hit"), 1) << "a one-shot's event fires once";
    // Index 0 is the hit because no operation was received before it: the event of Rest has no
    // receiver. The tolerance is one frame, as an event can be called no more finely than the
    // frame that passes its time.
    EXPECT_NEAR(events->callTimes[0] - kickBegan, 0.25, kFrameSec + 1e-6) << "halfway through a 0.5 s kick";

    // A looping state: once a cycle each, with the event's argument.
    events->calls.clear();
    a->setBool("Go", true);
    frames(1);
    // With the entry frame this makes 180 frames, or 3 s.
    frames(179);  // three 1 s cycles in all
    EXPECT_EQ(countOf("say step"), 3);
    EXPECT_EQ(countOf("count 2"), 3);
}

TEST_F(Machine, EventWithoutReceiverWarnsOnce) {
    engine->log().clear();
    frames(240);  // four cycles of Rest, whose event nobody answers
    int warnings = 0;
    for (const std::string& line : engine->log().lines())
        warnings += line.find("nobodyHasThis") != std::string::npos && line.find("no receiver") != std::string::npos;
    // The event comes round in each cycle, yet the log holds one warning and not four.
    EXPECT_EQ(warnings, 1);
}

TEST_F(Machine, PlayEntersAStateAtOnceAndAnUnknownNameChangesNothing) {
    std::string err;
    a->play("Walk");
    EXPECT_EQ(a->currentState(), "Walk");
    // No frame has run since play, so the state is entered inside the call and its time is still
    // exactly 0.
    EXPECT_EQ(a->normalizedTime(), 0.f);
    a->play("Nowhere");
    EXPECT_EQ(a->currentState(), "Walk");

    // Through the registry, as scripts and buttons call it.
    const TypeInfo* type = registry.find("Animator");
    ASSERT_TRUE(type);
    Value state;
    // The state name travels as the single Value argument, and the null result pointer means no
    // result is wanted. The next call passes a Value to receive one.
    ASSERT_TRUE(Registry::callOperation(*a, *type->operation("play"), Value("Kick"), nullptr, err)) << err;
    ASSERT_TRUE(Registry::callOperation(*a, *type->operation("currentState"), Value(), &state, err)) << err;
    EXPECT_EQ(state.asString(), "Kick");
    // This operation takes just the parameter name, which lets a caller with a single argument to
    // give set a flag.
    ASSERT_TRUE(Registry::callOperation(*a, *type->operation("setBoolTrue"), Value("Go"), nullptr, err)) << err;
    EXPECT_TRUE(a->getBool("Go"));
}

// Both pointers are borrowed, so the text behind them must outlive the case. The second is a
// fragment to look for in the error, not the full message.
struct BadController {
    const char* text;
    const char* says;
};

TEST(ControllerFile, RefusesBadFilesSayingWhereAndWhat) {
    // Cases whose expected fragment starts with ":2:" put a newline before the faulty part, which
    // pins the reported line as well as the wording.
    const BadController cases[] = {
        {"{", "not valid JSON"},
        {R"([])", "must be a JSON object"},
        {R"({"states": [{"name": "A", "clip": "idle"}], "default": "A", "extra": 1})", "unknown key \"extra\""},
        {R"({"states": [], "default": "A"})", "\"states\" must be a non-empty array"},
        {R"({"states": [{"name": "A", "clip": "nope"}], "default": "A"})", "state \"A\": clip \"nope\" is not a known clip"},
        {R"({"states": [{"name": "A", "clip": "idle"}], "default": "B"})", "default state \"B\" is not a state"},
        {R"({"states": [{"name": "A", "clip": "idle"}, {"name": "A", "clip": "walk"}], "default": "A"})", "is declared twice"},
        {R"({"parameters": {"Speed": 0}, "states": [{"name": "A", "blend": "Speed", "motions": [
             {"clip": "idle", "threshold": 1}, {"clip": "walk", "threshold": 0.5}]}], "default": "A"})", "thresholds must rise"},
        {R"({"parameters": {"Go": false}, "states": [{"name": "A", "blend": "Go", "motions": [{"clip": "idle"}]}], "default": "A"})",
         "blend parameter \"Go\" is not a float"},
        {R"({"states": [{"name": "A", "clip": "idle"}], "default": "A",
             "transitions": [{"from": "A", "to": "A", "when": ["Go"]}]})", "transition 0: condition parameter \"Go\" is not declared"},
        {R"({"parameters": {"Speed": 0}, "states": [{"name": "A", "clip": "idle"}, {"name": "B", "clip": "walk"}], "default": "A",
             "transitions": [{"from": "A", "to": "B", "when": ["Speed"]}]})", "needs a comparison"},
        {R"({"parameters": {"Go": true}, "states": [{"name": "A", "clip": "idle"}], "default": "A",
             "transitions": [{"from": "A", "to": "A", "when": ["Go"]}]})", "needs an \"exitTime\""},
        {R"({"states": [{"name": "A", "clip": "idle"}, {"name": "B", "clip": "walk"}], "default": "A",
             "transitions": [{"from": "A", "to": "B"}]})", "needs conditions"},
        {R"({"states": [{"name": "A", "clip": "idle"}], "default": "A",
             "events": [{"state": "A", "time": 1.0, "operation": "hit"}]})", "loops, so \"time\" must be below 1"},
        {R"({"states": [{"name": "A", "clip": "idle"}], "default": "A",
             "events": [{"state": "A", "time": 0.5, "operation": "hit", "arg": [1]}]})", "\"arg\" must be"},
        {"{\"states\": [{\"name\": \"A\", \"clip\": \"idle\"},\n 3], \"default\": \"A\"}", ":2: states: a state must be an object"},
        {"{\"states\": [{\"name\": \"A\", \"clip\": \"idle\"}], \"default\": \"A\",\n \"events\": 1}", ":2: \"events\" must be"},
        {"{\"parameters\": {\"Speed\": 1e999}}", ":1: number overflow"},
    };
    // A file nested this deep once overflowed the stack while it was read.
    const std::string deep = "{\"states\": " + std::string(20000, '[') + std::string(20000, ']') + "}";
    std::vector<BadController> all(std::begin(cases), std::end(cases));
    // Borrows the characters of the string built above, which must stay alive and unchanged until
    // the loop is done.
    all.push_back({deep.c_str(), ":1: nested deeper than"});
    for (const BadController& c : all) {
        std::string error;
        EXPECT_EQ(parseAnimatorController(c.text, "bad.json", error), nullptr) << c.text;
        // Searching backwards from position 0 can match just at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(error.rfind("bad.json:", 0), 0u) << error;
        // The prefix "bad.json:" is 9 characters long, so index 9 must hold the first digit of the
        // line number. The size is tested first to keep the index in range, and the cast is there
        // because isdigit is undefined for negative char values.
        EXPECT_TRUE(error.size() > 9 && std::isdigit(static_cast<unsigned char>(error[9]))) << "no line in: " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << "got: " << error;
    }

    // The line is the one of the state, transition or event at fault.
    const char* spread = "{\"parameters\": {\"Go\": false},\n"
                         " \"default\": \"A\",\n"
                         " \"states\": [{\"name\": \"A\", \"clip\": \"idle\"},\n"
                         "            {\"name\": \"B\", \"clip\": \"walk\"}],\n"
                         " \"transitions\": [\n"
                         "   {\"from\": \"A\", \"to\": \"B\", \"when\": [\"Go\"]},\n"
                         "   {\"from\": \"B\", \"to\": \"C\", \"when\": [\"!Go\"]}]}\n";
    std::string error;
    EXPECT_EQ(parseAnimatorController(spread, "spread.json", error), nullptr);
    // The state "C" is named on the seventh line of the text, while transitions are counted from
    // 0, so the second one is transition 1.
    EXPECT_EQ(error, "spread.json:7: transition 1: target \"C\" is not a state");
}

TEST(ControllerFile, NamesCannotLeaveTheAnimationFolder) {
    for (const char* name : {"hero", "enemy_2", "dialog-box"}) EXPECT_TRUE(isValidControllerName(name)) << name;
    // Each name breaks the rule in its own way: empty, a parent folder, a subfolder, an extension,
    // a colon and a space.
    for (const char* name : {"", "../hero", "anim/hero", "hero.json", "C:hero", "a b"}) EXPECT_FALSE(isValidControllerName(name)) << name;
}

TEST(ControllerFile, AnimatorWithAMissingOrBadlyNamedControllerLogsAndStaysStill) {
    // Built by hand, as this suite has no fixture class and the hero of Machine requires a working
    // controller.
    AnimFixture f;
    Object& o = f.figure("Hero", "../secrets");
    Object& p = f.figure("Prop", "absent");
    // The controller is looked up during the animation pass, so nothing is logged about it until
    // frames run.
    f.frames(3);
    EXPECT_FALSE(f.animator(o).hasController());
    EXPECT_FALSE(f.animator(p).hasController());
    EXPECT_EQ(f.animator(o).currentState(), "");
    // Collected over the whole log, so the order of the two messages does not matter. One name is
    // refused by its form; the other is well formed but has no file.
    bool badName = false, missing = false;
    for (const std::string& line : f.engine->log().lines()) {
        badName = badName || line.find("controller name \"../secrets\"") != std::string::npos;
        missing = missing || line.find("absent.json: no such controller file") != std::string::npos;
    }
    EXPECT_TRUE(badName);
    EXPECT_TRUE(missing);
}

}  // namespace
}  // namespace bp::test
