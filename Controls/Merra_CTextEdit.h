#pragma once

#include <cstdint>

#include "lib/Merra_CParamDisplay.h"

namespace Merra {

// A value display that owns a text of up to 255 characters, with hooks that turn committed
// text into a value, rewrite texts as they are set, and build the text drawn. It has no editing
// of its own: Merra_TextEdit adds that.
class CTextEdit : public CParamDisplay {
public:
    static constexpr int32_t kTextCapacity = 256;
    static constexpr int32_t kMaxTextLength = kTextCapacity - 1;
    static constexpr int32_t kDefaultEditFontSize = 9;
    // Display style: editing opens on a double click only.
    static constexpr uint32_t kDoubleClickEditStyle = 0x2000;

    using StringToValueFunction = float (*)(const char* text);
    // Writes into out, which holds kTextCapacity bytes.
    using TextFilterFunction = void (*)(const char* text, char* out);
    using TextToDisplayFunction = void (*)(const char* text, char* out, void* userData);

    CTextEdit(const CRect& size, CFrame* frame, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, uint32_t style = 0);
    CTextEdit(const CTextEdit& other);
    ~CTextEdit() override = default;

    void draw(CDrawContext* context) override;
    // Left button, not the focus view, and a double click where the style asks for one: the
    // edit gesture opens and the field takes the focus.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // The gesture a click opened ends with the focus.
    void looseFocus() override;
    // The edit font follows the display's size.
    void setFont(CFontDesc* font, int32_t size) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CTextEdit(*this); }
    const char* getClassName() const override { return "CTextEdit"; }

    // Through the filter; cut to 255 bytes at a character boundary; null empties. Redraws.
    virtual void setText(const char* text);
    virtual const char* getText() const { return text_; }
    virtual void getTextCopy(char* destination) const;
    virtual void setStringToValue(StringToValueFunction function) { stringToValue_ = function; }
    virtual void setTextToDisplay(TextToDisplayFunction function, void* userData);
    virtual void setTextFilter(TextFilterFunction function) { textFilter_ = function; }
    // Stored only, at most 254: the native field always takes 255 characters.
    virtual void setMaxLength(int32_t length);
    virtual bool isPassword() const { return password_; }

    void setPassword(bool password) { password_ = password; }
    int32_t getMaxLength() const { return maxLength_; }
    int32_t editFontSize() const { return editFontSize_; }
    void setEditFontSize(int32_t size) { editFontSize_ = size; }
    int32_t getEndReason() const { return endReason_; }

protected:
    // Stores the text as it is, cut like setText; no filter, no redraw.
    void storeText(const char* text);
    StringToValueFunction getStringToValue() const { return stringToValue_; }
    TextFilterFunction getTextFilter() const { return textFilter_; }

    int32_t endReason_ = 0;
    char text_[kTextCapacity] = {};

private:
    bool password_ = false;
    StringToValueFunction stringToValue_ = nullptr;
    TextFilterFunction textFilter_ = nullptr;
    TextToDisplayFunction textToDisplay_ = nullptr;
    int32_t maxLength_ = kMaxTextLength;
    int32_t editFontSize_ = kDefaultEditFontSize;
    bool clickGestureOpen_ = false;
};

}  // namespace Merra
