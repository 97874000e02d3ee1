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
    return std::any_of(spans_.begin(), spans_.end(), [&](const Span& s) { return at(s) == line; });
}

std::vector<std::string> Log::lines() const {
    std::vector<std::string> out;
    out.reserve(spans_.size());
    for (const Span& s : spans_) out.emplace_back(at(s));
    return out;
}

void Log::clear() {
    spans_.clear();
    text_.clear();
}

void Log::writeJoined(std::initializer_list<std::string_view> parts) {
    char joined[1024];
    std::size_t n = 0;
    for (std::string_view p : parts) {
        if (n + p.size() > sizeof joined) {
            // Too long for the stack: the rare line pays for a string.
            std::string whole;
            for (std::string_view q : parts) whole += q;
            add(Level::Info, whole);
            return;
        }
        std::memcpy(joined + n, p.data(), p.size());
        n += p.size();
    }
    add(Level::Info, std::string_view(joined, n));
}

// The buffers are sized once, on the first line, and never grow after: the lines
// that no longer fit push the older half out.
void Log::keep(std::string_view line) {
    if (text_.capacity() < kMemoryBytes) {
        text_.reserve(kMemoryBytes);
        spans_.reserve(kMemoryLines);
    }
    line = line.substr(0, kMemoryBytes / 2);
    while (!spans_.empty() && (spans_.size() >= kMemoryLines || text_.size() + line.size() > kMemoryBytes)) dropOlderHalf();
    spans_.push_back(Span{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(line.size())});
    text_.insert(text_.end(), line.begin(), line.end());
}

void Log::dropOlderHalf() {
    const std::size_t gone = (spans_.size() + 1) / 2;
    const std::uint32_t from = gone < spans_.size() ? spans_[gone].begin : static_cast<std::uint32_t>(text_.size());
    text_.erase(text_.begin(), text_.begin() + from);
    spans_.erase(spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(gone));
    for (Span& s : spans_) s.begin -= from;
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
    if (!spans_.empty() && at(spans_.back()) == line) return;
    keep(line);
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
    keep(line);
}

}  // namespace bp
