// Where a diagnostic line goes: always to memory (what scripts read), to the log
// file with its level while one is open, and to the terminal at or above its level.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/core/Log.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string readAll(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    return out;
}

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
        EXPECT_NE(file.find("info: baked the navigation mesh\nwarning: no sound device\nerror: scene \"X\" not found\n"),
                  std::string::npos)
            << file;
        ASSERT_EQ(log.lines().size(), 3u);
        EXPECT_TRUE(log.contains("no sound device")) << "memory keeps the line without its level";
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

TEST(Log, EachRunStartsAFreshFileAndKeepsTheOneBefore) {
    TempFolder dir;
    const fs::path file = dir.path / "brightpath.log";
    std::string error;
    {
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
    EXPECT_FALSE(third.openFile((file / "inside.log").string(), error));
    EXPECT_NE(error.find("inside.log"), std::string::npos) << error;
    EXPECT_EQ(third.filePath(), "");
    third.write("goes nowhere but memory");
    EXPECT_EQ(third.lines().size(), 1u);
}

}  // namespace
}  // namespace bp::test
