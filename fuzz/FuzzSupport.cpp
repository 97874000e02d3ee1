/*
 * Holds set-up that should happen once per process, not once per fuzz input: the scratch folder
 * and the registry are built on first request and then handed out by reference.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "platform/core/Registry.h"

namespace bp::fuzz {

namespace {

std::string makeScratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/bp-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    // atexit takes a plain function, which cannot capture, so the path sits in a static. Being
    // constructed before the handler is registered, it is destroyed only after the handler has
    // run.
    static std::string folder;
    folder = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    return pattern;
}

}  // namespace

const std::string& scratchFolder() {
    static const std::string folder = makeScratch();
    return folder;
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a late write error also reaches the check below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

void say(const std::string& line) {
    static const bool on = [] {
        const char* v = std::getenv("BP_FUZZ_SAY");
        return v && v[0] == '1';
    }();
    if (on) std::fprintf(stderr, "%s\n", line.c_str());
}

Registry& gameRegistry() {
    static Registry* registry = [] {
        auto* r = new Registry();
        registerPlatformTypes(*r);
        registerGameTypes(*r);
        return r;
    }();
    return *registry;
}

}  // namespace bp::fuzz
