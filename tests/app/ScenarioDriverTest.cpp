/*
 * Plays short text scripts through ScenarioDriver on an engine that holds a toy menu and mission,
 * then checks three things: the exit code, the tally on one stream and the messages on the other.
 * The code is 0 when the expectations hold, 1 when one fails and 2 when the script itself is
 * wrong. The fixture registers the toy types and builds the engine once for a test, and its run()
 * makes a new driver for each script. Scene, clock, preferences and held input therefore carry
 * over from one run to the next inside a test. A second fixture adds the platform's own systems
 * for the commands that need UI, input, animation or advertising.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/PlatformSetup.h"
#include "app/ScenarioDriver.h"
#include "platform/core/Engine.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/Input.h"
#include "platform/core/Links.h"
#include "platform/core/Prefs.h"

namespace bp {
namespace {

// A miniature of the game's menu and mission flow, enough for scripts to drive.
struct Shared {
    // Countdown reads this once in its onStart, so a script has to set it before the mission's
    // first frame. Being static it outlives scenes and engines, which is why the fixture puts it
    // back to 1.
    inline static int activeLevel = 1;
    inline static int activeMode = 1;
};

// A static group with operations, as the advertising wrapper registers its own.
struct Shop {
    // Static, so the sum would leak from one test into the next if the fixture did not zero it.
    inline static int coins = 0;
    // A group's operation takes the engine first and then at most one argument of its own. The
    // script writes only the latter, as in `call Shop.addCoins 5`.
    static void addCoins(Engine&, int n) { coins += n; }
    // The comparison includes equality: with 5 coins a price of 5 is affordable and 6 is not. With
    // no coins a price of 0 still gives true, which the nesting test relies on.
    static bool canAfford(Engine&, int price) { return coins >= price; }
    static int balance(Engine&) { return coins; }
    // The log line is the trace a script can look for with `expect log "shop reset"`, since the
    // operation has no answer.
    static void reset(Engine& engine) { coins = 0; engine.log().write("shop reset"); }
};

class Label : public Component {
public:
    std::string text;
};

// Gives scripts a value that changes with game time and a text derived from it, so that a test can
// tell whether frames ran and how long they were.
class Countdown : public Component {
public:
    // Stays 0 between the load and the first frame, because onStart has not run by then. The
    // failed-expectation test counts on this when it wants "found 0".
    float timeLeft = 0.f;
    // May be empty; onUpdate then keeps counting and skips the text.
    Ref<Label> text;

protected:
    // Level 3 gets two minutes, other levels four. The value is taken once, so changing the level
    // later does not alter a running countdown.
    void onStart() override { timeLeft = Shared::activeLevel == 3 ? 120.f : 240.f; }
    void onUpdate(float dt) override {
        timeLeft -= dt;
        // Rounds down before splitting into minutes and seconds. One short frame after a start at
        // 120 leaves a little under 120, which floors to 119 and shows as "1:59". Likewise 65.5
        // less a frame of 0.05 is 65.45, so 65, and the padded seconds give "1:05".
        const int s = static_cast<int>(std::floor(timeLeft));
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
        if (text) text->text = buf;
    }
};

// The operations a menu would offer, in the shapes the driver must handle: no argument, a string
// or a whole number going in, and nothing or a bool coming out.
class Flow : public Component {
public:
    // The scene has to fill this in, because pauseGame and resumeGame use it without a check.
    Ref<Object> pausePanel;
    // A time scale of 0 is the whole paused state; there is no separate flag. The panel and the
    // scale change together here and in resumeGame, so scripts may check either one.
    void pauseGame() { engine().setTimeScale(0.f); pausePanel->setActive(true); }
    void resumeGame() { engine().setTimeScale(1.f); pausePanel->setActive(false); }
    // Leaves the address in the engine's links, where a script reads it back as `links.last`.
    void rate() { engine().links().open("https://store.example/app?id=x"); }
    // Raises a request that scripts read as `app.quit`. The script that calls it carries on with
    // its remaining lines.
    void quit() { engine().requestQuit(); }
    void say(std::string line) { engine().log().write(line); }
    // Exact comparison is fine for a float here, since pauseGame stores a literal 0.
    bool paused() { return engine().timeScale() == 0.f; }
    bool isLevel(int n) { return Shared::activeLevel == n; }

protected:
    // Writes defaults only for keys that are absent, so values a script or an earlier scene stored
    // survive. The example scenario starts with `prefs clear` for that reason: otherwise 1 and 100
    // would not be certain.
    void onStart() override {
        Prefs& p = engine().prefs();
        if (!p.hasKey("unlockedLevels")) p.setInt("unlockedLevels", 1);
        if (!p.hasKey("currency")) p.setFloat("currency", 100.f);
    }
};

// Holds the same object as an object and as a component, for the steps that mean the same on both.
class Holder : public Component {
public:
    Ref<Object> thing;
    Ref<Component> part;
    Ref<Animator> anim;
};

// The registry is declared before the engine and so is destroyed after it. The engine goes on
// using this same registry after construction, as PlatformDriver shows by adding types to it
// later, so keep this order.
struct Driver : ::testing::Test {
    Registry registry;
    std::unique_ptr<Engine> engine;
    std::ostringstream out, err;

    Driver() {
        // The quoted names are what scripts write and what error messages repeat, as in `Label has
        // no field "nope"`. Renaming one here breaks scripts and expected messages alike.
        registry.add<Label>("Label").field("text", &Label::text);
        registry.add<Countdown>("Countdown").field("timeLeft", &Countdown::timeLeft).field("text", &Countdown::text);
        // Fields can be read and followed further, as in `Flow.pausePanel.active`. Operations are
        // run by `call`, or inside a value when written with parentheses.
        registry.add<Flow>("Flow")
            .field("pausePanel", &Flow::pausePanel)
            .op("pauseGame", &Flow::pauseGame)
            .op("resumeGame", &Flow::resumeGame)
            .op("rate", &Flow::rate)
            .op("quit", &Flow::quit)
            .op("say", &Flow::say)
            .op("paused", &Flow::paused)
            .op("isLevel", &Flow::isLevel);
        // Groups have no object in a scene; scripts reach them by the group's name alone, as in
        // `state.activeLevel`.
        registry.group("state").field("activeLevel", &Shared::activeLevel).field("activeMode", &Shared::activeMode);
        registry.group("Shop")
            .field("coins", &Shop::coins)
            .op("addCoins", &Shop::addCoins)
            .op("canAfford", &Shop::canAfford)
            .op("balance", &Shop::balance)
            .op("reset", &Shop::reset);
        Shop::coins = 0;
        EngineOptions o;
        // Scenes such as ScriptPlay and ScriptTwins are found under this directory.
        o.assetDir = BP_TEST_DATA;
        engine = std::make_unique<Engine>(registry, o);
        Shared::activeLevel = 1;
    }
    // Returns the driver's exit code and leaves the two streams for the caller to inspect. They
    // are emptied first, so a check after the call sees the latest script alone. The name "t.bps"
    // is what messages put before the line number, as in "t.bps:2:".
    int run(const std::string& script) {
        out.str({});
        err.str({});
        ScenarioDriver d(*engine, out, err);
        return d.runText(script, "t.bps");
    }
};

// Frames are placed with care: the one after ScriptMenu lets onStart write the default
// preferences, and level 3 is set before ScriptPlay starts its countdown, giving 120 seconds
// instead of 240. The tally of 9 is the number of `expect` lines, so it changes when one is added.
TEST_F(Driver, PlaysTheExampleScenario) {
    const char* script = R"(prefs clear
load ScriptMenu
frames 1
expect prefs.unlockedLevels == 1
expect prefs.currency == 100
set state.activeLevel 3
set state.activeMode 1
load ScriptPlay
frames 1
expect Countdown.text.text == "1:59"
expect scene == "ScriptPlay"
call Flow.pauseGame
expect time.scale == 0
expect Flow.pausePanel.active == true
expect @PausePanel.activeSelf == true
expect Flow.paused == true
call Flow.resumeGame
expect time.scale == 1
)";
    EXPECT_EQ(run(script), 0) << err.str();
    EXPECT_EQ(out.str(), "9 passed, 0 failed\n");
}

// A second at 0.05 a frame is 20 frames, which takes level 1's 240 seconds down to about 239. The
// selectors cover a type name, a type with a tag, a type with an index and `@` with an object's
// name. An `@` name that matches nothing reads as null when it stands alone, whereas taking a
// further step from it is a script error.
TEST_F(Driver, ValuesPathsAndWrites) {
    const char* script = R"(load ScriptPlay
dt 0.05
run 1
expect frame == 20
expect time.now == 1
expect Countdown.timeLeft <= 239
set Countdown.timeLeft 65.5
frames 1
expect Countdown.text.text == "1:05"
expect @Timer.Countdown.text.object.name == "TimerText"
expect Countdown[tag=Hud].timeLeft > 0
expect Countdown#0.object == @Timer
expect @Timer.position.y == 2
move @Timer 1 5 3
expect @Timer.position == @Timer.position
expect @Timer.position.y == 5
move @Timer to @PausePanel
expect @Timer.position.y == 0
set @Timer.active false
expect @Timer.active == false
expect @Nobody == null
expect links.last == null
call Flow.rate
expect links.last contains "store.example"
call Flow.say "two words"
expect log "two words"
log clear
call Flow.quit
expect app.quit == true
set time.scale 0.5
expect time.scale == 0.5
prefs setf volume 0.25
expect prefs.volume == 0.25
prefs del volume
expect prefs.volume == null
print Countdown.text.text
print @Timer
)";
    EXPECT_EQ(run(script), 0) << err.str();
    // The countdown's text is still "1:05" at the end because no frame runs after the one that
    // wrote it. An object prints as its kind and quoted name.
    EXPECT_NE(out.str().find("1:05\nobject \"Timer\"\n"), std::string::npos) << out.str();
}

// Three of the four expectations fail, and the last one still runs and passes, which is why the
// tally reads 1 and 3. That last line also shows that loading a scene runs no frame.
TEST_F(Driver, FailedExpectationsAreCountedAndNamedAndTheScriptGoesOn) {
    const char* script = "load ScriptPlay\n"
                         "expect Countdown.timeLeft == 5\n"
                         "expect scene == \"Other\"\n"
                         "expect log \"never said\"\n"
                         "expect frame == 0\n";
    EXPECT_EQ(run(script), 1);
    EXPECT_EQ(out.str(), "1 passed, 3 failed\n");
    EXPECT_NE(err.str().find("t.bps:2: expected Countdown.timeLeft == 5, found 0\n"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("t.bps:3: expected scene == \"Other\", found \"ScriptPlay\"\n"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("t.bps:4: expected the log line \"never said\""), std::string::npos) << err.str();
}

// Mixes mistakes visible in the text with ones that need a loaded scene; both end in code 2.
TEST_F(Driver, WrongScriptsStopWithExitTwoAndTheirLine) {
    struct Case { const char* script; const char* message; };
    const Case cases[] = {
        {"frames 1\njump 3\n", "t.bps:2: error: unknown command \"jump\""},
        {"load ScriptPlay\nexpect Nothing.x == 1\n", "t.bps:2: error: unknown selector \"Nothing\""},
        {"load ScriptPlay\nexpect Countdown.nope == 1\n", "t.bps:2: error: \"Countdown.nope\": Countdown has no field \"nope\""},
        {"load ScriptPlay\ncall Flow.fly\n", "t.bps:2: error: no operation \"fly\""},
        {"load ScriptPlay\ncall Flow.say\n", "needs an argument (string)"},
        {"load ScriptPlay\ncall Flow.say 3\n", "operation say takes a string, given 3"},
        {"load ScriptPlay\nset Countdown.timeLeft \"soon\"\n", "set Countdown.timeLeft: expected a number, found string"},
        {"load ScriptPlay\nset frame 3\n", "that value cannot be written"},
        {"load Missing\n", "t.bps:1: error: scene \"Missing\" not found"},
        {"frames -1\n", "frames takes a whole number"},
        {"frames\n", "usage: frames N"},
        {"dt 0\n", "dt takes a frame duration"},
        {"expect 1 ~ 1\n", "unknown comparison \"~\""},
        {"expect \"a\" < 1\n", "< compares numbers or strings"},
        {"print \"open\n", "a string is not closed"},
        {"expect state.nothing == 1\n", "unknown state field \"nothing\""},
        {"load ScriptPlay\nmove @Nobody 1 2 3\n", "\"@Nobody\" names nothing in the scene"},
        {"load ScriptPlay\nexpect Flow.pausePanel.x == 1\n", "object \"PausePanel\" has no value \"x\""},
        // This engine runs without the platform's systems.
        {"tap @Resume\n", "t.bps:1: error: tap: this run has no UI"},
        {"axis Horizontal 1\n", "this run has no input system"},
        {"ads ready 7 true\n", "this run has no advertising client"},
        {"expect ads.log == \"\"\n", "this run has no advertising client"},
        {"screenshot shot.png\n", "screenshot needs a window (--window)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.script), 2) << c.script;
        // Looks for the message anywhere in the output, as several cases give just a fragment
        // without the file name and line.
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.script << "\n got: " << err.str();
        // The tally is printed even when a script is stopped by an error.
        EXPECT_NE(out.str().find(" passed, "), std::string::npos);
    }
}

// A line that is wrong in itself stops the script before its first line runs: a typo
// after `run 120` was once found only after two minutes of game time had been played.
TEST_F(Driver, AWrongLineAnywhereStopsTheScriptBeforeItsFirstStep) {
    struct Case { const char* script; const char* message; };
    // The last case turns on arithmetic: 86400 seconds at 0.0001 a frame would be 864 million
    // frames, far above 5184000. At a sixtieth of a second the same `run` comes to exactly
    // 5184000. The check must therefore follow the `dt` lines in order without running them.
    const Case cases[] = {
        {"load ScriptPlay\nrun 120\njump 3\n", "t.bps:3: error: unknown command \"jump\""},
        {"load ScriptPlay\nframes 10\n\nframes\n", "t.bps:4: usage: frames N"},
        {"load ScriptPlay\nrun 5\nframes 5184001\n", "t.bps:3: error: frames takes a whole number from 0 to 5184000"},
        {"load ScriptPlay\nrun 5\nprint \"open\n", "t.bps:3: error: a string is not closed"},
        {"load ScriptPlay\nrun 5\nexpect 1 ~ 1\n", "t.bps:3: error: unknown comparison \"~\""},
        {"load ScriptPlay\nrun 5\nexpect 1 == 1e999\n", "t.bps:3: error: the number 1e999 is beyond"},
        {"load ScriptPlay\nrun 5\nset 3 4\n", "t.bps:3: error: set takes a selector or a value's name, not a literal"},
        {"load ScriptPlay\nrun 5\nprefs set KEY 2.5\n", "t.bps:3: error: prefs set takes a whole number"},
        // `run` counts its frames at the duration the script has set by then.
        {"load ScriptPlay\nrun 1\ndt 0.0001\nrun 86400\n", "t.bps:4: error: run 86400 at this frame duration is more than 5184000 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 2);
        // A search that may match only at position 0 means "starts with", so nothing else may have
        // been reported first.
        EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str();
        EXPECT_EQ(out.str(), "0 passed, 0 failed\n");
        // The engine is shared by the whole list, so this would also catch a frame run by an
        // earlier case.
        EXPECT_EQ(engine->clock().frame, 0u) << "no frame ran";
        EXPECT_EQ(engine->sceneName(), "") << "not even the first line";
    }
    // What only the running scene can tell is still found where the script reaches it.
    EXPECT_EQ(run("load ScriptPlay\nframes 2\nexpect Nothing.x == 1\n"), 2);
    EXPECT_EQ(err.str().rfind("t.bps:3: error: unknown selector \"Nothing\"", 0), 0u) << err.str();
    // Exactly the two frames asked for before the bad line ran, on a clock the refused scripts had
    // left at 0.
    EXPECT_EQ(engine->clock().frame, 2u);
}

// A value may call an operation on the answer of another, but a line nested without
// end once took the driver's memory and stack with it.
TEST_F(Driver, CallsNestedBeyondSixteenAreAWrongScript) {
    // Builds the calls from outside in: a depth of 2 gives "Shop.canAfford(Shop.canAfford(0))".
    const auto nested = [](int depth) {
        std::string v;
        for (int i = 0; i < depth; ++i) v += "Shop.canAfford(";
        v += "0";
        for (int i = 0; i < depth; ++i) v += ")";
        return v;
    };
    // Seventeen is the first depth over the limit. The huge depth that follows demands a refusal
    // without following the nesting all the way down. The accepted case stops at one call because
    // canAfford answers a bool and takes a whole number, so nesting it in itself is a type error
    // even within the limit.
    EXPECT_EQ(run("expect " + nested(17) + " == true\n"), 2);
    EXPECT_NE(err.str().find("t.bps:1: error: calls nest deeper than 16 in one value"), std::string::npos) << err.str();
    EXPECT_EQ(run("expect " + nested(100000) + " == true\n"), 2);
    EXPECT_NE(err.str().find("calls nest deeper than 16"), std::string::npos);
    EXPECT_EQ(run("expect " + nested(1) + " == true\n"), 0) << err.str();
}

TEST_F(Driver, EveryCommandAnswersAWrongShapeWithItsUsage) {
    // One word too many fits no command's pattern, so the usage comes out, from the
    // table itself, together with the other forms of the same command.
    for (const std::string& usage : ScenarioDriver::usages()) {
        // The command's name is the usage text up to its first space, or the whole text if it has
        // none.
        const std::string name = usage.substr(0, usage.find(' '));
        EXPECT_EQ(run(name + " a b c d e f\n"), 2) << usage;
        EXPECT_EQ(err.str().rfind("t.bps:1: usage: ", 0), 0u) << err.str();
        EXPECT_NE(err.str().find(usage), std::string::npos) << usage << "\n got: " << err.str();
    }
    EXPECT_EQ(run("prefs wipe\n"), 2);
    // A command with several forms lists them in one message, separated by bars.
    EXPECT_NE(err.str().find("usage: prefs clear | prefs set KEY INT | prefs setf KEY FLOAT | prefs del KEY"), std::string::npos)
        << err.str();
    // An unknown command has no usage of its own, so the message lists the known commands instead.
    EXPECT_EQ(run("jump 3\n"), 2);
    EXPECT_NE(err.str().find("(commands: load, frames,"), std::string::npos) << err.str();
}

TEST_F(Driver, ObjectStepsOnAComponentMeanItsObjects) {
    // Countdown.text holds the Label component of TimerText; every object step reads
    // the same through it as through the object.
    const char* steps[] = {"name", "active", "activeSelf", "tag", "position", "position.y", "object"};
    // The tag and position are set to distinctive values first, so that equal answers are not
    // merely two defaults agreeing.
    std::string script = "load ScriptPlay\nset @TimerText.tag \"Hud\"\nmove @TimerText 4 5 6\n";
    for (const char* st : steps) script += std::string("expect Countdown.text.") + st + " == @TimerText." + st + "\n";
    // Writes go through the component and are read back through the object. After the rename the
    // object is found as `@Clock`, and `@TimerText` no longer fits, hence the changed selector in
    // the later lines.
    script += R"(expect Countdown.text.name == "TimerText"
expect Countdown.text.position.z == 6
expect @TimerText.object == @TimerText
expect Countdown.text.object.object.Label == Countdown.text
set Countdown.text.name "Clock"
expect @Clock.tag == "Hud"
set Countdown.text.active false
expect @Clock.activeSelf == false
set Countdown.text.activeSelf true
expect @Clock.active == true
set Countdown.text.position @Timer.position
expect @Clock.position.y == 2
)";
    EXPECT_EQ(run(script), 0) << err.str();
    // Seven comparisons from the loop and eight from the block above.
    EXPECT_EQ(out.str(), "15 passed, 0 failed\n");
    // A component's own field keeps its name; other names stay refused.
    EXPECT_EQ(run("load ScriptPlay\nexpect Countdown.timeLeft.name == 1\n"), 2);
    EXPECT_EQ(run("load ScriptPlay\nexpect Countdown.text.nope == 1\n"), 2);
    EXPECT_NE(err.str().find("Label has no field \"nope\""), std::string::npos) << err.str();
}

// A null operand is something the game's state can produce, so it fails the expectation with code
// 1 and the script continues. Operands of kinds that have no order, such as a bool against a
// number, remain a script error with code 2.
TEST_F(Driver, OrderingsAndContainsWithNullAreFailedExpectations) {
    struct Case { const char* line; const char* message; };
    const Case cases[] = {
        {"expect links.last contains \"store\"", "t.bps:2: expected links.last contains \"store\", found null\n"},
        {"expect prefs.never > 1", "t.bps:2: expected prefs.never > 1, found null\n"},
        {"expect 1 <= prefs.never", "t.bps:2: expected 1 <= prefs.never, found 1 and null\n"},
        {"expect null >= null", "t.bps:2: expected null >= null, found null\n"},
        {"expect @Nobody < 3", "t.bps:2: expected @Nobody < 3, found null\n"},
        {"expect \"abc\" contains null", "t.bps:2: expected \"abc\" contains null, found \"abc\"\n"},
    };
    for (const Case& c : cases) {
        // The script goes on after the failed line.
        EXPECT_EQ(run(std::string("load ScriptPlay\n") + c.line + "\nexpect prefs.never == null\n"), 1) << c.line << err.str();
        EXPECT_EQ(out.str(), "1 passed, 1 failed\n") << c.line;
        // Compares the whole output, so a second message for the same line would fail the test
        // too.
        EXPECT_EQ(err.str(), c.message);
    }
    // Kinds that cannot be ordered are still a wrong script.
    EXPECT_EQ(run("expect true < 1\n"), 2);
    EXPECT_EQ(run("expect 3 contains \"a\"\n"), 2);
}

// An operation that returns nothing still runs when used as a value, and its answer is null. Its
// argument is itself a value: `Flow.say(scene)` logs "ScriptPlay", not the word "scene". The log
// lines prove that the call took place.
TEST_F(Driver, CallsInsideValuesYieldTheirAnswer) {
    const char* script = R"(load ScriptPlay
expect Flow.paused() == false
call Flow.pauseGame
expect Flow.paused() == true
expect @Flow.paused() == true
expect Flow.say("two words") == null
expect log "two words"
print Flow.say(scene)
expect log "ScriptPlay"
print Flow.say(Flow.pausePanel.name)
expect log "PausePanel"
expect Flow.say("a \"quoted\" word") == null
expect log "a \"quoted\" word"
)";
    EXPECT_EQ(run(script), 0) << err.str();
    struct Case { const char* line; const char* message; };
    const Case wrong[] = {
        {"expect Flow.say() == null", "operation say needs an argument (string)"},
        {"expect Flow.paused(3) == true", "operation paused takes no argument"},
        {"expect Flow.say(3) == null", "operation say takes a string, given 3"},
        {"expect Flow.nope() == 1", "no operation \"nope\""},
        {"expect Flow.paused( == 1", "unclosed ( in \"Flow.paused(\""},
        {"expect Flow.say(\"a\"b) == 1", "a call's argument goes alone in its parentheses"},
        {"set Flow.paused() true", "that value cannot be written"},
        {"expect @Nobody.paused() == 1", "\"@Nobody.paused()\" names nothing in the scene"},
    };
    for (const Case& c : wrong) {
        EXPECT_EQ(run(std::string("load ScriptPlay\n") + c.line + "\n"), 2) << c.line;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.line << "\n got: " << err.str();
    }
}

// Follows the coins: 5 are added, so a price of 5 passes and 6 does not, and level 3 differs from
// the balance of 5 until the coins are set to 3. An operation without an argument may also be read
// without parentheses, as `Shop.balance` is. One that needs an argument may not, so
// `Shop.addCoins` is reported as an unknown field.
TEST_F(Driver, OperationsWithAnArgumentAndAResultOfComponentsAndStaticGroups) {
    const char* script = R"(load ScriptPlay
set state.activeLevel 3
expect Flow.isLevel(3) == true
expect Flow.isLevel(4) == false
expect Flow.isLevel(state.activeLevel) == true
call Flow.isLevel 3
call Shop.addCoins 5
expect Shop.balance() == 5
expect Shop.balance == 5
expect Shop.canAfford(5) == true
expect Shop.canAfford(Shop.balance()) == true
expect Shop.canAfford(6) == false
expect Flow.isLevel(Shop.balance()) == false
set Shop.coins 3
expect Flow.isLevel(Shop.coins) == true
call Shop.reset
expect log "shop reset"
expect Shop.coins == 0
)";
    EXPECT_EQ(run(script), 0) << err.str();
    EXPECT_EQ(out.str(), "12 passed, 0 failed\n");
    struct Case { const char* line; const char* message; };
    const Case wrong[] = {
        {"call Shop.nope", "no operation \"nope\" in the group Shop"},
        {"expect Shop.nope() == 1", "no operation \"nope\" in the group Shop"},
        {"expect Shop.canAfford() == true", "operation canAfford needs an argument (int)"},
        {"call Shop.canAfford", "operation canAfford needs an argument (int)"},
        {"call Shop.reset 3", "operation reset takes no argument"},
        {"expect Shop.canAfford(\"x\") == true", "operation canAfford takes a whole number, given \"x\""},
        {"expect Shop.canAfford(1.5) == true", "operation canAfford takes a whole number, given 1.5"},
        {"expect Flow.isLevel(true) == true", "operation isLevel takes a whole number, given true"},
        {"expect Shop.addCoins == 1", "unknown Shop field \"addCoins\""},
    };
    for (const Case& c : wrong) {
        EXPECT_EQ(run(std::string("load ScriptPlay\n") + c.line + "\n"), 2) << c.line;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.line << "\n got: " << err.str();
    }
}

// The same driver over the platform's own systems, headless, as the game runs it.
struct PlatformDriver : Driver {
    // The base constructor has already built the engine when this runs. Adding types now works
    // because no scene has been loaded yet, and they are registered before the systems are
    // installed.
    PlatformDriver() {
        registerPlatformTypes(registry);
        registry.add<Holder>("Holder").field("thing", &Holder::thing).field("part", &Holder::part).field("anim", &Holder::anim);
        installPlatform(*engine, {});
    }
};

TEST_F(PlatformDriver, ObjectStepsReadTheSameThroughAComponent) {
    // Holder.thing is the object Thing, Holder.part its first component (the
    // Animator); each step must give the same answer on both.
    struct Case { const char* step; const char* expected; };
    const Case cases[] = {
        {"name", "\"Thing\""}, {"tag", "\"prop\""},     {"active", "true"},      {"activeSelf", "true"},
        {"position.y", "2"},   {"anim.Go", "false"},    {"kinematic", "true"},   {"gravity", "false"},
        {"text", "\"hi\""},    {"value", "0.25"},       {"interactable", "false"}, {"playing", "false"},
        {"mute", "true"},      {"volume", "0.5"},
    };
    std::string script = "load ScriptTwins\nframes 1\n";
    // Each step is read twice, once through the object and once through its component, against one
    // expected literal.
    for (const Case& c : cases)
        for (const char* via : {"thing", "part"})
            script += std::string("expect Holder.") + via + "." + c.step + " == " + c.expected + "\n";
    // Each write goes in by one route and is read by another, so a component that kept a copy of
    // the value would be found out.
    script += R"(set Holder.part.anim.Go true
expect @Thing.anim.Go == true
set Holder.part.text "bye"
expect @Thing.UiText.text == "bye"
set Holder.part.volume 0.75
expect Holder.thing.volume == 0.75
expect Holder.anim.speed == 1
)";
    EXPECT_EQ(run(script), 0) << err.str();
    // Fourteen steps read two ways make 28, and the four expectations above bring it to 32. The
    // count follows the table when a step is added.
    EXPECT_EQ(out.str(), std::to_string(2 * std::size(cases) + 4) + " passed, 0 failed\n");
    // Holder's own `anim` field is the Animator component, not a parameter step.
    EXPECT_EQ(run("load ScriptTwins\nexpect Holder.anim.Go == false\n"), 2);
    EXPECT_NE(err.str().find("Animator has no field \"Go\""), std::string::npos) << err.str();
}

// A number beyond what a command can do is a wrong script, not a silent 0 or an
// infinity: `run 1e300` once ran no frame and passed, `move` once took 1e308.
TEST_F(PlatformDriver, NumbersOutOfACommandsRangeAreScriptErrors) {
    struct Case { const char* line; const char* message; };
    // Several values sit just past a limit: 2147483648 is one more than a 32-bit int holds, and
    // 1e39 is beyond a float's largest value of about 3.4e38 though a double holds it easily.
    // 1e999 and 1e400 are beyond a double as well, so they are refused as numbers whatever the
    // command.
    const Case cases[] = {
        {"run 1e300", "run takes a number of seconds from 0 to 86400"},
        {"run 86400.5", "run takes a number of seconds"},
        {"run -1", "run takes a number of seconds"},
        {"frames 5184001", "frames takes a whole number from 0 to 5184000"},
        {"frames 99999999999999999999", "frames takes a whole number"},
        {"dt 0.00001", "dt takes a frame duration from 0.0001 to 1 second"},
        {"move @Thing 1e308 0 0", "move takes three numbers from -1000000 to 1000000 (metres)"},
        {"move @Thing 0 0 -1000001", "move takes three numbers"},
        {"axis Horizontal 1e39", "axis takes a number from -10000 to 10000"},
        {"prefs setf volume 1e39", "prefs setf takes a number in the float range"},
        {"prefs set level 2147483648", "prefs set takes a whole number"},
        {"expect 1 == 1e999", "the number 1e999 is beyond what a number can hold"},
        {"set Holder.thing.position 1e400", "the number 1e400 is beyond"},
        {"set @Thing.UiSlider.value 1e300", "set @Thing.UiSlider.value: number out of range"},
        // 1e300 made the clock infinite, -1 became 0 without a word.
        {"set time.scale 1e300", "set time.scale: time.scale takes a number from 0 to 100, given"},
        {"set time.scale 100.5", "set time.scale: time.scale takes a number from 0 to 100"},
        {"set time.scale -1", "set time.scale: time.scale takes a number from 0 to 100, given -1"},
        {"set time.scale \"fast\"", "set time.scale: time.scale takes a number from 0 to 100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(std::string("load ScriptTwins\n") + c.line + "\n"), 2) << c.line;
        EXPECT_NE(err.str().find(std::string("t.bps:2: error: ") + c.message), std::string::npos)
            << c.line << "\n got: " << err.str();
    }
    // The ends of each range are still taken, and a run at a short frame duration
    // counts its frames.
    EXPECT_EQ(run("load ScriptTwins\nmove @Thing 1000000 -1000000 0\nexpect @Thing.position.x == 1000000\n"
                  "axis Horizontal -10000\nprefs setf big 3.4e38\ndt 0.5\nrun 2\nexpect frame == 4\n"
                  "set time.scale 100\nexpect time.scale == 100\nset time.scale 0\nexpect time.scale == 0\n"),
              0)
        << err.str();
}

// No `frames` line follows a tap, so the command must have carried the press through before the
// next line reads the result. The second tap also shows that buttons respond while the time scale
// is 0.
TEST_F(PlatformDriver, TapsButtonsAsAPlayerWould) {
    const char* script = R"(load ScriptControls
frames 1
tap @PauseButton
expect time.scale == 0
expect @PausePanel.active == true
tap @ResumeButton
expect time.scale == 1
expect @PausePanel.active == false
)";
    EXPECT_EQ(run(script), 0) << err.str();
    struct Case { const char* script; const char* message; };
    // ResumeButton is refused here although it took a tap above: this script has not paused the
    // game first, so PausePanel is still inactive.
    const Case refused[] = {
        {"load ScriptControls\nframes 1\ntap @ResumeButton\n", "t.bps:3: error: tap @ResumeButton: "},
        {"load ScriptControls\nframes 1\ntap @LockedButton\n", "t.bps:3: error: tap @LockedButton: "},
        {"load ScriptControls\nframes 1\ntap @Flow\n", "t.bps:3: error: tap @Flow: "},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(run(c.script), 2) << c.script;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.script << "\n got: " << err.str();
        // A refused tap must not have set off a quit as a side effect.
        EXPECT_FALSE(engine->quitRequested());
    }
}

// `axis` and `hold` last until changed, while `press` holds for a single frame. The checks span
// several run() calls, and the driver that gave the first commands is gone by the second, so the
// held state has to live in the engine's input.
TEST_F(PlatformDriver, HeldAxesAndOneFramePresses) {
    ASSERT_EQ(run("load ScriptControls\naxis Horizontal 0.5\nhold Sprint\npress Jump\nframes 1\n"), 0) << err.str();
    EXPECT_FLOAT_EQ(engine->input().axis("Horizontal"), 0.5f);
    EXPECT_TRUE(engine->input().held("Sprint"));
    EXPECT_TRUE(engine->input().pressed("Jump"));
    ASSERT_EQ(run("frames 1\n"), 0) << err.str();
    EXPECT_FALSE(engine->input().pressed("Jump"));
    EXPECT_FLOAT_EQ(engine->input().axis("Horizontal"), 0.5f);
    ASSERT_EQ(run("axis Horizontal 0\nrelease Sprint\nframes 1\n"), 0) << err.str();
    EXPECT_FLOAT_EQ(engine->input().axis("Horizontal"), 0.f);
    EXPECT_FALSE(engine->input().held("Sprint"));
}

// Parameters are addressed by name after `anim`. The two frames give the Animator time to act on
// them and reach "Walk"; reading a parameter back would not by itself show that it had any effect.
TEST_F(PlatformDriver, AnimationParametersReadAndWritten) {
    const char* script = R"(load ScriptControls
frames 1
expect @Figure.anim.Go == false
set @Figure.anim.Go true
set @Figure.anim.Speed 0.75
frames 2
expect @Figure.anim.Go == true
expect @Figure.anim.Speed == 0.75
expect @Figure.Animator.currentState == "Walk"
)";
    EXPECT_EQ(run(script), 0) << err.str();
    EXPECT_EQ(run("load ScriptControls\nexpect @Figure.anim.Nope == 1\n"), 2);
    EXPECT_NE(err.str().find("has no parameter \"Nope\""), std::string::npos) << err.str();
    // Go is a true-or-false parameter, so a number is refused, not converted.
    EXPECT_EQ(run("load ScriptControls\nset @Figure.anim.Go 3\n"), 2);
    EXPECT_EQ(run("load ScriptControls\nexpect @Flow.anim.Go == true\n"), 2);
    EXPECT_NE(err.str().find("has no Animator"), std::string::npos) << err.str();
}

// Clearing leaves the log equal to an empty string, not null. `ads complete` depends on a rewarded
// video being on screen, and `ads ready` wants a number followed by true or false.
TEST_F(PlatformDriver, AdvertisingCommands) {
    const char* script = R"(load ScriptControls
expect ads.log == ""
ads ready 7 true
ads clear
expect ads.log == ""
)";
    EXPECT_EQ(run(script), 0) << err.str();
    EXPECT_EQ(run("ads complete\n"), 2);
    EXPECT_NE(err.str().find("no rewarded video is showing"), std::string::npos) << err.str();
    EXPECT_EQ(run("ads ready seven true\n"), 2);
    EXPECT_EQ(run("ads ready 7 maybe\n"), 2);
}

// A scenario file that checks nothing once passed as "0 passed, 0 failed" whatever the
// game did; it is a script to fix. Text run as a step of something bigger may check nothing.
TEST_F(Driver, AScenarioFileThatChecksNothingIsAWrongScript) {
    // Real files are needed because the rule belongs to runFile; runText, which run() uses,
    // accepts a script without expectations, as the check after the loop confirms.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "checks-nothing";
    std::filesystem::create_directories(dir);
    struct Case { const char* name; const char* text; int code; };
    const Case cases[] = {
        {"empty.bps", "", 2},
        {"comments.bps", "# nothing but a comment\n\n   # and another\n", 2},
        {"steps.bps", "load ScriptPlay\nframes 3\nprint scene\n", 2},
        {"one-check.bps", "load ScriptPlay\nexpect scene == \"ScriptPlay\"\n", 0},
        {"failing-check.bps", "load ScriptPlay\nexpect scene == \"Other\"\n", 1},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / c.name).string();
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the driver opens the file.
        std::ofstream(path, std::ios::binary) << c.text;
        out.str({});
        err.str({});
        ScenarioDriver d(*engine, out, err);
        EXPECT_EQ(d.runFile(path), c.code) << c.name << "\n" << err.str();
        const bool said = err.str().find(path + ": checks nothing") != std::string::npos;
        // Ties the message to code 2 in both directions: a failing check gives code 1 and must not
        // be reported as checking nothing.
        EXPECT_EQ(said, c.code == 2) << c.name << "\n" << err.str();
    }
    EXPECT_EQ(run("load ScriptPlay\nframes 3\n"), 0) << "a step of a bigger run: " << err.str();
    std::filesystem::remove_all(dir);
}

// A script's frame rate: `fps` as `dt` in frames a second, and uneven frames whose
// `run` still covers the seconds asked for, to within half a frame.
TEST_F(Driver, FramesASecondAndUnevenFrames) {
    const char* script = R"(load ScriptPlay
expect frame == 0
fps 30
run 1
expect frame == 30
expect time.now == 1
fps 144
run 0.5
expect frame == 102
frame-jitter true
run 2
expect time.now > 3.4965
expect time.now < 3.5035
expect frame > 302
expect frame < 502
frame-jitter false
fps 10
frames 5
expect time.now > 3.9965
)";
    EXPECT_EQ(run(script), 0) << err.str();
    EXPECT_EQ(run("fps 5\n"), 2);
    EXPECT_NE(err.str().find("fps takes a number of frames a second from 10 to 1000"), std::string::npos) << err.str();
    EXPECT_EQ(run("frame-jitter sometimes\n"), 2);
    EXPECT_NE(err.str().find("frame-jitter takes true or false"), std::string::npos) << err.str();
}

// After C++ removes its own escapes, the script holds `\"` and `\\` inside its strings, which the
// driver reads as a quote and a backslash. A # starts a comment outside a string, even after a
// command, but is ordinary text within one.
TEST_F(Driver, CommentsBlankLinesAndEscapes) {
    const char* script = "# a comment\n\n   \nload ScriptPlay   # trailing comment\n"
                         "call Flow.say \"quote \\\" and \\\\ and # not a comment\"\n"
                         "expect log \"quote \\\" and \\\\ and # not a comment\"\n";
    EXPECT_EQ(run(script), 0) << err.str();
}

}  // namespace
}  // namespace bp
