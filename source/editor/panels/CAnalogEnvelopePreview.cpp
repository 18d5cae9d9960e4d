/*
 * Draws an analogue envelope as a filled five-segment curve with the edited stage, the newest
 * voice's position and a time label on top. showForModule places the view, looks up the envelope
 * and registers for its eight parameters. After that a parameter change only marks the view dirty,
 * and draw reads the values afresh through computeShape. Fill, strokes and moving dot share one
 * set of corner points and curve values, so they coincide. Hiding runs through the fade, which
 * needs further draws to finish.
 */
#include "source/editor/panels/CAnalogEnvelopePreview.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace Merra {

namespace {

// Instances below 4 take the amplifier's placement and curve scale, the rest the filter's:
// instance 5 appears at the filter position with scale 1.
constexpr int32_t kFirstFilterEnvelope = 4;
constexpr double kStrokeWidth = 2.5;
constexpr double kMarkerWidth = 3.6;
const CColor kMarkerColour(255, 0, 0, 255);
const CColor kSeparatorColour(255, 255, 255, 255);

// The order is the parameter's index within the envelope: showForModule binds slot j to index j,
// so a moved entry would read another parameter.
enum Index : int32_t { kAttack, kAttackCurve, kHold, kDecay, kDecayCurve, kSustain, kRelease, kReleaseCurve };

// The points of a bent segment after its start: one per pixel in x, the end alone when the
// segment is less than a pixel wide.
void addBentPoints(CGraphicsPath& path, const CPoint& from, const CPoint& to, double curve)
{
    // Truncates to whole pixels: a width of 3.7 gives n = 3 and fractions 1/3, 2/3 and 1, so the
    // last step still asks for the end of the segment. The branch below also keeps n = 0 away from
    // the division.
    const int32_t n = int32_t(to.x - from.x);
    if (n < 1) {
        path.lineToPoint(to);
        return;
    }
    CPoint p;
    for (int32_t j = 1; j <= n; ++j) {
        interpolateBentPoint(p, from, to, curve, float(j) / float(n));
        path.lineToPoint(p);
    }
}

void strokeSegment(CDrawContext* context, const CPoint& from, const CPoint& to, double curve, const CColor& colour,
                   double width)
{
    context->setFrameColor(colour);
    context->setLineWidth(width);
    CGraphicsPath path(context, true);
    path.setLineWidth(float(width));
    path.setColor(colour);
    path.moveToPoint(from);
    addBentPoints(path, from, to, curve);
    path.drawPath(kDrawStroked, false, false);
}

}  // namespace

const NoteLengthRow CAnalogEnvelopePreview::kNoteLengths[kNumNoteLengths] = {
    {"1/32", 0.125f}, {"1/16", 0.25f}, {"1/8", 0.5f}, {"1/4", 1.0f},  {"1/2", 2.0f},
    {"1/1", 4.0f},    {"2/1", 8.0f},   {"3/1", 12.0f}, {"4/1", 16.0f},
};

void formatEnvelopeTime(char* buffer, size_t size, int32_t ms, float normalized, float tempo)
{
    if (!buffer || size == 0)
        return;
    if (!(tempo > 0.0f) || !std::isfinite(tempo))
        tempo = 120.0f;
    // Both lengths are counted at a fixed 44.1 kHz, so the label does not depend on the host's
    // sample rate. At tempo 120 a quarter is 22050 samples, and 500 ms is 22050 too, which gives
    // "~1/4 (500 ms)".
    const int32_t samples = int32_t(float(ms) * 44.1f);
    const float quarter = 60.0f / tempo * 44100.0f;
    // The tolerance widens with the dial: 440 samples (about 10 ms) at 0, 880 at 0.5 and 2200
    // (about 50 ms) at 1.
    const float tolerance = (1.0f + 4.0f * normalized * normalized) * 440.0f;
    // The first row within tolerance wins, so the table's order, shortest first, decides where two
    // ranges overlap.
    for (const NoteLengthRow& row : CAnalogEnvelopePreview::kNoteLengths) {
        if (float(std::abs(int64_t(row.quarters * quarter) - int64_t(samples))) < tolerance) {
            std::snprintf(buffer, size, "~%s (%i ms)", row.label, ms);
            return;
        }
    }
    std::snprintf(buffer, size, "%i ms", ms);
}

