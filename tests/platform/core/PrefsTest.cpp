/*
 * Checks a preferences store that keeps ints and floats in one JSON file, and the lock that lets
 * one process at a time hold that store. Most tests make a fresh temporary folder, put the file
 * system into some state, construct a Prefs there, act on it, and then judge the result from a
 * second Prefs, the raw bytes on disk, or the lines collected in a Log. The order of planting and
 * constructing matters, because construction itself loads the file, moves a bad one aside and
 * removes stale temp files. Scoped helpers change the umask, environment or working folder for the
 * whole process and put it back when they go out of scope. Tests about permissions, locks and
 * crashes fork children, which report through exit codes or pipes.
 */
#include "platform/core/Prefs.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bp {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards even if a test left parts of it read-only.
class TempFolder {
public:
    // mkdtemp overwrites the XXXXXX in the buffer with the name it picked, so path_ may only be
    // taken from the pattern after the call. A failure throws, so no test runs on a folder that
    // does not exist.
    TempFolder() {
        std::string pattern = (fs::path(testing::TempDir()) / "prefs-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    // Modes are widened from the top down before anything is removed: the iterator enters a folder
    // only when it is advanced, so each folder is opened up before its contents are listed. Every
    // call takes an error_code, since an exception leaving a destructor would end the test
    // program.
    ~TempFolder() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Returns nullopt when the file cannot be opened and an empty string for an empty file, so the two
// stay distinct. Streaming an empty buffer sets the failbit on out, but out.str() still gives the
// empty string.
std::optional<std::string> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, so the
// calling test is marked as failed but carries on.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// Follows links, and keeps the set-id and sticky bits along with the nine permission bits. A
// failed stat gives ~0u, which no value masked with 07777 can equal, so a missing file fails a
// comparison with an expected mode.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return ~0u;
    return st.st_mode & 07777;
}

// Every file and folder under `root` with its bytes, to show an operation changed nothing.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // Keys are paths relative to root, so nested entries appear as names like "data/prefs.json".
    // Modes, owners and times are not recorded: equal snapshots mean equal names, kinds, link
    // targets and bytes, and nothing more.
    std::map<std::string, std::string> out;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string name = item.path().lexically_relative(root).string();
        // A link is shown as where it points and not followed: it may name a device.
        if (item.is_symlink()) out[name] = "<link to " + fs::read_symlink(item.path()).string() + ">";
        else if (item.is_directory()) out[name] = "<folder>";
        else if (!item.is_regular_file()) out[name] = "<special>";
        else out[name] = readBytes(item.path()).value_or("<unreadable>");
    }
    return out;
}

// Finds the set-aside copies next to path, sorted by name. For prefs.json the pattern accepts
// prefs.json.corrupt-1700000000 and prefs.json.corrupt-1700000000-1, but not prefs.json.tmp-1.
// Only dots are escaped, so the file name must hold no other character that is special in a regex.
// The parent folder must exist, or the directory iterator throws.
std::vector<fs::path> corruptCopiesOf(const std::string& path) {
    const fs::path file(path);
    const std::regex pattern(std::regex_replace(file.filename().string(), std::regex(R"([.])"), R"(\.)") +
                             R"(\.corrupt-[0-9]+(-[0-9]+)?)");
    std::vector<fs::path> out;
    for (const auto& item : fs::directory_iterator(file.parent_path()))
        if (std::regex_match(item.path().filename().string(), pattern)) out.push_back(item.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Both texts must occur in the same line. A log that names the path in one message and the reason
// in another does not count.
bool anyLineMentions(const Log& log, const std::string& a, const std::string& b) {
    const std::vector<std::string> lines = log.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(a) != std::string::npos && line.find(b) != std::string::npos;
    });
}

// Comparing bits tells apart floats that == treats as equal: 0.f is 0x00000000 while -0.f is
// 0x80000000.
std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

