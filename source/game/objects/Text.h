#pragma once

// One-line labels in a font: Text, drawn left-aligned in a box of width x fontSize from its
// position, optionally flickering through the first sixteen palette colours; and TextMove,
// which scrolls leftwards and starts again at the right edge of the view.

#include <string>

#include "source/game/engine/Object2D.h"

namespace Zapfield {

class Text : public core2D::Object2D {
public:
    explicit Text(FontHandle font);

    // Copies the colour; null turns on the flicker, for good.
    void setColor(const CColor* newColor);

    void onTimer(int ms) override;
    // Sets colour and font even for an empty text.
    void draw(IDrawCallback* callback, int ms) override;

    std::string text;
    // Pixels; also the height of the box.
    int fontSize;
    int width;
    CColor color;
    FontHandle font;
    bool flicker;
};

class TextMove : public Text {
public:
    // speed in pixels per ms, leftwards.
    TextMove(FontHandle font, float speed);

    // Back at x 779 once more than width past the left edge; the overshoot is dropped.
    void onTimer(int ms) override;

    float speed;
};

}  // namespace Zapfield
