// The game's own terminal is quiet: a run prints warnings and errors only (all its
// lines with --verbose), while the log file beside the preferences has every line.
// These start the game binary itself, headless.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "app/CommandLine.h"

namespace bp {
namespace {

namespace fs = std::filesystem;

// The code stays -1 when the process could not be started or did not exit normally, so it cannot
// be mistaken for the 0, 1 or other code the game returns.
struct GameRun {
    int code = -1;
    std::string output;  // standard output and error together
};

GameRun runGame(const std::string& args, const std::string& env = "") {
    // The shell splits this line, so only the binary's path is quoted here; callers must quote
    // paths inside args and env themselves. env goes in front as NAME='value', which sets the
    // variable for this one command.
    const std::string command = env + " '" + std::string(BP_GAME_BINARY) + "' " + args + " 2>&1";
    GameRun r;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    // The output is read to its end before pclose, otherwise a game that prints more than the pipe
    // holds could block while writing.
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int status = pclose(p);
    // pclose returns a wait status, not the exit code itself, so it has to be unpacked first.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A file that is missing or cannot be opened yields an empty string, so the searches in the tests
// then fail instead of throwing.
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Scratch {
    // The process id and the test's name keep parallel runs and neighbouring tests out of each
    // other's directories. Leftovers are removed first, because process ids are reused.
    fs::path dir = fs::temp_directory_path() / ("bp-quiet-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Scratch() { fs::remove_all(dir); fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
};

TEST(QuietTerminal, AHeadlessRunPrintsNoInfoLinesButTheLogFileBesideThePrefsHasThem) {
    Scratch s;
    // The directory starts out empty, so the first run has no baked mesh to find and must bake
    // one; the log check below depends on that. The second run gets the same path on purpose.
    const fs::path prefs = s.dir / "prefs.json";
    const GameRun quiet = runGame("--headless --frames 30 --scene GamePlay --prefs '" + prefs.string() + "'");
    ASSERT_EQ(quiet.code, 0) << quiet.output;
    EXPECT_EQ(quiet.output, "") << "nothing went wrong, so nothing is said";
    const std::string log = readAll(s.dir / "brightpath.log");
    EXPECT_NE(log.find("info: navigation: baked"), std::string::npos) << log;

    const GameRun verbose = runGame("--headless --frames 30 --scene GamePlay --verbose --prefs '" + prefs.string() + "'");
    ASSERT_EQ(verbose.code, 0) << verbose.output;
    // The second run finds the mesh the first one baked beside the preferences.
    EXPECT_NE(verbose.output.find("read from the cache"), std::string::npos) << verbose.output;
    EXPECT_NE(readAll(s.dir / "brightpath.log.old").find("navigation: baked"), std::string::npos)
        << "the run before is kept";
}

// The vehicle scene says which car is on show every frame, for scripts: sixty lines a
// second in memory, none on the terminal, even a verbose one, nor in the file.
TEST(QuietTerminal, WhatTheVehicleSceneSaysEveryFrameStaysOutOfTheTerminalAndTheFile) {
    Scratch s;
    const GameRun r =
        runGame("--headless --frames 30 --scene VehicleSelection --verbose --prefs '" + (s.dir / "prefs.json").string() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("currentCar"), std::string::npos) << r.output;
    const std::string log = readAll(s.dir / "brightpath.log");
    EXPECT_NE(log.find("info: "), std::string::npos) << "the file has the run's other lines: " << log;
    EXPECT_EQ(log.find("currentCar"), std::string::npos) << log;
}

TEST(QuietTerminal, ErrorsStillReachTheTerminal) {
    Scratch s;
    const GameRun r = runGame("--headless --frames 3 --scene NoSuchScene --prefs '" + (s.dir / "prefs.json").string() + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("error: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("NoSuchScene"), std::string::npos) << r.output;
    EXPECT_NE(readAll(s.dir / "brightpath.log").find("NoSuchScene"), std::string::npos);
}

TEST(QuietTerminal, HelpSaysWhereTheLogFileIs) {
    Scratch s;
    // No --prefs here: the help text must derive its path from XDG_DATA_HOME, adding
    // brightpath/brightpath.log to it.
    const GameRun r = runGame("--help", "XDG_DATA_HOME='" + s.dir.string() + "'");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.output.find("--verbose"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find((s.dir / "brightpath" / "brightpath.log").string()), std::string::npos) << r.output;
}

TEST(QuietTerminal, TheLogFileSitsBesideThePreferences) {
    EXPECT_EQ(logPathBeside("/home/ann/.local/share/brightpath/prefs.json"), "/home/ann/.local/share/brightpath/brightpath.log");
    EXPECT_EQ(logPathBeside("saves/p.json"), "saves/brightpath.log");
    // A bare file name has no directory part, and the result must stay relative rather than become
    // /brightpath.log.
    EXPECT_EQ(logPathBeside("p.json"), "brightpath.log");
    std::string error;
    auto cl = parseCommandLine({"--verbose"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->verbose);
    EXPECT_FALSE(parseCommandLine({}, error)->verbose);
}

}  // namespace
}  // namespace bp
