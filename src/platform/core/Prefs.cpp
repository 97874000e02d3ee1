#include "platform/core/Prefs.h"

#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"
#include "platform/core/ScriptValues.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace bp {

namespace {

using json = nlohmann::json;
using Entries = std::map<std::string, Prefs::Entry, std::less<>>;

constexpr int kFormatVersion = 1;

std::string errorText(int err) { return std::strerror(err); }

std::string inQuotes(std::string_view key) { return "\"" + std::string(key) + "\""; }

// The line of the byte at `offset` (1-based, as the parser counts it).
int lineAt(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Fills `out` from the file's text; returns why the text was refused, or "" when it was taken.
std::string parseInto(const std::string& text, Entries& out) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // The byte is one past where the parser stopped.
        return "is not valid JSON (line " + std::to_string(lineAt(text, e.byte > 0 ? e.byte - 1 : 0)) + ")";
    } catch (const json::exception&) {
        return "is not valid JSON (a number beyond any double)";
    }
    if (!doc.is_object()) return "is not a JSON object";
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || *version != kFormatVersion)
        return "does not have \"version\": 1";

    if (const auto ints = doc.find("ints"); ints != doc.end()) {
        if (!ints->is_object()) return "has \"ints\" that is not an object";
        for (const auto& item : ints->items()) {
            const json& v = item.value();
            // nlohmann keeps non-negative numbers unsigned, so each sign is range-checked apart.
            const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT_MAX
                              : v.is_number_integer()
                                  ? v.get<std::int64_t>() >= INT_MIN && v.get<std::int64_t>() <= INT_MAX
                                  : false;
            if (!fits) return "has int " + inQuotes(item.key()) + " that is not a 32-bit integer";
            out[item.key()] = Prefs::Entry{Prefs::Kind::Int, v.get<int>(), 0.f};
        }
    }
    if (const auto floats = doc.find("floats"); floats != doc.end()) {
        if (!floats->is_object()) return "has \"floats\" that is not an object";
        for (const auto& item : floats->items()) {
            const json& v = item.value();
            // Checked before narrowing: a double beyond the float range has no float to become.
            const double d = v.is_number() ? v.get<double>() : NAN;
            if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
                return "has float " + inQuotes(item.key()) + " that is not a finite 32-bit number";
            if (out.count(item.key()) != 0) return "has " + inQuotes(item.key()) + " as both an int and a float";
            out[item.key()] = Prefs::Entry{Prefs::Kind::Float, 0, static_cast<float>(d)};
        }
    }
    return {};
}

std::string serialize(const Entries& entries) {
    json doc;
    doc["version"] = kFormatVersion;
    doc["ints"] = json::object();
    doc["floats"] = json::object();
    for (const auto& [key, entry] : entries) {
        // Widened to double, whose shortest round-trip text still names exactly this float.
        if (entry.kind == Prefs::Kind::Int)
            doc["ints"][key] = entry.i;
        else
            doc["floats"][key] = static_cast<double>(entry.f);
    }
    return doc.dump(2) + "\n";
}

// JSON text must be UTF-8; a key that is not could never be saved, so it is caught on the way in
// by the same encoder that save() uses.
bool isWritableKey(std::string_view key) {
    try {
        (void)json(std::string(key)).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

bool sameEntry(const Prefs::Entry& a, const Prefs::Entry& b) {
    // Bits, not ==, so that 0.0 over -0.0 still counts as a change worth saving.
    return a.kind == b.kind && a.i == b.i && std::bit_cast<std::uint32_t>(a.f) == std::bit_cast<std::uint32_t>(b.f);
}

// Where a save really lands: a link at the path is followed to the file it names, so
// the player's own link (into a synced folder, say) survives every save. Returns ""
// with `err` set when the links loop.
std::string followLinks(const std::string& path, int& err) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        // Some file systems report no size for a link; PATH_MAX bytes hold any target.
        std::string target(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{4097}, '\0');
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            err = n < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        target.resize(static_cast<std::size_t>(n));
        if (target.empty()) {
            err = ENOENT;
            return {};
        }
        if (target.front() == '/') {
            p = target;
        } else {
            const std::filesystem::path parent = std::filesystem::path(p).parent_path();
            p = (parent.empty() ? std::filesystem::path(target) : parent / target).string();
        }
    }
    err = ELOOP;
    return {};
}

