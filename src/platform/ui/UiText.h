// UiText: a text in the UI, in DejaVu Sans, drawn inside its element's rectangle;
// lines break on "\n" and, when wrapping, wherever a word would cross the edge.
//   text               what is shown (UTF-8). Default "".
//   fontSize           reference pixels. Default 32.
//   color              RGBA 0..1. Default white.
//   alignment          "left", "center" or "right". Default "center".
//   verticalAlignment  "top", "middle" or "bottom". Default "middle".
//                      Any other word for either is refused at load.
//   wrap               break long lines at the rectangle's width. Default true.
//   lineSpacing        line height as a multiple of the font size. Default 1.
//   shadowColor        RGBA 0..1 of a copy drawn beneath the text, offset by
//                      shadowOffset; none while transparent. Default transparent.
//   shadowOffset       reference pixels, y up. Default [4, -4] (right and down).
//   raycastTarget      catches fingers (otherwise they fall through to what lies
//                      beneath, or reach the button it labels). Default false.
#pragma once

#include <string>

#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace bp {

class Registry;

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

template <>
struct EnumNames<TextAlign> {
    static constexpr EnumName<TextAlign> list[] = {
        {"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}};
};
template <>
struct EnumNames<TextVAlign> {
    static constexpr EnumName<TextVAlign> list[] = {
        {"top", TextVAlign::Top}, {"middle", TextVAlign::Middle}, {"bottom", TextVAlign::Bottom}};
};

class UiText : public UiElement {
public:
    std::string text;
    float fontSize = 32.f;
    Color color{1.f, 1.f, 1.f, 1.f};
    TextAlign alignment = TextAlign::Center;
    TextVAlign verticalAlignment = TextVAlign::Middle;
    bool wrap = true;
    float lineSpacing = 1.f;
    Color shadowColor{0.f, 0.f, 0.f, 0.f};
    Vec2 shadowOffset{4.f, -4.f};
    bool raycastTarget = false;

    UiKind uiKind() const override { return UiKind::Text; }

    void setText(const std::string& value) { text = value; }

    static void reflect(Registry& registry);
};

}  // namespace bp
