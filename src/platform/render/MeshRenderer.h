// MeshRenderer: draws one of the built-in meshes (PrimitiveMesh.h) with a list of
// materials; prefabs compose models out of several. Fields the scene sets:
//   mesh            "cube", "sphere", "capsule", "cylinder", "cone", "plane" or "quad"
//                   (any other word is refused at load); "cube"
//   materials       material names by slot (Material.h), ["Default"]; slot 0 covers the
//                   mesh, each further slot draws the mesh again over it (a decal or
//                   glow layer), so replacing a slot changes that layer only
//   color           sRGB tint multiplied into every slot, [1, 1, 1, 1]
//   castShadows     whether it darkens what lies behind it from the sun, true
//   receiveShadows  whether shadows fall on it, true
// An unknown material shows as magenta and is reported once in the log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/PrimitiveMesh.h"

namespace bp {

class Log;
class MaterialLibrary;
class Registry;
struct Material;

class MeshRenderer : public Component {
public:
    PrimitiveKind mesh = PrimitiveKind::Cube;
    std::vector<std::string> materials{"Default"};
    Color color{1.f, 1.f, 1.f, 1.f};
    bool castShadows = true;
    bool receiveShadows = true;

    static void reflect(Registry& r);

    int materialCount() const { return static_cast<int>(materials.size()); }
    // The material name in a slot, "" when there is no such slot.
    const std::string& material(int slot) const;
    // Replaces one slot; false (and nothing changes) when the slot does not exist.
    bool setMaterial(int slot, const std::string& name);
    // The whole list at once, as code that copies, edits and assigns it back does.
    void setMaterials(std::vector<std::string> names) { materials = std::move(names); }
    // Slot 0 by name, for scene bindings and scripts.
    void setMainMaterial(const std::string& name);

    // The materials of the slots as drawn (after the names are looked up in
    // `library`); unknown names give the library's missing material and one warning.
    const std::vector<const Material*>& resolvedMaterials(const MaterialLibrary& library, Log& log);

    // Index of this renderer in the render system's list; kept by that system.
    int renderIndex = -1;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    std::vector<std::string> resolvedNames_;
    std::vector<const Material*> resolved_;
    const MaterialLibrary* resolvedFrom_ = nullptr;
    std::uint64_t resolvedGeneration_ = 0;
};

}  // namespace bp