// Tests writing to the file system must not depend on the umask they happen to inherit.
class ScopedUmask {
public:
    // umask has no call that only reads it; setting a new mask returns the old one, which is kept
    // for the destructor.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

// Sets a variable, or unsets it when value is nullptr, which is not the same as setting it to an
// empty string. The old value is copied because the memory getenv points to may change with the
// next setenv. The name is kept as a bare pointer, so it must outlive the object; string literals
// do.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Must be declared after the TempFolder it moves into, so that it is destroyed first and the
// process has left the folder before the folder is removed.
class ScopedCwd {
public:
    explicit ScopedCwd(const fs::path& to) : old_(fs::current_path()) { fs::current_path(to); }
    ~ScopedCwd() { fs::current_path(old_); }

private:
    fs::path old_;
};

// A folder that even its owner cannot write into, unless we run with powers that ignore modes.
bool folderModesAreEnforced(const fs::path& dir) {
    // Asks by trial instead of checking for root, since other privileges can ignore modes too. The
    // probe folder is made read and execute only, and access answers 0 for a process that may
    // write there all the same.
    const fs::path probe = dir / "probe";
    fs::create_directory(probe);
    fs::permissions(probe, fs::perms::owner_read | fs::perms::owner_exec);
    const bool enforced = ::access(probe.c_str(), W_OK) != 0;
    fs::permissions(probe, fs::perms::owner_all);
    fs::remove(probe);
    return enforced;
}

// Runs `body` where folder modes hold. Root ignores them, and CI runs as root: there
// the body runs in a forked child that has given root up for the nobody user (its own
// temp folders are then nobody's), and reports through its exit code; its failures are
// printed as it meets them. A body that skips (even there modes do not hold) skips the test.
void whereFolderModesHold(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    // Exit codes that cannot be mixed up with 0 for a pass or 1 for a failure, so the parent can
    // turn them into a skip.
    constexpr int kSkipped = 77, kNoUser = 78;
    // Text still in the buffer would be copied into the child by fork and printed twice, once by
    // each process, because the child flushes too.
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Groups go first and the user last: once setuid has given root up, the process may no
        // longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(kNoUser);
        // An exception must be caught here. If it unwound out of this function, the child would go
        // back into the test runner and run on as a second copy of the program.
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "as nobody: " << e.what();
        }
        // _exit flushes no stdio buffers, so the failure messages would be lost without this. It
        // is still the right way out, as it skips the exit handlers the child inherited from the
        // parent.
        std::fflush(stdout);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ::_exit(::testing::Test::HasFailure() ? 1 : info && info->result()->Skipped() ? kSkipped : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to read, so this has to be settled before
    // WEXITSTATUS is used.
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged run was killed";
    if (WEXITSTATUS(status) == kNoUser) GTEST_SKIP() << "cannot give root up here";
    if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "folder modes do not hold even for nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run as nobody failed (its messages are above)";
}

// ---------------------------------------------------------------------------------------------
// Values

TEST(Prefs, ValuesSurviveSaveAndReloadBitForBit) {
    // The keys cover the empty string, UTF-8 beyond ASCII, characters that JSON must escape, and
    // an embedded NUL, which needs the explicit length 10 because a plain literal would end at the
    // NUL. The value 1234567890 would not survive a trip through a float, which rounds it to
    // 1234567936.
    const std::vector<std::pair<std::string, int>> ints = {
        {"unlockedLevels", 3}, {"zero", 0}, {"minusOne", -1}, {"max", INT_MAX}, {"min", INT_MIN},
        {"large", 1234567890}, {"", 7}, {"\xc3\xa9toile \xf0\x9f\x8c\x9f", 42},
        {"with \"quotes\", \\ and\nnewline", -5}, {std::string("nul\0inside", 10), 9},
    };
    // Keys must differ from those in ints as well, since setting a key with the other kind
    // replaces it. The values sit where printing and parsing go wrong: the neighbour of 1, both
    // ends of the range, a subnormal, and a zero whose sign == cannot see.
    const std::vector<std::pair<std::string, float>> floats = {
        {"currency", 100.f},
        {"tenth", 0.1f},
        {"third", 1.f / 3.f},
        {"nextAfterOne", std::nextafter(1.f, 2.f)},
        {"negativeZero", -0.f},
        {"tinyNegative", -1e-20f},
        {"smallestNormal", FLT_MIN},
        {"smallestSubnormal", std::numeric_limits<float>::denorm_min()},
        {"largest", FLT_MAX},
        {"mostNegative", -FLT_MAX},
    };
    TempFolder dir;
    const std::string path = dir.file("prefs.json");
    {
        Prefs prefs(path);
        for (const auto& [key, value] : ints) prefs.setInt(key, value);
        for (const auto& [key, value] : floats) prefs.setFloat(key, value);
        ASSERT_TRUE(prefs.save());
    }
    Log log;
    Prefs loaded(path, &log);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(loaded.dirty());
    for (const auto& [key, value] : ints) {
        SCOPED_TRACE("int key " + key);
        // The kind is checked before the value so that a number saved in the wrong map is reported
        // as that. The fallback 99 is not among the expected values, so a getter that falls back
        // cannot pass by luck.
        const Prefs::Entry* entry = loaded.find(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, Prefs::Kind::Int);
        EXPECT_EQ(loaded.getInt(key, 99), value);
    }
    for (const auto& [key, value] : floats) {
        SCOPED_TRACE("float key " + key);
        const Prefs::Entry* entry = loaded.find(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, Prefs::Kind::Float);
        EXPECT_EQ(bitsOf(loaded.getFloat(key, 99.f)), bitsOf(value)) << loaded.getFloat(key) << " vs " << value;
    }

    // keys() is expected to merge both kinds into one list in plain string order, with the empty
    // key first.
    std::vector<std::string> expectedKeys;
    for (const auto& [key, value] : ints) expectedKeys.push_back(key);
    for (const auto& [key, value] : floats) expectedKeys.push_back(key);
    std::sort(expectedKeys.begin(), expectedKeys.end());
    EXPECT_EQ(loaded.keys(), expectedKeys);

    // Saving what was loaded must reproduce the file exactly: nothing drifts across sessions.
    const auto firstBytes = readBytes(path);
    ASSERT_TRUE(loaded.save());
    EXPECT_EQ(readBytes(path), firstBytes);
}

TEST(Prefs, FileHoldsVersionAndOneMapPerKind) {
    TempFolder dir;
    const std::string path = dir.file("prefs.json");
    Prefs prefs(path);
    prefs.setInt("unlockedLevels", 3);
    prefs.setFloat("currency", 100.f);
    prefs.setFloat("switched", 1.f);
    prefs.setInt("switched", 2);  // the float must not linger in the other map
    ASSERT_TRUE(prefs.save());

    const auto doc = nlohmann::json::parse(readBytes(path).value());
    // Both sides are parsed, so the order of the keys and the whitespace in the file do not
    // matter. An additional field or a second "switched" under floats would make the documents
    // differ.
    EXPECT_EQ(doc, nlohmann::json::parse(R"({"version": 1, "ints": {"unlockedLevels": 3, "switched": 2},
                                             "floats": {"currency": 100.0}})"));
}

TEST(Prefs, GettersFallBackToDefault) {
    Prefs prefs;
    prefs.setInt("count", 5);
    prefs.setFloat("volume", 0.75f);

    EXPECT_EQ(prefs.getInt("absent", -3), -3);
    EXPECT_EQ(prefs.getInt("absent"), 0);
    EXPECT_EQ(prefs.getFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(prefs.getFloat("absent"), 0.f);
    EXPECT_EQ(prefs.find("absent"), nullptr);
    // The other kind is not converted: 0.75 must not come back as the int 0.
    EXPECT_EQ(prefs.getInt("volume", -1), -1);
    // The same rule the other way round: the int 5 is not offered as 5.0, although that conversion
    // would lose nothing.
    EXPECT_EQ(prefs.getFloat("count", -1.f), -1.f);
    EXPECT_EQ(prefs.getInt("count", -1), 5);
    EXPECT_EQ(prefs.getFloat("volume", -1.f), 0.75f);
}

TEST(Prefs, SettingTheOtherKindReplacesTheKey) {
    Prefs prefs;
    prefs.setFloat("k", 1.5f);
    prefs.setInt("k", 4);
    EXPECT_EQ(prefs.find("k")->kind, Prefs::Kind::Int);
    EXPECT_EQ(prefs.getInt("k"), 4);
    EXPECT_EQ(prefs.getFloat("k", -1.f), -1.f);
    prefs.setFloat("k", 2.5f);
    EXPECT_EQ(prefs.find("k")->kind, Prefs::Kind::Float);
    EXPECT_EQ(prefs.getInt("k", -1), -1);
    // One name holds one value whatever its kind, so after three sets with changing kinds a single
    // key is listed.
    EXPECT_EQ(prefs.keys(), std::vector<std::string>{"k"});
}

TEST(Prefs, DeletionsTakeEffectAndPersist) {
    TempFolder dir;
    const std::string path = dir.file("prefs.json");
    Prefs prefs(path);
    prefs.setInt("a", 1);
    prefs.setFloat("b", 2.f);
    prefs.setInt("c", 3);
    ASSERT_TRUE(prefs.save());

    prefs.deleteKey("b");
    // Deleting a key that does not exist must do nothing, and must not disturb the keys that do.
    prefs.deleteKey("never-there");
    EXPECT_FALSE(prefs.hasKey("b"));
    EXPECT_TRUE(prefs.hasKey("a"));
    ASSERT_TRUE(prefs.save());
    // A second Prefs is built from the path so that the answer comes from the file and not from
    // the memory of the first store.
    EXPECT_EQ(Prefs(path).keys(), (std::vector<std::string>{"a", "c"}));

    prefs.deleteAll();
    EXPECT_TRUE(prefs.keys().empty());
    EXPECT_FALSE(prefs.hasKey("a"));
    // A store with no keys still has to be saved, or the keys of the previous save would come back
    // on the next load.
    ASSERT_TRUE(prefs.save());
    EXPECT_TRUE(Prefs(path).keys().empty());
}

TEST(Prefs, DirtyMeansUnsavedChanges) {
    TempFolder dir;
    const std::string path = dir.file("prefs.json");
    Prefs prefs(path);
    EXPECT_FALSE(prefs.dirty()) << "a first run has nothing to save";

    struct Step {
        const char* what;
        std::function<void(Prefs&)> act;
        bool dirtyAfter;
    };
    // The steps run in order on one store, and each relies on the state the one before left.
    // Setting "a" to 1 leaves the store clean only because "a" is already the int 1 and was just
    // saved. Reordering or removing a step changes what later steps test.
    const std::vector<Step> steps = {
        {"set a new key", [](Prefs& p) { p.setInt("a", 1); }, true},
        {"save", [](Prefs& p) { ASSERT_TRUE(p.save()); }, false},
        {"set the value it already has", [](Prefs& p) { p.setInt("a", 1); }, false},
        {"same number, other kind", [](Prefs& p) { p.setFloat("a", 1.f); }, true},
        {"save", [](Prefs& p) { ASSERT_TRUE(p.save()); }, false},
        {"zero", [](Prefs& p) { p.setFloat("a", 0.f); ASSERT_TRUE(p.save()); }, false},
        {"negative zero over zero", [](Prefs& p) { p.setFloat("a", -0.f); }, true},
        {"save", [](Prefs& p) { ASSERT_TRUE(p.save()); }, false},
        {"delete an absent key", [](Prefs& p) { p.deleteKey("absent"); }, false},
        {"delete a present key", [](Prefs& p) { p.deleteKey("a"); }, true},
        {"save", [](Prefs& p) { ASSERT_TRUE(p.save()); }, false},
        {"clear an empty store", [](Prefs& p) { p.deleteAll(); }, false},
        {"set and save", [](Prefs& p) { p.setInt("b", 2); ASSERT_TRUE(p.save()); }, false},
        {"clear a saved store", [](Prefs& p) { p.deleteAll(); }, true},
        {"set again, then reload", [&](Prefs& p) { p.setInt("c", 3); ASSERT_TRUE(p.save()); p = Prefs(path); }, false},
    };
    // The result is checked after every step, so a flag that is wrong for one step and right again
    // later is still caught, and the trace names the step.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(prefs);
        EXPECT_EQ(prefs.dirty(), step.dirtyAfter);
    }
}

TEST(Prefs, RefusesWhatTheFileCannotHold) {
    struct Case {
        const char* what;
        std::function<void(Prefs&)> write;
    };
    // JSON has no NaN or infinity, and its text must be valid UTF-8. The byte 0xff never occurs in
    // UTF-8, 0xc3 opens a two-byte sequence that is missing its second byte, and ed a0 80 decodes
    // to U+D800, a surrogate that UTF-8 does not allow.
    const std::vector<Case> cases = {
        {"NaN", [](Prefs& p) { p.setFloat("f", std::nanf("")); }},
        {"infinity", [](Prefs& p) { p.setFloat("f", INFINITY); }},
        {"minus infinity", [](Prefs& p) { p.setFloat("f", -INFINITY); }},
        {"NaN under a new key", [](Prefs& p) { p.setFloat("new", std::nanf("")); }},
        {"key with a stray byte", [](Prefs& p) { p.setInt("bad\xff", 1); }},
        {"key with a cut-off sequence", [](Prefs& p) { p.setFloat("\xc3", 1.f); }},
        {"key with an encoded surrogate", [](Prefs& p) { p.setInt("\xed\xa0\x80", 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("prefs.json");
        Log log;
        Prefs prefs(path, &log);
        // The saved 2.5 gives a refused write something to damage. The store must keep the old
        // value, gain no key and stay clean.
        prefs.setFloat("f", 2.5f);
        ASSERT_TRUE(prefs.save());

        c.write(prefs);
        EXPECT_FALSE(log.lines().empty()) << "the refusal must be visible";
        EXPECT_FALSE(prefs.dirty());
        EXPECT_EQ(prefs.keys(), std::vector<std::string>{"f"});
        EXPECT_EQ(prefs.getFloat("f"), 2.5f);

        // Above all, the file must stay loadable.
        ASSERT_TRUE(prefs.save());
        // A separate log shows that the reload raised no complaint; the first log already holds
        // the refusal.
        Log reloadLog;
        EXPECT_EQ(Prefs(path, &reloadLog).getFloat("f"), 2.5f);
        EXPECT_TRUE(reloadLog.lines().empty());
    }
}

TEST(Prefs, MemoryStoreSavesWithoutWriting) {
    TempFolder dir;
    // The working folder becomes the empty temporary one, so a store that wrote to some relative
    // name anyway would leave a file there for the last check to find.
    ScopedCwd cwd(dir.path());
    Prefs prefs;
    prefs.setInt("a", 1);
    prefs.setFloat("b", 0.5f);
    EXPECT_TRUE(prefs.dirty());
    // With no path there is nowhere to write, yet save() reports success and clears the dirty
    // flag, so callers need no special case for a memory store.
    EXPECT_TRUE(prefs.save());
    EXPECT_FALSE(prefs.dirty());
    EXPECT_EQ(prefs.getInt("a"), 1);
    EXPECT_EQ(prefs.getFloat("b"), 0.5f);
    EXPECT_TRUE(prefs.path().empty());
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST(Prefs, MissingFileIsAnEmptyStoreAndIsNotCreatedByLoading) {
    TempFolder dir;
    // The second path has no parent folders either. Loading must treat that as a first run too,
    // and must not create the folders.
    const std::vector<std::string> paths = {dir.file("prefs.json"), dir.file("not/yet/there/prefs.json")};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Log log;
        Prefs prefs(path, &log);
        EXPECT_TRUE(prefs.keys().empty());
        EXPECT_FALSE(prefs.dirty());
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(prefs.path(), path);
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Prefs, AcceptsHandWrittenFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(const Prefs&)> check;
    };
    const std::vector<Case> cases = {
        {"no maps at all", R"({"version": 1})", [](const Prefs& p) { EXPECT_TRUE(p.keys().empty()); }},
        {"whole number among floats", R"({"version": 1, "floats": {"x": 3}})",
         [](const Prefs& p) {
             EXPECT_EQ(p.find("x")->kind, Prefs::Kind::Float);
             EXPECT_EQ(p.getFloat("x"), 3.f);
         }},
        {"decimal that is not exactly a float", R"({"version": 1, "floats": {"x": 0.1}})",
         [](const Prefs& p) { EXPECT_EQ(bitsOf(p.getFloat("x")), bitsOf(0.1f)); }},
        {"fields this version does not know", R"({"version": 1, "later": [1, 2], "ints": {"a": 2}})",
         [](const Prefs& p) { EXPECT_EQ(p.keys(), std::vector<std::string>{"a"}); }},
        {"compact, no final newline", R"({"ints":{"a":-7},"version":1})",
         [](const Prefs& p) { EXPECT_EQ(p.getInt("a"), -7); }},
        {"escaped key", R"({"version": 1, "ints": {"caf\u00e9": 1}})",
         [](const Prefs& p) { EXPECT_TRUE(p.hasKey("caf\xc3\xa9")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("prefs.json");
        writeBytes(path, c.bytes);
        Log log;
        Prefs prefs(path, &log);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        EXPECT_FALSE(prefs.dirty());
        c.check(prefs);
        // Loading must not rewrite the file: the user's own layout and the fields the store does
        // not know are still there afterwards.
        EXPECT_EQ(readBytes(path), c.bytes);
        EXPECT_TRUE(corruptCopiesOf(path).empty());
    }
}

TEST(Prefs, BadFileIsMovedAsideAndReplacedOnSave) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // One wrong entry condemns the whole file; nothing is loaded in part. The number cases sit
    // just past the limits: 2147483648 is INT_MAX + 1, -2147483649 is INT_MIN - 1,
    // 18446744073709551616 is 2 to the 64th, and 1e39 lies above the largest float, about 3.4e38.
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"not JSON", "unlockedLevels = 3\n"},
        {"truncated JSON", R"({"version": 1, "ints": {"unlockedLevels": 3)"},
        {"binary bytes", std::string("\0\x01\x02\xff", 4)},
        {"array", "[1,2]"},
        {"bare number", "1"},
        {"ints not an object", R"({"version": 1, "ints": 5})"},
        {"floats not an object", R"({"version": 1, "floats": [1.0]})"},
        {"no version", R"({"ints": {"a": 1}})"},
        {"unknown version", R"({"version": 2, "ints": {"a": 1}})"},
        {"version as text", R"({"version": "1"})"},
        {"fraction among ints", R"({"version": 1, "ints": {"a": 1.5}})"},
        {"int above 32 bits", R"({"version": 1, "ints": {"a": 2147483648}})"},
        {"int below 32 bits", R"({"version": 1, "ints": {"a": -2147483649}})"},
        {"int far beyond 64 bits", R"({"version": 1, "ints": {"a": 18446744073709551616}})"},
        {"float beyond float range", R"({"version": 1, "floats": {"f": 1e39}})"},
        {"text among floats", R"({"version": 1, "floats": {"f": "1.0"}})"},
        {"null among floats", R"({"version": 1, "floats": {"f": null}})"},
        {"key in both maps", R"({"version": 1, "ints": {"k": 1}, "floats": {"k": 1.0}})"},
        {"key not UTF-8", "{\"version\": 1, \"ints\": {\"\xff\": 1}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("prefs.json");
        writeBytes(path, c.bytes);

        Log log;
        Prefs prefs(path, &log);
        EXPECT_TRUE(prefs.keys().empty());
        EXPECT_FALSE(prefs.dirty());
        // The bad file is moved and not copied, so after loading the path is free and the next
        // save starts a new file.
        EXPECT_FALSE(fs::exists(path));
        const auto copies = corruptCopiesOf(path);
        // This has to be an ASSERT, because the lines below index copies[0].
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readBytes(copies[0]), c.bytes);
        EXPECT_TRUE(anyLineMentions(log, path, copies[0].string())) << (log.lines().empty() ? "" : log.lines()[0]);

        prefs.setInt("unlockedLevels", 1);
        ASSERT_TRUE(prefs.save());
        Log reloadLog;
        EXPECT_EQ(Prefs(path, &reloadLog).getInt("unlockedLevels"), 1);
        EXPECT_TRUE(reloadLog.lines().empty());
        EXPECT_EQ(readBytes(copies[0]), c.bytes) << "the saved copy must outlive later saves";
    }
}

TEST(Prefs, BadFilesMovedAsideInTheSameSecondAreAllKept) {
    TempFolder dir;
    const std::string path = dir.file("prefs.json");
    const std::vector<std::string> contents = {"first bad", "second bad", "third bad"};
    // Each round plants a bad file and builds a store only for what its constructor does. Names
    // made from the second alone would clash here, and a later copy would replace an earlier one.
    for (const std::string& bytes : contents) {
        writeBytes(path, bytes);
        Prefs prefs(path);
    }
    std::vector<std::string> kept;
    for (const fs::path& copy : corruptCopiesOf(path)) kept.push_back(readBytes(copy).value());
    // Copies are listed by name, which need not be the order they were made in, so the contents
    // are sorted. The expected texts are already in alphabetical order, which lets the two lists
    // be compared directly.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, contents);
}

// Only a file that was read and is not a preferences file goes aside. One that cannot be
// read at all may be the player's whole progress behind a wrong mode or a mistyped path:
// it is reported, left exactly as it is, and never saved over during the run.
TEST(Prefs, UnreadableFileIsReportedLeftAloneAndNeverSavedOver) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& path)> plant;
        const char* says;
    };
    // Several of these would hang a store that simply opened and read the path: a pipe without a
    // writer blocks on open, and /dev/zero never ends. The looping links name each other relative
    // to their own folder, prefs.json to prefs.json.b and back. The oversized file is well-formed
    // JSON with the right version, so its size alone is the reason to refuse it.
    const std::vector<Case> cases = {
        {"a folder",
         [](const fs::path& path) {
             fs::create_directory(path);
             writeBytes(path / "inside", "keep me");
         },
         "is not a regular file"},
        {"a pipe", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "is not a regular file"},
        {"a link to a device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
         "is not a regular file"},
        {"links that loop",
         [](const fs::path& path) {
             fs::create_symlink(path.filename().string() + ".b", path);
             fs::create_symlink(path.filename(), path.string() + ".b");
         },
         "cannot be followed to a file"},
        {"far too big for a preferences file",
         [](const fs::path& path) {
             writeBytes(path, "{\"version\": 1, \"pad\": \"" + std::string(Prefs::kMaxFileBytes, 'x') + "\"}");
         },
         "is larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path path = dir.path() / "prefs.json";
        c.plant(path);
        // Taken before the store exists, so that it covers the load as well as the save that is
        // refused later.
        const auto before = snapshot(dir.path());

        Log log;
        Prefs prefs(path.string(), &log);
        EXPECT_TRUE(prefs.keys().empty());
        EXPECT_NE(prefs.refusedFile().find(c.says), std::string::npos) << prefs.refusedFile();
        EXPECT_TRUE(anyLineMentions(log, path.string(), c.says)) << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_TRUE(anyLineMentions(log, path.string(), "left as it is"));
        EXPECT_TRUE(corruptCopiesOf(path.string()).empty()) << "only a file that was read is set aside";

        prefs.setInt("unlockedLevels", 1);
        // The refusal made at load time holds for later saves, and the change stays pending so the
        // caller can tell that it was not stored.
        EXPECT_FALSE(prefs.save());
        EXPECT_TRUE(prefs.dirty());
        EXPECT_TRUE(anyLineMentions(log, "did not save", path.string()));
        EXPECT_EQ(snapshot(dir.path()), before) << "nothing was renamed, written or removed";
        EXPECT_TRUE(corruptCopiesOf(path.string()).empty());
    }
}

// The case the others stand for: the player's file behind a wrong mode. Run as another user
// when the test has powers that ignore modes, in a child that drops them.
TEST(Prefs, FileWithoutReadPermissionIsLeftAloneAndNeverSavedOver) {
    TempFolder dir;
    const fs::path path = dir.path() / "prefs.json";
    const std::string progress = R"({"version": 1, "ints": {"unlockedLevels": 7}})";
    // The file then gets mode 0200, which lets nobody read it, while the folder gets 0777, so that
    // even the nobody user could rename or replace the file. That leaves the store's own refusal
    // as what protects it.
    writeBytes(path, progress);
    ::chmod(path.c_str(), 0200);
    ::chmod(dir.path().c_str(), 0777);
    const auto before = snapshot(dir.path());

    // What the store must do, as exit codes of the child that checks it.
    const auto check = [&]() -> int {
        Log log;
        Prefs prefs(path.string(), &log);
        if (!prefs.keys().empty()) return 10;
        if (prefs.refusedFile().find("cannot be read (Permission denied)") == std::string::npos) return 11;
        if (!anyLineMentions(log, path.string(), "left as it is")) return 12;
        prefs.setInt("unlockedLevels", 1);
        if (prefs.save()) return 13;
        if (!anyLineMentions(log, "did not save", path.string())) return 14;
        return 0;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed before the user, as setgid would fail once root is gone. A child
        // that is not root keeps its user and depends on mode 0200 to be shut out.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(20);
        // 21 means the file is still readable to this process, so the checks would prove nothing;
        // the parent turns 20 and 21 into a skip.
        if (::access(path.c_str(), R_OK) == 0) ::_exit(21);
        ::_exit(check());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 20 || WEXITSTATUS(status) == 21) GTEST_SKIP() << "cannot take away read permission here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the check list for what this code means";
    ::chmod(path.c_str(), 0600);
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(readBytes(path), progress);
    EXPECT_EQ(snapshot(dir.path()), before) << "nothing was renamed, written or removed";
}

// A player who keeps the file elsewhere through a link keeps the link: saves go to the
// file it names, by a rename beside that file, so the link survives and the file is
// never half-written.
TEST(Prefs, LinkedFileIsWrittenThroughToItsTarget) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& path)> link;
        std::string target;  // relative to the folder
    };
    // A relative link is resolved from the folder it lies in, not from the working folder. In the
    // chain, a/middle holds ../real.json, which starts from a and so ends at real.json in the top
    // folder.
    const std::vector<Case> cases = {
        {"relative link into another folder",
         [](const fs::path& dir, const fs::path& path) {
             fs::create_directory(dir / "synced");
             fs::create_symlink("synced/real.json", path);
         },
         "synced/real.json"},
        {"absolute link",
         [](const fs::path& dir, const fs::path& path) {
             fs::create_directory(dir / "synced");
             fs::create_symlink(dir / "synced" / "real.json", path);
         },
         "synced/real.json"},
        {"a chain of two links",
         [](const fs::path& dir, const fs::path& path) {
             fs::create_directory(dir / "a");
             fs::create_symlink("a/middle", path);
             fs::create_symlink("../real.json", dir / "a" / "middle");
         },
         "real.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path path = dir.path() / "prefs.json";
        c.link(dir.path(), path);
        const fs::path target = dir.path() / c.target;
        {
            Log log;
            Prefs prefs(path.string(), &log);  // the target does not exist yet: a first run
            EXPECT_TRUE(log.lines().empty());
            prefs.setInt("a", 1);
            ASSERT_TRUE(prefs.save());
        }
        EXPECT_TRUE(fs::is_symlink(path));
        // symlink_status does not follow links, so this shows that the target itself is a regular
        // file and not one more link.
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_EQ(modeOf(target), 0600u);
        struct stat first {};
        ::stat(target.c_str(), &first);

        Prefs again(path.string());
        EXPECT_EQ(again.getInt("a"), 1);
        again.setInt("a", 2);
        ASSERT_TRUE(again.save());
        EXPECT_TRUE(fs::is_symlink(path));
        struct stat second {};
        ::stat(target.c_str(), &second);
        // The old file still exists while its replacement is being written, so the two cannot
        // share an inode number. An equal number would mean the old file had been opened and
        // overwritten.
        EXPECT_NE(first.st_ino, second.st_ino) << "replaced by a rename, not rewritten in place";
        EXPECT_EQ(Prefs(target.string()).getInt("a"), 2);
        // Searches the whole tree, since the temp file belongs beside the target, which may lie in
        // another folder than the link.
        for (const auto& item : fs::recursive_directory_iterator(dir.path()))
            EXPECT_EQ(item.path().filename().string().find(".tmp-"), std::string::npos) << item.path();
    }

    // A bad file behind a link is set aside beside itself, and the link is kept.
    TempFolder dir;
    fs::create_directory(dir.path() / "synced");
    const fs::path path = dir.path() / "prefs.json";
    fs::create_symlink("synced/real.json", path);
    writeBytes(dir.path() / "synced" / "real.json", "not json");
    Log log;
    Prefs prefs(path.string(), &log);
    EXPECT_TRUE(fs::is_symlink(path));
    // Looks beside the target and for the target's name: the copy is called real.json.corrupt-...,
    // not prefs.json.corrupt-...
    const auto copies = corruptCopiesOf((dir.path() / "synced" / "real.json").string());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readBytes(copies[0]), "not json");
    prefs.setInt("a", 3);
    ASSERT_TRUE(prefs.save());
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(Prefs(path.string()).getInt("a"), 3);
}

