/*
 * Builds a library of named materials from a built-in palette and from JSON files. A file is
 * parsed, each entry is checked key by key into a fresh Material, and only when the whole file has
 * passed are the results handed to define, the one place where materials enter the library. Define
 * also keeps ids and addresses stable and raises the generation that cached look-ups compare
 * against. Errors travel back as text, gaining the key, the material name and then the file line
 * on the way up.
 */
#include "platform/render/Material.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/SceneLoader.h"

namespace bp {

namespace {

using Json = nlohmann::json;

// Whatever is not set here keeps the struct's defaults, so a palette entry has no texture, no
// emission and normal lighting unless the caller changes it.
Material make(const char* name, Color c, float smooth = 0.2f) {
    Material m;
    m.name = name;
    m.color = c;
    m.smoothness = smooth;
    return m;
}

Material glowing(const char* name, Color c, Vec3 emission, float intensity) {
    Material m = make(name, c);
    m.emission = emission;
    m.emissionIntensity = intensity;
    return m;
}

// A small palette every scene can use without a file: primaries for blocking out,
// skin and cloth for figures, and the lamps vehicles and sirens need.
std::vector<Material> builtIns() {
    std::vector<Material> v;
    v.push_back(make("Default", {0.78f, 0.78f, 0.78f, 1.f}));
    v.push_back(make("White", {0.95f, 0.95f, 0.95f, 1.f}));
    v.push_back(make("Black", {0.05f, 0.05f, 0.05f, 1.f}, 0.4f));
    v.push_back(make("Grey", {0.5f, 0.5f, 0.5f, 1.f}));
    v.push_back(make("Red", {0.8f, 0.1f, 0.1f, 1.f}));
    v.push_back(make("Green", {0.15f, 0.65f, 0.2f, 1.f}));
    v.push_back(make("Blue", {0.12f, 0.3f, 0.85f, 1.f}));
    v.push_back(make("Yellow", {0.95f, 0.82f, 0.15f, 1.f}));
    v.push_back(make("Orange", {0.95f, 0.5f, 0.1f, 1.f}));
    v.push_back(make("Skin", {0.93f, 0.72f, 0.58f, 1.f}, 0.3f));
    v.push_back(make("Cloth", {0.2f, 0.25f, 0.45f, 1.f}, 0.1f));
    v.push_back(make("Leather", {0.3f, 0.18f, 0.1f, 1.f}, 0.35f));
    v.push_back(make("Metal", {0.7f, 0.72f, 0.75f, 1.f}, 0.8f));
    // The alpha of 0.35 is below the 0.999 limit in transparent(), which makes this the one
    // palette entry that counts as transparent.
    v.push_back(make("Glass", {0.55f, 0.7f, 0.8f, 0.35f}, 0.9f));
    v.push_back(glowing("RedLamp", {1.f, 0.15f, 0.1f, 1.f}, {1.f, 0.1f, 0.05f}, 4.f));
    v.push_back(glowing("BlueLamp", {0.15f, 0.3f, 1.f, 1.f}, {0.1f, 0.25f, 1.f}, 4.f));
    v.push_back(glowing("Headlight", {1.f, 0.97f, 0.85f, 1.f}, {1.f, 0.95f, 0.8f}, 3.f));
    v.push_back(glowing("Warning", {1.f, 0.85f, 0.1f, 1.f}, {1.f, 0.7f, 0.05f}, 2.f));
    return v;
}

constexpr const char* kPatterns[] = {"checker", "windows", "bricks", "asphalt", "tiles", "noise", "stripes"};

std::string describe(const Json& j) {
    // An object's text would show the parser's hidden line key.
    if (j.is_object()) return "an object";
    std::string s = j.dump();
    // Keeps messages short: a text of 50 characters becomes its first 37 plus three dots, 40 in
    // all.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

bool readNumber(const Json& j, float& out, std::string& err, float lo, float hi) {
    if (!j.is_number()) { err = "expected a number, found " + describe(j); return false; }
    const double d = j.get<double>();
    // Both bounds are allowed values. The test runs on the double, before narrowing, so 1.00000001
    // is refused where the limit is 1 even though it would round to 1 as a float.
    if (!std::isfinite(d) || d < lo || d > hi) {
        err = "number " + describe(j) + " outside [" + std::to_string(lo) + ", " + std::to_string(hi) + "]";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Accepts minN to N numbers and leaves the elements that were not given as they were, so the
// caller must preset them. A bad element stops the loop after earlier ones have been written, so a
// failed result is not to be used.
template <int N, class V>
bool readVector(const Json& j, V& out, std::string& err, float lo, float hi, int minN = N) {
    if (!j.is_array() || static_cast<int>(j.size()) < minN || static_cast<int>(j.size()) > N) {
        // With N = 4 and minN = 3 this reads "an array of 3 or 4 numbers"; with the default minN
        // it gives the single length.
        err = "expected an array of " + std::to_string(minN == N ? N : minN) + (minN == N ? "" : " or " + std::to_string(N)) +
              " numbers, found " + describe(j);
        return false;
    }
    for (int i = 0; i < static_cast<int>(j.size()); ++i)
        if (!readNumber(j[static_cast<std::size_t>(i)], out[i], err, lo, hi)) return false;
    return true;
}

bool readBool(const Json& j, bool& out, std::string& err) {
    if (!j.is_boolean()) { err = "expected true or false, found " + describe(j); return false; }
    out = j.get<bool>();
    return true;
}

// Expects a default-constructed m: a key absent from the object leaves that field at its default.
// On failure m may be half filled and the caller drops it.
bool parseMaterial(const Json& j, Material& m, std::string& err) {
    if (!j.is_object()) { err = "a material is an object, found " + describe(j); return false; }
    // The name is read ahead of the loop because the object's keys may come in any order and each
    // later error message quotes it.
    auto nameIt = j.find("name");
    if (nameIt == j.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
        err = "a material needs a \"name\"";
        return false;
    }
    m.name = nameIt->get<std::string>();
    constexpr float kBig = 1e4f;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        std::string what;
        bool ok = true;
        // The line key is put in by the scene loader's parser, not by the author of the file, so
        // it must not fall through to the unknown-key error.
        if (key == "name" || key == SceneLoader::kLineKey) continue;
        if (key == "color") {
            // Sets alpha to 1 before reading, so [0.5, 0.5, 0.5] gives an opaque grey.
            m.color = {1.f, 1.f, 1.f, 1.f};
            ok = readVector<4>(v, m.color, what, 0.f, 1.f, 3);
        } else if (key == "texture") {
            if (!v.is_string()) { ok = false; what = "expected a string, found " + describe(v); }
            else {
                m.texture = v.get<std::string>();
                // Patterns are tried before paths because a word such as "bricks" has no .png
                // ending and would fail the path check.
                if (!m.texture.empty() && !MaterialLibrary::isPatternName(m.texture) &&
                    !MaterialLibrary::isSafeTexturePath(m.texture)) {
                    ok = false;
                    what = "\"" + m.texture + "\" is neither a built-in pattern nor a .png path inside the asset folder";
                }
            }
        } else if (key == "tiling") {
            ok = readVector<2>(v, m.tiling, what, -kBig, kBig);
        } else if (key == "worldScale") {
            ok = readNumber(v, m.worldScale, what, 0.f, kBig);
        } else if (key == "emission") {
            ok = readVector<3>(v, m.emission, what, 0.f, 1.f);
        } else if (key == "emissionIntensity") {
            ok = readNumber(v, m.emissionIntensity, what, 0.f, 100.f);
        } else if (key == "glowMask") {
            ok = readBool(v, m.glowMask, what);
        } else if (key == "smoothness") {
            ok = readNumber(v, m.smoothness, what, 0.f, 1.f);
        } else if (key == "unlit") {
            ok = readBool(v, m.unlit, what);
        } else {
            // A misspelt key refuses the material instead of leaving a default in place unnoticed.
            ok = false;
            what = "unknown key";
        }
        if (!ok) {
            err = "material \"" + m.name + "\": \"" + key + "\": " + what;
            return false;
        }
    }
    return true;
}

}  // namespace

// "Missing" must be defined first: missing() returns element 0 without a search. The palette
// follows, so "Default" gets id 1.
MaterialLibrary::MaterialLibrary() {
    Material missing = make("Missing", {1.f, 0.f, 1.f, 1.f});
    missing.unlit = true;
    define(std::move(missing));
    for (Material& m : builtIns()) define(std::move(m));
}

// Matches the exact name, case included, by a linear scan. The pointer outlives later growth of
// the list because each material has its own allocation.
const Material* MaterialLibrary::find(std::string_view name) const {
    for (const auto& m : materials_)
        if (m->name == name) return m.get();
    return nullptr;
}

const Material& MaterialLibrary::define(Material m) {
    // Raised for replacements as well as additions. An added name matters to caches too, since a
    // slot that fell back to the missing material may now resolve.
    ++generation_;
    for (auto& existing : materials_) {
        if (existing->name == m.name) {
            // The incoming material carries its own id, which the assignment below would copy over
            // the old one, so the library position is put into it first.
            m.id = existing->id;
            *existing = std::move(m);
            return *existing;
        }
    }
    // Taken before the push, so the id equals the index the new element gets.
    m.id = static_cast<int>(materials_.size());
    materials_.push_back(std::make_unique<Material>(std::move(m)));
    return *materials_.back();
}

bool MaterialLibrary::loadFile(const std::string& path, std::string& error) {
    std::string text;
    if (!SceneLoader::readFile(path, text, error)) return false;
    // The scene loader's parser, for its line numbers in the messages.
    Json doc;
    JsonLines lines;
    if (!SceneLoader::parse(text, path, doc, lines, error)) return false;
    // Prefers the line key stored inside an object and falls back to the parser's side table for
    // other values. If neither knows the line, the message starts with the path alone.
    const auto lineOf = [&](const Json& j) {
        int line = 0;
        if (j.is_object())
            if (auto it = j.find(SceneLoader::kLineKey); it != j.end() && it->is_number_integer()) line = it->get<int>();
        if (line == 0) line = lines.of(j);
        return line > 0 ? path + ":" + std::to_string(line) : path;
    };
    const auto materials = doc.is_object() ? doc.find("materials") : doc.end();
    if (!doc.is_object() || materials == doc.end() || !materials->is_array()) {
        // Points at the "materials" value when it exists with the wrong type, otherwise at the
        // document itself.
        error = lineOf(doc.is_object() && materials != doc.end() ? *materials : doc) + ": expected {\"materials\": [...]}";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "materials" && it.key() != SceneLoader::kLineKey) {
            error = lineOf(it.value()) + ": unknown key \"" + it.key() + "\"";
            return false;
        }
    }
    // Entries wait here until the last one has passed, so an error in the third material does not
    // leave the first two defined.
    std::vector<Material> parsed;
    for (const Json& j : *materials) {
        Material m;
        std::string err;
        if (!parseMaterial(j, m, err)) { error = lineOf(j) + ": " + err; return false; }
        // Define would replace element 0 in place, changing the look of every unknown name.
        if (m.name == "Missing") { error = lineOf(j) + ": \"Missing\" is reserved"; return false; }
        parsed.push_back(std::move(m));
    }
    // Defined in file order, so of two entries with the same name the later one wins.
    for (Material& m : parsed) define(std::move(m));
    return true;
}

bool MaterialLibrary::loadDirectory(const std::string& folder, std::string& errors) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overload reports a folder that cannot be examined as false instead of
    // throwing, and that counts as success here.
    if (!fs::is_directory(folder, ec)) return true;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && e.path().extension() == ".json") files.push_back(e.path().string());
    // Directory order is unspecified, and later definitions replace earlier ones. Sorting makes
    // the outcome repeatable: if a.json and b.json both define "Red", b.json wins.
    std::sort(files.begin(), files.end());
    bool allGood = true;
    for (const std::string& f : files) {
        std::string err;
        // A refused file does not stop the loop; the remaining files still load and their errors
        // are appended.
        if (!loadFile(f, err)) {
            allGood = false;
            if (!errors.empty()) errors += "\n";
            errors += err;
        }
    }
    return allGood;
}

