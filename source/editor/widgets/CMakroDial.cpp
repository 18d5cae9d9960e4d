/*
 * Paints the whole dial from gradients and shapes, working from the shadow and the outer bezel in
 * to the cap, then adding the highlight and the pointer, which follow the value. The sizes derive
 * from the view's rectangle and ringInset_, so the dial scales as one. Drawing changes the
 * context's alpha, colours, line width and layer, so drawMacroDial notes the state on entry and
 * puts it back at the end. The shadow bitmap is reference counted and shared between copies.
 */
#include "source/editor/widgets/CMakroDial.h"

#include <cstring>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "platform/gui/vector/NanoVG.h"
#include "source/editor/widgets/CBitmapShadowDial.h"
#include "source/editor/widgets/DialGeometry.h"

namespace Merra {

namespace {

const CColor kBezelFrame(28, 28, 28, 255);
constexpr int32_t kHighlightPoints = 50;
constexpr float kHighlightStart = -1.4137167f;  // -81 degrees

// Null for a context that is not the GL one; the caller then skips the save, the scissor reset and
// the restore.
nvg::NVGcontext* vectorContextOf(CDrawContext* context)
{
    auto* gl = dynamic_cast<CDrawContext_GL*>(context);
    return gl ? static_cast<nvg::NVGcontext*>(gl->getSystemContext()) : nullptr;
}

// The shade of the value highlight: 0.75 at 0, 1.0 at 0.3, 0.7 at 1.
float highlightShade(float v)
{
    // The term 1.5t / (0.5t + 1) goes from 0 to 1 but rises faster at first: v = 0.15 gives t =
    // 0.5, a term of 0.6 and a shade of 0.9, where a straight line would give 0.875. Both branches
    // reach 1.0 at v = 0.3, so the shade has no jump there.
    if (v < 0.3f) {
        const float t = v / 0.3f;
        return 0.75f + 0.25f * (1.5f * t / (0.5f * t + 1.0f));
    }
    const float t = 1.0f - (v - 0.3f) / 0.7f;
    return 1.0f - 0.3f * (1.0f - 1.5f * t / (0.5f * t + 1.0f));
}

// Fractions are cut off, not rounded: a level of 61.5 gives 61.
CColor grey(float level) { return CColor(uint8_t(int32_t(level)), uint8_t(int32_t(level)), uint8_t(int32_t(level)), 255); }

}  // namespace

CMakroDial::CMakroDial(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter)
    : Merra_AnimKnob(size, frame, nullptr, 0, 0, 0.0, nullptr, CPoint(), parameter),
      shadowBitmap_(takeDialShadowBitmap())
{
}

CMakroDial::CMakroDial(const CMakroDial& other)
    : Merra_AnimKnob(other),
      ringInset_(other.ringInset_),
      opacity_(other.opacity_),
      shadowBitmap_(other.shadowBitmap_),
      shadowDisabled_(other.shadowDisabled_),
      pointerLayer_(other.pointerLayer_)
{
    // Each destructor gives up one reference, so the copy must take its own or the bitmap could go
    // while another dial still uses it.
    if (shadowBitmap_)
        shadowBitmap_->remember();
}

CMakroDial::~CMakroDial()
{
    if (shadowBitmap_)
        shadowBitmap_->forget();
}

void CMakroDial::draw(CDrawContext* context)
{
    drawMacroDial(context);
    setDirty(false);
}

void CMakroDial::drawMacroDial(CDrawContext* context)
{
    if (!context)
        return;
    nvg::NVGcontext* vector = vectorContextOf(context);
    const float a0 = context->getGlobalAlpha();
    const CColor frameColour = context->getFrameColor();
    const CColor fillColour = context->getFillColor();
    const double lineWidth = context->getLineWidth();
    if (vector)
        nvg::nvgSave(vector);
    const bool enabled = getEnabled();
    if (!shadowDisabled_)
        queueDialShadow(*this, context, shadowBitmap_, enabled ? 1.0f : 0.5f);
    setDrawLayer(context, kDrawLayerDialBodies);
    // Multiplies the caller's alpha rather than replacing it: with a0 = 1 and an opacity of 0.8, a
    // disabled dial is drawn at 0.24.
    context->setGlobalAlpha(opacity_ * a0 * (enabled ? 1.0f : 0.3f));
    if (vector)
        nvg::nvgResetScissor(vector);

    const CRect r1 = insetRect(viewSize_, double(ringInset_) + 2.0);
    const double w1 = r1.getWidth();
    // The unit for the insets below: a w1 of 40 gives o = 3.6, so the face is inset by 0.54 and
    // the cap by 1.44 from its bezel.
    const float o = float(0.09 * w1);
    const CRect r2 = insetRect(r1, o);
    const CPoint c = centreOf(viewSize_);

    // Outer bezel.
    context->setLineWidth(0.5);
    context->setFrameColor(kBezelFrame);
    const CPoint c1 = centreOf(r1);
    // The gradient starts at the upper left corner of the bezel's square, which makes that side
    // bright and the opposite one dark.
    context->fillRadialGradient(CPoint(c1.x - w1 / 2, c1.y - w1 / 2), float(w1), CColor(180, 180, 180, 255),
                                CColor(29, 29, 29, 255));
    context->drawEllipse(r1, kDrawFilledAndStroked);
    // Its face.
    const CRect r3 = insetRect(r1, 0.15 * o);
    context->setFrameColor(kBezelFrame);
    // The gradient's box is 1.3 times the size of the face, so the face ends before the darkest
    // tone is reached.
    context->fillRectLinearGradient(
        CRect(r3.left, r3.top, r3.left + 1.3 * r3.getWidth(), r3.top + 1.3 * r3.getHeight()),
        CColor(120, 120, 120, 255), CColor(50, 50, 50, 255), 0.0);
    context->drawEllipse(r3, kDrawFilled);
    // Inner bezel.
    const double w2 = r2.getWidth();
    const CPoint c2 = centreOf(r2);
    context->setLineWidth(0.5);
    context->setFrameColor(kBezelFrame);
    context->fillRadialGradient(CPoint(c2.x - w2 / 2, c2.y - w2 / 2), float(w2), CColor(180, 180, 180, 255),
                                CColor(15, 15, 15, 255));
    context->drawEllipse(r2, kDrawFilledAndStroked);
    // Cap.
    const CRect r4 = insetRect(r2, 0.4 * o);
    context->fillRectLinearGradient(r4, CColor(103, 103, 103, 255), CColor(84, 84, 84, 255), 0.0);
    context->drawEllipse(r4, kDrawFilled);

    // The highlight turning with the value.
    const float v = getValue();
    const CPoint p = pointOnDial(insetRect(r2, 1.0), v);
    CPoint path[kHighlightPoints];
    // The first point has its own fixed angle, and the loop therefore begins at 1.
    path[0] = rotateAbout(p, c, kHighlightStart);
    for (int32_t k = 1; k < kHighlightPoints; ++k) {
        // The factor runs from -47/49 at k = 1 to 1 at k = 49, and is then scaled to 0.6 of the
        // half travel. All the points are p turned about the centre, so the arc moves with the
        // value.
        const float theta = float((float(k) / float(kHighlightPoints - 1) * 2.0f - 1.0f) * 0.6f * kDialHalfTravel);
        path[k] = rotateAbout(p, c, theta);
    }
    const float q = highlightShade(v);
    const CPoint outer = pointOnDial(r2, v);
    // Runs from the rim at the value's position to the centre, getting lighter inwards: at v = 0.3
    // from 82 to 93.
    context->fillRectLinearGradient(CRect(outer.x, outer.y, c.x, c.y), grey(82.0f * q), grey(93.0f * q), 0.0);
    const int32_t count = kHighlightPoints;
    context->drawPolygon(path, count, kDrawFilled, true, false);

    // Pointer.
    const CPoint inner = pointOnDial(insetRect(r2, 0.35 * w2), v);
    context->setFrameColor(CColor(220, 220, 220, 255));
    context->setLineWidth(0.1 * w2);
    int32_t previousLayer = -1;
    // A negative pointerLayer_ leaves the pointer in the layer of the dial's body. Otherwise the
    // layer changes for this one line, and the value returned by setDrawLayer is used to change it
    // back.
    if (pointerLayer_ >= 0)
        previousLayer = setDrawLayer(context, pointerLayer_);
    context->drawLine(inner.x, inner.y, outer.x, outer.y);
    if (pointerLayer_ >= 0)
        setDrawLayer(context, previousLayer);

    context->setGlobalAlpha(a0);
    // Without a vector context there is no saved state to return to, so the layer is set to the
    // default instead.
    if (vector)
        nvg::nvgRestore(vector);
    else
        setDrawLayer(context, kDrawLayerDefault);
    // The context's own copies of the state, as on entry.
    context->setFillColor(fillColour);
    context->setFrameColor(frameColour);
    context->setLineWidth(lineWidth);
}

bool CMakroDial::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CMakroDial") == 0) || Merra_AnimKnob::isTypeOf(className);
}

}  // namespace Merra
