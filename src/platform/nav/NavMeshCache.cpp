/*
 * Hashes boxes and settings into a 64-bit key, and names a file after the key so that a baked mesh
 * can be found again. load tests that file in steps, size, header fields, content hash, then
 * NavMesh::readFrom, and stops at the first failure. store writes the layout load expects, then
 * prunes the folder by modification time, which load refreshes on success.
 */
#include "platform/nav/NavMeshCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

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

NavMeshCache::Lookup NavMeshCache::load(std::uint64_t key, NavMesh& mesh, std::string& why) const {
    if (!enabled()) return Lookup::Missing;
    const std::string path = pathFor(key);
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // A status that cannot be read counts as missing too; mesh and why stay as they were.
    if (ec || !fs::exists(st)) return Lookup::Missing;
    // Later failures all go through here, so Rejected comes with an empty mesh and a filled why. A
    // failed removal is ignored.
    auto reject = [&](const std::string& reason) {
        why = path + ": " + reason;
        mesh.clear();
        std::error_code ignored;
        fs::remove(path, ignored);
        return Lookup::Rejected;
    };
    if (!fs::is_regular_file(st)) return reject("not a regular file");
    const std::uintmax_t size = fs::file_size(path, ec);
    // Tested before the buffer is allocated. The lower bound, 36 bytes, keeps the header reads
    // below inside it.
    if (ec || size < kHeaderBytes || size > kMaxFileBytes) return reject("not the size of a cached mesh");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    {
        std::ifstream in(path, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
            return reject("cannot be read");
    }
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
    // Cannot wrap, as size is at least the header. A file of 1036 bytes must state 1000, which
    // keeps the hashing within the buffer.
    if (length != size - kHeaderBytes) return reject("cut short or run on");
    Fnv f;
    f.add(p, static_cast<std::size_t>(length));
    if (f.h != hash) return reject("damaged (its contents do not match their hash)");
    std::string error;
    if (!mesh.readFrom(p, static_cast<std::size_t>(length), error)) return reject(error);
    // Touched, so pruning keeps the meshes in use.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
    // ec is not looked at: a mesh whose time could not be updated is still good, it just looks
    // older to prune.
    return Lookup::Loaded;
}

bool NavMeshCache::store(std::uint64_t key, const NavMesh& mesh, std::string& error) const {
    if (!enabled()) return true;
    std::vector<std::uint8_t> content;
    mesh.writeTo(content);
    std::vector<std::uint8_t> file;
    file.reserve(kHeaderBytes + content.size());
    file.insert(file.end(), kMagic, kMagic + sizeof kMagic);
    putLe<std::uint32_t>(file, kFormatVersion);
    putLe<std::uint64_t>(file, key);
    putLe<std::uint64_t>(file, content.size());
    Fnv f;
    f.add(content.data(), content.size());
    putLe<std::uint64_t>(file, f.h);
    file.insert(file.end(), content.begin(), content.end());

    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        error = "cannot make " + folder_ + ": " + ec.message();
        return false;
    }
    const std::string path = pathFor(key);
    // The extension is now .new, so prune passes over a temporary file.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        // Closing flushes the last bytes, so a full disk shows in the test below, before the
        // rename.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            error = "cannot write " + temp;
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "cannot rename " + temp + " to " + path;
        return false;
    }
    prune();
    return true;
}

void NavMeshCache::prune() const {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".navmesh" && it->is_regular_file(ec))
            files.emplace_back(it->last_write_time(ec), it->path());
    if (files.size() <= kMaxFiles) return;
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Newest come first, so with 33 files just index 32, the oldest, goes.
    for (std::size_t i = kMaxFiles; i < files.size(); ++i) fs::remove(files[i].second, ec);
}

}  // namespace bp