std::vector<std::string> MaterialLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(materials_.size());
    for (const auto& m : materials_) out.push_back(m->name);
    return out;
}

bool MaterialLibrary::isPatternName(std::string_view texture) {
    for (const char* p : kPatterns)
        if (texture == p) return true;
    return false;
}

bool MaterialLibrary::isSafeTexturePath(std::string_view t) {
    // Only plain relative paths inside the asset folder: a scene or material file
    // from outside must not be able to point the loader at any other file.
    if (t.size() < 5 || t.substr(t.size() - 4) != ".png") return false;
    if (t.front() == '/' || t.front() == '\\') return false;
    std::size_t start = 0;
    // Walks the pieces between slashes: "walls/brick.png" gives "walls" and "brick.png" and
    // passes, while "../brick.png" fails on its first piece. The last piece ends at t.size(), so
    // start becomes one past it and the loop stops.
    while (start <= t.size()) {
        std::size_t end = t.find('/', start);
        if (end == std::string_view::npos) end = t.size();
        const std::string_view piece = t.substr(start, end - start);
        if (piece.empty() || piece == "." || piece == "..") return false;
        for (char c : piece) {
            // Colons, backslashes and spaces are not in the set, so drive prefixes and backslash
            // separators are refused, and so is a name like "wall 1.png".
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                            c == '-' || c == '.';
            if (!ok) return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace bp
