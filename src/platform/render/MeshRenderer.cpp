#include "platform/render/MeshRenderer.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"

namespace bp {

void MeshRenderer::reflect(Registry& r) {
    r.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh)
        .field("materials", &MeshRenderer::materials)
        .field("color", &MeshRenderer::color)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows)
        .op("setMainMaterial", &MeshRenderer::setMainMaterial);
}

const std::string& MeshRenderer::material(int slot) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    if (slot < 0 || slot >= materialCount()) return kNone;
    return materials[static_cast<std::size_t>(slot)];
}

bool MeshRenderer::setMaterial(int slot, const std::string& name) {
    if (slot < 0 || slot >= materialCount()) return false;
    materials[static_cast<std::size_t>(slot)] = name;
    return true;
}

void MeshRenderer::setMainMaterial(const std::string& name) {
    if (materials.empty()) materials.push_back(name);
    else materials[0] = name;
}

namespace {
constexpr std::size_t kNameRoom = 48;
}  // namespace

const std::vector<const Material*>& MeshRenderer::resolvedMaterials(const MaterialLibrary& library, Log& log) {
    // The names are public fields that scripts and scenes write directly, so the
    // cache is checked against them each time; in a steady frame that is a few
    // string compares and no allocation.
    if (resolvedFrom_ == &library && resolvedGeneration_ == library.generation() && resolvedNames_ == materials)
        return resolved_;
    resolved_.resize(materials.size());
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const Material* m = library.find(materials[i]);
        if (!m) {
            const bool reported = i < resolvedNames_.size() && resolvedNames_[i] == materials[i] &&
                                  resolvedFrom_ == &library;
            if (!reported)
                log.warning("render: \"" + object().name() + "\": no material named \"" + materials[i] + "\" (slot " +
                            std::to_string(i) + ")");
            m = &library.missing();
        }
        resolved_[i] = m;
    }
    resolvedNames_ = materials;
    // Lights and sirens swap their slots' names back and forth; room for a longer
    // name keeps the copy above from allocating when they do.
    for (std::string& n : resolvedNames_) n.reserve(kNameRoom);
    resolvedFrom_ = &library;
    resolvedGeneration_ = library.generation();
    return resolved_;
}

void MeshRenderer::onEnable() {
    if (auto* rs = engine().system<RenderSystem>()) {
        rs->add(*this);
        rs->resolveMaterials(*this, engine().log());
    }
}

void MeshRenderer::onDisable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->remove(*this);
}

}  // namespace bp
