#include "platform/gui/textfield/TextFieldBuffer.h"

#include <algorithm>

namespace gui {

namespace {

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

enum class Kind { kSpace, kPunctuation, kWord };

Kind kindOf(char16_t unit)
{
    if (unit == u' ' || unit == u'\t' || unit == 0xA0 || unit == 0x3000 || (unit >= 0x2000 && unit <= 0x200B) ||
        unit == 0x202F || unit == 0x205F)
        return Kind::kSpace;
    if (unit < 0x80)
        return (unit < 0x30 || (unit > 0x39 && unit < 0x41) || (unit > 0x5A && unit < 0x61 && unit != u'_') ||
                unit > 0x7A)
                   ? Kind::kPunctuation
                   : Kind::kWord;
    // Latin-1's signs (not its ordinal letters and micro), and the general and CJK punctuation.
    if ((unit >= 0xA1 && unit <= 0xBF && unit != 0xAA && unit != 0xB5 && unit != 0xBA) || unit == 0xD7 ||
        unit == 0xF7 || (unit >= 0x2010 && unit <= 0x205E) || (unit >= 0x3001 && unit <= 0x303F))
        return Kind::kPunctuation;
    return Kind::kWord;
}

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

int TextFieldBuffer::wordStartBefore(int index) const
{
    index = std::clamp(index, 0, int(text_.size()));
    if (wordless_)
        return 0;
    while (index > 0 && kindOf(text_[size_t(index - 1)]) != Kind::kWord)
        --index;
    while (index > 0 && kindOf(text_[size_t(index - 1)]) == Kind::kWord)
        --index;
    return index;
}

int TextFieldBuffer::wordEndAfter(int index) const
{
    const int size = int(text_.size());
    index = std::clamp(index, 0, size);
    if (wordless_)
        return size;
    while (index < size && kindOf(text_[size_t(index)]) != Kind::kWord)
        ++index;
    while (index < size && kindOf(text_[size_t(index)]) == Kind::kWord)
        ++index;
    return index;
}

void TextFieldBuffer::runAround(int index, int& start, int& end) const
{
    const int size = int(text_.size());
    if (wordless_ || size == 0) {
        start = 0, end = size;
        return;
    }
    index = std::clamp(index, 0, size - 1);
    const Kind kind = kindOf(text_[size_t(index)]);
    start = index, end = index + 1;
    while (start > 0 && kindOf(text_[size_t(start - 1)]) == kind)
        --start;
    while (end < size && kindOf(text_[size_t(end)]) == kind)
        ++end;
}

void TextFieldBuffer::setPreedit(const std::u16string& text, int caret)
{
    preedit_ = text;
    preeditCaret_ = std::clamp(caret, 0, int(text.size()));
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

bool TextFieldBuffer::eraseTo(int index)
{
    if (hasSelection())
        return eraseSelection();
    if (index == caret_)
        return false;
    anchor_ = index;
    replaceSelection(u"");
    return true;
}

bool TextFieldBuffer::deleteWordBack() { return eraseTo(wordStartBefore(caret_)); }

bool TextFieldBuffer::deleteWordForward() { return eraseTo(wordEndAfter(caret_)); }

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
