// Material: how a surface looks (colour, optional texture, emission), and the
// library that names them. Fields a material file sets, with defaults:
//   name                 string, required
//   color                sRGB colour with alpha, [1,1,1,1]; alpha below 1 draws it blended
//   texture              "" (none), a built-in pattern ("checker", "windows", "bricks",
//                        "asphalt", "tiles", "noise", "stripes": white road paint on
//                        asphalt, half and half along u) or a PNG path under the asset folder
//   tiling               [u, v] repeats of the texture, [1, 1]
//   worldScale           metres per texture repeat laid out in world space (box
//                        projection, so stretched cubes keep square windows); 0 = the
//                        mesh's own coordinates
//   emission             sRGB colour the surface gives off, [0,0,0]
//   emissionIntensity    multiplier of emission, 1; above 1 feeds the bloom
//   glowMask             emission only where the texture's alpha is set, false
//   smoothness           0 (matte) .. 1 (glossy highlight), 0.2
//   unlit                colour shown as is, no light or shadow, false
//
// A file under assets/materials/ holds {"materials": [MATERIAL, ...]}; a material
// defined twice takes the later definition. The built-in palette (Default, White,
// Black, Grey, Red, Green, Blue, Yellow, Orange, Skin, Glass, ...) needs no file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace bp {

struct Material {
    std::string name;
    Color color{1.f, 1.f, 1.f, 1.f};
    std::string texture;
    Vec2 tiling{1.f, 1.f};
    float worldScale = 0.f;
    Vec3 emission{0.f};
    float emissionIntensity = 1.f;
    bool glowMask = false;
    float smoothness = 0.2f;
    bool unlit = false;

    int id = 0;  // position in its library; draw batches sort by it
    bool transparent() const { return color.a < 0.999f; }
    bool emits() const { return emissionIntensity > 0.f && (emission.x > 0.f || emission.y > 0.f || emission.z > 0.f); }
};

class MaterialLibrary {
public:
    MaterialLibrary();
    MaterialLibrary(const MaterialLibrary&) = delete;
    MaterialLibrary& operator=(const MaterialLibrary&) = delete;

    // nullptr when no material has that name.
    const Material* find(std::string_view name) const;
    // Shown in place of a name nobody defined: loud magenta, so it is noticed.
    const Material& missing() const { return *materials_[0]; }

    // Adds a material, or replaces the one of the same name in place (pointers to
    // it stay valid, so renderers pick up the change).
    const Material& define(Material m);

    // Reads one {"materials": [...]} file. On error nothing of the file is taken
    // and `error` reads "file:line: material "X": "key": what is wrong".
    bool loadFile(const std::string& path, std::string& error);
    // Every *.json file of a folder, in name order; a missing folder is not an error.
    // Returns false when a file was refused; `errors` has one line per refused file.
    bool loadDirectory(const std::string& folder, std::string& errors);

    std::size_t size() const { return materials_.size(); }
    // Changes whenever a material is defined, so cached look-ups know to redo.
    std::uint64_t generation() const { return generation_; }
    std::vector<std::string> names() const;

    // Built-in pattern names and whether a texture entry may be used: a pattern,
    // or a relative path inside the asset folder ending in .png.
    static bool isPatternName(std::string_view texture);
    static bool isSafeTexturePath(std::string_view texture);

private:
    std::vector<std::unique_ptr<Material>> materials_;
    std::uint64_t generation_ = 0;
};

}  // namespace bp
