// Log: the diagnostic lines the game writes, each at a level. A line goes to up to
// three places:
//   memory    every line since the last clear(), for tests and scenario scripts
//             (`expect log`), without its level
//   file      every line with its level, while a file is open (the app keeps
//             brightpath.log beside the preferences)
//   terminal  lines at or above a level, while a stream is given (the app: warnings
//             and errors on standard error, everything with --verbose)
// Lines are rare (loads, mistakes in scene data, devices missing), never a steady
// frame's work; the file is flushed line by line, so it is whole after a crash.
// A trace line is the exception: a state a component reports every frame, for
// scripts to read. It goes to memory only, never to the file or the terminal (not
// even with --verbose), and a trace line equal to the last line in memory is not
// kept again, so saying the same thing each frame costs a comparison.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

class Log {
public:
    enum class Level { Info, Warning, Error };

    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void write(std::string_view line) { add(Level::Info, line); }
    void warning(std::string_view line) { add(Level::Warning, line); }
    void error(std::string_view line) { add(Level::Error, line); }
    // Memory only, and once while it repeats (see above).
    void trace(std::string_view line);

    // Every line written since the last clear(), warnings and errors included,
    // without their level prefix.
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view line) const;
    void clear() { lines_.clear(); }

    // Lines at `minimum` or above also go to `stream` ("warning: ..." and "error: "
    // prefixed); null sends none.
    void echoTo(std::FILE* stream, Level minimum = Level::Warning);
    // Every line from now on also goes to the file at `path` (mode 0600), which
    // starts empty; what an earlier run left there is kept as PATH.old (one run
    // back), so a player can still send the log of the run that went wrong. Missing
    // folders are made, 0700. Anything but a regular file at `path` (a link, dangling
    // or not, a folder, a pipe) is refused and left as it is: the log is never
    // written through a link, so never outside its folder. On failure no file is
    // written and `error` says why.
    bool openFile(const std::string& path, std::string& error);
    void closeFile();
    const std::string& filePath() const { return filePath_; }

    // Lines that start with `prefix` reach the echo stream (stderr when none is set)
    // whatever their level: a quiet run (a scenario script) still shows what concerns
    // the player's own files.
    void echoAlways(std::string prefix) { alwaysEchoed_.push_back(std::move(prefix)); }
    // Lines kept in memory at most; the oldest go first, so a long autopilot run
    // cannot grow without bound.
    void setCapacity(std::size_t lines) { capacity_ = lines; }

private:
    void add(Level level, std::string_view line);

    std::vector<std::string> lines_;
    std::size_t capacity_ = 100000;
    std::FILE* echo_ = nullptr;
    Level echoMinimum_ = Level::Warning;
    std::FILE* file_ = nullptr;
    std::string filePath_;
    std::vector<std::string> alwaysEchoed_;
};

}  // namespace bp
