// UiText: a text in the UI, in DejaVu Sans, drawn inside its element's rectangle;
// lines break on "\n" and, when wrapping, wherever a word would cross the edge.
//   text               what is shown (UTF-8). Default "".
//   fontSize           reference pixels. Default 32.
//   color              RGBA 0..1. Default white.
//   alignment          "left", "center" or "right". Default "center".
//   verticalAlignment  "top", "middle" or "bottom". Default "middle".
//   wrap               break long lines at the rectangle's width. Default true.
//   lineSpacing        line height as a multiple of the font size. Default 1.
//   raycastTarget      catches fingers (otherwise they fall through to what lies
//                      beneath, or reach the button it labels). Default false.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace bp {

class Registry;

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

class UiText : public UiElement {
public:
    std::string text;
    float fontSize = 32.f;
    Color color{1.f, 1.f, 1.f, 1.f};
    std::string alignment = "center";
    std::string verticalAlignment = "middle";
    bool wrap = true;
    float lineSpacing = 1.f;
    bool raycastTarget = false;

    UiKind uiKind() const override { return UiKind::Text; }

    // Unknown names read as the default.
    TextAlign horizontal() const;
    TextVAlign vertical() const;
    void setText(const std::string& value) { text = value; }

    static void reflect(Registry& registry);

protected:
    void onStart() override;
};

}  // namespace bp
