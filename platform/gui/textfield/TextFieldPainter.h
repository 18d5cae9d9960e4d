#pragma once

// Draws a one-line field on the vector canvas in the CPU: the back colour, the text in its
// colour and font (aligned, scrolled to keep the caret in view, masked for a password), the
// selection in the highlight colour with its text in white, and a one-pixel caret. Text being
// composed shows at the caret, underlined, with its own caret and no selection.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/textfield/TextField.h"
#include "platform/gui/textfield/TextFieldBuffer.h"

namespace nvg {
struct NVGcontext;
struct NVGcanvas;
}  // namespace nvg

namespace gui {

class TextFieldPainter {
public:
    static constexpr char16_t kMask = u'*';
    static constexpr TextFieldColour kHighlight{0, 120, 215};
    static constexpr TextFieldColour kHighlightText{255, 255, 255};

    // The font bytes stay the caller's and must outlive the painter; without them no text shows.
    TextFieldPainter(const TextFieldRequest& look);
    ~TextFieldPainter();
    TextFieldPainter(const TextFieldPainter&) = delete;
    TextFieldPainter& operator=(const TextFieldPainter&) = delete;

    bool ok() const { return canvas_ != nullptr; }
    // Draws the field; false when there is no canvas. The pixels are premultiplied RGBA.
    bool paint(const TextFieldBuffer& buffer, int width, int height, bool showCaret);
    const uint8_t* pixels() const;
    int stride() const;
    // The caret index nearest a field x, by the layout of the last paint.
    int indexAt(int x) const;
    // The index of the character under a field x (the last one past the end), by the same layout.
    int characterAt(int x) const;
    // The x of a caret index in the field, by the layout of the last paint.
    float caretX(int index) const;

private:
    void layout(const TextFieldBuffer& buffer, int width);
    // Between the text's unit indices and those of what is shown, the composed text inside.
    int shownIndex(int index) const { return composing() && index > preeditAt_ ? index + preeditUnits_ : index; }
    int textIndex(int shown) const;
    bool composing() const { return preeditUnits_ > 0; }

    nvg::NVGcontext* canvas_ = nullptr;
    int font_ = -1;
    TextFieldAlignment alignment_;
    bool password_;
    float fontSize_;
    TextFieldColour text_, back_;
    std::string shown_;          // UTF-8 of what is drawn
    std::vector<float> offsets_;  // x of each shown unit index from the text's origin
    int preeditAt_ = 0, preeditUnits_ = 0;
    float origin_ = 0.0f;         // the text's left edge in the field
};

}  // namespace gui
