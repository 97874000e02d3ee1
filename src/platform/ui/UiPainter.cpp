/*
 * Turns shapes and texts laid out in drawable pixels, y down, into commands on one ImGui draw
 * list. begin() has to succeed in the current ImGui frame first: it picks the list and the font
 * and works out toDisplay_, the scale from layout pixels to ImGui's units. The drawing methods
 * apply that scale to what they are given, and return at once while list_ is null. Drawing and
 * measuring text share layoutText, but the static measure() uses none of begin()'s state and
 * answers in the caller's own units.
 */
#include "platform/ui/UiPainter.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <imgui.h>
#include <imgui_internal.h>

namespace bp {

namespace {

ImU32 packed(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f),
                                                 std::clamp(c.b, 0.f, 1.f), std::clamp(c.a, 0.f, 1.f)));
}

// Length in bytes of the UTF-8 character starting at `s`.
int charLength(const char* s, const char* end) {
    // At least 1 comes back whatever the bytes decode to, so the wrapping loop that steps by this
    // length cannot stand still.
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, s, end);
    return n > 0 ? n : 1;
}

// Radial fills start at twelve o'clock and run clockwise (screen y points down,
// so ImGui's growing angle turns clockwise).
constexpr float kTurn = 6.28318531f;
constexpr float kTop = -kTurn * 0.25f;

}  // namespace

bool UiPainter::begin(Vec2 screenSize, bool overAll) {
    // Cleared before any check, so after a failed begin() the drawing calls do nothing instead of
    // using an earlier frame's list.
    list_ = nullptr;
    font_ = nullptr;
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (!ctx || !ctx->WithinFrameScope) return false;
    const ImGuiIO& io = ImGui::GetIO();
    // Both sizes are divisors or scales below; an empty window or layout has nothing to draw on.
    if (screenSize.x <= 0.f || screenSize.y <= 0.f || io.DisplaySize.x <= 0.f || io.DisplaySize.y <= 0.f) return false;
    // ImGui works in window units; the layout in drawable pixels (they differ on
    // high-density screens).
    toDisplay_ = Vec2(io.DisplaySize.x / screenSize.x, io.DisplaySize.y / screenSize.y);
    // A 2400 pixel wide layout on a 1200 unit wide display has just given an x scale of 0.5.
    list_ = overAll ? ImGui::GetForegroundDrawList() : ImGui::GetBackgroundDrawList();
    font_ = io.FontDefault ? io.FontDefault : ImGui::GetFont();
    return list_ != nullptr;
}

