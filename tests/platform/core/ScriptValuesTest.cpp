/*
 * Exercises a table of named values that scripts read and write through callbacks. A lookup tries
 * the whole name first, then the longest prefix that fits, and hands the prefix's callback the
 * rest of the name as its key. Two tests fill a table of their own with lambdas; the last one
 * reads the table an Engine owns, where preferences, frame time and opened links appear under
 * fixed names. A failure is a false result with a message in the error argument.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptValues.h"
#include "platform/core/Links.h"
#include "platform/core/Prefs.h"

namespace bp {
namespace {

// Folds both outcomes into one string so that a table of cases can compare them. describe() keeps
// the quotes around text and leaves numbers, booleans and null bare, so a string "5" and the
// number 5 stay apart.
std::string readText(const ScriptValues& values, std::string_view name) {
    Value v;
    std::string error;
    if (!values.read(name, v, error)) return "error: " + error;
    return v.describe();
}

TEST(ScriptValues, WholeNamesWinOverPrefixesAndTheLongestPrefixWins) {
    ScriptValues values;
    // Each reader answers with its own label and the key it was given, which shows both the entry
    // chosen and how much of the name was cut off: "a.b.x" reaches "ab" with key "x", while a
    // whole name gets an empty key.
    auto echo = [](const char* who) {
        return [who](std::string_view key, Value& out, std::string&) {
            out = Value(std::string(who) + ":" + std::string(key));
            return true;
        };
    };
    values.addPrefix("a.", echo("a"));
    values.addPrefix("a.b.", echo("ab"));
    values.add("a.b.c", echo("whole"));
    struct Case { const char* name; const char* read; };
    const Case cases[] = {
        {"a.x", "\"a:x\""},
        {"a.b.x", "\"ab:x\""},
        {"a.b.c", "\"whole:\""},
        {"a.b.cd", "\"ab:cd\""},
        {"a.", "error: no value \"a.\""},  // a prefix needs a key after it
        {"b", "error: no value \"b\""},
    };
    for (const Case& c : cases) EXPECT_EQ(readText(values, c.name), c.read) << c.name;
    EXPECT_EQ(values.names(), (std::vector<std::string>{"a.KEY", "a.b.KEY", "a.b.c"}));

    // Adding again replaces; removing forgets only that entry.
    values.addPrefix("a.", echo("again"));
    EXPECT_EQ(readText(values, "a.x"), "\"again:x\"");
    values.remove("a.b.");
    // Without "a.b." the name falls to the shorter "a.", so the key grows from "x" to "b.x".
    EXPECT_EQ(readText(values, "a.b.x"), "\"again:b.x\"");
    EXPECT_TRUE(values.has("a.b.c"));
}

TEST(ScriptValues, WritesGoToTheWriterAndReadOnlyValuesRefuse) {
    ScriptValues values;
    // Both lambdas hold this by reference, so the test sees what the writer did without going
    // through a read.
    double stored = 0;
    values.add(
        "n", [&](std::string_view, Value& out, std::string&) { out = Value(stored); return true; },
        [&](std::string_view, const Value& v, std::string& error) {
            if (!v.isNumber()) { error = "expected a number"; return false; }
            stored = v.asNumber();
            return true;
        });
    values.add("ro", [](std::string_view, Value& out, std::string&) { out = Value(1); return true; });
    std::string error;
    EXPECT_TRUE(values.write("n", Value(2.5), error));
    EXPECT_EQ(stored, 2.5);
    EXPECT_FALSE(values.write("n", Value("x"), error));
    EXPECT_EQ(error, "expected a number");
    EXPECT_TRUE(values.writable("n"));
    EXPECT_FALSE(values.writable("ro"));
    EXPECT_FALSE(values.write("ro", Value(2), error));
    EXPECT_EQ(error, "that value cannot be written");
    EXPECT_FALSE(values.write("missing", Value(2), error));
}

TEST(ScriptValues, TheEngineAndItsStoresPublishTheirOwn) {
    Registry registry;
    Engine engine(registry);
    ScriptValues& values = engine.scriptValues();
    engine.prefs().setInt("coins", 5);
    // The frame runs before the time scale is halved, so it counts in full and time.now is 0.5,
    // not 0.25.
    engine.runFrame(0.5f);
    engine.setTimeScale(0.5f);
    EXPECT_EQ(readText(values, "prefs.coins"), "5");
    EXPECT_EQ(readText(values, "prefs.none"), "null");
    EXPECT_EQ(readText(values, "frame"), "1");
    EXPECT_EQ(readText(values, "time.now"), "0.5");
    EXPECT_EQ(readText(values, "time.scale"), "0.5");
    EXPECT_EQ(readText(values, "app.quit"), "false");
    EXPECT_EQ(readText(values, "links.last"), "null");
    engine.links().open("https://example.org/");
    EXPECT_EQ(readText(values, "links.last"), "\"https://example.org/\"");
    std::string error;
    EXPECT_TRUE(values.write("time.scale", Value(2), error));
    EXPECT_FLOAT_EQ(engine.timeScale(), 2.f);
    // A boolean is not taken for 0 or 1; the write is refused.
    EXPECT_FALSE(values.write("time.scale", Value(true), error));
    EXPECT_FALSE(values.writable("frame"));

    // A replaced store answers for "prefs." from then on; the old one is gone.
    auto fresh = std::make_unique<Prefs>();
    fresh->setFloat("coins", 1.5f);
    engine.replacePrefs(std::move(fresh));
    EXPECT_EQ(readText(values, "prefs.coins"), "1.5");
}

}  // namespace
}  // namespace bp
