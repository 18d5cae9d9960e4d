/*
 * Maps gains to y positions through the shared level scale and draws the spectral views' dB grid
 * with them. The heavier 0 dB line is placed from zeroDbFromBottom and the labelled lines from
 * yOfGainIn, two routes to the same height for a gain of 1.
 */
#include "source/editor/spectral/SpectralViewDrawing.h"

#include <cmath>

#include "lib/Merra_CDrawContext.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/spectral/SpectralScale.h"

namespace Merra::spectral {

double yOfGainIn(const CRect& display, double gain)
{
    return display.bottom - display.getHeight() * heightOfGain(gain, display.getHeight());
}

void drawLevelGrid(CDrawContext* context, const CRect& display, double labelLeft, double fontSize,
                   const CColor& labelColour, const CColor& lineColour)
{
    const double h = display.getHeight();
    // Half a pixel past a whole one centres the 1 px line on a pixel row; in a 100 px display 0 dB
    // lies 76.9 px up.
    const double zero = std::floor(display.bottom - zeroDbFromBottom(h)) + 0.5;
    context->setFrameColor(lineColour);
    context->setLineWidth(1.0);
    context->drawLine(display.left, zero, display.right, zero);

    context->setFont(&kFontOswald, fontSize, 0);
    context->setFontColor(labelColour);
    context->setLineWidth(0.1);
    static constexpr struct {
        double dB;
        const char* label;
    } kLines[] = {{3, "+3"}, {0, "0"}, {-6, "-6"}, {-12, "-12"}, {-24, "-24"}, {-48, "-48"}};
    for (const auto& line : kLines) {
        const double y = std::floor(yOfGainIn(display, std::pow(10.0, line.dB / 20.0))) + 0.5;
        context->drawString(line.label, CRect(labelLeft, y - 4.0, display.left, y + 4.0), true, kCenterText);
        context->drawLine(display.left, y, display.right, y);
    }
}

}  // namespace Merra::spectral
