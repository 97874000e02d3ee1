// Log: the diagnostic lines the game writes. Kept in memory so tests and scenario
// scripts can ask what was said; the app also echoes them to standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bp {

class Log {
public:
    enum class Level { Info, Warning, Error };

    void write(std::string_view line) { add(Level::Info, line); }
    void warning(std::string_view line) { add(Level::Warning, line); }
    void error(std::string_view line) { add(Level::Error, line); }

    // Every line written since the last clear(), warnings and errors included,
    // without their level prefix.
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view line) const;
    void clear() { lines_.clear(); }

    void setEcho(bool echo) { echo_ = echo; }
    // Lines that start with `prefix` are echoed even while echo is off: a quiet run
    // (a scenario script) still shows what concerns the player's own files.
    void echoAlways(std::string prefix) { alwaysEchoed_.push_back(std::move(prefix)); }
    // Lines kept in memory at most; the oldest go first, so a long autopilot run
    // cannot grow without bound.
    void setCapacity(std::size_t lines) { capacity_ = lines; }

private:
    void add(Level level, std::string_view line);

    std::vector<std::string> lines_;
    std::size_t capacity_ = 100000;
    bool echo_ = false;
    std::vector<std::string> alwaysEchoed_;
};

}  // namespace bp
