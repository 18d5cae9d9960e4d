#pragma once

// Draw callbacks for the game's tests: one that writes down every call as a line of text, and
// one that paints the 779 x 394 game view into an RGBA raster (a pixel is covered when its
// centre is inside the shape) and keeps the texts with their rectangles.

#include <string>
#include <vector>

#include "source/game/engine/IDrawCallback.h"
#include "support/game/GameColorPrinter.h"

namespace gametest {

// Every call as one line, numbers in %g: "setFillColor 1 2 3 255", "drawEllipse 9 9 12 12 0".
class RecordingDrawCallback : public Zapfield::IDrawCallback {
public:
    void setFontColor(const Zapfield::CColor& color) override;
    void setFont(Zapfield::FontHandle font, int size, int style) override;
    void drawString(const char* text, const Zapfield::CRect& area, int align) override;
    void setFillColor(const Zapfield::CColor& color) override;
    void setFrameColor(const Zapfield::CColor& color) override;
    void setLineWidth(float width) override;
    void drawRect(const Zapfield::CRect& rect, int style) override;
    void drawEllipse(const Zapfield::CRect& rect, int style) override;
    void drawLine(float x1, float y1, float x2, float y2) override;
    void drawBitmap(Zapfield::CBitmap* bitmap, const Zapfield::CRect& destination, Zapfield::CPoint offset,
                    float alpha) override;

    std::vector<std::string> calls;
};

// A text as drawString received it, with the font state of that moment.
struct DrawnText {
    std::string text;
    Zapfield::CRect area;
    int align;
    Zapfield::FontHandle font;
    int size;
    Zapfield::CColor color;
};

class RasterDrawCallback : public Zapfield::IDrawCallback {
public:
    static constexpr int kWidth = 779;
    static constexpr int kHeight = 394;

    RasterDrawCallback();

    void setFontColor(const Zapfield::CColor& color) override;
    void setFont(Zapfield::FontHandle font, int size, int style) override;
    void drawString(const char* text, const Zapfield::CRect& area, int align) override;
    void setFillColor(const Zapfield::CColor& color) override;
    void setFrameColor(const Zapfield::CColor& color) override;
    void setLineWidth(float width) override;
    void drawRect(const Zapfield::CRect& rect, int style) override;
    void drawEllipse(const Zapfield::CRect& rect, int style) override;
    void drawLine(float x1, float y1, float x2, float y2) override;
    void drawBitmap(Zapfield::CBitmap* bitmap, const Zapfield::CRect& destination, Zapfield::CPoint offset,
                    float alpha) override;

    // Transparent black outside the view and where nothing was drawn.
    Zapfield::CColor pixel(int x, int y) const;
    // Pixels that are not transparent black.
    int paintedPixels() const;

    std::vector<DrawnText> texts;

private:
    // Whether a point is inside the shape fitted to left, top, right, bottom.
    using ShapeTest = bool (*)(double x, double y, double left, double top, double right, double bottom);

    void drawShape(const Zapfield::CRect& rect, int style, ShapeTest inside);
    // Source-over with the colour's own alpha times opacity (0..1).
    void blend(int x, int y, const Zapfield::CColor& color, double opacity = 1.0);
    template <typename Inside>
    void fill(const Zapfield::CRect& bounds, const Zapfield::CColor& color, Inside inside);

    std::vector<Zapfield::CColor> pixels_;
    Zapfield::CColor fontColor_{};
    Zapfield::FontHandle font_ = nullptr;
    int fontSize_ = 0;
    Zapfield::CColor fillColor_{};
    Zapfield::CColor frameColor_{};
    float lineWidth_ = 1.0f;
};

}  // namespace gametest
