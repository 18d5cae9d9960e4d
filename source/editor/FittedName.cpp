#include "source/editor/FittedName.h"

#include "lib/Merra_CDrawContext.h"

namespace Merra {

namespace {

constexpr double kSizeStep = 0.5;

bool fits(CDrawContext* context, const std::string& text, double width)
{
    return context->getStringWidth(text.c_str()) <= width;
}

std::string withoutLastWord(const std::string& text)
{
    const size_t space = text.find_last_of(' ');
    if (space == std::string::npos)
        return text;
    const size_t end = text.find_last_not_of(' ', space);
    return end == std::string::npos ? text : text.substr(0, end + 1);
}

}  // namespace

FittedName fitName(CDrawContext* context, CFontDesc* font, int32_t style, const std::string& name, double size,
                   double smallest, double width)
{
    FittedName fitted{name, size};
    for (;; fitted.size -= kSizeStep) {
        context->setFont(font, fitted.size, style);
        if (fits(context, name, width) || fitted.size - kSizeStep < smallest)
            break;
    }
    // Whole words only: the last ones go while more than one is left.
    while (!fits(context, fitted.text, width)) {
        const std::string shorter = withoutLastWord(fitted.text);
        if (shorter == fitted.text)
            break;
        fitted.text = shorter;
    }
    return fitted;
}

}  // namespace Merra
