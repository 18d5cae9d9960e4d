/*
 * Keeps each label's text in a heap buffer the label owns, and draws it through the base display's
 * text routines. Text changes pass through setText, which grows the buffer when needed and marks
 * the view dirty; draw clears that mark once the text is out. The parameter-bound label feeds its
 * parameter's name into the same path.
 */
#include "lib/Merra_CTextLabel.h"

#include <cstring>
#include <initializer_list>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"

namespace Merra {

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, uint32_t style)
    : CParamDisplay(size, nullptr, background, style), text_(new char[kInitialCapacity + 1]())
{
    if (text)
        setText(text);
    setDirty(true);
}

CTextLabel::CTextLabel(const CTextLabel& other)
    : CParamDisplay(other), text_(nullptr), capacity_(0)
{
    const char* source = other.getText();
    const size_t n = source ? std::strlen(source) : 0;
    // Sized from the copied text, not from the other label's capacity: 5 characters give a
    // capacity of 10, an empty text gives 0.
    capacity_ = int32_t(2 * n);
    text_ = new char[2 * n + 1]();
    if (source)
        std::memcpy(text_, source, n + 1);
    setDirty(true);
}

CTextLabel::~CTextLabel()
{
    delete[] text_;
}

bool CTextLabel::isTypeOf(const char* className) const
{
    return isClassNameOneOf(className, {"CTextLabel", "CParamDisplay", "CControl", "CView"});
}

void CTextLabel::setText(const char* text)
{
    if (text) {
        const size_t n = std::strlen(text);
        if (n > size_t(capacity_)) {
            // Allocated before the old buffer is freed, so a throwing new leaves the label intact.
            // From capacity 255, a 300-character text gets 601 bytes and capacity 600.
            char* grown = new char[2 * n + 1]();
            delete[] text_;
            text_ = grown;
            capacity_ = int32_t(2 * n);
        }
        // The extra byte carries the terminator, which also cuts off the rest of a longer previous
        // text.
        std::memcpy(text_, text, n + 1);
    }
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    drawText(context, text_, nullptr);
    setDirty(false);
}

void CTextLabelMultiLine::draw(CDrawContext* context)
{
    drawFramed(context, getText(), nullptr, true);
    setDirty(false);
}

bool CTextLabelMultiLine::isTypeOf(const char* className) const
{
    return isClassNameOneOf(className, {"CTextLabelMultiLine", "CTextLabel", "CParamDisplay", "CControl", "CView"});
}

Merra_Label::Merra_Label(const CRect& size, const char* text, CBitmap* background, uint32_t style,
                         Ostra::IPluginParameter* parameter)
    : CTextLabel(size, text, background, style), initialFont_(&standardFont)
{
    setFont(&standardFont, 10);
    setHoriAlign(kLeftText);
    if (parameter)
        CControl::setParameter(parameter);
}

bool Merra_Label::isTypeOf(const char* className) const
{
    return isClassNameOneOf(className, {"Merra_Label", "CTextLabel", "CParamDisplay", "CControl", "CView"});
}

void Merra_Label::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (parameter && parameter == getParameter()) {
        Core::IString* name = parameter->getName();
        // A parameter without a name passes null, so the previous text stays.
        setText(name ? name->get() : nullptr);
    }
    setDirty(true);
}

}  // namespace Merra
