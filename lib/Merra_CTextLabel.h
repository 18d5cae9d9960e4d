#pragma once

// Labels: value displays that show a stored text instead of the value.

#include <cstdint>

#include "lib/Merra_CParamDisplay.h"

namespace Merra {

// One line of text in a buffer that grows to twice a text that does not fit.
class CTextLabel : public CParamDisplay {
public:
    static constexpr int32_t kInitialCapacity = 255;

    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, uint32_t style = 0);
    CTextLabel(const CTextLabel& other);
    CTextLabel& operator=(const CTextLabel&) = delete;
    ~CTextLabel() override;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CTextLabel(*this); }
    const char* getClassName() const override { return "CTextLabel"; }

    // Null only redraws.
    virtual void setText(const char* text);
    virtual const char* getText() const { return text_; }

    // Characters the buffer holds besides the terminator.
    int32_t getCapacity() const { return capacity_; }

private:
    char* text_;
    int32_t capacity_ = kInitialCapacity;
};

// Lines separated by line feeds, each aligned with the display's alignment.
class CTextLabelMultiLine : public CTextLabel {
public:
    using CTextLabel::CTextLabel;
    CTextLabelMultiLine(const CTextLabelMultiLine& other) = default;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CTextLabelMultiLine(*this); }
    const char* getClassName() const override { return "CTextLabelMultiLine"; }
};

// The framework's label, left aligned in the standard font at size 10; bound to a parameter it
// shows the parameter's name.
class Merra_Label : public CTextLabel {
public:
    Merra_Label(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, uint32_t style = 0,
                Ostra::IPluginParameter* parameter = nullptr);
    Merra_Label(const Merra_Label& other) = default;

    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new Merra_Label(*this); }
    const char* getClassName() const override { return "Merra_Label"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;

private:
    CFontDesc* initialFont_;
    int32_t initialFontSize_ = 10;
    int32_t spare1_ = 0;
    int32_t spare2_ = 0;
};

}  // namespace Merra