CAnalogEnvelopePreview::CAnalogEnvelopePreview(CFrame* frame, CQuorvel* core) : CView(CRect(), frame), core_(core)
{
    CSkinFile* skin = getSkinFile();
    setBackground(skin->getBitmap("popup.envelope.bitmap_path"));
    const CSkinFile::font_item_t font = skin->getFont("popup.envelope.display.font");
    labelColour_ = font.color;
    labelSize_ = font.size;
    labelStyle_ = font.face;
    fillTop_ = skin->getColor("popup.envelope.display.plot.fill.top");
    fillBottom_ = skin->getColor("popup.envelope.display.plot.fill.bottom");
    activeLine_ = skin->getColor("popup.envelope.display.plot.line.active");
    inactiveLine_ = skin->getColor("popup.envelope.display.plot.line.inactive");
}

void CAnalogEnvelopePreview::setViewSize(const CRect& rect, bool invalidate)
{
    CView::setViewSize(rect, invalidate);
    // The skin's rectangle is relative to the view. It is read again on each call, so the offset
    // never accumulates over several moves.
    display_ = getSkinFile()->getRect("popup.envelope.display", ".pos");
    display_.offset(CPoint(viewSize_.left, viewSize_.top));
}

void CAnalogEnvelopePreview::unbind()
{
    // Iterates by reference so that the slots themselves are cleared; a second call then finds
    // nothing to unregister.
    for (Ostra::IPluginParameter*& parameter : parameters_) {
        if (parameter)
            unregisterForParameter(parameter);
        parameter = nullptr;
    }
}

void CAnalogEnvelopePreview::showForModule(Ostra::IPluginParameter* edited)
{
    auto* own = dynamic_cast<CQuorvelParam*>(edited);
    // A null parameter, or one of another class, falls back to instance 0 and so to the
    // amplifier's place.
    const int32_t instance = own ? own->getInstance() : 0;
    amplifier_ = instance < kFirstFilterEnvelope;
    const CRect place = getSkinFile()->getRect(amplifier_ ? "popup.envelope.amp.pos" : "popup.envelope.filter.pos");
    setViewSize(place, true);
    setMouseableArea(place);

    // Cleared first, so an instance without a matching module leaves no envelope from the previous
    // showing; draw then leaves out the voice marker.
    envelope_ = nullptr;
    if (CModuleKeeper* keeper = core_ ? core_->getModuleKeeper() : nullptr) {
        std::vector<CBasicModule*> envelopes;
        keeper->getModules(kModuleAnalogEnvelope, envelopes);
        if (instance >= 0 && size_t(instance) < envelopes.size())
            envelope_ = dynamic_cast<CAnalogEnvelopeBase*>(envelopes[size_t(instance)]);
    }
    // Must come before the slots are overwritten, because the old pointers are needed to
    // unregister.
    unbind();
    edited_ = edited;
    for (int32_t j = 0; j < kNumBound; ++j) {
        parameters_[j] = core_ ? core_->getModuleParameter(kParamKindAnalogEnvelope, instance, j) : nullptr;
        if (parameters_[j])
            registerForParameter(parameters_[j]);
    }
    fade_.show();
}

void CAnalogEnvelopePreview::setVisible(bool visible)
{
    if (visible) {
        fade_.show();
        CView::setVisible(true);
        return;
    }
    // Only starts the fade: the view itself stays visible and is marked dirty below, so that draw
    // gets called and can carry the fade on.
    fade_.hide();
    // Nothing bound draws nothing, so nothing would ever finish the fade.
    if (!parameters_[0]) {
        CView::setVisible(false);
        return;
    }
    if (CFrame* frame = getFrame())
        frame->setDirty(true);
    setDirty(true);
}

