/*
 * Turns the command line into a list of files, lays each out through formatText and either
 * rewrites those that differ or, with --check, only names them. Options are read in full before
 * any file is touched, so a wrong one changes nothing. A file that cannot be read or parsed is
 * reported and passed over, and the rest are still handled; such trouble is remembered and decides
 * the exit status at the end.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "FormatCommand.h"
#include "SceneFormat.h"

namespace bp::tools {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "usage: scenefmt [--check] FILE_OR_FOLDER...\n";

// Binary mode keeps line endings as they are on disk, so the later comparison with the formatted
// text is byte for byte.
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
        // The inner block closes the stream before the rename, as some systems refuse to rename an
        // open file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text) || !out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

// Files in the order given; a folder's .json files sorted, so messages come out the same each run.
bool collect(const std::string& arg, std::vector<fs::path>& files, std::ostream& err) {
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
        std::vector<fs::path> found;
        for (auto it = fs::recursive_directory_iterator(arg, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") found.push_back(it->path());
        if (ec) {
            err << arg << ": cannot be listed: " << ec.message() << "\n";
            return false;
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
        return true;
    }
    if (!fs::is_regular_file(arg, ec)) {
        err << arg << ": no such file or folder\n";
        return false;
    }
    // A file named directly is taken whatever its extension; the .json filter applies to folders
    // only.
    files.emplace_back(arg);
    return true;
}

}  // namespace

int runFormatCommand(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    bool check = false;
    std::vector<std::string> args;
    for (const std::string& a : argv) {
        // Options may stand anywhere among the paths. A lone "-" is too short to count as an
        // option and is taken as a path.
        if (a == "--check") check = true;
        else if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            err << "scenefmt: unknown option " << a << "\n" << kUsage;
            return 2;
        } else args.push_back(a);
    }
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    std::vector<fs::path> files;
    bool broken = false;
    // The |= does not short-circuit, so collect() runs for every argument and each bad path gets
    // its message.
    for (const std::string& a : args) broken |= !collect(a, files, err);

    int outOfLayout = 0;
    for (const fs::path& f : files) {
        std::string text, formatted, error;
        if (!readAll(f, text)) {
            err << f.string() << ": cannot be read\n";
            broken = true;
            continue;
        }
        if (!formatText(text, formatted, error)) {
            err << f.string() << ": " << error << "\n";
            broken = true;
            continue;
        }
        // A file already in layout is not written at all, so its modification time stays.
        if (formatted == text) continue;
        if (check) {
            out << f.string() << ": not in layout (rewrite it with scenefmt " << f.string() << ")\n";
            ++outOfLayout;
        } else if (!writeAll(f, formatted)) {
            err << f.string() << ": cannot be written\n";
            broken = true;
        }
    }
    // Trouble outranks layout: one unreadable file gives 2 even when others are merely out of
    // layout.
    if (broken) return 2;
    return outOfLayout > 0 ? 1 : 0;
}

}  // namespace bp::tools
