/*
 * Turns the program's arguments into a CommandLine, or into an error sentence that the caller
 * prints with the usage text. Parsing takes two stages: a loop reads each word and checks its
 * value on its own, then a run of tests after the loop refuses combinations that don't go
 * together, so the order of options on the line doesn't matter. The parser never touches the disk;
 * checkFiles does that separately, on a command line that has already parsed. The log's path is
 * derived here too, so that the help text and the code opening the log agree on it.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "app/ScenarioDriver.h"
#include "platform/core/FrameClock.h"
#include "platform/core/Prefs.h"
#include <sys/stat.h>

namespace bp {

// The limits and defaults in this text are written by hand. A change to the FrameClock bounds, the
// window sizes or the level range needs the same change here and in the parser's error sentences.
std::string usageText() {
    return std::string("usage: brightpath [options]\n"
           "  --headless         run without a window, GPU or audio device\n"
           "  --fullscreen       open the window full screen\n"
           "  --window-size WxH  open the window W by H pixels (default 1280x720)\n"
           "  --scene NAME       start in scene NAME (default MainMenu)\n"
           "  --prefs PATH       keep the saved progress in PATH\n"
           "  --seed N           seed for the random numbers (default 1)\n"
           "  --frames N         run N frames, then quit\n"
           "  --fps N            frames a second of game time (10 to 1000, default 60): of\n"
           "                     --frames, --script and --autoplay runs; a played game is\n"
           "                     paced to it\n"
           "  --frame-jitter     with --frames, --script or --autoplay: each frame lasts\n"
           "                     between half and twice 1/fps, drawn from the seed\n"
           "  --script FILE      play a scenario script headless, print its results\n"
           "  --autoplay N|all   the autopilot taps its way from the main menu to level N\n"
           "                     (0: free roam) or all ten in a row and plays, headless;\n"
           "                     exit 0 when it wins\n"
           "  --window           with --script or --autoplay: play it in a window\n"
           "  --screenshot FILE  with --frames: write the last frame to FILE (PNG), then quit\n"
           "  --ads MODE         online (default) or offline: no advertisement becomes ready\n"
           "  --verbose          show every diagnostic line, not only warnings and errors\n"
           "  --show-fps         show the frame time, frame rate, draw calls and triangles\n"
           "                     in a corner from the start (F3 shows and hides it)\n"
           "  --help             show this text\n"
           "\n"
           "Saved progress: ") +
           Prefs::defaultPath() +
           "\n"
           "Log file:       " +
           logPathBeside(Prefs::defaultPath()) +
           "\n"
           "  (beside the file --prefs names when given; the run before is kept as .old)\n";
}

// Keeps the folder with its slash and swaps the file name: "saves/a.json" gives
// "saves/brightpath.log", while a bare "a.json" gives "brightpath.log" in the working folder. Two
// stores in one folder therefore share one log path.
std::string logPathBeside(const std::string& prefsPath) {
    const std::size_t slash = prefsPath.find_last_of('/');
    return (slash == std::string::npos ? std::string() : prefsPath.substr(0, slash + 1)) + "brightpath.log";
}

namespace {
// The whole text must be the number: "60x" stops from_chars before the end and fails, as do an
// empty text, a leading space or a plus sign. A number too large for T fails through ec. `out` may
// already be written when this returns false, as with "60x", so it counts only on true.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

// Looks only at what already exists: a path that stat can't reach passes, for a script too, and is
// left to whoever opens it. `st` is read only after a stat that succeeded, which the order of the
// && terms ensures.
bool checkFiles(const CommandLine& cl, std::string& error) {
    struct stat st {};
    // Through any link; a path that does not exist yet is a first run's file.
    if (!cl.prefsPath.empty() && ::stat(cl.prefsPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "--prefs " + cl.prefsPath + " is " + (S_ISDIR(st.st_mode) ? "a folder" : "not a regular file") +
                "; it must name the preferences file";
        return false;
    }
    // A pipe would keep the game waiting for a writer, a device giving bytes for ever.
    if (!cl.script.empty() && ::stat(cl.script.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "--script " + cl.script + " is " + (S_ISDIR(st.st_mode) ? "a folder" : "not a regular file") +
                "; it must name a scenario script";
        return false;
    }
    return true;
}

// Expects the arguments without the program's name, since the first word is already taken as an
// option. The first problem found ends the parse with `error` set.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    bool sceneGiven = false;
    std::vector<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option said twice would quietly keep the last; which one was meant is
        // the caller's to say.
        const std::string name = a == "-h" ? "--help" : a;
        if (std::find(given.begin(), given.end(), name) != given.end()) {
            error = name + " is given more than once";
            return std::nullopt;
        }
        given.push_back(name);
        // Takes the next word as the option's value and moves `i` onto it, so the loop doesn't
        // read it as an option. A word starting with "--" counts as a missing value: "--script
        // --window" is refused. A single dash passes, so "--frames -5" reaches the range check.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs " + what;
                return nullptr;
            }
            if (args[i + 1].empty()) {
                error = a + " needs " + what + ", not an empty word";
                return nullptr;
            }
            return &args[++i];
        };
        // Help doesn't cut the parse short: "--help --bogus" still fails on the second word.
        if (a == "--headless") cl.headless = true;
        else if (a == "--window") cl.window = true;
        else if (a == "--fullscreen") cl.fullscreen = true;
        else if (a == "--verbose") cl.verbose = true;
        else if (a == "--show-fps") cl.showFps = true;
        else if (a == "--help" || a == "-h") cl.help = true;
        else if (a == "--scene") {
            const std::string* v = value("a scene name");
            if (!v) return std::nullopt;
            // Refusing slashes and dots keeps out paths and file endings, such as "../Level" or
            // "Level.json".
            if (v->empty() || v->find_first_of("/\\.") != std::string::npos) {
                error = "--scene takes a plain scene name, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.scene = *v;
            // The scene has a default, so its value can't tell whether one was asked for; the
            // --autoplay check needs to know.
            sceneGiven = true;
        } else if (a == "--window-size") {
            const std::string* v = value("a size such as 1280x480");
            if (!v) return std::nullopt;
            // Small enough that every panel still fits, no larger than any screen we know.
            const std::size_t x = v->find('x');
            int w = 0, h = 0;
            // Splits at the first x, so "1280x480x2" leaves "480x2" as the height and fails. The
            // test for npos must come first, as the later terms use the position.
            if (x == std::string::npos || !parseNumber(v->substr(0, x), w) || !parseNumber(v->substr(x + 1), h) ||
                w < 320 || h < 240 || w > 16384 || h > 16384) {
                error = "--window-size takes WIDTHxHEIGHT in pixels, 320x240 to 16384x16384, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.windowWidth = w;
            cl.windowHeight = h;
        } else if (a == "--prefs") {
            const std::string* v = value("a file path");
            if (!v) return std::nullopt;
            if (v->empty()) { error = "--prefs needs a file path"; return std::nullopt; }
            cl.prefsPath = *v;
        } else if (a == "--seed") {
            const std::string* v = value("a whole number");
            if (!v) return std::nullopt;
            // No range test here: the type of cl.seed sets the limits through from_chars.
            if (!parseNumber(*v, cl.seed)) {
                error = "--seed takes a whole number from 0 to 4294967295, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return std::nullopt;
            long n = 0;
            // As many as a script's `frames` takes: a day at 60 frames a second.
            if (!parseNumber(*v, n) || n < 0 || n > ScenarioDriver::kMostFrames) {
                error = "--frames takes a whole number of frames from 0 to " + std::to_string(ScenarioDriver::kMostFrames) +
                        " (a day at 60 frames a second), not \"" + *v + "\"";
                return std::nullopt;
            }
            // Zero is a real count, distinct from no count: the game then ends before its first
            // frame.
            cl.frames = n;
        } else if (a == "--fps") {
            const std::string* v = value("a number of frames a second");
            if (!v) return std::nullopt;
            double fps = 0.0;
            // Written as a negated "within range" because from_chars accepts "nan", which fails
            // every comparison; testing for below or above would let it through.
            if (!parseNumber(*v, fps) || !(fps >= FrameClock::kLowestFps && fps <= FrameClock::kHighestFps)) {
                error = "--fps takes a number of frames a second from 10 to 1000, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.fps = fps;
            // Asking for the default rate still differs from not asking: a desktop game with a
            // window sleeps to hold the rate only when this is set.
            cl.fpsGiven = true;
        } else if (a == "--frame-jitter") {
            cl.frameJitter = true;
        } else if (a == "--script") {
            const std::string* v = value("a script file");
            if (!v) return std::nullopt;
            cl.script = *v;
        } else if (a == "--autoplay") {
            const std::string* v = value("a level number (0 to 10) or all");
            if (!v) return std::nullopt;
            int n = -1;
            if (*v == "all") {
                cl.autoplayAll = true;
                // "all" needs a level as well, because the presence of cl.autoplay is what marks
                // an autopilot run.
                n = 1;
            } else if (!parseNumber(*v, n) || n < 0 || n > 10) {
                error = "--autoplay takes a level from 1 to 10, 0 for free roam, or all; not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.autoplay = n;
        } else if (a == "--screenshot") {
            const std::string* v = value("a PNG file path");
            if (!v) return std::nullopt;
            cl.screenshot = *v;
        } else if (a == "--ads") {
            const std::string* v = value("online or offline");
            if (!v) return std::nullopt;
            if (*v != "online" && *v != "offline") {
                error = "--ads takes online or offline, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.adsOffline = *v == "offline";
        } else {
            // Values must be separate words, so "--fps=30" ends here.
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (cl.window && cl.script.empty() && !cl.autoplay) {
        error = "--window goes with --script or --autoplay";
        return std::nullopt;
    }
    if (cl.autoplay) {
        // The autopilot starts at the main menu and plays at --fps to its own end.
        const char* clash = !cl.script.empty() ? "--script" : cl.frames ? "--frames" : !cl.screenshot.empty() ? "--screenshot"
                          : sceneGiven ? "--scene" : nullptr;
        // Only the first clash is named: with both --frames and --scene given, the message speaks
        // of --frames.
        if (clash) {
            error = std::string("--autoplay and ") + clash + " exclude each other";
            return std::nullopt;
        }
    }
    if (!cl.screenshot.empty() && (!cl.frames || cl.headless || !cl.script.empty())) {
        error = "--screenshot needs --frames N, a window (no --headless) and no --script";
        return std::nullopt;
    }
    // Jitter shapes the steps of a set frame rate, and a freely played game has none, as it
    // measures its frames.
    if (cl.frameJitter && !cl.frames && cl.script.empty() && !cl.autoplay) {
        error = "--frame-jitter goes with --frames, --script or --autoplay (a played game follows the real clock)";
        return std::nullopt;
    }
    if (cl.window && cl.headless) {
        error = "--window and --headless exclude each other";
        return std::nullopt;
    }
    // Scripts and the autopilot run without a window unless --window is given, so full screen
    // would have nothing to act on.
    if (cl.fullscreen && (cl.headless || ((!cl.script.empty() || cl.autoplay) && !cl.window))) {
        error = cl.headless ? "--fullscreen and --headless exclude each other"
                            : "--fullscreen goes with a window: with --script or --autoplay, add --window";
        return std::nullopt;
    }
    return cl;
}

}  // namespace bp
