// Where a diagnostic line goes: always to memory (what scripts read), to the log
// file with its level while one is open, and to the terminal at or above its level.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, so a check that some text is
// absent should be paired with one that other text is present.
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string readAll(std::FILE* f) {
    // The same stream was just written to. Flushing and going back to the start are both needed
    // before C stdio may read from it.
    std::fflush(f);
    std::rewind(f);
    std::string out;
    // A line longer than 255 characters arrives in several pieces, which the loop joins again.
    char buf[256];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    return out;
}

// Gives each test a path of its own and removes it before and after use. The folder is not created
// here, so openFile has to create the missing parents.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // The process id keeps two builds' test runs (default and asan) apart.
        path = fs::temp_directory_path() / ("bp-log-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

// Writes one line at each level, so a sink's filter shows in which of the three it keeps.
void writeOneOfEach(Log& log) {
    log.write("baked the navigation mesh");
    log.warning("no sound device");
    log.error("scene \"X\" not found");
}

TEST(Log, EachSinkGetsTheLinesOfItsLevels) {
    struct Case {
        Log::Level minimum;
        const char* terminal;
    };
    const Case cases[] = {
        {Log::Level::Info, "baked the navigation mesh\nwarning: no sound device\nerror: scene \"X\" not found\n"},
        {Log::Level::Warning, "warning: no sound device\nerror: scene \"X\" not found\n"},
        {Log::Level::Error, "error: scene \"X\" not found\n"},
    };
    for (const Case& c : cases) {
        // The path is the same in each round, but the destructor empties it in between. dir is
        // declared before log, so the log is destroyed first and the folder after it.
        TempFolder dir;
        Log log;
        std::FILE* terminal = std::tmpfile();
        ASSERT_NE(terminal, nullptr);
        log.echoTo(terminal, c.minimum);
        std::string error;
        ASSERT_TRUE(log.openFile((dir.path / "nested" / "brightpath.log").string(), error)) << error;
        writeOneOfEach(log);

        EXPECT_EQ(readAll(terminal), c.terminal);
        const std::string file = readAll(dir.path / "nested" / "brightpath.log");
        // The lines are searched for as one block, so their order counts, while the file may hold
        // other text around them.
        EXPECT_NE(file.find("info: baked the navigation mesh\nwarning: no sound device\nerror: scene \"X\" not found\n"),
                  std::string::npos)
            << file;
        ASSERT_EQ(log.lines().size(), 3u);
        EXPECT_TRUE(log.contains("no sound device")) << "memory keeps the line without its level";
        // The log still has this stream as its sink, so nothing may be logged after this.
        std::fclose(terminal);
    }
}

TEST(Log, WithoutSinksOnlyMemoryHearsAndClosingTheFileStopsIt) {
    TempFolder dir;
    Log log;
    writeOneOfEach(log);
    EXPECT_EQ(log.lines().size(), 3u);
    std::string error;
    const fs::path file = dir.path / "brightpath.log";
    ASSERT_TRUE(log.openFile(file.string(), error)) << error;
    EXPECT_EQ(log.filePath(), file.string());
    log.write("while open");
    log.closeFile();
    log.write("after closing");
    const std::string text = readAll(file);
    EXPECT_NE(text.find("info: while open\n"), std::string::npos);
    EXPECT_EQ(text.find("after closing"), std::string::npos);
    EXPECT_EQ(text.find("baked"), std::string::npos) << "lines before the file opened are not replayed";
}

// A state said every frame: memory has it for scripts, the file and the terminal
// (at any level) never do, and while it repeats memory keeps it once.
TEST(Log, ATraceLineStaysInMemoryOnceWhileItRepeats) {
    TempFolder dir;
    Log log;
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    log.echoTo(terminal, Log::Level::Info);
    log.echoAlways("currentCar");
    std::string error;
    const fs::path file = dir.path / "brightpath.log";
    ASSERT_TRUE(log.openFile(file.string(), error)) << error;
    for (int frame = 0; frame < 60; ++frame) log.trace("currentCar: 1");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("currentCar: 1"));
    log.trace("currentCar: 2");
    log.write("loaded");
    log.trace("currentCar: 2");
    EXPECT_EQ(log.lines().size(), 4u) << "kept again once another line came between";
    log.clear();
    log.trace("currentCar: 2");
    EXPECT_TRUE(log.contains("currentCar: 2")) << "said again after a clear";
    EXPECT_EQ(readAll(terminal), "loaded\n");
    const std::string text = readAll(file);
    EXPECT_NE(text.find("info: loaded"), std::string::npos);
    EXPECT_EQ(text.find("currentCar"), std::string::npos) << text;
    std::fclose(terminal);
}

