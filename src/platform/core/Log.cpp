#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace bp {

bool Log::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void Log::add(Level level, std::string_view line) {
    const bool echo = echo_ || std::any_of(alwaysEchoed_.begin(), alwaysEchoed_.end(),
                                           [&](const std::string& p) { return line.starts_with(p); });
    if (echo) {
        const char* prefix = level == Level::Warning ? "warning: " : level == Level::Error ? "error: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    }
    if (lines_.size() >= capacity_ && !lines_.empty()) lines_.erase(lines_.begin(), lines_.begin() + lines_.size() / 2);
    lines_.emplace_back(line);
}

}  // namespace bp