CMessageResult CAnalogEnvelopePreview::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::HideEnvelopePopUp) {
        // A pop-up that is not on screen starts no fade, yet the message still counts as handled.
        if (isVisibleInHierarchy())
            setVisible(false);
        return kMessageNotified;
    }
    return CView::notify(sender, message);
}

bool CAnalogEnvelopePreview::removed(CView* parent)
{
    // Ends the registrations before the view leaves its parent, so no parameter keeps notifying a
    // removed view.
    unbind();
    return CView::removed(parent);
}

void CAnalogEnvelopePreview::updateFromParameter(Ostra::IPluginParameter* /*parameter*/) { setDirty(true); }

float CAnalogEnvelopePreview::normalized(int32_t index) const
{
    return parameters_[index] ? float(parameters_[index]->getNormalized()) : 0.0f;
}

float CAnalogEnvelopePreview::plain(int32_t index) const
{
    Ostra::IPluginParameter* p = parameters_[index];
    return p ? float(p->fromNormalized(p->getNormalized())) : 0.0f;
}

bool CAnalogEnvelopePreview::isEdited(int32_t first, int32_t second) const
{
    // The null test on edited_ matters: without it an unbound slot would equal a null edited_ and
    // light its segment. A second index of -1 stands for a stage without a curve parameter.
    return edited_ && ((parameters_[first] == edited_) || (second >= 0 && parameters_[second] == edited_));
}

CAnalogEnvelopePreview::Shape CAnalogEnvelopePreview::computeShape() const
{
    Shape shape;
    const float L = float(display_.left), T = float(display_.top), R = float(display_.right), B = float(display_.bottom);
    // With normalised values from 0 to 1, the fixed parts (10 for decay, 24 for sustain, 20 for
    // release) keep the total at 54 or more, so the division below never meets zero.
    shape.widths[0] = 48.0f * normalized(kAttack);
    shape.widths[1] = 48.0f * normalized(kHold);
    shape.widths[2] = 48.0f * normalized(kDecay) + 10.0f;
    shape.widths[3] = 24.0f;
    shape.widths[4] = 144.0f * normalized(kRelease) + 20.0f;
    float total = 0.0f;
    for (float w : shape.widths)
        total += w;
    // The total is stretched to the display's width, so lengthening one stage narrows the others.
    // With all values at 0.5 the widths are 24, 24, 34, 24 and 92, in sum 198; a display 396 wide
    // gives k = 2 and an attack of 48 pixels.
    const float k = (R - L) / total;
    shape.scale = k;
    const float sustainY = B - (B - T) * normalized(kSustain);
    const float x1 = L + shape.widths[0] * k;
    const float x2 = x1 + shape.widths[1] * k;
    const float x3 = x2 + shape.widths[2] * k;
    const float x4 = x3 + shape.widths[3] * k;
    const float x5 = x4 + shape.widths[4] * k;
    shape.points[0] = CPoint(L, B);
    shape.points[1] = CPoint(x1, T);
    shape.points[2] = CPoint(x2, T);
    shape.points[3] = CPoint(x3, sustainY);
    shape.points[4] = CPoint(x4, sustainY);
    shape.points[5] = CPoint(x5, B);
    return shape;
}

