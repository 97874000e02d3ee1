// The game binary as a player or a test script starts it: what it says and how it
// exits when the files it is given are not what they should be.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bp {
namespace {

namespace fs = std::filesystem;

struct GameRun {
    int exitCode = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class AppRun : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "app-run-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    // Runs the game with `args`; `env` goes in front (e.g. "env -u DISPLAY").
    GameRun game(const std::vector<std::string>& args, const std::string& env = "") {
        std::string cmd = env + " " + quoted(BP_GAME_BINARY);
        for (const std::string& a : args) cmd += " " + quoted(a);
        cmd += " >" + quoted((dir / "out.txt").string()) + " 2>" + quoted((dir / "err.txt").string()) + " </dev/null";
        const int status = std::system(cmd.c_str());
        GameRun r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(dir / "out.txt");
        r.err = slurp(dir / "err.txt");
        return r;
    }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
};

TEST_F(AppRun, FilesThatAreNotFilesAreABadCommandLine) {
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case { std::vector<std::string> args; std::string says; };
    const Case cases[] = {
        // A folder once ran as a script with no expectations and passed.
        {{"--script", (dir / "folder").string()}, "--script " + (dir / "folder").string() + " is a folder"},
        {{"--headless", "--frames", "1", "--prefs", "/dev/null"}, "--prefs /dev/null is not a regular file"},
        {{"--headless", "--frames", "1", "--prefs", (dir / "pipe").string()}, "is not a regular file"},
        {{"--headless", "--frames", "1", "--prefs", (dir / "folder").string()}, "is a folder"},
    };
    for (const Case& c : cases) {
        const GameRun r = game(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.back() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: brightpath"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe")) << "never renamed";
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

// --show-fps puts the frame-time display up from the first frame; F3 still takes it down.
TEST_F(AppRun, ShowFpsStartsWithTheFrameTimeDisplayUp) {
    const std::string script = write("fps.bps",
                                     "load MainMenu\nframes 1\nexpect frameStats.shown == true\n"
                                     "expect frameStats.text contains \" fps\"\npress F3\nframes 2\n"
                                     "expect frameStats.shown == false\n");
    GameRun r = game({"--show-fps", "--script", script});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("3 passed, 0 failed"), std::string::npos) << r.out;
    r = game({"--script", script});
    EXPECT_EQ(r.exitCode, 1) << "without the option it starts hidden\n" << r.out;
}

// A script given a preferences file reports what happens to it as the game does, and a
// run whose progress could not be saved does not pass.
TEST_F(AppRun, ScriptsReportTheirPreferencesFileAsTheGameDoes) {
    const std::string script = write("writes.bps", "load MainMenu\nframes 2\nprefs set fromScript 5\nexpect prefs.fromScript == 5\n");

    const std::string corrupt = write("corrupt.json", "{\"version\": 1,\n \"ints\": {\"a\": 1,}}");
    GameRun r = game({"--script", script, "--prefs", corrupt});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("prefs: " + corrupt + " is not valid JSON (line 2)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("moved it to " + corrupt + ".corrupt-"), std::string::npos) << r.err;
    EXPECT_NE(slurp(corrupt).find("\"fromScript\": 5"), std::string::npos) << "the script's progress was saved";

    write("blocker", "a file where a folder should be");
    const std::string unsaveable = (dir / "blocker" / "prefs.json").string();
    r = game({"--script", script, "--prefs", unsaveable});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("prefs: could not save " + unsaveable), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 passed, 0 failed"), std::string::npos) << r.out;
}

// The player's own file behind a wrong mode or in place of a folder: the game says so,
// plays on, and leaves it exactly as it was.
TEST_F(AppRun, GameWithAnUnreadablePreferencesFileRunsAndLeavesItAlone) {
    const fs::path data = dir / "data";
    fs::create_directories(data / "brightpath" / "prefs.json");
    std::ofstream(data / "brightpath" / "prefs.json" / "inside") << "keep";
    const GameRun r = game({"--headless", "--frames", "10"}, "env XDG_DATA_HOME=" + quoted(data.string()));
    EXPECT_NE(r.err.find("is not a regular file; it is left as it is, and progress will not be saved"), std::string::npos)
        << r.err;
    EXPECT_EQ(slurp(data / "brightpath" / "prefs.json" / "inside"), "keep");
    // The run's own log file and its navigation meshes may stand beside it; nothing else may.
    for (const auto& entry : fs::directory_iterator(data / "brightpath")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "prefs.json" || name.starts_with("brightpath.log") || name == "navmesh-cache")
            << name << " was moved aside or written beside it";
    }
}

// The README promises that with no display the game says so and runs headless; SDL
// may still find a driver that draws into memory, which shows the player nothing.
TEST_F(AppRun, WithNoDisplayTheGameSaysItRunsHeadless) {
    const GameRun r = game({"--frames", "3", "--prefs", (dir / "p.json").string()},
                       "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace bp
