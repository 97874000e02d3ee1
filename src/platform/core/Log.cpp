#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/PrivateFiles.h"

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
    const std::filesystem::path p(path);
    if (p.has_parent_path())
        if (const int err = makePrivateFolders(p.parent_path())) {
            error = "log file " + path + ": cannot make its folder (" + std::strerror(err) + ")";
            return false;
        }
    // Only a regular file is replaced: what else stands at the name (a link, a folder,
    // a pipe) was put there by someone, and a link would take the log outside the folder.
    auto refuse = [&](const char* what) {
        error = "log file " + path + " is " + what + ", not a regular file; it is left as it is and this run keeps no log file";
        return false;
    };
    auto kindOf = [](mode_t mode) {
        return S_ISLNK(mode) ? "a link" : S_ISDIR(mode) ? "a folder" : S_ISFIFO(mode) ? "a pipe" : "a device or socket";
    };
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return refuse(kindOf(st.st_mode));
        ::rename(path.c_str(), (path + ".old").c_str());  // a failure only loses the old run's log
    } else if (errno != ENOENT) {
        error = "log file " + path + ": " + std::strerror(errno);
        return false;
    }
    // O_NOFOLLOW and the check after: whatever appeared at the name meanwhile is not written through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        if (errno == ELOOP) return refuse("a link");
        error = "log file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(kindOf(st.st_mode));
    }
    // The umask may have narrowed the mode; a file left by a run before may be wider.
    ::fchmod(fd, 0600);
    file_ = ::fdopen(fd, "w");
    if (!file_) {
        error = "log file " + path + ": " + std::strerror(errno);
        ::close(fd);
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
