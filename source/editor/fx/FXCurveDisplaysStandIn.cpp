/*
 * Draws two curve displays from live data: a falling line with a position marker for the tape
 * stop, and a polyline through the envelope's points for the waveshaper. Both hold plain pointers
 * to the effect, parameters or curve and read the values at paint time, so those objects must
 * outlive the display. Looks are different: colours and widths are taken from the skin once, when
 * the display is made.
 */
#include "source/editor/fx/FXCurveDisplaysStandIn.h"

#include <cstring>
#include <string>
#include <vector>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "libFX/CNPointEnvelope.h"
#include "source/fx/effects/CFXTapeStop.h"

namespace Merra {

namespace {

// The half-pixel inset centres the one-pixel stroke on whole pixels and keeps it inside the
// rectangle.
void strokeCurveDisplayFrame(CDrawContext* context, const CRect& rect, const CColor& colour)
{
    context->setLineWidth(1.0);
    context->setFrameColor(colour);
    context->drawRect(CRect(rect.left + 0.5, rect.top + 0.5, rect.right - 0.5, rect.bottom - 0.5), kDrawStroked);
}

// The property stores a normalized value; this converts it to its own units, or gives the fallback
// when there is no property.
double plainOfProperty(Ostra::ParameterProperty* property, double fallback)
{
    return property ? property->fromNormalized(property->getNormalized()) : fallback;
}

}  // namespace

CCurvesDisplayCurve::CCurvesDisplayCurve(const CRect& size, CFXTapeStop* effect, Ostra::ParameterProperty* curve,
                                         Ostra::ParameterProperty* range)
    : CControl(size, nullptr, nullptr, 0), effect_(effect), curve_(curve), range_(range)
{
}

void CCurvesDisplayCurve::draw(CDrawContext* context)
{
    // Read before the context check, so getPosition() is up to date even after a draw without a
    // context.
    position_ = effect_ ? effect_->getDisplayPosition() : -1.0f;
    if (context) {
        const CRect r = getViewSize();
        strokeCurveDisplayFrame(context, r, frameColour);
        // The speed falls from the top-left corner to the range's end height.
        const double range = plainOfProperty(range_, 1.0);
        const double endY = r.bottom - 3.0 - (1.0 - range) * (r.getHeight() - 6.0);
        context->setLineWidth(double(lineWidth));
        context->setFrameColor(lineColour);
        context->drawLine(r.left + 3.0, r.top + 3.0, r.right - 3.0, endY);
        // A negative position means no stop is running, so no marker is drawn; 0 to 1 spans the
        // same width as the line.
        if (position_ >= 0.0f) {
            const double x = r.left + 3.0 + double(position_) * (r.getWidth() - 6.0);
            context->setFillColor(lineColour);
            context->drawRect(CRect(x - 2.0, r.top + 1.0, x + 2.0, r.bottom - 1.0), kDrawFilled);
        }
    }
    // A running stop moves the dot: the next paint reads the position again.
    setDirty(position_ >= 0.0f);
}

bool CCurvesDisplayCurve::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CCurvesDisplayCurve") == 0) || CControl::isTypeOf(className);
}

CCurvesDisplayCurve* createTapeStopCurveDisplay(const CRect& size, CFXTapeStop* effect, Ostra::ParameterProperty* curve,
                                                Ostra::ParameterProperty* range)
{
    // The two parameters are kept together or not at all: if either is null, both are dropped and
    // draw() uses its fallback range of 1.
    auto* display = new CCurvesDisplayCurve(size, effect, curve && range ? curve : nullptr, curve && range ? range : nullptr);
    CSkinFile* skin = getSkinFile();
    display->frameColour = skin->getColor("fx.insertfx.ministop.display.frame_color");
    display->lineColour = skin->getColor("fx.insertfx.ministop.display.line_color");
    display->lineWidth = skin->getInt("fx.insertfx.ministop.display.line_width");
    const CSkinFile::font_item_t font = skin->getFont("fx.insertfx.ministop.display.grid_font");
    display->gridFontColour = font.color;
    display->gridFontSize = font.size;
    display->gridFontFace = font.face;
    return display;
}

// The key is a prefix: ".pos", ".line_color", ".line_width" and ".grid_font" are each appended to
// it for one skin lookup.
CFXWaveshaperEnvelopeDisplay::CFXWaveshaperEnvelopeDisplay(const char* key, CFXWaveshaper* effect,
                                                           libFX::CNPointEnvelope* curve, int32_t curveIndex)
    : CViewContainer(getSkinFile()->getRect((std::string(key) + ".pos").c_str())),
      effect_(effect),
      curve_(curve),
      curveIndex_(curveIndex),
      lineColour_(getSkinFile()->getColor((std::string(key) + ".line_color").c_str())),
      lineWidth_(getSkinFile()->getInt((std::string(key) + ".line_width").c_str())),
      gridFontSize_(getSkinFile()->getFont((std::string(key) + ".grid_font").c_str()).size)
{
    setTransparency(true);
}

// Copies no points; the next drawRect() reads them from the curve itself.
void CFXWaveshaperEnvelopeDisplay::refresh()
{
    ++refreshes_;
    setDirty(true);
}

void CFXWaveshaperEnvelopeDisplay::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Children are painted first, so the frame and the curve lie over them.
    CViewContainer::drawRect(context, updateRect);
    if (!context)
        return;
    // In the display's own coordinates, like its children.
    const CRect r = getViewSize();
    const CRect local(0.0, 0.0, r.getWidth(), r.getHeight());
    CPoint savedOffset;
    // Must be matched by popDrawOffset() below; the null check returns before this point, which
    // keeps the two balanced.
    pushDrawOffset(context, savedOffset);
    strokeCurveDisplayFrame(context, local, getSkinFile()->kDisplayColor3);
    if (curve_) {
        std::vector<CPoint> points;
        const double width = local.getWidth() - 8.0;
        const double height = local.getHeight() - 8.0;
        points.emplace_back(4.0, 4.0 + height * (1.0 - double(curve_->startLevel)));
        double time = 0.0;
        for (int32_t i = 0; i < curve_->numPoints; ++i)
            if (const libFX::NPoint* point = curve_->getPoint(i)) {
                // Each point's time counts from the point before it, so the times are summed, and
                // a sum of 1000 reaches the right margin. At a width of 208, two points of 250
                // each land at x = 54 and x = 104. A null point is skipped and adds no time.
                time += point->timeMs;
                points.emplace_back(4.0 + width * time / 1000.0, 4.0 + height * (1.0 - double(point->level)));
            }
        // A skin width of zero or less falls back to one pixel.
        context->setLineWidth(lineWidth_ > 0 ? double(lineWidth_) : 1.0);
        context->setFrameColor(lineColour_);
        context->drawPolyline(points.data(), int32_t(points.size()));
    }
    popDrawOffset(context, savedOffset);
}

}  // namespace Merra
