#include "platform/core/PrivateFiles.h"

#include <cerrno>
#include <charconv>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bp {

int makePrivateFolders(const std::filesystem::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT) return errno;
    const std::filesystem::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir)
        if (const int err = makePrivateFolders(parent)) return err;
    if (::mkdir(dir.c_str(), 0700) == 0) {
        // The umask may have narrowed the mode, and a folder we cannot write into is no use.
        return ::chmod(dir.c_str(), 0700) == 0 ? 0 : errno;
    }
    return errno == EEXIST ? 0 : errno;
}

int createFreshFile(const std::string& stem, std::string& path) {
    // Numbered within the process, so two writers in one process never meet either.
    static unsigned next = 0;
    const std::string prefix = stem + "-" + std::to_string(::getpid()) + "-";
    for (int tries = 0; tries < 100; ++tries) {
        path = prefix + std::to_string(next++);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The umask may have narrowed the mode; the game must still read it back.
            if (::fchmod(fd, 0600) != 0) {
                const int err = errno;
                ::close(fd);
                ::unlink(path.c_str());
                errno = err;
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int replaceFile(const std::string& target, std::string_view bytes) {
    std::string temp;
    const int fd = createFreshFile(target + ".new", temp);
    if (fd < 0) return errno;
    const bool written = writeAll(fd, bytes);
    int err = errno;
    if (::close(fd) != 0 && written) err = errno;
    else if (written) err = 0;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(temp.c_str());
    return err;
}

bool isLeftoverOfEndedWrite(std::string_view name, std::string_view stem) {
    if (name.size() <= stem.size() + 1 || name.substr(0, stem.size()) != stem || name[stem.size()] != '-') return false;
    const std::string_view rest = name.substr(stem.size() + 1);
    long pid = 0, n = 0;
    const char* last = rest.data() + rest.size();
    const auto [dash, ec] = std::from_chars(rest.data(), last, pid);
    if (ec != std::errc() || dash == rest.data() || dash == last || *dash != '-' || pid <= 0) return false;
    const auto [end, ec2] = std::from_chars(dash + 1, last, n);
    if (ec2 != std::errc() || end != last || end == dash + 1) return false;
    // This process writes one file at a time and cleans up after it, so a file of its
    // own pid is a process's before it that had the pid.
    if (pid == ::getpid()) return true;
    return !(::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace bp
