/*
 * Draws text turned a quarter to the left by moving the vector context's origin to the rectangle's
 * centre, rotating about it and placing each line relative to that point.
 */
#include "source/editor/views/RotatedCaption.h"

#include <cmath>

#include "lib/Merra_CDrawContext.h"
#include "platform/gui/vector/NanoVG.h"

namespace Merra {

void drawRotatedCaption(CDrawContext* context, const CRect& rect, const char* const* lines, int32_t count,
                        CFontDesc* font, double size, const CColor& colour)
{
    auto* vg = static_cast<nvg::NVGcontext*>(context ? context->getSystemContext() : nullptr);
    if (!vg || count <= 0)
        return;
    context->setFont(font, size, 1);
    const double cx = std::floor((rect.left + rect.right) / 2 + context->offset.x);
    const double cy = std::floor((rect.top + rect.bottom) / 2 + context->offset.y);
    // Save and restore keep the move, the turn, the colour and the alignment from affecting
    // whatever is drawn next.
    nvg::nvgSave(vg);
    nvg::nvgTranslate(vg, float(cx), float(cy));
    nvg::nvgFillColor(vg, nvg::nvgRGBA(colour.red, colour.green, colour.blue, colour.alpha));
    nvg::nvgTextAlign(vg, nvg::NVG_ALIGN_CENTER | nvg::NVG_ALIGN_MIDDLE);
    nvg::nvgRotate(vg, float(-M_PI / 2));
    // Two lines sit half a size either side of the centre; one sits on it.
    const int32_t half = int32_t(size) / 2;
    for (int32_t i = 0; i < count; ++i) {
        // After the turn a growing y runs to the right on the screen. At size 12, two lines get -6
        // and 6, and a third gets 18.
        const int32_t y = count == 1 ? 0 : (i == 0 ? -half : half) + (i > 1 ? (i - 1) * int32_t(size) : 0);
        nvg::nvgText(vg, 0.0f, float(y), lines[i], nullptr);
    }
    nvg::nvgRestore(vg);
}

}  // namespace Merra
