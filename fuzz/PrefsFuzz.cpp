// Fuzz target: the preferences file reader. The input is the file's bytes. A file
// the store takes must survive a save and a reload bit for bit; one it refuses must
// be moved aside with a warning. Either way nothing may crash.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

namespace {

bool sameStore(const bp::Prefs& a, const bp::Prefs& b) {
    if (a.keys() != b.keys()) return false;
    for (const std::string& k : a.keys()) {
        const bp::Prefs::Entry* x = a.find(k);
        const bp::Prefs::Entry* y = b.find(k);
        if (x->kind != y->kind || x->i != y->i || std::memcmp(&x->f, &y->f, sizeof x->f) != 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const std::string dir = bp::fuzz::scratchFolder() + "/prefs";
    const std::string path = dir + "/prefs.json";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    bp::fuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    bp::Log log;
    bp::Prefs prefs(path, &log);
    if (!log.lines().empty()) {
        // Refused: the file went aside and the store is empty.
        if (!prefs.keys().empty() || fs::exists(path)) std::abort();
        return 0;
    }
    // Taken: what it holds survives being written out and read back.
    const std::string copyPath = dir + "/copy.json";
    bp::Prefs copy(copyPath, &log);
    for (const std::string& k : prefs.keys()) {
        const bp::Prefs::Entry* e = prefs.find(k);
        if (e->kind == bp::Prefs::Kind::Int) copy.setInt(k, e->i);
        else copy.setFloat(k, e->f);
    }
    if (!copy.save()) std::abort();
    bp::Prefs reread(copyPath, &log);
    if (!log.lines().empty() || !sameStore(prefs, reread)) std::abort();
    return 0;
}
