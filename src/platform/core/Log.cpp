#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace bp {

namespace {

const char* prefixOf(Log::Level level) {
    switch (level) {
        case Log::Level::Warning: return "warning: ";
        case Log::Level::Error: return "error: ";
        case Log::Level::Info: break;
    }
    return "";
}

}  // namespace

Log::~Log() { closeFile(); }

bool Log::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void Log::echoTo(std::FILE* stream, Level minimum) {
    echo_ = stream;
    echoMinimum_ = minimum;
}

bool Log::openFile(const std::string& path, std::string& error) {
    closeFile();
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    if (ec) {
        error = "log file " + path + ": cannot make its folder (" + ec.message() + ")";
        return false;
    }
    if (fs::exists(p, ec)) fs::rename(p, fs::path(path + ".old"), ec);  // a failure only loses the old run's log
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "log file " + path + ": " + std::strerror(errno);
        return false;
    }
    filePath_ = path;
    char when[32] = "";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", local);
    std::fprintf(file_, "brightpath log, started %s\n", when);
    std::fflush(file_);
    return true;
}

void Log::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    filePath_.clear();
}

void Log::trace(std::string_view line) {
    if (!lines_.empty() && lines_.back() == line) return;
    if (lines_.size() >= capacity_) lines_.erase(lines_.begin(), lines_.begin() + lines_.size() / 2);
    lines_.emplace_back(line);
}

void Log::add(Level level, std::string_view line) {
    const int n = static_cast<int>(line.size());
    const bool always = std::any_of(alwaysEchoed_.begin(), alwaysEchoed_.end(),
                                    [&](const std::string& p) { return line.starts_with(p); });
    if ((echo_ && level >= echoMinimum_) || always)
        std::fprintf(echo_ ? echo_ : stderr, "%s%.*s\n", prefixOf(level), n, line.data());
    if (file_) {
        std::fprintf(file_, "%s%.*s\n", level == Level::Info ? "info: " : prefixOf(level), n, line.data());
        std::fflush(file_);
    }
    if (lines_.size() >= capacity_ && !lines_.empty()) lines_.erase(lines_.begin(), lines_.begin() + lines_.size() / 2);
    lines_.emplace_back(line);
}

}  // namespace bp
