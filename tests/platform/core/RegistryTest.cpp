// The registry's side of fields and operations: enum fields by their words, member
// functions of every registrable shape, and the static groups' fields and
// operations, all through the one error shape (true, or false with a reason).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Probe.h"

namespace bp::test {

// The tests look up field and operation records by name and then load, set, get, copy or call
// through them, on a component for Gauge and Dimmer and on the engine for the static group Shared.
// Next to the returned flag they check the error text and that a refused value left the target as
// it was. The fixture Registered adds Gauge to the registry; Dimmer and Shared are registered
// inside the tests that use them.
enum class Dial { Low, High };

}  // namespace bp::test

template <>
struct bp::EnumNames<bp::test::Dial> {
    // The order here is the order in which error messages list the words: "low", "high".
    static constexpr EnumName<test::Dial> list[] = {{"low", test::Dial::Low}, {"high", test::Dial::High}};
};

namespace bp::test {
namespace {

// Every operation shape the builder takes, const and not, with and without an
// argument and a result.
class Gauge : public Component {
public:
    Dial dial = Dial::Low;
    std::vector<Dial> dials;
    int level = 0;
    // Not a registered field; the registry reaches it through the rename, named and name
    // operations.
    std::string label = "g";

    void reset() { level = 0; }
    int count() const { return level; }
    bool isAbove(int threshold) const { return level > threshold; }
    float scaled(float by) { return static_cast<float>(level) * by; }
    void raise(int by) { level += by; }
    void rename(const std::string& name) { label = name; }
    bool named(std::string_view name) const { return label == name; }
    void toggle(bool on) { level = on ? 1 : 0; }
    const std::string& name() const { return label; }
    Dial currentDial() const { return dial; }
    Gauge* self() { return this; }
    const Object* owner() const { return &object(); }
    Vec3 where() const { return {1.f, 2.f, 3.f}; }
    // Overloads of one name: the shape decides which one registers.
    bool busy() const { return level != 0; }
    // A component pointer is not an argument shape op takes, so &Gauge::busy in reflect settles on
    // the overload without arguments.
    bool busy(const Gauge* other) const { return other == this; }

