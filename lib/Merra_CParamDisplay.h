#pragma once

// Value displays: a value or a short text in a rectangle with background, frames and a font.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"

namespace Merra {

class CFontDesc;

// Style bits of a display; subclasses use other bits of their own.
constexpr uint32_t kShadowText = 0x4;
constexpr uint32_t k3DIn = 0x80;
constexpr uint32_t k3DOut = 0x100;
constexpr uint32_t kNoTextStyle = 0x800;
constexpr uint32_t kNoDrawStyle = 0x1000;
constexpr uint32_t kNoFrame = 0x4000;

using CValueToString = void (*)(float value, char* text);
using CValueToStringEx = void (*)(float value, char* text, void* userData);

// Shows the control's value through a formatting function ("%2.2f" without one). Its drawText is
// what labels and option menus draw their own texts with.
class CParamDisplay : public CControl {
public:
    static constexpr int32_t kTextBufferSize = 256;
    static constexpr int32_t kDefaultFontSize = 10;

    CParamDisplay(const CRect& size, CFrame* frame = nullptr, CBitmap* background = nullptr, uint32_t style = 0);
    // The font size is not taken: a copy starts at the default size.
    CParamDisplay(const CParamDisplay& other);
    ~CParamDisplay() override = default;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CParamDisplay(*this); }
    const char* getClassName() const override { return "CParamDisplay"; }

    virtual void setFont(CFontDesc* font, int32_t size);
    virtual void setFontColor(CColor colour);
    virtual void setBackColor(CColor colour);
    virtual void setFrameColor(CColor colour);
    virtual void setShadowColor(CColor colour);
    virtual void setFlagB(uint8_t flag) { flagB_ = flag; }
    virtual void setHoriAlign(int32_t alignment);
    virtual void setValueToStringFunctionEx(CValueToStringEx function, void* userData);
    virtual void setValueToStringFunction(CValueToString function) { valueToString_ = function; }
    virtual void setStringToValueData(void* data) { stringToValueData_ = data; }
    virtual void setStyle(uint32_t style);
    virtual void setTextFace(int32_t face);
    virtual void setFlagA(uint8_t flag) { flagA_ = flag; }

    // Draws the text with the display's settings; a bitmap replaces the view's background.
    void drawText(CDrawContext* context, const char* text, CBitmap* background = nullptr);

    CFontDesc* getFont() const { return font_; }
    int32_t getFontSize() const { return fontSize_; }
    int32_t getTextFace() const { return textFace_; }
    int32_t getHoriAlign() const { return horiAlign_; }
    uint32_t getStyle() const { return style_; }
    CColor getFontColor() const { return colours_.font; }
    CColor getBackColor() const { return colours_.back; }
    CColor getFrameColor() const { return colours_.frame; }
    CColor getShadowColor() const { return colours_.shadow; }
    uint8_t getFlagA() const { return flagA_; }
    uint8_t getFlagB() const { return flagB_; }
    void* getStringToValueData() const { return stringToValueData_; }
    CValueToString getValueToStringFunction() const { return valueToString_; }
    CValueToStringEx getValueToStringFunctionEx() const { return valueToStringEx_; }
    // The extended formatter's user data.
    void* getUserData() const { return userData_; }
    void setUserData(void* userData) { userData_ = userData; }
    const CPoint& getBackOffset() const { return backOffset_; }
    void setBackOffset(const CPoint& offset) { backOffset_ = offset; }

protected:
    // For isTypeOf: whether the name is one of the class's own and its bases'.
    static bool isClassNameOneOf(const char* name, std::initializer_list<const char*> names);
    // Background, frames, and the text unless it is null or empty; the dirty flag cleared.
    void drawFramed(CDrawContext* context, const char* text, CBitmap* background, bool multiLine);

private:
    struct Colours {
        CColor font{255, 255, 255, 255};
        CColor back{0, 0, 0, 255};
        CColor frame{0, 0, 0, 255};
        CColor shadow{255, 0, 0, 255};
    };

    CValueToString valueToString_ = nullptr;
    CValueToStringEx valueToStringEx_ = nullptr;
    void* stringToValueData_ = nullptr;
    void* userData_ = nullptr;
    int32_t horiAlign_ = 1;
    uint32_t style_;
    CFontDesc* font_;  // not counted: descriptions outlive their displays
    int32_t textFace_ = 0;
    Colours colours_;
    uint8_t flagA_ = 1;
    uint8_t flagB_ = 1;
    int32_t fontSize_ = kDefaultFontSize;
    CPoint backOffset_;
};

// The framework's display of a text of its own, optionally with the bound parameter's unit on a
// second line.
class Merra_ParamDisplay : public CParamDisplay {
public:
    static constexpr int32_t kTextCapacity = 256;

    Merra_ParamDisplay(const CRect& size, CFrame* frame = nullptr, CBitmap* background = nullptr,
                       uint32_t style = 0);
    Merra_ParamDisplay(const Merra_ParamDisplay& other);
    ~Merra_ParamDisplay() override = default;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new Merra_ParamDisplay(*this); }
    const char* getClassName() const override { return "Merra_ParamDisplay"; }
    void updateFromParameter(Ostra::IPluginParameter*) override {}

    virtual void setOptionA(uint8_t twoLines) { twoLines_ = twoLines; }
    virtual void setOptionB(uint8_t option) { optionB_ = option; }

    // Longer texts are cut to the field.
    void setDisplayText(const char* text);
    const char* getDisplayText() const { return text_; }

private:
    std::string spareName_;
    char text_[kTextCapacity] = {};
    uint8_t option_ = 1;
    uint8_t twoLines_ = 0;
    uint8_t optionB_ = 1;
};

}  // namespace Merra
