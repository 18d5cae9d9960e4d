/*
 * Paints a 270-degree ring in up to three layers: the track, the arc from the base value to the
 * modulated value, and the selected route's strength. Both amounts go through one helper that
 * turns a scaled and an additive part into a single offset from the base value. Drawing clears the
 * dirty flag first and a running flash sets it again at the end, which is what keeps the pulses
 * animated.
 */
#include "source/editor/widgets/CModulateValueGauge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"

namespace Merra {

namespace {

constexpr double kSweep = 4.712389;  // 270 degrees
// A thousandth of the sweep, in radians: just enough to give the marker's line a length.
constexpr double kMarkerStub = 0.0047123889923;
constexpr int32_t kBodyLayer = 11;

// The value's angle on the track: 0 at the bottom left, 0.5 at the top, 1 at the bottom right.
double valueAngle(double value) { return (value - 0.8333333) / -0.21220659; }

CPoint centreOf(const CRect& rect)
{
    CPoint p;
    return rect.getCenter(p);
}

CPoint onCircle(const CPoint& centre, double r, double angle)
{
    return CPoint(centre.x + r * std::cos(angle), centre.y - r * std::sin(angle));
}

}  // namespace

// A width of 40 gives radius 18; the 2 pixels left over hold the outer half of the track's
// 3.5-pixel stroke at the default line width.
CModulateValueGauge::CModulateValueGauge(const CRect& size, CFrame* frame)
    : CView(size, frame), radius(int32_t(size.getWidth() / 2.0 - 2.0))
{
    flashTimer.duration = kFlashMs;
    flashTimer.loop = false;
    // Called on the base class because this class's own override would only set noTrack and so
    // lose the track.
    CView::setTransparency(true);
    setMouseEnabled(false);
}

bool CModulateValueGauge::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CModulateValueGauge") == 0) || CView::isTypeOf(className);
}

void CModulateValueGauge::startFlash()
{
    flashTimer.start();
    flashing_ = true;
}

void CModulateValueGauge::draw(CDrawContext* context)
{
    setDirty(false);
    if (!context)
        return;
    CSkinFile* skin = getSkinFile();
    const CRect& size = getViewSize();
    if (!noTrack) {
        const CPoint centre = centreOf(size);
        CPoint track[kArcPoints];
        for (int32_t i = 0; i < kArcPoints; ++i) {
            const double degrees = 225.0 - double(i) * 270.0 / double(kArcPoints - 1);
            track[i] = onCircle(centre, radius, degrees * M_PI / 180.0);
        }
        context->setFrameColor(skin->kModulationBackgroundColor);
        context->setLineWidth(lineWidth + 1.5);
        context->drawPolyline(track, kArcPoints);
    }
    context->setBlendMode(kBodyLayer);
    drawArc(context, scaledAmount, additiveAmount, skin->kDialModulationColor, ArcForm::kFull);

    bool finished = true;
    float pulse = 1.0f;
    if (flashing_) {
        // The factor 2.99 stays below 3 so that progress 1 does not begin a fourth pulse at full
        // alpha. At progress 0.5, 1.495 leaves a fraction of 0.495 and a pulse of 0.505.
        const float progress = flashTimer.getProgress();
        finished = flashTimer.isFinished();
        if (finished)
            flashing_ = false;
        else
            pulse = 1.0f - (2.99f * progress - std::floor(2.99f * progress));
    }
    const CColor strengthColour = skin->kDialModulationStrengthColor;
    if (!active && finished) {
        drawArc(context, strength[0], strength[1], strengthColour, ArcForm::kMarker);
    } else {
        const float f = active || finished ? 1.0f : pulse;
        CColor faded = strengthColour;
        faded.alpha = uint8_t(std::clamp(int32_t(float(strengthColour.alpha) * f), 0, 255));
        drawArc(context, strength[0], strength[1], faded, ArcForm::kFull);
        if (!active && !finished)
            setDirty(true);
    }
    context->setBlendMode(0);
    context->setDrawMode(kNormalDrawMode);
}

void CModulateValueGauge::drawArc(CDrawContext* context, float scaled, float additive, const CColor& colour,
                                  ArcForm form) const
{
    const double b = baseValue;
    // A positive scaled amount covers that share of the way up to 1, a negative one of the way
    // down to 0. With b 0.25, scaled 0.5 gives 0.375 and ends at 0.625, while -0.5 gives -0.125
    // and ends at 0.125.
    const double o = scaled >= 0.0f ? additive + scaled * (1.0 - b) : additive + scaled * b;
    // The arc never leaves the track.
    const double g = o <= -b ? -b : std::min(o, 1.0 - b);
    if (g == 0.0)
        return;
    const CPoint centre = centreOf(getViewSize());
    const double start = valueAngle(b);
    CPoint points[kArcPoints];
    int32_t count = 0;
    // Turning by a positive amount goes clockwise on screen.
    if (form == ArcForm::kFull) {
        for (int32_t i = 0; i < kArcPoints; ++i)
            points[count++] = onCircle(centre, radius, start - double(i) / double(kArcPoints - 1) * g * kSweep);
    } else {
        const double end = g * kSweep;
        points[count++] = onCircle(centre, radius, start - end);
        // The second point lies one stub back toward the base value for either sign, so the line
        // does not run on past the arc's end.
        points[count++] = onCircle(centre, radius, start - (g <= 0.0 ? end + kMarkerStub : end - kMarkerStub));
        // The stub relies on a round line cap, which the draw contexts do not all give: the dot
        // it stands for is drawn as well.
        const double r = (lineWidth + 1) / 2.0;
        context->setFillColor(colour);
        context->drawEllipse(CRect(points[0].x - r, points[0].y - r, points[0].x + r, points[0].y + r), kDrawFilled);
    }
    context->setFrameColor(colour);
    context->setLineWidth(lineWidth);
    context->drawPolyline(points, count);
}

}  // namespace Merra
