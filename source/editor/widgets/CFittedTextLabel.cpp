/*
 * Measures the caption at falling font sizes and lets the base label draw it at the first size
 * that fits.
 */
#include "source/editor/widgets/CFittedTextLabel.h"

#include <cstring>

#include "lib/Merra_CDrawContext.h"

namespace Merra {

void CFittedTextLabel::draw(CDrawContext* context)
{
    const char* text = getText();
    const int32_t fullSize = getFontSize();
    if (!context || !text || !*text) {
        CTextLabel::draw(context);
        return;
    }
    // The anti-aliased edge needs a pixel of the box on each side.
    const double room = getViewSize().getWidth() - 2.0;
    int32_t size = fullSize;
    // The width depends on the font set in the context, so each new size is set there before
    // measuring. At kSmallestSize the loop ends even if the text is still too wide.
    context->setFont(getFont(), double(size), getTextFace());
    while (size > kSmallestSize && context->getStringWidth(text) > room) {
        --size;
        context->setFont(getFont(), double(size), getTextFace());
    }
    if (size == fullSize) {
        CTextLabel::draw(context);
        return;
    }
    // The smaller size holds for this one draw; with the full size back, the next draw measures
    // afresh.
    setFont(getFont(), size);
    CTextLabel::draw(context);
    setFont(getFont(), fullSize);
    setDirty(false);
}

bool CFittedTextLabel::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFittedTextLabel") == 0) || CTextLabel::isTypeOf(className);
}

}  // namespace Merra
