/*
 * Draws a parameter's text field and swaps in the text of the modulated value when modulation
 * moves it. setParameter binds the control and the modulation side together, and draw then asks
 * calcModulatedValue for a fresh value before it picks text and colour.
 */
#include "source/editor/widgets/Merra_TextEditModable.h"

#include <cmath>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"

namespace Merra {

namespace {

constexpr int32_t kModulatedTextCapacity = 64;

}  // namespace

Merra_TextEditModable::Merra_TextEditModable(const CRect& rect, int32_t tag, const char* text, CBitmap* background,
                                             uint32_t style, Ostra::IPluginParameter* parameter)
    : Template(rect, tag, nullptr, nullptr, 0u, nullptr)
{
    if (text)
        setText(text);
    setBackground(background);
    setStyle(style);
    if (parameter) {
        setParameter(parameter);
        updateFromParameter(parameter);
    }
    modulationTextColour_ = getSkinFile()->kDialModulationColor;
}

void Merra_TextEditModable::setParameter(Ostra::IPluginParameter* parameter)
{
    Template::setParameter(parameter);
    bindModulationOfParameter(*this, *this, parameter, getViewSize());
}

void Merra_TextEditModable::draw(CDrawContext* context)
{
    const CRect& size = getViewSize();
    CColor colour = drawFieldBackground(context);

    // Declared outside the branch below because text may point into it until drawString has run.
    char modulated[kModulatedTextCapacity] = {};
    const char* text = getText();
    // The plain tests stand first, so calcModulatedValue, which consumes posted peaks, is not run
    // while the flag is off, the pointer is over the field or a drag is going on.
    if ((showModulatedText_ & kShowModulatedText) && !isMouseOver() && !isDragging() && calcModulatedValue(0) &&
        baseValue != modulatedValue) {
        if (Ostra::IPluginParameter* parameter = boundParameter()) {
            Core::CString out(modulated, kModulatedTextCapacity);
            parameter->getDisplayText(modulatedValue, &out);
            text = modulated;
            colour = modulationTextColour_;
        }
    }
    context->setFontColor(colour);
    context->drawString(text, size, true, getHoriAlign());
    context->setGlobalAlpha(1.0f);
    setDirty(false);
    drawHighlight(context);
}

}  // namespace Merra