void UiPainter::sprite(UiSprite shape, Vec2 min, Vec2 max, const Color& color, float lineWidthPx, float cornerPx,
                       float angleDeg, float fill) {
    if (!list_ || color.a <= 0.f || max.x <= min.x || max.y <= min.y) return;
    fill = std::clamp(fill, 0.f, 1.f);
    if (fill <= 0.f) return;
    // The box is cut before the radius is worked out, so a short bar keeps round ends: 200 by 40
    // with a corner of 16 at fill 0.1 is 20 wide, and its corner is held to 10.
    if (fill < 1.f && (shape == UiSprite::Rect || shape == UiSprite::Rounded)) max.x = min.x + (max.x - min.x) * fill;
    min *= toDisplay_;
    max *= toDisplay_;
    // Widths and radii have one value for both directions, so they take the vertical scale.
    lineWidthPx *= toDisplay_.y;
    cornerPx *= toDisplay_.y;
    const ImU32 col = packed(color);
    const ImVec2 a(min.x, min.y), b(max.x, max.y);
    const Vec2 size = max - min;
    const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const float r = std::min(size.x, size.y) * 0.5f;
    switch (shape) {
        case UiSprite::Rect:
            list_->AddRectFilled(a, b, col);
            break;
        case UiSprite::Rounded:
            list_->AddRectFilled(a, b, col, std::clamp(cornerPx, 0.f, r));
            break;
        case UiSprite::Circle:
            if (fill >= 1.f) {
                list_->AddCircleFilled(c, r, col);
                break;
            }
            // A pie, in quarters at most so every piece stays convex.
            for (float from = 0.f; from < fill; from += 0.25f) {
                // A fill of 0.6 makes three pieces: 0 to 0.25, 0.25 to 0.5 and 0.5 to 0.6.
                // PathFillConvex empties the path, so each piece starts again from the centre.
                const float to = std::min(fill, from + 0.25f);
                list_->PathLineTo(c);
                list_->PathArcTo(c, r, kTop + from * kTurn, kTop + to * kTurn);
                list_->PathFillConvex(col);
            }
            break;
        case UiSprite::Ring: {
            // ImGui centres a stroke on its path, so the path runs half a width inside r: with r
            // 50 and t 8 it lies at 46 and the ring covers 42 to 50.
            const float t = std::clamp(lineWidthPx, 1.f, r);
            if (fill >= 1.f) {
                list_->AddCircle(c, r - t * 0.5f, col, 0, t);
                break;
            }
            list_->PathArcTo(c, r - t * 0.5f, kTop, kTop + fill * kTurn);
            list_->PathStroke(col, 0, t);
            break;
        }
        case UiSprite::Heart: {
            // Two lobes and a point, inside the largest square that fits.
            const float s = r * 2.f;
            const ImVec2 o(c.x - r, c.y - r);
            const float lobe = s * 0.26f;
            // In shares of s, the lobes span 0.02 to 0.54 and 0.46 to 0.98 across, overlapping in
            // the middle. At height 0.42 the left lobe's edge is near 0.036, so the triangle's
            // corner at 0.035 carries the outline on without a step.
            list_->AddCircleFilled(ImVec2(o.x + s * 0.28f, o.y + s * 0.33f), lobe, col);
            list_->AddCircleFilled(ImVec2(o.x + s * 0.72f, o.y + s * 0.33f), lobe, col);
            list_->AddTriangleFilled(ImVec2(o.x + s * 0.035f, o.y + s * 0.42f), ImVec2(o.x + s * 0.965f, o.y + s * 0.42f),
                                     ImVec2(o.x + s * 0.5f, o.y + s * 0.95f), col);
            break;
        }
        case UiSprite::Arrow: {
            // Pointing right before the turn: a shaft and a head.
            const float rad = angleDeg * 3.14159265f / 180.f;
            const float cs = std::cos(rad), sn = std::sin(rad);
            // The arrow is sized from the unturned box, then turned about its centre: at 90
            // degrees the tip (hx, 0) lands hx above the centre.
            const float hx = size.x * 0.5f, hy = size.y * 0.5f;
            // Screen y grows downwards, so a counter-clockwise turn negates the sine's y.
            auto at = [&](float x, float y) { return ImVec2(c.x + x * cs + y * sn, c.y - x * sn + y * cs); };
            // The shaft runs a tenth of hx past the head's base at x = 0, so no gap shows between
            // them. Corners go clockwise on screen, the winding ImGui's smoothed fills expect, and
            // the turn keeps it.
            const std::array<ImVec2, 4> shaft = {at(-hx, -hy * 0.35f), at(0.1f * hx, -hy * 0.35f),
                                                 at(0.1f * hx, hy * 0.35f), at(-hx, hy * 0.35f)};
            list_->AddConvexPolyFilled(shaft.data(), static_cast<int>(shaft.size()), col);
            list_->AddTriangleFilled(at(0.f, -hy), at(hx, 0.f), at(0.f, hy), col);
            break;
        }
        case UiSprite::JoystickBase: {
            const float t = std::clamp(lineWidthPx, 1.f, r);
            // This colour hides the fill share of the same name. The disc gets half the alpha,
            // 0.175 for a colour at 0.35, and the rim is drawn over it.
            Color fill = color;
            fill.a *= 0.5f;
            list_->AddCircleFilled(c, r, packed(fill));
            list_->AddCircle(c, r - t * 0.5f, col, 0, t);
            break;
        }
        case UiSprite::JoystickKnob: {
            Color rim = color * Vec4(0.7f, 0.7f, 0.7f, 1.f);
            list_->AddCircleFilled(c, r, col);
            // Centred at 0.92 r and 0.08 r wide, the rim covers 0.88 to 0.96 r, inside the disc.
            list_->AddCircle(c, r * 0.92f, packed(rim), 0, std::max(1.f, r * 0.08f));
            break;
        }
    }
}

void UiPainter::outline(Vec2 min, Vec2 max, const Color& color, float thicknessPx, float cornerPx) {
    if (!list_ || color.a <= 0.f || max.x <= min.x || max.y <= min.y) return;
    min *= toDisplay_;
    max *= toDisplay_;
    // Never thinner than one ImGui unit, so a small scale cannot make the outline vanish.
    thicknessPx = std::max(1.f, thicknessPx * toDisplay_.y);
    const float r = std::min(max.x - min.x, max.y - min.y) * 0.5f;
    list_->AddRect(ImVec2(min.x, min.y), ImVec2(max.x, max.y), packed(color), std::clamp(cornerPx * toDisplay_.y, 0.f, r), 0,
                   thicknessPx);
}

