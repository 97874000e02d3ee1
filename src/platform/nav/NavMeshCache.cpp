#include "platform/nav/NavMeshCache.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/PrivateFiles.h"

namespace bp {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'B', 'P', 'N', 'A', 'V', 'M', 'S', 'H'};
// magic, version, key, content length, content hash
constexpr std::size_t kHeaderBytes = sizeof kMagic + 4 + 8 + 8 + 8;
// Larger than any mesh this game bakes by far; a bigger file is not ours.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

// FNV-1a, 64 bits: fast, and plenty to tell one scene's geometry from another's.
struct Fnv {
    std::uint64_t h = 14695981039346656037ull;
    // The running hash carries over between calls, so the order of the adds matters but not how
    // the bytes are split among them.
    void add(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void add(float f) {
        if (f == 0.f) f = 0.f;  // -0 and +0 bake the same
        add(&f, sizeof f);
    }
};

template <class T>
void putLe(std::vector<std::uint8_t>& out, T v) {
    // Lowest byte first on any machine: the 32-bit version 2 goes out as 02 00 00 00.
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

template <class T>
T getLe(const std::uint8_t* p) {
    T v = 0;
    // The cast comes before the shift because a byte promoted to int could not be shifted far
    // enough for a 64-bit value.
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(p[i]) << (8 * i);
    return v;
}

}  // namespace

// Box order counts: the same boxes listed in another order give another key, and so a new bake.
std::uint64_t NavMeshCache::keyFor(const std::vector<NavBox>& boxes, const NavBakeSettings& settings) {
    Fnv f;
    const std::uint32_t version = kFormatVersion;
    f.add(&version, sizeof version);
    for (float v : {settings.agentRadius, settings.agentHeight, settings.maxClimb, settings.maxSlope, settings.cellSize}) f.add(v);
    const std::uint64_t count = boxes.size();
    f.add(&count, sizeof count);
    for (const NavBox& b : boxes) {
        for (float v : {b.center.x, b.center.y, b.center.z, b.halfExtents.x, b.halfExtents.y, b.halfExtents.z, b.rotation.w,
                        b.rotation.x, b.rotation.y, b.rotation.z})
            f.add(v);
        // Fields are added one by one, since hashing a whole NavBox would take in padding bytes
        // with unspecified values.
        const std::uint8_t walkable = b.walkable ? 1 : 0;
        f.add(&walkable, 1);
    }
    return f.h;
}

std::string NavMeshCache::pathFor(std::uint64_t key) const {
    char name[32];
    // Sixteen hex digits, the extension and the terminator take 25 of the 32 chars. prune finds
    // files by this extension.
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return (fs::path(folder_) / name).string();
}


namespace {

// The keys of the meshes in the folder, most recently used first, one a line in hex.
// Pruning goes by this rather than by the files' dates, which say nothing to be relied
// on (a clock set wrong, a folder copied from elsewhere).
constexpr char kUseRecord[] = "use-order";
constexpr std::size_t kMaxRecordBytes = 64u << 10;
// Keys remembered beyond those kept: a mesh the player deleted does not push out one
// still there.
constexpr std::size_t kRecordedKeys = NavMeshCache::kMaxFiles * 4;

enum class ReadResult { Read, Missing, NotAFile, TooLarge, Failed };

// A whole file of at most `limit` bytes, never read through a link at its name.
ReadResult readPlainFile(const std::string& path, std::uintmax_t limit, std::vector<std::uint8_t>& out) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    if (!S_ISREG(st.st_mode)) return ReadResult::NotAFile;
    if (static_cast<std::uintmax_t>(st.st_size) > limit) return ReadResult::TooLarge;
    // O_NONBLOCK: should it have become a pipe meanwhile, the open does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ELOOP ? ReadResult::NotAFile : ReadResult::Failed;
    ReadResult result = ReadResult::Read;
    if (::fstat(fd, &st) != 0) result = ReadResult::Failed;
    else if (!S_ISREG(st.st_mode)) result = ReadResult::NotAFile;
    else if (static_cast<std::uintmax_t>(st.st_size) > limit) result = ReadResult::TooLarge;
    out.clear();
    if (result == ReadResult::Read) {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // Shorter than it said: cut meanwhile, and no file to trust.
        if (got != out.size()) result = ReadResult::Failed;
    }
    ::close(fd);
    return result;
}

bool isKeyName(const std::string& name) {
    return name.size() == 16 + std::strlen(".navmesh") && name.ends_with(".navmesh") &&
           std::all_of(name.begin(), name.begin() + 16, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string keyText(std::uint64_t key) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(key));
    return text;
}

}  // namespace