    static void reflect(Registry& r) {
        r.add<Gauge>("Gauge")
            .field("dial", &Gauge::dial)
            .field("dials", &Gauge::dials)
            .field("level", &Gauge::level)
            .op("reset", &Gauge::reset)
            .op("count", &Gauge::count)
            .op("isAbove", &Gauge::isAbove)
            .op("scaled", &Gauge::scaled)
            .op("raise", &Gauge::raise)
            .op("rename", &Gauge::rename)
            .op("named", &Gauge::named)
            .op("toggle", &Gauge::toggle)
            .op("name", &Gauge::name)
            .op("currentDial", &Gauge::currentDial)
            .op("self", &Gauge::self)
            .op("owner", &Gauge::owner)
            .op("where", &Gauge::where)
            .op("busy", &Gauge::busy);
    }
};

// Field loading without a scene around it: these fields name no objects.
class NoReferences final : public LoadContext {
public:
    // Refuses at once and drops the callback uncalled, so a load that tried to defer an object
    // reference would fail with this text.
    bool deferObject(const Json&, std::function<bool(Object*, std::string&)>, std::string& error) override {
        error = "no references here";
        return false;
    }
};

// EngineFixture is the first base, so its registry and engine exist by the time this constructor
// adds Gauge.
struct Registered : EngineFixture, ::testing::Test {
    Registered() { Gauge::reflect(registry); }
    Gauge& gauge() {
        Object& o = scene().createObject("Meter");
        return o.addComponent<Gauge>();
    }
    // Looks the record up by registered name; the result is dereferenced directly, so the name
    // must be one that Gauge::reflect gave.
    const FieldInfo& field(const char* name) { return *registry.of<Gauge>()->field(name); }
    const OperationInfo& op(const char* name) { return *registry.of<Gauge>()->operation(name); }
};

TEST_F(Registered, AnEnumFieldTakesOnlyTheWordsOfItsTable) {
    Gauge& g = gauge();
    NoReferences ctx;
    struct Case { Json json; bool taken; Dial after; const char* message; };
    // Words match by exact case, a number is refused even when it equals an enumerator's value, as
    // 1 does for High, and null does not reset the field.
    const Case loads[] = {
        {"high", true, Dial::High, ""},
        {"low", true, Dial::Low, ""},
        {"High", false, Dial::Low, "unknown value \"High\"; expected one of \"low\", \"high\""},
        {"medium", false, Dial::Low, "unknown value \"medium\"; expected one of \"low\", \"high\""},
        {1, false, Dial::Low, "expected one of \"low\", \"high\", found an int"},
        {nullptr, false, Dial::Low, "expected one of \"low\", \"high\", found null"},
    };
    for (const Case& c : loads) {
        // Each row starts from Low with an empty err, so a refusal must leave Low in place and a
        // success must leave err empty.
        g.dial = Dial::Low;
        std::string err;
        EXPECT_EQ(field("dial").load(g, c.json, ctx, err), c.taken) << c.json.dump();
        EXPECT_EQ(g.dial, c.after) << c.json.dump();
        EXPECT_EQ(err, c.message) << c.json.dump();
    }

    struct SetCase { Value v; bool taken; Dial after; const char* message; };
    // The same rules for a script's Value; here the found type reads "int", where JSON gives "an
    // int".
    const SetCase sets[] = {
        {Value("high"), true, Dial::High, ""},
        {Value("loud"), false, Dial::Low, "unknown value \"loud\"; expected one of \"low\", \"high\""},
        {Value(1), false, Dial::Low, "expected one of \"low\", \"high\", found int"},
    };
    for (const SetCase& c : sets) {
        g.dial = Dial::Low;
        std::string err;
        EXPECT_EQ(field("dial").set(g, c.v, err), c.taken) << c.v.describe();
        EXPECT_EQ(g.dial, c.after) << c.v.describe();
        EXPECT_EQ(err, c.message) << c.v.describe();
    }

    // Read back as the word, which scripts compare as a string.
    g.dial = Dial::High;
    EXPECT_EQ(field("dial").get(g).asString(), "high");
    EXPECT_NE(field("dial").kind.find("\"low\", \"high\""), std::string::npos) << field("dial").kind;

    // Arrays of them: a bad word names its place and keeps the old list.
    std::string err;
    ASSERT_TRUE(field("dials").load(g, Json::array({"low", "high"}), ctx, err)) << err;
    EXPECT_EQ(g.dials, (std::vector<Dial>{Dial::Low, Dial::High}));
    // "high" at index 0 fits and "off" at index 1 does not, hence the "[1]" prefix. The list stays
    // {Low, High}, so the elements are not written one by one as they are read.
    EXPECT_FALSE(field("dials").set(g, Value(Value::Array{Value("high"), Value("off")}), err));
    EXPECT_EQ(err, "[1]: unknown value \"off\"; expected one of \"low\", \"high\"");
    EXPECT_EQ(g.dials, (std::vector<Dial>{Dial::Low, Dial::High}));
}

// A component that must hear of every write to a field keeps it behind a setter.
class Dimmer : public Component {
public:
    float brightness() const { return brightness_; }
    void setBrightness(float b) {
        brightness_ = b;
        ++writes;
    }
    int writes = 0;