TEST(Prefs, BadFileThatCannotBeMovedIsNeverSavedOver) {
    whereFolderModesHold([] {
        TempFolder dir;
        // GTEST_SKIP returns from this lambda only. In a forked run the wrapper finds the skip in
        // the test result and passes it to the parent as an exit code.
        if (!folderModesAreEnforced(dir.path())) GTEST_SKIP() << "running with powers that ignore folder modes";
        const fs::path folder = dir.path() / "locked";
        fs::create_directory(folder);
        const std::string path = (folder / "prefs.json").string();
        writeBytes(path, "not json");
        // Read and execute without write: the file can still be found and read, but nothing in the
        // folder can be renamed or created.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);

        Log log;
        Prefs prefs(path, &log);
        EXPECT_TRUE(anyLineMentions(log, path, ".corrupt-"));
        prefs.setInt("a", 1);
        EXPECT_FALSE(prefs.save());
        EXPECT_EQ(readBytes(path), "not json");

        // Once the folder can be written the bad file is kept aside first, then replaced.
        fs::permissions(folder, fs::perms::owner_all);
        // The same store is used again, so a move that failed at load time has to be tried again
        // by save(), not remembered as final.
        ASSERT_TRUE(prefs.save());
        const auto copies = corruptCopiesOf(path);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readBytes(copies[0]), "not json");
        EXPECT_EQ(Prefs(path).getInt("a"), 1);
    });
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST(Prefs, SavedFileAndNewFoldersAreOwnerOnly) {
    // The masks push both ways. With 0000 nothing is taken off, so the store itself must ask for
    // narrow modes. With 0277 a folder asked for as 0700 comes out as 0500 and a file asked for as
    // 0600 as 0400, so the modes must be set explicitly after creation.
    for (const mode_t mask : {mode_t{0000}, mode_t{0022}, mode_t{0277}}) {
        TempFolder dir;
        std::ostringstream trace;
        trace << "umask " << std::oct << mask;
        SCOPED_TRACE(trace.str());
        // Comes after the TempFolder on purpose: under 0277 mkdtemp would make a folder its owner
        // cannot write into.
        ScopedUmask umask(mask);
        const fs::path path = dir.path() / "new" / "nested" / "prefs.json";
        Prefs prefs(path.string());
        prefs.setInt("a", 1);
        ASSERT_TRUE(prefs.save());
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(modeOf(dir.path() / "new"), 0700u);
        EXPECT_EQ(modeOf(dir.path() / "new" / "nested"), 0700u);

        // A file someone opened up is closed again by the next save.
        ::chmod(path.c_str(), 0644);
        prefs.setInt("a", 2);
        ASSERT_TRUE(prefs.save());
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(Prefs(path.string()).getInt("a"), 2);
    }
}

