// NavMeshCache: baked navigation meshes kept as files, so a scene whose walkable
// geometry has not changed since the last run loads its mesh instead of baking it
// (the city's bake is most of the gameplay scene's load). A file is named after
// its key, a hash of the baked boxes and the bake settings: a collider that moved
// or a changed setting is a different key and so a fresh bake.
//
// A file is trusted only whole: its length, format version, key and a hash of
// its contents must all match, and the mesh must hold to what the bake makes
// (NavMesh::readFrom; the hash catches damage, not a file crafted to pass it);
// anything else is reported, deleted and baked again. Files are written as fresh
// files beside the final name and renamed into place (PrivateFiles.h), so a crash
// mid-write leaves no half file, and no link in the folder is ever followed, to
// write or to read. The folder keeps the kMaxFiles meshes used last, by its own
// record of use ("use-order"), never by the files' dates, and never drops the mesh
// just written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/nav/NavMesh.h"

namespace bp {

class NavMeshCache {
public:
    // Raised whenever the same geometry and settings would bake another mesh (2: floor
    // heights to 5 cm), so an older file is rebaked rather than trusted.
    static constexpr std::uint32_t kFormatVersion = 2;
    static constexpr std::size_t kMaxFiles = 32;

    // An empty folder name switches the cache off.
    explicit NavMeshCache(std::string folder = {}) : folder_(std::move(folder)) {}
    bool enabled() const { return !folder_.empty(); }
    const std::string& folder() const { return folder_; }

    static std::uint64_t keyFor(const std::vector<NavBox>& boxes, const NavBakeSettings& settings);
    std::string pathFor(std::uint64_t key) const;

    enum class Lookup { Loaded, Missing, Rejected };
    // Loaded: `mesh` holds the cached mesh. Rejected: the file was damaged or
    // stale (`why` says how) and has been removed. Missing: no file.
    Lookup load(std::uint64_t key, NavMesh& mesh, std::string& why) const;
    // False (and `error`) when the file could not be written; the game goes on.
    bool store(std::uint64_t key, const NavMesh& mesh, std::string& error) const;

private:
    // Puts `key` first in the folder's record of use; returns the record.
    std::vector<std::uint64_t> noteUse(std::uint64_t key) const;
    void prune(const std::vector<std::uint64_t>& used) const;
    std::string folder_;
};

}  // namespace bp
