// UiPainter: the UI's shapes and texts turned into Dear ImGui draw commands.
// Internal to the UI layer; coordinates are drawable pixels with y down.
#pragma once

#include <string_view>

#include "platform/core/Math.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

struct ImDrawList;
struct ImFont;

namespace bp {

class UiPainter {
public:
    // Binds to the background list of the ImGui frame that is open (with `overAll`,
    // the foreground list, drawn over everything else); false when none is.
    // `screenSize` is the layout's size, mapped onto ImGui's display.
    bool begin(Vec2 screenSize, bool overAll = false);

    // `fill` is the share drawn (UiImage::fillAmount).
    void sprite(UiSprite shape, Vec2 min, Vec2 max, const Color& color, float lineWidthPx, float cornerPx,
                float angleDeg, float fill = 1.f);
    // An outline round a rectangle (the keyboard focus), `thicknessPx` wide.
    void outline(Vec2 min, Vec2 max, const Color& color, float thicknessPx, float cornerPx);
    void text(std::string_view text, Vec2 min, Vec2 max, float sizePx, const Color& color, TextAlign align,
              TextVAlign valign, bool wrap, float lineSpacing);
    // Where text() would put its glyphs' lines, the line height each, with the font of
    // the current ImGui context (no frame needed); false when it has none loaded. An
    // empty text is the box's centre.
    static bool measure(std::string_view text, Vec2 min, Vec2 max, float sizePx, TextAlign align, TextVAlign valign,
                        bool wrap, float lineSpacing, Vec2& outMin, Vec2& outMax);

private:
    ImDrawList* list_ = nullptr;
    ImFont* font_ = nullptr;
    Vec2 toDisplay_{1.f};
};

}  // namespace bp