TEST(Prefs, SaveLeavesNoTempFileBehind) {
    TempFolder dir;
    const std::string path = dir.file("prefs.json");
    Prefs prefs(path);
    for (int i = 0; i < 3; ++i) {
        prefs.setInt("a", i);
        ASSERT_TRUE(prefs.save());
    }
    // One entry means prefs.json and nothing else, after a first save that creates the file and
    // two that replace it.
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
}

// Whatever stands at the temp file's name (a link to another file, a dangling link, a link
// to a folder) is never written through: the save lands in the preferences file alone.
TEST(Prefs, SaveNeverWritesThroughALinkAtItsTempName) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& tmp, const fs::path& outside)> plant;
    };
    const std::vector<Case> cases = {
        {"link to another file", [](const fs::path& tmp, const fs::path& outside) { fs::create_symlink(outside, tmp); }},
        {"dangling link",
         [](const fs::path& tmp, const fs::path& outside) {
             fs::remove(outside);
             fs::create_symlink(outside, tmp);
         }},
        {"link to a folder",
         [](const fs::path& tmp, const fs::path& outside) {
             fs::remove(outside);
             fs::create_directory(outside);
             fs::create_symlink(outside, tmp);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("data/prefs.json");
        const fs::path outside = dir.path() / "outside";
        writeBytes(outside, "the player's own file");
        // The store is built before the link is planted. Construction clears away a leftover temp
        // file that bears this process's pid, so a link planted earlier could be gone before
        // save() ever met it.
        Prefs prefs(path);
        prefs.setInt("a", 7);
        fs::create_directories(dir.path() / "data");
        // Repeats the store's naming rule: path, ".tmp-", then the pid of the process that saves.
        // If that rule changes, this has to change with it, or the test plants a link that nothing
        // runs into.
        c.plant(path + ".tmp-" + std::to_string(::getpid()), outside);
        const auto before = fs::exists(outside) ? snapshot(dir.path()).at("outside") : "<none>";
        ASSERT_TRUE(prefs.save());
        EXPECT_EQ(fs::exists(outside) ? snapshot(dir.path()).at("outside") : "<none>", before) << "nothing written outside";
        // The snapshot entry for a folder is just "<folder>", so a file dropped inside it would go
        // unnoticed without this check.
        if (fs::is_directory(outside)) {
            EXPECT_TRUE(fs::is_empty(outside));
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(Prefs(path).getInt("a"), 7);
    }
}

TEST(Prefs, LeftoverTempFilesAreIgnored) {
    TempFolder dir;
    const std::string path = dir.file("prefs.json");
    {
        Prefs prefs(path);
        prefs.setInt("a", 1);
        ASSERT_TRUE(prefs.save());
    }
    // What a process killed mid-save leaves: one with our own pid, one from another process.
    writeBytes(path + ".tmp-" + std::to_string(::getpid()), R"({"version": 1, "ints": {"a": 99}})");
    // Process 1 always exists, so this file counts as belonging to a live process. The one with
    // our own pid holds a complete document with 99 in it, so a store that loaded temp files would
    // show 99 instead of 1.
    writeBytes(path + ".tmp-1", "{\"vers");

    Log log;
    Prefs prefs(path, &log);
    EXPECT_EQ(prefs.getInt("a"), 1);
    EXPECT_TRUE(log.lines().empty());
    prefs.setInt("a", 2);
    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(Prefs(path).getInt("a"), 2);
    EXPECT_TRUE(corruptCopiesOf(path).empty());
}

// A kill in the middle of a save leaves its temp file; the next start removes those of
// processes that are gone, and keeps those of live ones, which may be saving right now.
TEST(Prefs, LeftoverTempFilesOfEndedProcessesAreRemovedAtStart) {
    TempFolder dir;
    const std::string path = dir.file("prefs.json");
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    int status = 0;
    // The child has to be reaped first. Until then an ended process still occupies its pid and
    // would look alive to a check by pid.
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);

    const std::string gone = path + ".tmp-" + std::to_string(ended);
    const std::string ours = path + ".tmp-" + std::to_string(::getpid());
    const std::string live = path + ".tmp-1";  // init is always running
    // Here the pid is that of an ended process but the name belongs to another store, and in the
    // next one the suffix is no number. Neither may be removed, so the clean-up must match both
    // the file name and the pid.
    const std::string notOurs = dir.file("other.json.tmp-" + std::to_string(ended));
    const std::string notAPid = path + ".tmp-x1";
    for (const std::string& f : {gone, ours, live, notOurs, notAPid}) writeBytes(f, "{\"vers");

    Log log;
    Prefs prefs(path, &log);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(ours)) << "a process before us had our pid";
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(notOurs));
    EXPECT_TRUE(fs::exists(notAPid));
}

