// Log: the diagnostic lines the game writes, each at a level. A line goes to up to
// three places:
//   memory    every line since the last clear(), for tests and scenario scripts
//             (`expect log`), without its level
//   file      every line with its level, while a file is open (the app keeps
//             brightpath.log beside the preferences)
//   terminal  lines at or above a level, while a stream is given (the app: warnings
//             and errors on standard error, everything with --verbose)
// Lines are rare (loads, mistakes in scene data, devices missing, a component's
// event), never every frame's work; the file is flushed line by line, so it is whole
// after a crash. Memory keeps the lines' text end to end in one buffer sized on the
// first line, so a line written in a running frame (an event's) allocates nothing
// when it is made with writeJoined; when the buffer or the line count is full, the
// older half of the lines goes.
// A trace line is the exception: a state a component reports every frame, for
// scripts to read. It goes to memory only, never to the file or the terminal (not
// even with --verbose), and a trace line equal to the last line in memory is not
// kept again, so saying the same thing each frame costs a comparison.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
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
    // An info line made of `parts` end to end, joined on the stack rather than in a
    // string on the heap.
    void writeJoined(std::initializer_list<std::string_view> parts);
    // Memory only, and once while it repeats (see above).
    void trace(std::string_view line);

    // Every line written since the last clear() (or kept when older ones went),
    // warnings and errors included, without their level prefix; a copy.
    std::vector<std::string> lines() const;
    bool contains(std::string_view line) const;
    void clear();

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
    // Memory's bounds, so a long autopilot run cannot grow without bound.
    static constexpr std::size_t kMemoryBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMemoryLines = 32768;

private:
    struct Span {
        std::uint32_t begin, size;
    };
    void add(Level level, std::string_view line);
    void keep(std::string_view line);
    void dropOlderHalf();
    std::string_view at(const Span& s) const { return {text_.data() + s.begin, s.size}; }

    std::vector<char> text_;
    std::vector<Span> spans_;
    std::FILE* echo_ = nullptr;
    Level echoMinimum_ = Level::Warning;
    std::FILE* file_ = nullptr;
    std::string filePath_;
    std::vector<std::string> alwaysEchoed_;
};

}  // namespace bp
