// The game binary as a player or a test script starts it: what it says and how it
// exits when the files it is given are not what they should be.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

// A script that is no regular file is refused as a scene file is: a pipe nobody writes
// to once kept the game waiting for ever, and a device never stops giving bytes.
TEST_F(AppRun, AScriptThatIsNotARegularFileIsRefusedUnread) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const std::string& path : {(dir / "pipe").string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        // The timeout turns a wait for a writer into a failure instead of a hung test.
        const GameRun r = game({"--script", path}, "timeout 30");
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("--script " + path + " is not a regular file"), std::string::npos) << r.err;
    }
}

// What parseCommandLine refuses reaches the player as a usage error: exit 2, the
// reason, the usage.
TEST_F(AppRun, ABadCommandLineExitsTwoWithTheReasonAndTheUsage) {
    const std::string script = write("s.bps", "print 1\n");
    struct Case { std::vector<std::string> args; const char* says; };
    const Case cases[] = {
        {{"--script", ""}, "--script needs a script file"},
        {{"--frames", "3", "--screenshot", ""}, "--screenshot needs a PNG file path"},
        {{"--script", script, "--script", script}, "--script is given more than once"},
        {{"--headless", "--frames", "9223372036854775807"}, "--frames takes a whole number of frames from 0 to 5184000"},
        {{"--fullscreen", "--headless", "--frames", "1"}, "--fullscreen and --headless exclude each other"},
    };
    for (const Case& c : cases) {
        const GameRun r = game(c.args, "timeout 30");
        EXPECT_EQ(r.exitCode, 2) << c.says << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: brightpath"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "the game did not start";
    }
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
        EXPECT_TRUE(name == "prefs.json" || name == "prefs.json.lock" || name.starts_with("brightpath.log") ||
                    name == "navmesh-cache")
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

// A game left running on the store (the desktop game, headless here): started in the
// background, ready once its log says its first frame was shown, stopped as a player's
// session ends (SIGTERM, an orderly quit that saves).
class RunningGame {
public:
    RunningGame(const std::vector<std::string>& args, const fs::path& dir) : log_(dir / "brightpath.log") {
        std::vector<std::string> all{BP_GAME_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_addopen(&io, 1, (dir / "first-out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&io, 2, (dir / "first-err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, argv[0], &io, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&io);
    }
    ~RunningGame() {
        if (pid_ > 0) stop();
    }
    // Process start-up is not game time: this waits on the process, as long as a loaded
    // machine needs.
    bool waitUntilPlaying() const {
        for (int i = 0; i < 1200 && pid_ > 0; ++i) {
            if (slurp(log_).find("first frame shown") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    int stop() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid() const { return pid_; }

private:
    fs::path log_;
    pid_t pid_ = -1;
};

// Two games on one preferences file once lost one's progress to the other's saves
// without a word. The second game (or a script given that store) now says the store
// is in use and stops before it touches anything of it, the log included; a script
// with a store of its own runs beside the game as before.
TEST_F(AppRun, ASecondGameOnTheSameStoreRefusesToStart) {
    const fs::path prefs = dir / "prefs.json";
    RunningGame first({"--headless", "--prefs", prefs.string()}, dir);
    ASSERT_GT(first.pid(), 0);
    ASSERT_TRUE(first.waitUntilPlaying()) << slurp(dir / "first-err.txt");
    const std::string firstLog = slurp(dir / "brightpath.log");

    const std::string script = write("writes.bps", "load MainMenu\nframes 2\nprefs set fromScript 5\nexpect prefs.fromScript == 5\n");
    struct Second { std::vector<std::string> args; int exitCode; };
    const Second seconds[] = {
        {{"--headless", "--frames", "3", "--prefs", prefs.string()}, 1},
        {{"--script", script, "--prefs", prefs.string()}, 1},
        {{"--autoplay", "1", "--prefs", prefs.string()}, 1},
        {{"--script", script, "--prefs", (dir / "own.json").string()}, 0},
    };
    for (const Second& c : seconds) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const GameRun r = game(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.exitCode == 0) continue;
        EXPECT_NE(r.err.find("the saved progress in " + prefs.string() + " is in use by another running game (process " +
                             std::to_string(first.pid()) + ")"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(slurp(dir / "brightpath.log"), firstLog) << "the first game's log is its own";
        EXPECT_FALSE(fs::exists(dir / "brightpath.log.old"));
    }
    EXPECT_EQ(first.stop(), 0) << slurp(dir / "first-err.txt");
    EXPECT_NE(slurp(prefs).find("unlockedLevels"), std::string::npos) << "the first game kept its progress";
    EXPECT_EQ(slurp(prefs).find("fromScript"), std::string::npos);
    // Once it has gone the store is free again.
    EXPECT_EQ(game({"--script", script, "--prefs", prefs.string()}).exitCode, 0);
    EXPECT_NE(slurp(prefs).find("fromScript"), std::string::npos);
}

// A log path that is not a regular file is refused once on the terminal, left as it
// is, and the game plays on without a log; the link's target is never written.
TEST_F(AppRun, ALogThatIsALinkIsRefusedOnceAndNotWrittenThrough) {
    const fs::path data = dir / "data" / "brightpath";
    fs::create_directories(data);
    const std::string outside = write("outside.txt", "the player's own file\n");
    fs::create_symlink(outside, data / "brightpath.log");
    fs::create_directory(data / "brightpath.log.old");
    std::ofstream(data / "brightpath.log.old" / "full") << "so the log cannot be moved aside";
    const GameRun r = game({"--headless", "--frames", "10"}, "env XDG_DATA_HOME=" + quoted((dir / "data").string()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string says = "log file " + (data / "brightpath.log").string() + " is a link, not a regular file";
    const std::size_t at = r.err.find(says);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(says, at + 1), std::string::npos) << "said once\n" << r.err;
    EXPECT_EQ(slurp(outside), "the player's own file\n");
    EXPECT_TRUE(fs::is_symlink(data / "brightpath.log"));
}

}  // namespace
}  // namespace bp