void CAnalogEnvelopePreview::draw(CDrawContext* context)
{
    float alpha = 1.0f;
    if (!fade_.beginBoundDraw(*this, parameters_[0] != nullptr, context, getBackground(), alpha))
        return;
    const CRect clip = context->getClipRectRelative(display_, CPoint(-1, -1));

    const Shape shape = computeShape();
    const CPoint* P = shape.points;
    const double L = display_.left, T = display_.top, R = display_.right, B = display_.bottom;
    // Applies to decay and release only: a plain decay curve of 0.5 is drawn with 10 for an
    // amplifier and 0.5 for a filter. Hold and sustain stay straight.
    const double scale = amplifier_ ? 20.0 : 1.0;
    const double curves[5] = {-plain(kAttackCurve), 0.0, plain(kDecayCurve) * scale, 0.0, plain(kReleaseCurve) * scale};

    {
        context->setFillColor(fillTop_);
        CGraphicsPath fill(context, true);
        fill.moveToPoint(P[0]);
        for (int32_t s = 0; s < 5; ++s)
            addBentPoints(fill, P[s], P[s + 1], curves[s]);
        // Closes the polygon 40 below the plot's bottom, so that points lying on the bottom edge
        // still have filled area under them.
        fill.lineTo(float(R), float(B + 40));
        fill.lineTo(float(L), float(B + 40));
        fill.fillGradientRect(CPoint(L, T), CPoint(L, B), fillTop_, fillBottom_, 1.0f);
        fill.drawPath(kDrawFilled, true, false);
    }

    // Stays -1 when there is no envelope or no voice, which matches no segment below.
    int32_t stage = -1;
    float position = 0.0f;
    if (envelope_) {
        const int32_t voice = envelope_->getNewestVoice();
        if (voice >= 0)
            envelope_->getVoiceStage(voice, &stage, &position);
    }
    const bool active[5] = {isEdited(kAttack, kAttackCurve), isEdited(kHold, -1), isEdited(kDecay, kDecayCurve),
                            isEdited(kSustain, -1), isEdited(kRelease, kReleaseCurve)};
    for (int32_t s = 0; s < 5; ++s) {
        strokeSegment(context, P[s], P[s + 1], curves[s], active[s] ? activeLine_ : inactiveLine_, kStrokeWidth);
        if (stage != s)
            continue;
        // Sustain has no progress to show, and a negative position gives none, so the whole
        // segment turns red. Otherwise a dot 6 wide sits at that fraction along the bent line.
        if (s == 3 || position < 0.0f) {
            strokeSegment(context, P[s], P[s + 1], 0.0, kMarkerColour, kMarkerWidth);
        } else {
            CPoint at;
            interpolateBentPoint(at, P[s], P[s + 1], curves[s], position);
            context->setFillColor(kMarkerColour);
            context->drawEllipse(CRect(at.x - 3, at.y - 3, at.x + 3, at.y + 3), kDrawFilled);
        }
        context->setLineWidth(kStrokeWidth);
    }

    context->setLineWidth(0.5);
    context->setFrameColor(kSeparatorColour);
    for (int32_t s = 1; s <= 5; ++s) {
        // With a hold of half a pixel or less this line would fall on the one at the attack's end.
        if (s == 2 && shape.widths[1] * shape.scale <= 0.5f)
            continue;
        context->drawLine(P[s].x, T, P[s].x, B);
    }

    // Only the four stages measured in time get a label; editing sustain or a curve yields -1.
    const int32_t editedIndex = [&] {
        for (int32_t j : {kAttack, kHold, kDecay, kRelease})
            if (edited_ && parameters_[j] == edited_)
                return j;
        return -1;
    }();
    if (editedIndex >= 0) {
        char text[64];
        const float tempo = core_ ? core_->getTempo() : 120.0f;
        formatEnvelopeTime(text, sizeof text, int32_t(plain(editedIndex)), normalized(editedIndex), tempo);
        context->setFont(&kFontOswald, labelSize_, labelStyle_);
        context->setFontColor(labelColour_);
        context->drawString(text, CRect(R - 78, T + 3, R - 3, T + 15), true, kCenterText);
    }

    context->setGlobalAlpha(alpha);
    context->setClipRect(clip);
    context->setBlendMode(0);
    // Stays dirty unless the fade reports the panel as shown, so redraws go on while it fades;
    // once shown, parameter changes request them.
    setDirty(!fade_.isShown());
}

}  // namespace Merra