// A process killed in the middle of a save leaves "<file>.tmp-<pid>" beside the file.
// Those of processes that are gone are removed; a live one may be saving right now.
void removeLeftoverTemps(const std::string& file) {
    const std::filesystem::path target(file);
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string prefix = target.filename().string() + ".tmp-";
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // Our own pid is a process before us that had it: we have not saved yet.
        const bool alive = pid != ::getpid() && pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
        struct stat st {};
        if (alive || ::lstat(it->path().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        ::unlink(it->path().c_str());
    }
}

}  // namespace

Prefs::Prefs() = default;

Prefs::Prefs(std::string path, Log* log) : path_(std::move(path)), log_(log) {
    if (!path_.empty()) load();
}

void Prefs::load() {
    int err = 0;
    const std::string file = followLinks(path_, err);
    if (file.empty()) {
        refuseFile("cannot be followed to a file (" + errorText(err) + ")");
        return;
    }
    removeLeftoverTemps(file);
    // Looked at before it is opened: opening a pipe waits for a writer, a device may
    // give bytes without end, and neither is a file we may rename or replace.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;  // a first run
        refuseFile("cannot be read (" + errorText(errno) + ")");
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        refuseFile("is not a regular file");
        return;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
        refuseFile("is larger than " + std::to_string(kMaxFileBytes >> 10) + " KiB, far beyond any preferences file");
        return;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return;  // removed meanwhile
        refuseFile("cannot be read (" + errorText(errno) + ")");
        return;
    }
    std::string text;
    std::string readError;
    // fstat again: the path may have been swapped for something else since.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) readError = "is not a regular file";
    char buffer[8192];
    while (readError.empty()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > kMaxFileBytes) readError = "grew beyond " + std::to_string(kMaxFileBytes >> 10) + " KiB while it was read";
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            readError = "cannot be read (" + errorText(errno) + ")";
        }
    }
    ::close(fd);
    if (!readError.empty()) {
        refuseFile(readError);
        return;
    }
    // Only a file that was read whole and is not a preferences file is set aside.
    Entries loaded;
    if (const std::string why = parseInto(text, loaded); !why.empty()) {
        moveAside(file, why);
        return;
    }
    entries_ = std::move(loaded);
}

void Prefs::refuseFile(const std::string& reason) {
    refusedFile_ = reason;
    if (log_)
        log_->error("prefs: " + path_ + " " + reason + "; it is left as it is, and progress will not be saved");
}

bool Prefs::moveAside(const std::string& file, std::string_view reason) {
    const std::string base = file + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string target = base;
    // An earlier bad file moved aside in the same second must not be overwritten.
    struct stat st {};
    for (int n = 2; ::lstat(target.c_str(), &st) == 0; ++n) target = base + "-" + std::to_string(n);

    if (::rename(file.c_str(), target.c_str()) != 0) {
        const int err = errno;
        if (err == ENOENT) {  // someone removed it meanwhile; nothing is left to keep
            unreadFile_ = false;
            return true;
        }
        unreadFile_ = true;
        if (log_)
            log_->error("prefs: " + file + " " + std::string(reason) + ", and moving it to " + target +
                        " failed (" + errorText(err) + "); it will not be saved over");
        return false;
    }
    unreadFile_ = false;
    if (log_)
        log_->warning("prefs: " + file + " " + std::string(reason) + "; moved it to " + target +
                      " and started with empty preferences");
    return true;
}

int Prefs::getInt(std::string_view key, int defaultValue) const {
    const Entry* entry = find(key);
    return entry && entry->kind == Kind::Int ? entry->i : defaultValue;
}

float Prefs::getFloat(std::string_view key, float defaultValue) const {
    const Entry* entry = find(key);
    return entry && entry->kind == Kind::Float ? entry->f : defaultValue;
}

void Prefs::setInt(std::string_view key, int value) { set(key, Entry{Kind::Int, value, 0.f}); }

void Prefs::setFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        // JSON has no NaN or infinity; storing one would make the next load discard the whole file.
        if (log_) log_->warning("prefs: refused to store a non-finite float under " + inQuotes(key));
        return;
    }
    set(key, Entry{Kind::Float, 0, value});
}

void Prefs::set(std::string_view key, Entry entry) {
    if (const auto it = entries_.find(key); it != entries_.end()) {
        if (sameEntry(it->second, entry)) return;
        it->second = entry;
    } else {
        if (!isWritableKey(key)) {
            if (log_) log_->warning("prefs: refused a key that is not valid UTF-8");
            return;
        }
        entries_.emplace(std::string(key), entry);
    }
    dirty_ = true;
}

bool Prefs::hasKey(std::string_view key) const { return find(key) != nullptr; }

void Prefs::deleteKey(std::string_view key) {
    if (const auto it = entries_.find(key); it != entries_.end()) {
        entries_.erase(it);
        dirty_ = true;
    }
}

