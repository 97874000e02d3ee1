// scenefmt: writes scene, prefab and other asset JSON files in the layout of SceneFormat.h.
//
//   scenefmt PATH...           rewrite each file in place (a folder: every .json below it)
//   scenefmt --check PATH...   change nothing; name each file not in the layout
//
// Exit status: 0 all in layout (or rewritten), 1 some file is not in layout (--check),
// 2 a file could not be read, parsed or written, or the command line is wrong.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "SceneFormat.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "usage: scenefmt [--check] FILE_OR_FOLDER...\n";

bool readAll(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

bool writeAll(const fs::path& path, const std::string& text) {
    // Through a temporary file, so an interrupted run never leaves half a scene.
    const fs::path tmp = path.string() + ".scenefmt-tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text) || !out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

// Files in the order given; a folder's .json files sorted, so messages come out the same each run.
bool collect(const std::string& arg, std::vector<fs::path>& files) {
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
        std::vector<fs::path> found;
        for (auto it = fs::recursive_directory_iterator(arg, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") found.push_back(it->path());
        if (ec) {
            std::cerr << arg << ": cannot be listed: " << ec.message() << "\n";
            return false;
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
        return true;
    }
    if (!fs::is_regular_file(arg, ec)) {
        std::cerr << arg << ": no such file or folder\n";
        return false;
    }
    files.emplace_back(arg);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") check = true;
        else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            std::cerr << "scenefmt: unknown option " << a << "\n" << kUsage;
            return 2;
        } else args.push_back(a);
    }
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::vector<fs::path> files;
    bool broken = false;
    for (const std::string& a : args) broken |= !collect(a, files);

    int outOfLayout = 0;
    for (const fs::path& f : files) {
        std::string text, formatted, error;
        if (!readAll(f, text)) {
            std::cerr << f.string() << ": cannot be read\n";
            broken = true;
            continue;
        }
        if (!bp::tools::formatText(text, formatted, error)) {
            std::cerr << f.string() << ": " << error << "\n";
            broken = true;
            continue;
        }
        if (formatted == text) continue;
        if (check) {
            std::cout << f.string() << ": not in layout (rewrite it with scenefmt " << f.string() << ")\n";
            ++outOfLayout;
        } else if (!writeAll(f, formatted)) {
            std::cerr << f.string() << ": cannot be written\n";
            broken = true;
        }
    }
    if (broken) return 2;
    return outOfLayout > 0 ? 1 : 0;
}