// Memory is bounded by line count and by text: past either bound the older half
// goes and the newest lines stay, in order.
TEST(Log, MemoryKeepsTheNewestLinesWithinItsBounds) {
    Log log;
    const std::size_t many = Log::kMemoryLines + 10;
    for (std::size_t i = 0; i < many; ++i) log.writeJoined({"line ", std::to_string(i)});
    std::vector<std::string> kept = log.lines();
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), Log::kMemoryLines);
    EXPECT_EQ(kept.back(), "line " + std::to_string(many - 1));
    EXPECT_FALSE(log.contains("line 0"));
    for (std::size_t i = 1; i < kept.size(); ++i)
        ASSERT_EQ(std::stoul(kept[i].substr(5)), std::stoul(kept[i - 1].substr(5)) + 1) << "in order, none lost between";

    const std::string wide(Log::kMemoryBytes / 3, 'x');
    for (int i = 0; i < 4; ++i) log.write(wide);
    log.write("after the wide ones");
    kept = log.lines();
    EXPECT_EQ(kept.back(), "after the wide ones");
    std::size_t bytes = 0;
    for (const std::string& l : kept) bytes += l.size();
    EXPECT_LE(bytes, Log::kMemoryBytes);

    log.write(std::string(Log::kMemoryBytes * 2, 'y'));
    EXPECT_EQ(log.lines().back().size(), Log::kMemoryBytes / 2) << "a line wider than memory is cut, not refused";
    const std::string joinedLong(3000, 'z');
    log.writeJoined({"long: ", joinedLong});
    EXPECT_TRUE(log.contains("long: " + joinedLong)) << "past the stack buffer the line is still whole";
}

TEST(Log, EachRunStartsAFreshFileAndKeepsTheOneBefore) {
    TempFolder dir;
    const fs::path file = dir.path / "brightpath.log";
    std::string error;
    {
        // The inner scope destroys the first log before the second one opens the same path, as two
        // separate runs would.
        Log first;
        ASSERT_TRUE(first.openFile(file.string(), error)) << error;
        first.write("first run");
    }
    {
        Log second;
        ASSERT_TRUE(second.openFile(file.string(), error)) << error;
        second.write("second run");
    }
    EXPECT_EQ(readAll(file).find("first run"), std::string::npos);
    EXPECT_NE(readAll(file).find("second run"), std::string::npos);
    EXPECT_NE(readAll(dir.path / "brightpath.log.old").find("first run"), std::string::npos);

    // A file where a folder should be: refused with the path, and nothing written.
    Log third;
    // file is a regular file by now, so no folder can be made at that path.
    EXPECT_FALSE(third.openFile((file / "inside.log").string(), error));
    EXPECT_NE(error.find("inside.log"), std::string::npos) << error;
    EXPECT_EQ(third.filePath(), "");
    third.write("goes nowhere but memory");
    EXPECT_EQ(third.lines().size(), 1u);
}

// Only a regular file (or none) at the log's path is written: a link there, dangling
// or not, a folder or a pipe is refused, left exactly as it is, and nothing is written
// outside the folder, even when the last run's log cannot be moved aside.
TEST(Log, RefusesALogPathThatIsNotARegularFile) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& log, const fs::path& outside)> plant;
    };
    const Case cases[] = {
        {"a link to another file", [](const fs::path& log, const fs::path& outside) { fs::create_symlink(outside, log); }},
        {"a link to another file, and no room for the old log",
         [](const fs::path& log, const fs::path& outside) {
             fs::create_symlink(outside, log);
             fs::create_directories(log.string() + ".old/full");
         }},
        {"a dangling link",
         [](const fs::path& log, const fs::path& outside) {
             fs::remove(outside);
             fs::create_symlink(outside, log);
         }},
        {"a folder",
         [](const fs::path& log, const fs::path&) {
             fs::create_directory(log);
             std::ofstream(log / "inside") << "keep";
         }},
        {"a pipe", [](const fs::path& log, const fs::path&) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path data = dir.path / "data", log = data / "brightpath.log", outside = dir.path / "outside";
        fs::create_directories(data);
        std::ofstream(outside) << "the player's own file\n";
        c.plant(log, outside);
        const fs::file_status before = fs::symlink_status(log);
        const bool outsideThere = fs::exists(outside);

        Log l;
        std::string error;
        EXPECT_FALSE(l.openFile(log.string(), error));
        EXPECT_NE(error.find(log.string()), std::string::npos) << error;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        EXPECT_EQ(l.filePath(), "");
        l.write("goes nowhere but memory");

        EXPECT_EQ(fs::symlink_status(log).type(), before.type()) << "left as it was, not moved aside";
        EXPECT_FALSE(fs::exists(fs::symlink_status(log.string() + ".old")) && !fs::is_directory(log.string() + ".old"));
        if (outsideThere) {
            EXPECT_EQ(readAll(outside), "the player's own file\n");
        } else {
            EXPECT_FALSE(fs::exists(outside)) << "a dangling link's target is never made";
        }
        if (fs::is_directory(log)) {
            EXPECT_EQ(readAll(log / "inside"), "keep");
        }
    }
}

// The data folder the log makes is the player's own, and so is the file, whatever the umask.
TEST(Log, FoldersItMakesAndTheFileAreOwnerOnly) {
    TempFolder dir;
    const mode_t old = ::umask(022);
    Log log;
    std::string error;
    const bool opened = log.openFile((dir.path / "data" / "brightpath" / "brightpath.log").string(), error);
    ::umask(old);
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(fs::status(dir.path / "data").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir.path / "data" / "brightpath").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir.path / "data" / "brightpath" / "brightpath.log").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace bp::test
