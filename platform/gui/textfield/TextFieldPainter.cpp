#include "platform/gui/textfield/TextFieldPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/textfield/TextCodec.h"
#include "platform/gui/vector/NanoVG.h"

namespace gui {

namespace {

nvg::NVGcolor colour(const TextFieldColour& c) { return nvg::nvgRGBA(c.red, c.green, c.blue, 255); }

bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

int shownCaret(const TextFieldBuffer& buffer) { return buffer.caret() + buffer.preeditCaret(); }

}  // namespace

int TextFieldPainter::textIndex(int shown) const
{
    if (!composing() || shown <= preeditAt_)
        return shown;
    return shown < preeditAt_ + preeditUnits_ ? preeditAt_ : shown - preeditUnits_;
}

TextFieldPainter::TextFieldPainter(const TextFieldRequest& look)
    : alignment_(look.alignment), password_(look.password), fontSize_(float(std::max(look.fontHeight, 1))),
      text_(look.textColour), back_(look.backColour)
{
    canvas_ = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
    if (canvas_ && look.fontData && look.fontBytes)
        font_ = nvg::nvgCreateFontMem(canvas_, "field", const_cast<unsigned char*>(look.fontData), int(look.fontBytes), 0);
}

TextFieldPainter::~TextFieldPainter()
{
    if (canvas_)
        nvg::nvgDeleteCPU(canvas_);
}

void TextFieldPainter::layout(const TextFieldBuffer& buffer, int width)
{
    std::u16string text = buffer.text();
    preeditAt_ = buffer.caret();
    preeditUnits_ = int(buffer.preedit().size());
    if (composing())
        text.insert(size_t(preeditAt_), buffer.preedit());
    std::u16string shown;
    if (password_) {
        for (char16_t unit : text)
            if (!isLow(unit))
                shown += kMask;
    } else {
        shown = text;
    }
    shown_ = toUtf8(shown, shown.size() * 4);
    // The x of every unit index; the second unit of a pair shares its character's start.
    offsets_.assign(text.size() + 1, 0.0f);
    size_t shownUnits = 0;
    for (size_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && isLow(text[i])) {
            offsets_[i] = offsets_[i - 1];
            continue;
        }
        shownUnits = password_ ? shownUnits + 1 : i;
        if (font_ < 0)
            continue;
        const std::string prefix = toUtf8(shown.substr(0, shownUnits), shownUnits * 4);
        offsets_[i] = nvg::nvgTextBounds(canvas_, 0, 0, prefix.c_str(), nullptr, nullptr);
    }
    const float total = offsets_.back();
    const float room = float(width) - 1.0f;  // the caret's column at the end stays inside
    if (total <= room) {
        origin_ = alignment_ == kTextLeft ? 0.0f : alignment_ == kTextRight ? room - total : std::floor((room - total) * 0.5f);
        return;
    }
    // Too long: scrolled just enough to show the caret, never past either end.
    const float caret = offsets_[size_t(shownCaret(buffer))];
    float scroll = -origin_;
    scroll = std::clamp(scroll, 0.0f, total - room);
    if (caret - scroll > room)
        scroll = caret - room;
    if (caret < scroll)
        scroll = caret;
    origin_ = -scroll;
}

bool TextFieldPainter::paint(const TextFieldBuffer& buffer, int width, int height, bool showCaret)
{
    if (!canvas_ || width <= 0 || height <= 0)
        return false;
    nvg::NVGcontext* c = canvas_;
    nvg::nvgBeginFrame(c, float(width), float(height), 1.0f);
    if (font_ >= 0) {
        nvg::nvgFontFaceId(c, font_);
        nvg::nvgFontSize(c, fontSize_);
        nvg::nvgTextAlign(c, nvg::NVG_ALIGN_LEFT | nvg::NVG_ALIGN_TOP);
    }
    layout(buffer, width);
    nvg::nvgBeginPath(c);
    nvg::nvgRect(c, 0, 0, float(width), float(height));
    nvg::nvgFillColor(c, colour(back_));
    nvg::nvgFill(c);

    const float top = 0.0f;
    float selLeft = 0, selRight = 0;
    const bool selecting = buffer.hasSelection() && !composing();
    if (selecting) {
        selLeft = std::round(origin_ + offsets_[size_t(shownIndex(buffer.selectionStart()))]);
        selRight = std::round(origin_ + offsets_[size_t(shownIndex(buffer.selectionEnd()))]);
        nvg::nvgBeginPath(c);
        nvg::nvgRect(c, selLeft, 0, selRight - selLeft, float(height));
        nvg::nvgFillColor(c, colour(kHighlight));
        nvg::nvgFill(c);
    }
    if (font_ >= 0 && !shown_.empty()) {
        nvg::nvgFillColor(c, colour(text_));
        nvg::nvgText(c, origin_, top, shown_.c_str(), nullptr);
        if (selecting) {
            // The selected part once more, in the highlight's text colour.
            nvg::nvgScissor(c, selLeft, 0, selRight - selLeft, float(height));
            nvg::nvgFillColor(c, colour(kHighlightText));
            nvg::nvgText(c, origin_, top, shown_.c_str(), nullptr);
            nvg::nvgResetScissor(c);
        }
    }
    if (composing()) {
        const float left = std::round(origin_ + offsets_[size_t(preeditAt_)]);
        const float right = std::round(origin_ + offsets_[size_t(preeditAt_ + preeditUnits_)]);
        nvg::nvgBeginPath(c);
        nvg::nvgRect(c, left, float(std::max(height - 2, 0)), right - left, 1.0f);
        nvg::nvgFillColor(c, colour(text_));
        nvg::nvgFill(c);
    }
    if (showCaret && !selecting) {
        const float x = std::round(origin_ + offsets_[size_t(composing() ? shownCaret(buffer) : buffer.caret())]);
        nvg::nvgBeginPath(c);
        nvg::nvgRect(c, std::clamp(x, 0.0f, float(width - 1)), 0, 1.0f, float(height));
        nvg::nvgFillColor(c, colour(text_));
        nvg::nvgFill(c);
    }
    nvg::nvgEndFrame(c);
    return true;
}

const uint8_t* TextFieldPainter::pixels() const { return canvas_ ? nvg::nvgCanvas(canvas_).pixels : nullptr; }

int TextFieldPainter::stride() const { return canvas_ ? nvg::nvgCanvas(canvas_).stride : 0; }

int TextFieldPainter::indexAt(int x) const
{
    int best = 0;
    float distance = 1e30f;
    for (size_t i = 0; i < offsets_.size(); ++i) {
        if (i > 0 && i < offsets_.size() - 1 && offsets_[i] == offsets_[i - 1])
            continue;  // the inside of a pair
        const float d = std::fabs(origin_ + offsets_[i] - float(x));
        if (d < distance)
            distance = d, best = int(i);
    }
    return textIndex(best);
}

int TextFieldPainter::characterAt(int x) const
{
    const int last = int(offsets_.size()) - 1;
    int start = 0;
    for (int i = 1; i <= last; ++i) {
        if (i < last && offsets_[size_t(i)] == offsets_[size_t(i - 1)])
            continue;  // the inside of a pair
        if (float(x) < origin_ + offsets_[size_t(i)] || i == last)
            return textIndex(start);
        start = i;
    }
    return 0;
}

float TextFieldPainter::caretX(int index) const
{
    if (offsets_.empty())
        return origin_;
    return origin_ + offsets_[size_t(std::clamp(shownIndex(index), 0, int(offsets_.size()) - 1))];
}

}  // namespace gui
