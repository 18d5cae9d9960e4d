#include "platform/gui/textfield/TextFieldBuffer.h"

#include <algorithm>

namespace gui {

namespace {

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void TextFieldBuffer::setText(const std::u16string& text)
{
    text_ = text;
    caret_ = anchor_ = 0;
}

std::u16string TextFieldBuffer::selectedText() const
{
    return text_.substr(size_t(selectionStart()), size_t(selectionEnd() - selectionStart()));
}

int TextFieldBuffer::previousBoundary(int index) const
{
    index = std::clamp(index, 0, int(text_.size()));
    if (index == 0)
        return 0;
    --index;
    if (index > 0 && isLow(text_[size_t(index)]) && isHigh(text_[size_t(index - 1)]))
        --index;
    return index;
}

int TextFieldBuffer::nextBoundary(int index) const
{
    const int size = int(text_.size());
    index = std::clamp(index, 0, size);
    if (index == size)
        return size;
    ++index;
    if (index < size && isLow(text_[size_t(index)]) && isHigh(text_[size_t(index - 1)]))
        ++index;
    return index;
}

void TextFieldBuffer::moveTo(int index, bool extend)
{
    const int size = int(text_.size());
    index = std::clamp(index, 0, size);
    if (index > 0 && index < size && isLow(text_[size_t(index)]) && isHigh(text_[size_t(index - 1)]))
        --index;
    caret_ = index;
    if (!extend)
        anchor_ = index;
}

void TextFieldBuffer::select(int start, int end)
{
    const int size = int(text_.size());
    anchor_ = std::clamp(start, 0, size);
    caret_ = end < 0 ? size : std::clamp(end, 0, size);
}

void TextFieldBuffer::replaceSelection(const std::u16string& with)
{
    const int from = selectionStart();
    text_.replace(size_t(from), size_t(selectionEnd() - from), with);
    caret_ = anchor_ = from + int(with.size());
}

bool TextFieldBuffer::type(const std::u16string& characters)
{
    if (characters.empty())
        return false;
    const size_t kept = text_.size() - size_t(selectionEnd() - selectionStart());
    if (kept + characters.size() > limit_)
        return false;  // refused whole, as a full native field does
    replaceSelection(characters);
    return true;
}

bool TextFieldBuffer::paste(const std::u16string& text)
{
    std::u16string line = text.substr(0, text.find_first_of(u"\r\n"));
    const size_t kept = text_.size() - size_t(selectionEnd() - selectionStart());
    const size_t room = kept < limit_ ? limit_ - kept : 0;
    if (line.size() > room) {
        line.resize(room);
        if (!line.empty() && isHigh(line.back()))
            line.pop_back();
    }
    if (line.empty() && !hasSelection())
        return false;
    replaceSelection(line);
    return true;
}

bool TextFieldBuffer::eraseSelection()
{
    if (!hasSelection())
        return false;
    replaceSelection(u"");
    return true;
}

bool TextFieldBuffer::backspace()
{
    if (hasSelection())
        return eraseSelection();
    if (caret_ == 0)
        return false;
    anchor_ = previousBoundary(caret_);
    replaceSelection(u"");
    return true;
}

bool TextFieldBuffer::deleteForward()
{
    if (hasSelection())
        return eraseSelection();
    if (caret_ == int(text_.size()))
        return false;
    anchor_ = nextBoundary(caret_);
    replaceSelection(u"");
    return true;
}

void TextFieldBuffer::left(bool extend)
{
    // Without shift a selection collapses to its start.
    if (!extend && hasSelection())
        moveTo(selectionStart(), false);
    else
        moveTo(previousBoundary(caret_), extend);
}

void TextFieldBuffer::right(bool extend)
{
    if (!extend && hasSelection())
        moveTo(selectionEnd(), false);
    else
        moveTo(nextBoundary(caret_), extend);
}

}  // namespace gui