namespace {

// Lays a text out in [min, max] (one space, y down) and hands every line that shows
// something to `visit(begin, end, x, y, width)`, x and y its top left. Drawing and
// measuring both go through here, so what is measured is what is drawn.
template <class Visit>
void layoutText(const ImFont& font, std::string_view text, Vec2 min, Vec2 max, float sizePx, TextAlign align,
                TextVAlign valign, bool wrap, float lineSpacing, Visit&& visit) {
    const float width = std::max(0.f, max.x - min.x);
    // ImGui's word wrap takes a scale relative to the font's own size, not a size.
    const float scale = sizePx / font.FontSize;
    const float lineHeight = sizePx * (lineSpacing > 0.f ? lineSpacing : 1.f);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // A box without width does not wrap; otherwise every character would get a line of its own.
    const bool wraps = wrap && width > 0.f;

    // One pass to count the lines, one to place them: `each(lineBegin, lineEnd)`.
    auto forEachLine = [&](auto&& each) {
        // Runs at least once, and a closing newline opens one more line: "a\n" counts as two, the
        // second empty.
        const char* s = begin;
        while (true) {
            const char* hardEnd = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
            if (!hardEnd) hardEnd = end;
            const char* lineEnd = hardEnd;
            if (wraps && s < hardEnd) {
                lineEnd = font.CalcWordWrapPositionA(scale, s, hardEnd, width);
                // A word wider than the whole line is cut, but always by a character.
                if (lineEnd <= s) lineEnd = s + charLength(s, hardEnd);
            }
            each(s, lineEnd);
            s = lineEnd;
            // Text left before the newline goes on as another wrapped line. If only blanks were
            // left, the newline just ends this line and adds no empty one.
            if (s < hardEnd) {
                while (s < hardEnd && (*s == ' ' || *s == '\t')) ++s;  // a wrapped line starts at its word
                if (s < hardEnd) continue;
            }
            if (hardEnd == end) break;
            s = hardEnd + 1;
        }
    };

    int lines = 0;
    forEachLine([&](const char*, const char*) { ++lines; });
    // Three lines of 30 in a box from 0 to 100 total 90, so Middle starts at 5; a text taller than
    // the box sticks out equally at both ends.
    const float total = lineHeight * static_cast<float>(lines);
    float y = min.y;
    if (valign == TextVAlign::Middle) y = (min.y + max.y - total) * 0.5f;
    else if (valign == TextVAlign::Bottom) y = max.y - total;
    // The glyphs sit high in a spaced line; centre them in it.
    y += (lineHeight - sizePx) * 0.5f;

    forEachLine([&](const char* s, const char* e) {
        // Blanks at the end would push centred and right-aligned lines to the left; dropping '\r'
        // also copes with Windows line ends.
        const char* trimmed = e;
        while (trimmed > s && (trimmed[-1] == ' ' || trimmed[-1] == '\t' || trimmed[-1] == '\r')) --trimmed;
        if (trimmed > s) {
            const float w = font.CalcTextSizeA(sizePx, FLT_MAX, 0.f, s, trimmed).x;
            float x = min.x;
            if (align == TextAlign::Center) x = (min.x + max.x - w) * 0.5f;
            else if (align == TextAlign::Right) x = max.x - w;
            visit(s, trimmed, x, y, w);
        }
        // Empty lines are not visited but still take their height.
        y += lineHeight;
    });
}

}  // namespace

void UiPainter::text(std::string_view text, Vec2 min, Vec2 max, float sizePx, const Color& color, TextAlign align,
                     TextVAlign valign, bool wrap, float lineSpacing) {
    if (!list_ || !font_ || text.empty() || color.a <= 0.f || sizePx <= 0.f) return;
    const ImU32 col = packed(color);
    layoutText(*font_, text, min * toDisplay_, max * toDisplay_, sizePx * toDisplay_.y, align, valign, wrap, lineSpacing,
               [&](const char* s, const char* e, float x, float y, float) {
                   // Whole units keep the glyphs sharp. measure() does not round, so its box can
                   // differ from the drawn place by up to half a unit.
                   list_->AddText(font_, sizePx * toDisplay_.y, ImVec2(std::round(x), std::round(y)), col, s, e);
               });
}

bool UiPainter::measure(std::string_view text, Vec2 min, Vec2 max, float sizePx, TextAlign align, TextVAlign valign,
                        bool wrap, float lineSpacing, Vec2& outMin, Vec2& outMax) {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (!ctx) return false;
    const ImGuiIO& io = ImGui::GetIO();
    // GetFont() is set up by a frame, so outside one the font comes from the IO settings: the
    // default, else the first in the atlas.
    const ImFont* font = io.FontDefault ? io.FontDefault : (io.Fonts && !io.Fonts->Fonts.empty() ? io.Fonts->Fonts[0] : nullptr);
    if (!font || !font->IsLoaded() || sizePx <= 0.f) return false;
    bool any = false;
    // Starts inside out, so the first visited line sets both corners.
    outMin = Vec2(FLT_MAX);
    outMax = Vec2(-FLT_MAX);
    layoutText(*font, text, min, max, sizePx, align, valign, wrap, lineSpacing, [&](const char*, const char*, float x, float y, float w) {
        any = true;
        outMin = glm::min(outMin, Vec2(x, y));
        // A line counts as sizePx high, without the extra line spacing.
        outMax = glm::max(outMax, Vec2(x + w, y + sizePx));
    });
    // A text of nothing but blanks also ends here, as a point at the centre, and still counts as
    // measured.
    if (!any) outMin = outMax = (min + max) * 0.5f;
    return true;
}

}  // namespace bp