void Prefs::deleteAll() {
    if (entries_.empty()) return;
    entries_.clear();
    dirty_ = true;
}

const Prefs::Entry* Prefs::find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> Prefs::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) out.push_back(key);
    return out;
}

bool Prefs::failSave(const std::string& what, int err, const std::string& tmp) {
    if (!tmp.empty()) ::unlink(tmp.c_str());
    if (log_) log_->error("prefs: could not save " + path_ + ": " + what + " (" + errorText(err) + ")");
    return false;
}

bool Prefs::save() {
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    if (!refusedFile_.empty()) {
        if (log_) log_->error("prefs: did not save " + path_ + ": it " + refusedFile_ + " at start, so it is left as it is");
        return false;
    }
    int linkErr = 0;
    const std::string target = followLinks(path_, linkErr);
    if (target.empty()) return failSave("cannot follow its links", linkErr, {});
    if (unreadFile_ && !moveAside(target, "could not be loaded")) return false;

    const std::string text = serialize(entries_);
    const std::filesystem::path file(target);
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (const int err = makePrivateFolders(dir)) return failSave("cannot create folder " + dir.string(), err, {});

    const std::string tmp = target + ".tmp-" + std::to_string(::getpid());
    // A file of that name was left by a killed process that had our pid. Removing it and then
    // insisting on a fresh file, never opened through a link, means we never write through a
    // link planted there.
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return failSave("cannot create " + tmp, errno, {});
    // The umask may have narrowed the mode; the game itself must still be able to read it back.
    if (::fchmod(fd, 0600) != 0 || !writeAll(fd, text) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return failSave("cannot write " + tmp, err, tmp);
    }
    if (::close(fd) != 0) return failSave("cannot write " + tmp, errno, tmp);
    if (::rename(tmp.c_str(), target.c_str()) != 0) return failSave("cannot replace it with " + tmp, errno, tmp);

    // Until the folder is flushed the rename itself can be lost to a power cut. Some file
    // systems cannot flush a folder at all (EINVAL); nothing more can be done on those.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return failSave("new file in place but cannot open folder to flush it", errno, {});
    const int flushed = ::fsync(dirFd);
    const int err = errno;
    ::close(dirFd);
    if (flushed != 0 && err != EINVAL && err != ENOTSUP)
        return failSave("new file in place but cannot flush folder", err, {});
#ifdef __EMSCRIPTEN__
    // In a page the folder is a copy in memory of the browser's storage: the page
    // commits it there, and says on screen when the browser refuses.
    EM_ASM({ if (Module.bpPersist) Module.bpPersist(); });
#endif

    dirty_ = false;
    return true;
}

PrefsLock::Result PrefsLock::take(const std::string& prefsPath, std::unique_ptr<PrefsLock>& lock, std::string& message) {
    lock.reset();
    int linkErr = 0;
    std::string file = followLinks(prefsPath, linkErr);
    if (file.empty()) file = prefsPath;  // links that loop: the store refuses them itself
    const std::string path = file + ".lock";
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (!dir.empty())
        if (const int err = makePrivateFolders(dir)) {
            message = "cannot make the folder of " + path + " (" + errorText(err) + ")";
            return Result::Unavailable;
        }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        message = "cannot open " + path + " (" + errorText(errno) + ")";
        return Result::Unavailable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        message = path + " is not a regular file";
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            message = "cannot lock " + path + " (" + errorText(err) + ")";
            return Result::Unavailable;
        }
        // The holder wrote its pid there once it had the lock (it may not have yet).
        char text[24] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        ::close(fd);
        const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
        message = "the saved progress in " + file + " is in use by another running game" +
                  (pid > 0 ? " (process " + std::to_string(pid) + ")" : std::string()) + ", locked through " + path;
        return Result::HeldElsewhere;
    }
    // Who holds it, for the message a second game gives. Should this fail the lock holds
    // all the same; only that message loses the process id.
    const std::string pid = std::to_string(::getpid()) + "\n";
    const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    (void)noted;
    lock.reset(new PrefsLock(fd));
    return Result::Taken;
}

PrefsLock::~PrefsLock() { ::close(fd_); }

std::string Prefs::defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/brightpath/prefs.json";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/brightpath/prefs.json";
    return "./prefs.json";
}

void Prefs::publishScriptValues(ScriptValues& values) {
    values.addPrefix("prefs.", [this](std::string_view key, Value& out, std::string&) {
        const Entry* e = find(key);
        out = !e ? Value() : e->kind == Kind::Int ? Value(e->i) : Value(e->f);
        return true;
    });
}

}  // namespace bp