    // Given a getter and a setter in place of a member pointer, which would write brightness_
    // without raising writes.
    static void reflect(Registry& r) { r.add<Dimmer>("Dimmer").property("brightness", &Dimmer::brightness, &Dimmer::setBrightness); }

private:
    float brightness_ = 0.5f;
};

// Maps each object and component to itself, so a copied reference would go on pointing at the
// original; the float copied here needs no mapping.
class SameObjects final : public CloneMap {
public:
    Object* map(Object* o) const override { return o; }
    Component* map(Component* c) const override { return c; }
};

// The loader, a script's write and a copy all go through the setter; a value that
// does not fit reaches neither the field nor the setter.
TEST_F(Registered, APropertyIsWrittenOnlyThroughItsSetter) {
    Dimmer::reflect(registry);
    const FieldInfo& f = *registry.of<Dimmer>()->field("brightness");
    EXPECT_EQ(f.kind, "float");
    Dimmer& d = scene().createObject("Lamp").addComponent<Dimmer>();
    NoReferences ctx;
    std::string err;
    ASSERT_TRUE(f.load(d, Json(0.8), ctx, err)) << err;
    EXPECT_FLOAT_EQ(d.brightness(), 0.8f);
    EXPECT_EQ(d.writes, 1);
    ASSERT_TRUE(f.set(d, Value(0.25), err)) << err;
    EXPECT_FLOAT_EQ(d.brightness(), 0.25f);
    EXPECT_EQ(d.writes, 2);
    EXPECT_FLOAT_EQ(static_cast<float>(f.get(d).asNumber()), 0.25f);

    // Both paths refuse a string: the value stays 0.25 and writes stays 2 from the two accepted
    // calls.
    EXPECT_FALSE(f.set(d, Value("bright"), err));
    EXPECT_FALSE(f.load(d, Json("bright"), ctx, err));
    EXPECT_FLOAT_EQ(d.brightness(), 0.25f);
    EXPECT_EQ(d.writes, 2) << "a refused value calls nothing";

    Dimmer& copy = scene().createObject("Copy").addComponent<Dimmer>();
    // writes is not registered, so the copy keeps its own count: 0 before, 1 after the one setter
    // call.
    f.copy(d, copy, SameObjects());
    EXPECT_FLOAT_EQ(copy.brightness(), 0.25f);
    EXPECT_EQ(copy.writes, 1);
}

TEST_F(Registered, MemberFunctionsOfEveryShapeAreCalledWithTheirArgumentAndAnswer) {
    Gauge& g = gauge();
    // The answers below follow from level 3: isAbove(2) is true, isAbove(3) false, scaled(0.5)
    // gives 1.5 and busy() true.
    g.level = 3;
    g.dial = Dial::High;
    struct Case { const char* op; ArgKind arg; bool returns; Value given; Value answer; };
    // The rows share one gauge and run in order, so raise and rename, which change it, come last;
    // an earlier rename would break the "g" answers.
    const Case cases[] = {
        {"count", ArgKind::None, true, Value(), Value(3)},
        {"isAbove", ArgKind::Int, true, Value(2), Value(true)},
        {"isAbove", ArgKind::Int, true, Value(3.0), Value(false)},  // a whole number written as 3.0
        {"scaled", ArgKind::Float, true, Value(0.5), Value(1.5f)},
        {"named", ArgKind::String, true, Value("g"), Value(true)},
        {"name", ArgKind::None, true, Value(), Value("g")},
        {"currentDial", ArgKind::None, true, Value(), Value("high")},
        {"where", ArgKind::None, true, Value(), Value(Vec3(1.f, 2.f, 3.f))},
        {"busy", ArgKind::None, true, Value(), Value(true)},
        {"raise", ArgKind::Int, false, Value(2), Value()},
        {"rename", ArgKind::String, false, Value("h"), Value()},
    };
    for (const Case& c : cases) {
        const OperationInfo& o = op(c.op);
        EXPECT_EQ(o.arg, c.arg) << c.op;
        EXPECT_EQ(o.returnsValue, c.returns) << c.op;
        // Starts as a marker so that a call without a result is seen to overwrite it with an empty
        // Value.
        Value answer("untouched");
        std::string err;
        ASSERT_TRUE(Registry::callOperation(g, o, c.given, &answer, err)) << c.op << ": " << err;
        EXPECT_EQ(answer.describe(), c.answer.describe()) << c.op;
    }
    EXPECT_EQ(g.level, 5) << "raise(2) ran";
    EXPECT_EQ(g.label, "h") << "rename(\"h\") ran";

    // Pointers come back as the component and the object they point at.
    Value answer;
    std::string err;
    ASSERT_TRUE(Registry::callOperation(g, op("self"), Value(), &answer, err)) << err;
    EXPECT_EQ(answer.asComponent(), &g);
    ASSERT_TRUE(Registry::callOperation(g, op("owner"), Value(), &answer, err)) << err;
    EXPECT_EQ(answer.asObject(), &g.object());

    // An operation without an argument ignores one; a bool one takes only a bool.
    ASSERT_TRUE(Registry::callOperation(g, op("reset"), Value(7), nullptr, err)) << err;
    EXPECT_EQ(g.level, 0);
    ASSERT_TRUE(Registry::callOperation(g, op("toggle"), Value(true), nullptr, err)) << err;
    EXPECT_EQ(g.level, 1);
}

TEST_F(Registered, AnArgumentOfTheWrongKindIsRefusedAndNothingRuns) {
    Gauge& g = gauge();
    g.level = 4;
    struct Case { const char* op; Value given; const char* message; };
    // 2.5 is refused for its fraction; 1e12 is whole but far beyond a 32-bit int, which ends at
    // 2147483647. Its row leaves out the end of the message, which the substring search below
    // allows.
    const Case cases[] = {
        {"isAbove", Value("two"), "operation isAbove takes a whole number, given \"two\""},
        {"isAbove", Value(2.5), "operation isAbove takes a whole number, given 2.5"},
        {"raise", Value(1e12), "operation raise takes a whole number"},
        {"scaled", Value(true), "operation scaled takes a number, given true"},
        {"toggle", Value(1), "operation toggle takes true or false, given 1"},
        {"rename", Value(3), "operation rename takes a string, given 3"},
    };
    for (const Case& c : cases) {
        Value answer("untouched");
        std::string err;
        EXPECT_FALSE(Registry::callOperation(g, op(c.op), c.given, &answer, err)) << c.op;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.op << ": " << err;
        // On refusal the answer keeps its marker, unlike a successful call to an operation without
        // a result.
        EXPECT_EQ(answer.asString(), "untouched") << c.op;
    }
    EXPECT_EQ(g.level, 4);
    EXPECT_EQ(g.label, "g");
}

// Static state in the shape of the game's: plain variables, constants and free
// functions of the engine.
struct Shared {
    static int visits;
    static const std::string keyName;
    static Engine* seen;
    static void poke(Engine& e) { seen = &e; ++visits; }
    // Returns the running total, not n, and records which engine it was handed.
    static int add(Engine& e, int n) { seen = &e; visits += n; return visits; }
    static bool isNamed(Engine&, const std::string& s) { return s == keyName; }
    // keyName is const, and its pointer type is what makes the registered field read-only; visits
    // is plain and stays writable.
    static void reflect(Registry& r) {
        r.group("shared")
            .field("visits", &visits)
            .field("keyName", &keyName)
            .op("poke", &Shared::poke)
            .op("add", &Shared::add)
            .op("isNamed", &Shared::isNamed);
    }
};
int Shared::visits = 0;
const std::string Shared::keyName = "keyName";
Engine* Shared::seen = nullptr;

TEST_F(Registered, StaticGroupsCallTheirFunctionsWithTheEngineAndKeepTheirConstants) {
    Shared::reflect(registry);
    // These statics outlive a fixture; starting at 0 is what makes the exact totals 4 and 5 below
    // hold.
    Shared::visits = 0;
    Shared::seen = nullptr;
    const StaticGroup& g = *registry.findGroup("shared");
    EXPECT_EQ(g.findOperation("nothing"), nullptr);

    const StaticOperation& add = *g.findOperation("add");
    EXPECT_EQ(add.arg, ArgKind::Int);
    EXPECT_TRUE(add.returnsValue);
    Value answer;
    std::string err;
    // 0 + 4 gives 4, and seen shows that the engine passed to callOperation is the one the
    // function received.
    ASSERT_TRUE(Registry::callOperation(*engine, add, Value(4), &answer, err)) << err;
    EXPECT_EQ(answer.asInt(), 4);
    EXPECT_EQ(Shared::seen, engine.get());
    EXPECT_FALSE(Registry::callOperation(*engine, add, Value("four"), &answer, err));
    EXPECT_EQ(err, "operation add takes a whole number, given \"four\"");

    const StaticOperation& poke = *g.findOperation("poke");
    EXPECT_EQ(poke.arg, ArgKind::None);
    EXPECT_FALSE(poke.returnsValue);
    ASSERT_TRUE(Registry::callOperation(*engine, poke, Value(), nullptr, err)) << err;
    // 4 from add plus 1 from poke; the refused "four" in between added nothing.
    EXPECT_EQ(Shared::visits, 5);

    const StaticOperation& named = *g.findOperation("isNamed");
    EXPECT_EQ(named.arg, ArgKind::String);
    ASSERT_TRUE(Registry::callOperation(*engine, named, Value("keyName"), &answer, err)) << err;
    EXPECT_TRUE(answer.asBool());

    // A plain variable is written; a constant says so and stays what it was.
    ASSERT_TRUE(g.find("visits")->set(Value(9), err)) << err;
    EXPECT_EQ(Shared::visits, 9);
    EXPECT_FALSE(g.find("visits")->readOnly);
    const StaticField& key = *g.find("keyName");
    EXPECT_TRUE(key.readOnly);
    EXPECT_EQ(key.get().asString(), "keyName");
    // The refusal comes back as a false result with a reason that names both group and field, and
    // the constant is left alone.
    EXPECT_FALSE(key.set(Value("other"), err));
    EXPECT_EQ(err, "shared.keyName is a constant; it cannot be set");
    EXPECT_EQ(Shared::keyName, "keyName");
}

}  // namespace
}  // namespace bp::test
