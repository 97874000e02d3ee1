// Camera: a view of the scene drawn to the screen. Active cameras (those whose
// objects are active) are drawn in order of depth, lowest first; switching
// cameras is activating one object and deactivating another. Fields the scene sets:
//   fieldOfView     vertical angle in degrees, 60
//   depth           drawing order among active cameras, 0 (higher draws later, on top)
//   near, far       clipping distances in metres, 0.1 and 500
//   clearColor      sRGB colour behind everything when there is no sky, [0.19, 0.3, 0.47, 1]
//   clearMode       "color" (colour and depth; the sky if one is active), "depth"
//                   (draws over the cameras before it), "none"; "color"
//   viewport        [x, y, width, height] as fractions of the screen, [0, 0, 1, 1]
//   postProcessing  whether the active post-processing volume applies, true; a
//                   PostProcessLayer on the same object, when disabled, turns it off
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"

namespace bp {

class Registry;

enum class ClearMode { Color, Depth, None };

template <>
struct EnumNames<ClearMode> {
    static constexpr EnumName<ClearMode> list[] = {
        {"color", ClearMode::Color}, {"depth", ClearMode::Depth}, {"none", ClearMode::None}};
};

class Camera : public Component {
public:
    float fieldOfView = 60.f;
    float depth = 0.f;
    float nearClip = 0.1f;
    float farClip = 500.f;
    Color clearColor{0.19f, 0.3f, 0.47f, 1.f};
    ClearMode clearMode = ClearMode::Color;
    Vec4 viewport{0.f, 0.f, 1.f, 1.f};
    bool postProcessing = true;

    static void reflect(Registry& r);

    // Values as drawn: out-of-range fields are brought back to something drawable.
    float nearValue() const;
    float farValue() const;
    float fovValue() const;
    // Pixel rectangle (x, y from the bottom left, width, height) on a screen.
    Vec4 pixelRect(Vec2 screenSize) const;
    // Whether post-processing applies: the flag and the PostProcessLayer, if any.
    bool wantsPostProcessing() const;

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // Screen pixel (x right, y down from the top left) and distance in front of the
    // camera; z <= 0 means the point is behind it.
    Vec3 worldToScreenPoint(const Vec3& world, Vec2 screenSize) const;
    // The ray through a screen pixel (top-left origin): origin and unit direction.
    void screenPointToRay(Vec2 pixel, Vec2 screenSize, Vec3& origin, Vec3& direction) const;

    std::uint64_t activationOrder() const { return activation_; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderSystem;
    std::uint64_t activation_ = 0;
};

}  // namespace bp
