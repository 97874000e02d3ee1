/*
 * Holds the scene-file formatter to its promises, on the project's own assets and on small
 * documents written to strain it. Text goes through formatText or formatJson, and the result is
 * parsed again and compared with the input value, formatted a second time to show it no longer
 * moves, and passed to layoutFaults, which measures the lines and uses the scene loader's line
 * stamps to find where objects open. The command tests work on real files in a temporary Folder,
 * whose run() keeps the exit code, output and error text of one call apart from the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FormatCommand.h"
#include "SceneFormat.h"
#include "platform/core/SceneLoader.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;
using Ordered = nlohmann::ordered_json;

// Binary mode keeps line endings as they are on disk, so comparisons are byte for byte. A file
// that can't be opened reads as an empty string, not as an error.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Newlines are dropped and a final one adds no empty entry: "a\nb\n" gives two lines. Entry i is
// therefore line i + 1 of the text.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The result is sorted because directory iteration has no fixed order, and a failing run should
// list files the same way each time. A missing folder throws from the iterator.
std::vector<fs::path> assetFiles() {
    std::vector<fs::path> files;
    for (const char* dir : {"scenes", "prefabs", "materials", "anim"})
        for (const auto& e : fs::recursive_directory_iterator(std::string(BP_ASSET_DIR) + "/" + dir))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The scene objects of a parsed file (the loader's own parse, with its line stamps).
void collectObjects(const Json& node, std::vector<const Json*>& out) {
    // A child that isn't an object is passed over silently. Parents go into the list before their
    // children, and the pointers refer into the parsed document, which must outlive them.
    if (!node.is_object()) return;
    out.push_back(&node);
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (const Json& c : *ch) collectObjects(c, out);
}

// A document with "objects" is only a wrapper and is not counted itself; without that key the
// document is the root object and comes first in the list.
std::vector<const Json*> sceneObjects(const Json& doc) {
    std::vector<const Json*> out;
    if (auto objs = doc.find("objects"); objs != doc.end()) {
        for (const Json& o : *objs) collectObjects(o, out);
    } else {
        collectObjects(doc, out);
    }
    return out;
}

// Checks the layout's promises on one formatted text; returns what is wrong, or "".
std::string layoutFaults(const std::string& text, int width, bool isSceneTree) {
    std::ostringstream faults;
    const std::vector<std::string> lines = linesOf(text);
    // Only a lone string too long for any line may pass the width.
    static const std::regex loneString(R"(^ *("[^"]*": )?"([^"\\]|\\.)*"[\]}]*,?$)");
    // Width is counted in bytes, so a character outside ASCII counts more than once. A long line
    // is excused if it is indentation, an optional key and one string, followed by closing
    // brackets and perhaps a comma.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (static_cast<int>(lines[i].size()) > width && !std::regex_match(lines[i], loneString))
            faults << "line " << i + 1 << " is " << lines[i].size() << " columns\n";
    if (!isSceneTree) return faults.str();

    // From here the text goes through the real loader, since its line stamps are what the
    // one-object-a-line rule is about. If the parse fails, its error is returned in place of the
    // width faults.
    Json doc;
    std::string error;
    if (!SceneLoader::parse(text, "formatted.json", doc, error)) return error;
    std::map<int, int> objectsOnLine;
    for (const Json* o : sceneObjects(doc)) {
        const int line = o->at(SceneLoader::kLineKey).get<int>();
        // Stamps count from 1 while the list counts from 0, hence the line - 1 below. The second
        // object stamped with the same line is the first to be reported.
        if (++objectsOnLine[line] > 1) faults << "line " << line << " holds several objects\n";
        // The loader's line is where the object opens, and the object is the first thing there.
        const std::string& l = lines.at(static_cast<std::size_t>(line - 1));
        const std::size_t open = l.find_first_not_of(' ');
        // A line starting with {"objects" has a brace in the right place, but that brace belongs
        // to the wrapper, so an object stamped there is still a fault.
        if (open == std::string::npos || l[open] != '{' || (l.rfind("{\"objects\"", 0) == 0 && o != &doc))
            faults << "line " << line << " does not open its object: " << l << "\n";
    }
    return faults.str();
}

TEST(SceneFormat, EveryAssetFileKeepsItsValueAndIsAFixedPointOfTheLayout) {
    const std::vector<fs::path> files = assetFiles();
    // Guards against a wrong asset folder: with few or no files the loop below would pass without
    // testing much.
    ASSERT_GT(files.size(), 10u);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        const std::string original = readText(f);
        std::string once, twice, error;
        ASSERT_TRUE(tools::formatText(original, once, error)) << error;
        ASSERT_TRUE(tools::formatText(once, twice, error)) << error;
        EXPECT_EQ(once, twice) << "formatting a formatted file changes it";
        // Same keys in the same order, same numbers as written (1.0 stays 1.0).
        EXPECT_EQ(Ordered::parse(once).dump(), Ordered::parse(original).dump());
        // Animation and material files get the width check alone; the object rules are for scenes
        // and prefabs.
        const bool sceneTree = f.parent_path().string().find("/anim") == std::string::npos &&
                               f.parent_path().string().find("/materials") == std::string::npos;
        EXPECT_EQ(layoutFaults(once, tools::kLayoutWidth, sceneTree), "");
    }
}

// Shapes the real files have few of: one small child, nested prefab overrides, long
// lists, a long string; narrow widths push every rule to break.
TEST(SceneFormat, BrokenLinesKeepOneObjectALineAndTheWidthAtEveryWidth) {
    const char* doc = R"({"settings": {"gravity": [0, -9.81, 0]}, "objects": [
        {"name": "A", "children": [{"name": "B"}]},
        {"name": "C", "components": [{"type": "T", "x": 1}, {"type": "U", "list": ["a", "b", "c", "d", "e", "f", "g", "h"]}]},
        {"prefab": "P", "name": "D", "override": {"": {"T": {"x": 2}, "U": {"y": [1, 2, 3]}}, "Child/Path": {"T": {"s": "text"}}},
         "children": [{"name": "E", "position": [1.5, 0, -2.25], "rotation": [0, 90, 0], "scale": 2.0}]},
        {"name": "F", "components": [{"type": "Label", "text": "a sentence long enough to pass any of the narrow widths tried here"}]},
        {"name": "G", "active": false, "components": [], "children": []}]})";
    // The ordered type keeps keys as written, so the dump comparison below also catches keys that
    // change places.
    const Ordered value = Ordered::parse(doc);
    for (int width : {120, 80, 60, 40}) {
        SCOPED_TRACE(width);
        const std::string text = tools::formatJson(value, width);
        EXPECT_EQ(Ordered::parse(text).dump(), value.dump());
        // The second pass must use the same width, because text laid out for 120 columns may well
        // change at 40.
        EXPECT_EQ(tools::formatJson(Ordered::parse(text), width), text);
        EXPECT_EQ(layoutFaults(text, width, true), "") << text;
    }
    // Where everything fits, small things stay whole: an empty list, a short vector, one component.
    const std::string wide = tools::formatJson(value, 120);
    // This object takes 64 columns, so it can stay whole at 120 but would have to break at 60.
    // That is why the wide text is the one searched.
    EXPECT_NE(wide.find(R"({"name": "G", "active": false, "components": [], "children": []})"), std::string::npos) << wide;
    EXPECT_NE(wide.find(R"("position": [1.5, 0, -2.25])"), std::string::npos) << wide;
    EXPECT_NE(wide.find(R"({"name": "B"})"), std::string::npos) << wide;
}

// A scratch folder for one test, removed with the object. Its name comes from the running test, so
// it can be created only inside a test body, and tests with different names don't share it.
struct Folder {
    fs::path dir = fs::temp_directory_path() / ("scenefmt-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() {
        // Clears what a run that ended before its destructor may have left under the same name.
        fs::remove_all(dir);
        fs::create_directories(dir / "levels");
    }
    ~Folder() { fs::remove_all(dir); }
    // The name may include "levels/", the one subfolder made above; another subfolder would have
    // to be created first. The temporary stream closes at the end of its statement, so the file is
    // complete when the path is returned.
    fs::path write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    // Both streams are emptied first, so a check after the call sees that call's text alone.
    int run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        return tools::runFormatCommand(args, out, err);
    }
    std::ostringstream out, err;
};

TEST(SceneFormat, CheckNamesTheFilesOutOfLayoutAndRewritingPutsThemInIt) {
    Folder f;
    const std::string laidOut = tools::formatJson(Ordered::parse(R"({"name": "Level1", "children": [{"name": "Start1"}]})"));
    const fs::path good = f.write("Good.json", laidOut);
    const fs::path loose = f.write("levels/Loose.json", "{\n \"name\": \"Level2\",\n \"children\": [\n  {\"name\": \"Start2\"}\n ]\n}\n");
    // Were this file parsed, the final --check would report it as invalid and could not return 0.
    f.write("notes.txt", "not json, and not looked at");

    // The exit code is 1 when a check finds a file out of layout, 0 when nothing is left to do or
    // the rewrite worked, and 2 for the errors in the next test.
    EXPECT_EQ(f.run({"--check", f.dir.string()}), 1);
    EXPECT_EQ(f.out.str().find(good.string()), std::string::npos) << f.out.str();
    EXPECT_NE(f.out.str().find(loose.string() + ": not in layout"), std::string::npos) << f.out.str();
    EXPECT_EQ(readText(loose).find("{\n \"name\""), 0u) << "--check changes nothing";

    EXPECT_EQ(f.run({loose.string()}), 0) << f.err.str();
    // The whole text would fit on one line, but the child object must open a line of its own, so
    // the break comes after "children": [.
    EXPECT_EQ(readText(loose), "{\"name\": \"Level2\", \"children\": [\n  {\"name\": \"Start2\"}]}\n");
    EXPECT_EQ(readText(good), laidOut);
    EXPECT_EQ(f.run({"--check", f.dir.string()}), 0) << f.out.str();
    EXPECT_FALSE(fs::exists(loose.string() + ".scenefmt-tmp"));
}

TEST(SceneFormat, BadFilesAndArgumentsAreNamedAndLeftAlone) {
    Folder f;
    const std::string broken = "{\"name\": \"X\",\n \"children\": [\n  {\"name\": }]}\n";
    const fs::path bad = f.write("Bad.json", broken);
    struct Case { std::vector<std::string> args; std::string message; };
    const Case cases[] = {
        {{bad.string()}, bad.string() + ": not valid JSON: "},
        {{"--check", bad.string()}, bad.string() + ": not valid JSON: "},
        {{(f.dir / "Absent.json").string()}, "Absent.json: no such file or folder"},
        {{"--fix", bad.string()}, "unknown option --fix"},
        {{}, "usage: scenefmt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.run(c.args), 2);
        EXPECT_NE(f.err.str().find(c.message), std::string::npos) << f.err.str();
    }
    // Checked after all the cases, two of which parsed this file, so neither rewriting nor
    // checking has touched it.
    EXPECT_EQ(readText(bad), broken);
    f.run({bad.string()});
    EXPECT_NE(f.err.str().find("line 3"), std::string::npos) << "the parser's line is passed on: " << f.err.str();
}

}  // namespace
}  // namespace bp::test