// Shared check for a save that has to fail. The store must have been built with this log and must
// hold an unsaved change, or the log and dirty checks mean nothing. root should take in all that
// the save might touch, as only what lies under it is compared.
void expectSaveFailsCleanly(Prefs& prefs, const Log& log, const fs::path& root) {
    const auto before = snapshot(root);
    EXPECT_FALSE(prefs.save());
    EXPECT_TRUE(anyLineMentions(log, "could not save", prefs.path())) << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_TRUE(prefs.dirty()) << "an unsaved change must still be pending";
    EXPECT_EQ(snapshot(root), before) << "the old file must be untouched and no temp file left";
}

TEST(Prefs, SaveThatCannotWriteFailsAndChangesNothing) {
    struct Case {
        const char* what;
        std::string relativePath;
        std::function<void(const fs::path& path)> obstruct;
    };
    const std::vector<Case> cases = {
        {"parent is a regular file", "blocker/prefs.json",
         [](const fs::path& path) { writeBytes(path.parent_path(), "a file, not a folder"); }},
        {"an ancestor is a regular file", "blocker/deeper/prefs.json",
         [](const fs::path& path) { writeBytes(path.parent_path().parent_path(), "a file, not a folder"); }},
        {"a folder sits at the path", "prefs.json",
         [](const fs::path& path) {
             fs::create_directory(path);
             writeBytes(path / "inside", "keep");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path path = dir.path() / c.relativePath;
        Log log;
        Prefs prefs(path.string(), &log);
        prefs.setInt("a", 1);
        // The obstacle appears only after loading, so the store starts as a normal first run and
        // it is the save that fails. A folder already at the path during loading would take the
        // other route, the refusal logged as "did not save".
        c.obstruct(path);
        expectSaveFailsCleanly(prefs, log, dir.path());
    }
}

TEST(Prefs, SaveIntoReadOnlyFolderFailsAndKeepsOldFile) {
    whereFolderModesHold([] {
        TempFolder dir;
        if (!folderModesAreEnforced(dir.path())) GTEST_SKIP() << "running with powers that ignore folder modes";
        // The first path fails because no file can be added to the folder, the second because the
        // missing folder cannot be created. Both must end in the same clean failure.
        const std::vector<fs::path> paths = {dir.path() / "ro" / "prefs.json", dir.path() / "ro" / "missing" / "prefs.json"};
        fs::create_directory(dir.path() / "ro");
        {
            // The old file has to be saved while the folder is still writable; it is the content
            // that must survive the failed saves.
            Prefs old(paths[0].string());
            old.setInt("a", 1);
            ASSERT_TRUE(old.save());
        }
        fs::permissions(dir.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        for (const fs::path& path : paths) {
            SCOPED_TRACE(path.string());
            Log log;
            Prefs prefs(path.string(), &log);
            prefs.setInt("a", 2);
            expectSaveFailsCleanly(prefs, log, dir.path());
        }
        EXPECT_EQ(Prefs(paths[0].string()).getInt("a"), 1);
    });
}

TEST(Prefs, DefaultPathFollowsTheXdgRules) {
    struct Case {
        const char* xdgDataHome;  // nullptr: unset
        const char* home;
        std::string expected;
    };
    // XDG_DATA_HOME counts only when it is an absolute path. Unset, empty or relative, it gives
    // way to .local/share under HOME, and when HOME is unset or empty as well the file goes into
    // the working folder.
    const std::vector<Case> cases = {
        {"/x/data", "/home/p", "/x/data/brightpath/prefs.json"},
        {"/x/data", nullptr, "/x/data/brightpath/prefs.json"},
        {nullptr, "/home/p", "/home/p/.local/share/brightpath/prefs.json"},
        {"", "/home/p", "/home/p/.local/share/brightpath/prefs.json"},
        {"relative/data", "/home/p", "/home/p/.local/share/brightpath/prefs.json"},
        {nullptr, nullptr, "./prefs.json"},
        {nullptr, "", "./prefs.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdgDataHome ? c.xdgDataHome : "<unset>") +
                     " HOME=" + (c.home ? c.home : "<unset>"));
        // Both variables are put back at the end of every round, so no case sees the settings of
        // the one before.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Prefs::defaultPath(), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// One game to a store

// What a child process gets when it asks for the lock: 0 taken, 1 held elsewhere, 2 unavailable.
int takeInChild(const std::string& path, bool holdUntilKilled = false, int readyFd = -1) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::unique_ptr<PrefsLock> lock;
        std::string message;
        const PrefsLock::Result r = PrefsLock::take(path, lock, message);
        if (holdUntilKilled) {
            const char ready = r == PrefsLock::Result::Taken ? 'y' : 'n';
            // The byte is sent after the attempt to take the lock, so whoever reads it knows that
            // the attempt is over and how it went.
            if (::write(readyFd, &ready, 1) != 1) ::_exit(9);
            // pause returns after a handled signal, hence the loop.
            for (;;) ::pause();
        }
        ::_exit(r == PrefsLock::Result::Taken ? 0 : r == PrefsLock::Result::HeldElsewhere ? 1 : 2);
    }
    if (holdUntilKilled) return child;
    int status = 0;
    // A signal arriving in this process can interrupt the wait. Without the retry the child would
    // stay unreaped and status would still be 0, which reads as "taken".
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two processes saving into one file each write over the other's progress; the lock
// lets one hold the store at a time and says who has it, and a process that dies,
// however it dies, lets it go.
TEST(PrefsLock, OneProcessHoldsAStoreAtATime) {
    TempFolder dir;
    const std::string path = dir.file("data/prefs.json");
    std::unique_ptr<PrefsLock> lock;
    std::string message;
    ASSERT_EQ(PrefsLock::take(path, lock, message), PrefsLock::Result::Taken) << message;
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(takeInChild(path), 1) << "held by this process";
    {
        std::unique_ptr<PrefsLock> second;
        // The lock also holds against a second request from the same process. A refusal leaves the
        // pointer null and puts the path and the holder's pid in the message.
        EXPECT_EQ(PrefsLock::take(path, second, message), PrefsLock::Result::HeldElsewhere);
        EXPECT_EQ(second, nullptr);
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find("process " + std::to_string(::getpid())), std::string::npos) << message;
    }
    // A link to the store is the same store.
    fs::create_symlink("data/prefs.json", dir.file("link.json"));
    EXPECT_EQ(takeInChild(dir.file("link.json")), 1);
    EXPECT_EQ(takeInChild(dir.file("data/other.json")), 0) << "another store is another lock";
    lock.reset();
    EXPECT_EQ(takeInChild(path), 0) << "let go with its holder";

    // Killed while it holds the lock: nothing is left to clear up.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = takeInChild(path, true, ready[1]);
    char said = 0;
    // Blocks until the child has tried for the lock. Without this wait the parent could ask first
    // and take the lock itself.
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(said, 'y');
    EXPECT_EQ(PrefsLock::take(path, lock, message), PrefsLock::Result::HeldElsewhere);
    EXPECT_NE(message.find("process " + std::to_string(holder)), std::string::npos) << message;
    ::kill(holder, SIGKILL);
    int status = 0;
    // SIGKILL takes effect on its own time, so the holder must be reaped before asking again;
    // until then it may still have the lock.
    while (::waitpid(holder, &status, 0) < 0 && errno == EINTR) {}
    EXPECT_EQ(PrefsLock::take(path, lock, message), PrefsLock::Result::Taken) << message;
    EXPECT_EQ(modeOf(path + ".lock"), 0600u);
}

TEST(PrefsLock, ALockFileThatCannotBeMadeLeavesTheStoreUnlocked) {
    TempFolder dir;
    // Two ways to fail: the lock's folder cannot be created because a file has its name, and the
    // lock's own name is taken by a link to something that does not exist. Following that link
    // would create "elsewhere", which the last check looks for.
    writeBytes(dir.path() / "blocker", "a file where a folder should be");
    fs::create_symlink(dir.path() / "elsewhere", dir.file("linked.json.lock"));
    for (const std::string& path : {dir.file("blocker/prefs.json"), dir.file("linked.json")}) {
        SCOPED_TRACE(path);
        std::unique_ptr<PrefsLock> lock;
        std::string message;
        // Unavailable is kept apart from HeldElsewhere, so a caller can tell "no lock can be made
        // here" from "another game is running".
        EXPECT_EQ(PrefsLock::take(path, lock, message), PrefsLock::Result::Unavailable);
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere")) << "a link at the lock's name is not followed";
}

// ---------------------------------------------------------------------------------------------
// Crashes

// Runs in a forked child until it is killed. Every save holds one generation n throughout, so a
// file mixing two saves shows up as values that disagree. After each save that returned true
// the child reports its generation down `reportFd`: from then on that generation is committed.
[[noreturn]] void saveGenerationsUntilKilled(const std::string& path, int reportFd) {
    Log log;
    Prefs prefs(path, &log);
    if (!log.lines().empty()) ::_exit(2);  // the child found a damaged file
    // Carries on from the generation found on disk, or from 0 in a first run, so the numbers grow
    // across all rounds. Sending it before the first save tells the parent that the child is up
    // and which generation was already on disk.
    int n = prefs.getInt("a");
    if (::write(reportFd, &n, sizeof n) != sizeof n) ::_exit(4);
    for (;;) {
        ++n;
        prefs.setInt("a", n);
        prefs.setInt("b", n);
        prefs.setInt("c", n);
        // n + 0.5 has a fractional part, so this value exercises the float map with something
        // other than a whole number. The parent works out the same expression, so the two agree
        // exactly even where a large n would be rounded.
        prefs.setFloat("f", static_cast<float>(n) + 0.5f);
        if (!prefs.save()) ::_exit(3);
        if (::write(reportFd, &n, sizeof n) != sizeof n) ::_exit(4);
    }
}

// BP_PREFS_KILLS=N sets the number of kills (`make crash-test` runs 1000).
int killRounds() {
    // Text that is not a number, zero and negative values all give 250.
    const char* v = std::getenv("BP_PREFS_KILLS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 250;
}

TEST(Prefs, KillDuringSavesLeavesOneWholeGeneration) {
    TempFolder dir;
    const std::string path = dir.file("prefs.json");
    const unsigned seed = 20240611;
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The fixed seed makes the sequence of delays repeatable. Where in a save each kill lands
    // still depends on the machine.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(200, 4000);

    int previous = 0;
    int advancedRounds = 0;
    int tempFilesLeft = 0;
    const int rounds = killRounds();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            saveGenerationsUntilKilled(path, report[1]);
        }
        // Nothing may stop this side between fork and reaping, or the child would run on.
        ::close(report[1]);
        int first = 0;
        // Waits for the child's first report, so the delay is counted from when its save loop
        // begins and not from the fork. If the child exits early the read gets nothing and started
        // is false, but the child is still killed and reaped before that is asserted.
        const bool started = ::read(report[0], &first, sizeof first) == sizeof first;
        // A real delay is the point here: it picks where in the save loop the kill lands.
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        // The newest generation whose save had returned: it must never be lost.
        int committed = first;
        // Reads the reports that piled up in the pipe until it is empty. The loop ends because the
        // child is dead and this side has closed its own writing end; with that end still open,
        // the last read would block for good.
        for (int g = 0; ::read(report[0], &g, sizeof g) == sizeof g;) committed = g;
        ::close(report[0]);
        ASSERT_TRUE(started) << "child did not start";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child stopped by itself, exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        // Has to be looked at before the store below is built, since its construction removes the
        // temp file of the dead child.
        if (fs::exists(path + ".tmp-" + std::to_string(child))) ++tempFilesLeft;

        Log log;
        Prefs prefs(path, &log);
        ASSERT_TRUE(log.lines().empty()) << log.lines().front();
        ASSERT_FALSE(fs::exists(path + ".tmp-" + std::to_string(child))) << "the killed save's temp file outlived the next start";
        // An empty store is acceptable only while no save has ever been reported or seen, that is
        // when the kills so far came before the first rename.
        if (prefs.keys().empty()) {
            ASSERT_EQ(previous, 0) << "a saved generation vanished";
            ASSERT_EQ(committed, 0) << "a committed save vanished";
            continue;
        }
        ASSERT_EQ(prefs.keys(), (std::vector<std::string>{"a", "b", "c", "f"}));
        // "a" serves as the reference and the other three values must match it. A file mixing
        // generations 41 and 42 would fail here even though it parses.
        const int n = prefs.getInt("a");
        ASSERT_EQ(prefs.getInt("b"), n);
        ASSERT_EQ(prefs.getInt("c"), n);
        ASSERT_EQ(prefs.getFloat("f"), static_cast<float>(n) + 0.5f);
        ASSERT_GE(n, previous) << "generation went backwards";
        // One more than reported is a save killed after its rename, before it could say so.
        ASSERT_GE(n, committed) << "a committed generation was lost";
        // If 41 was the last report, the file may hold 41, or 42 when the kill came between the
        // rename and the report. 43 is impossible, because the child reports each save before it
        // starts the next.
        ASSERT_LE(n, committed + 1);
        if (n > previous) ++advancedRounds;
        previous = n;
    }
    EXPECT_TRUE(corruptCopiesOf(path).empty());
    // Each round's temp file was removed at the following start, so nothing may be left even after
    // many kills.
    for (const auto& item : fs::directory_iterator(dir.path()))
        EXPECT_EQ(item.path().filename().string().find(".tmp-"), std::string::npos) << item.path();
    // Kills that all landed before the first save would prove nothing. A loaded machine starves
    // the children, so this asks only for some progress.
    EXPECT_GE(advancedRounds, rounds / 25);
    // These properties go into the test report, so runs can be compared by how many kills really
    // hit a save in progress.
    RecordProperty("kills", rounds);
    RecordProperty("advancedRounds", advancedRounds);
    RecordProperty("tempFilesLeftByKills", tempFilesLeft);
    RecordProperty("finalGeneration", previous);
    std::printf("  %d kills: %d advanced the file, %d left a temp file (removed at the next start), final generation %d\n",
                rounds, advancedRounds, tempFilesLeft, previous);
}

}  // namespace
}  // namespace bp