NavMeshCache::Lookup NavMeshCache::load(std::uint64_t key, NavMesh& mesh, std::string& why) const {
    if (!enabled()) return Lookup::Missing;
    const std::string path = pathFor(key);
    auto reject = [&](const std::string& reason) {
        why = path + ": " + reason;
        mesh.clear();
        // A link is removed, never what it names.
        std::error_code ignored;
        fs::remove(path, ignored);
        return Lookup::Rejected;
    };
    std::vector<std::uint8_t> bytes;
    switch (readPlainFile(path, kMaxFileBytes, bytes)) {
        case ReadResult::Missing: return Lookup::Missing;
        case ReadResult::NotAFile: return reject("not a regular file");
        case ReadResult::TooLarge: return reject("not the size of a cached mesh");
        case ReadResult::Failed: return reject("cannot be read");
        case ReadResult::Read: break;
    }
    if (bytes.size() < kHeaderBytes) return reject("not the size of a cached mesh");
    const std::uint8_t* p = bytes.data();
    if (std::memcmp(p, kMagic, sizeof kMagic) != 0) return reject("not a cached navigation mesh");
    p += sizeof kMagic;
    if (getLe<std::uint32_t>(p) != kFormatVersion) return reject("written by another version of the game");
    p += 4;
    if (getLe<std::uint64_t>(p) != key) return reject("made for other geometry");
    p += 8;
    const std::uint64_t length = getLe<std::uint64_t>(p);
    p += 8;
    const std::uint64_t hash = getLe<std::uint64_t>(p);
    p += 8;
    if (length != bytes.size() - kHeaderBytes) return reject("cut short or run on");
    Fnv f;
    f.add(p, static_cast<std::size_t>(length));
    if (f.h != hash) return reject("damaged (its contents do not match their hash)");
    std::string error;
    if (!mesh.readFrom(p, static_cast<std::size_t>(length), error)) return reject(error);
    noteUse(key);
    return Lookup::Loaded;
}

bool NavMeshCache::store(std::uint64_t key, const NavMesh& mesh, std::string& error) const {
    if (!enabled()) return true;
    std::vector<std::uint8_t> content;
    mesh.writeTo(content);
    std::string file;
    file.reserve(kHeaderBytes + content.size());
    std::vector<std::uint8_t> header;
    header.insert(header.end(), kMagic, kMagic + sizeof kMagic);
    putLe<std::uint32_t>(header, kFormatVersion);
    putLe<std::uint64_t>(header, key);
    putLe<std::uint64_t>(header, content.size());
    Fnv f;
    f.add(content.data(), content.size());
    putLe<std::uint64_t>(header, f.h);
    file.append(header.begin(), header.end());
    file.append(content.begin(), content.end());

    if (const int err = makePrivateFolders(folder_)) {
        error = "cannot make " + folder_ + ": " + std::strerror(err);
        return false;
    }
    const std::string path = pathFor(key);
    if (const int err = replaceFile(path, file)) {
        error = "cannot write " + path + ": " + std::strerror(err);
        return false;
    }
    prune(noteUse(key));
    return true;
}

std::vector<std::uint64_t> NavMeshCache::noteUse(std::uint64_t key) const {
    std::vector<std::uint64_t> keys{key};
    const std::string record = (fs::path(folder_) / kUseRecord).string();
    std::vector<std::uint8_t> bytes;
    // A record that cannot be read is started again: at worst a mesh is baked once more.
    if (readPlainFile(record, kMaxRecordBytes, bytes) == ReadResult::Read) {
        const std::string text(bytes.begin(), bytes.end());
        for (std::size_t at = 0; at < text.size() && keys.size() < kRecordedKeys;) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string_view line(text.data() + at, end - at);
            std::uint64_t k = 0;
            const auto [stop, ec] = std::from_chars(line.data(), line.data() + line.size(), k, 16);
            if (line.size() == 16 && ec == std::errc() && stop == line.data() + line.size() &&
                std::find(keys.begin(), keys.end(), k) == keys.end())
                keys.push_back(k);
            at = end + 1;
        }
    }
    std::string text;
    for (std::uint64_t k : keys) text += keyText(k) + "\n";
    if (makePrivateFolders(folder_) == 0) replaceFile(record, text);
    return keys;
}

void NavMeshCache::prune(const std::vector<std::uint64_t>& used) const {
    std::error_code ec;
    struct Candidate {
        std::size_t rank;  // place in the use record; past its end when not in it
        std::string name;
    };
    std::vector<Candidate> files;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const fs::file_status st = it->symlink_status(ec);
        if (ec) continue;
        // What a write killed midway left: a fresh file of a process that is gone.
        const std::size_t newAt = name.rfind(".new-");
        if (newAt != std::string::npos && fs::is_regular_file(st) &&
            isLeftoverOfEndedWrite(name, std::string_view(name).substr(0, newAt + 4))) {
            fs::remove(it->path(), ec);
            continue;
        }
        if (!isKeyName(name)) continue;
        // A link where a mesh belongs was never written by the cache; removing it
        // removes the link alone.
        if (fs::is_symlink(st)) {
            fs::remove(it->path(), ec);
            continue;
        }
        if (!fs::is_regular_file(st)) continue;
        std::uint64_t key = 0;
        std::from_chars(name.data(), name.data() + 16, key, 16);
        const auto place = std::find(used.begin(), used.end(), key);
        files.push_back({static_cast<std::size_t>(place - used.begin()), name});
    }
    if (files.size() <= kMaxFiles) return;
    std::sort(files.begin(), files.end(), [](const Candidate& a, const Candidate& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.name < b.name;
    });
    for (std::size_t i = kMaxFiles; i < files.size(); ++i) fs::remove(fs::path(folder_) / files[i].name, ec);
}

}  // namespace bp
