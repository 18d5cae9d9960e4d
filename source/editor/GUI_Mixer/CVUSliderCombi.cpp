/*
 * Maps a linear gain to a height on a dB track and back: yOfDb places the handles and scale marks,
 * and dbOfHeight is its inverse for the mouse. A drag writes the parameter and then calls
 * updateFromParameter, which reads the value back and moves both handles, so a drag and an outside
 * change end in the same placement code. Meter levels come in through setLevels, which also moves
 * the modulation handle. The two bars are not child views: the fader creates, draws and releases
 * them itself. The setters depend on each other's values, so the builder's order matters.
 */
#include "source/editor/GUI_Mixer/CVUSliderCombi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/GUI_Mixer/CVUBar.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/skin/CBitmapCache.h"

namespace Merra {

namespace {

constexpr float kScaleFontSize = 9.0f;
constexpr double kScaleWidth = 25.0;
constexpr uint8_t kModHandleAlpha = 100;

bool rectsEqual(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

CVUBar* makeBar(const CRect& rect, CBitmap* bitmap, int32_t zeroSpan)
{
    auto* bar = new CVUBar(rect, bitmap, 0);
    bar->setSegmentPitch(2);
    bar->setZeroSpan(zeroSpan);
    return bar;
}

}  // namespace

CVUSliderCombi::CVUSliderCombi(const CRect& size, CQuorvelParam* hostParameter)
    : CVUSliderCombiBase(size, nullptr, nullptr, 0, nullptr), IModControl(hostParameter)
{
}

// The copy builds its own bars, since each fader releases its bars in the destructor and shared
// pointers would be released twice. The drag state is not copied, so a copy made during a drag
// starts at rest.
CVUSliderCombi::CVUSliderCombi(const CVUSliderCombi& other)
    : CVUSliderCombiBase(other), IModControl(other), scaleColour_(other.scaleColour_), bottomDb_(other.bottomDb_),
      topDb_(other.topDb_), zeroOffset_(other.zeroOffset_), zeroSpan_(other.zeroSpan_), gain_(other.gain_),
      normalised_(other.normalised_), handleRect_(other.handleRect_), modHandleRect_(other.modHandleRect_),
      sliderRect_(other.sliderRect_), handleBitmap_(other.handleBitmap_), meterBitmap_(other.meterBitmap_),
      leftMeterRect_(other.leftMeterRect_), rightMeterRect_(other.rightMeterRect_), marks_(other.marks_),
      markCount_(other.markCount_)
{
    if (other.leftBar_)
        leftBar_ = makeBar(leftMeterRect_, meterBitmap_, other.leftBar_->getZeroSpan());
    if (other.rightBar_)
        rightBar_ = makeBar(rightMeterRect_, meterBitmap_, other.rightBar_->getZeroSpan());
}

CVUSliderCombi::~CVUSliderCombi()
{
    if (leftBar_)
        leftBar_->forget();
    if (rightBar_)
        rightBar_->forget();
}

bool CVUSliderCombi::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CVUSliderCombi") == 0) || CVUSliderCombiBase::isTypeOf(className);
}

// ---- building ----------------------------------------------------------------------------------

void CVUSliderCombi::setTrack(float bottomDb, float topDb, int32_t zeroSpan)
{
    // Must run before setMeters, which hands the zero span to the bars. A later change moves the
    // handle and the marks but not the bars' scale.
    bottomDb_ = bottomDb;
    topDb_ = topDb;
    zeroSpan_ = zeroSpan;
}

void CVUSliderCombi::setMeters(const CRect& left, const CRect* right, CBitmap* bitmap)
{
    meterBitmap_ = bitmap;
    leftMeterRect_ = left;
    // The bars keep the fader's span above 0 dB, so that a level lines up with its scale mark.
    leftBar_ = makeBar(left, bitmap, zeroSpan_);
    // Without a right rectangle rightBar_ stays null, which marks a one-bar fader for drawing,
    // levels and copying.
    if (right) {
        rightMeterRect_ = *right;
        rightBar_ = makeBar(*right, bitmap, zeroSpan_);
    }
}

void CVUSliderCombi::setHandleBitmap(CBitmap* bitmap)
{
    // The handle rectangles also store the handle's size: placeHandle reads width and height back
    // from them at each move. Until it runs, both sit at the origin.
    handleBitmap_ = bitmap;
    if (bitmap)
        handleRect_ = modHandleRect_ = CRect(0, 0, bitmap->getWidth(), bitmap->getHeight());
}

void CVUSliderCombi::setMarks(const int32_t* values, int32_t count)
{
    markCount_ = std::clamp(count, 0, kMaxMarks);
    for (int32_t i = 0; i < markCount_; ++i) {
        mark_t& mark = marks_[size_t(i)];
        mark.db = values[i];
        // Only positive values get a sign: 6 becomes "+6", while 0 and -12 stay "0" and "-12".
        std::snprintf(mark.text, sizeof(mark.text), mark.db > 0 ? "+%i" : "%i", mark.db);
    }
}

void CVUSliderCombi::setParameter(Ostra::IPluginParameter* parameter)
{
    CControl::setParameter(parameter);
    // A parameter of another type still drives the fader; the cast then gives null and the
    // modulation side is bound to nothing.
    auto* hostParameter = dynamic_cast<CQuorvelParam*>(parameter);
    IModControl::setParameter(hostParameter);
    if (hostParameter)
        setModTargetFromParameter(hostParameter, sliderRect_);
}

// ---- the track -----------------------------------------------------------------------------------

double CVUSliderCombi::yOfDb(float db) const
{
    // The left meter's rectangle is the track, also for the handle. With a track from y 0 to 100,
    // a zero span of 20 and limits of -90 and +6 dB, +6 gives y 0, 0 dB gives 20, -45 gives 97.5
    // and -90 gives 100. With these limits the curve equals CVUBar::levelToFraction, so handle and
    // meter agree.
    const double top = leftMeterRect_.top;
    const double bottom = leftMeterRect_.bottom;
    const double len = bottom - top;
    if (len <= 0.0)
        return bottom;
    db = std::clamp(db, bottomDb_, topDb_);
    const double z = zeroSpan_;
    const double f = db > 0.0f ? (len - z) / len + (z / len) * (double(db) / double(topDb_))
                               : ((len - z) / len) * std::pow(1.0 - double(db) / double(bottomDb_), 5.0);
    return bottom - f * len;
}

float CVUSliderCombi::dbOfHeight(float h) const
{
    // On the same track h 10 gives +3 dB, h 20 gives 0 and h 97.5 gives x = 0.03125, whose fifth
    // root 0.5 leads to -45. The height must lie within 0 to len: beyond it x turns negative and
    // std::pow returns NaN.
    const float len = float(leftMeterRect_.getHeight());
    const float z = float(zeroSpan_);
    if (h < z)
        return (1.0f - h / z) * topDb_;
    const float x = ((len - z) - (h - z)) / (len - z);
    return (1.0f - std::pow(x, 0.2f)) * bottomDb_;
}

void CVUSliderCombi::placeHandle(CRect& handle, float gain) const
{
    // The tiny addend keeps the logarithm finite: a gain of 0 gives -480 dB, which yOfDb limits to
    // the bottom of the track.
    const float db = 20.0f * std::log10(gain + 1e-24f);
    const double y = yOfDb(db);
    const double width = handle.getWidth();
    const double height = handle.getHeight();
    handle.left = sliderRect_.left;
    handle.right = handle.left + width;
    // The handle is centred on the track position plus the zero offset: y 20, offset 9 and height
    // 18 give a top of 20 and a bottom of 38.
    handle.top = double(zeroOffset_) + y - height / 2.0;
    handle.bottom = handle.top + height;
}

void CVUSliderCombi::placeModHandle()
{
    Ostra::IPluginParameter* parameter = getParameter();
    if (!parameter)
        return;
    // With the amounts last read, over the parameter's current value.
    const float b = std::clamp(float(parameter->getNormalized()), 0.0f, 1.0f);
    // A positive scaled amount takes its share of the room up to 1, a negative one its share of
    // the way down to 0. From 0.6, +0.5 gives 0.8 and -0.5 gives 0.3. The additive amount comes on
    // top, and the sum is limited to 0 to 1.
    const float v = getScaledAmount();
    const float m = std::clamp((v > 0.0f ? b + (1.0f - b) * v : b + v * b) + getAdditiveAmount(), 0.0f, 1.0f);
    placeHandle(modHandleRect_, float(parameter->fromNormalized(m)));
}

void CVUSliderCombi::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    // A call for another parameter, or for null, leaves the value and handles alone and at most
    // asks for a redraw.
    if (!parameter || parameter != getParameter()) {
        if (isVisibleInHierarchy())
            setDirty(true);
        return;
    }
    normalised_ = float(parameter->getNormalized());
    gain_ = float(parameter->fromNormalized(normalised_));
    placeHandle(handleRect_, gain_);
    placeModHandle();
    if (isVisibleInHierarchy())
        setDirty(true);
}

void CVUSliderCombi::setLevels(float left, float right)
{
    calcModulatedValue(0);
    // Placed on every call, so the second handle can move while the parameter itself stands still.
    placeModHandle();
    if (leftBar_)
        leftBar_->setLevel(left);
    if (rightBar_)
        rightBar_->setLevel(right);
}

// ---- mouse -----------------------------------------------------------------------------------------

void CVUSliderCombi::clearHint()
{
    if (getParameter() && getFrame())
        updateHint("");
}

void CVUSliderCombi::resetToDefault()
{
    Ostra::IPluginParameter* parameter = getParameter();
    // The whole edit is opened and closed here, because onMouseDown then asks for no up event that
    // could close it.
    beginEdit();
    if (parameter) {
        parameter->setNormalized(parameter->getDefaultNormalized(), kEditorOrigin);
        notifyParameterChanged(parameter);
        updateFromParameter(parameter);
    }
    performEdit();
    setDirty(true);
    endEdit();
}

CMouseEventResult CVUSliderCombi::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A left double click resets from anywhere in the fader, a middle click only on the handle.
    const bool doubleLeft = (buttons & kLButton) && (buttons & kDoubleClick);
    if (doubleLeft || ((buttons & kMButton) && handleRect_.pointInside(where))) {
        resetToDefault();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const bool dragButton = ((buttons & kLButton) && !(buttons & kDoubleClick)) || (buttons & kRButton);
    // Only x is tested against the handle, so a press above or below it on the track starts a drag
    // too. The edit opened next stays open until onMouseUp.
    if (!dragButton || where.x < handleRect_.left || where.x > handleRect_.right)
        return kMouseEventNotHandled;
    beginEdit();
    dragButtons_ = buttons;
    anchor_ = lastPoint_ = where;
    dragging_ = true;
    const double centre = (handleRect_.top + handleRect_.bottom) / 2.0;
    grabOffset_ = handleRect_.pointInside(where) ? float(int32_t(where.y - double(int32_t(centre))) + 2) : 0.0f;
    // Runs one move at once, so a click without any motion already sets the value.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CVUSliderCombi::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Left drags at full scale, or at a tenth with shift; the right button drags at a tenth only
    // when nothing else is held. Any other state leaves 0, which changes nothing.
    float scale = 0.0f;
    if (buttons & kLButton)
        scale = (buttons & kShift) ? kFineScale : 1.0f;
    else if (buttons == kRButton)
        scale = kFineScale;
    if (!dragging_ || scale == 0.0f) {
        clearHint();
        return kMouseEventHandled;
    }
    if (buttons != dragButtons_) {
        // The drag goes on from here under the new scale: the value does not jump.
        anchor_ = where;
        dragButtons_ = buttons;
    }
    const float len = float(leftMeterRect_.getHeight());
    // From an anchor at 50, a pointer at 70 gives 70 at full scale and 52 at a tenth.
    const float p = float(anchor_.y) + float(where.y - anchor_.y) * scale;
    const float offset = p - grabOffset_ - float(leftMeterRect_.top);
    // Keeps the height in the range dbOfHeight needs, however far the pointer leaves the track.
    const float h = offset <= 0.0f ? 0.0f : std::min(offset, len);
    const float db = dbOfHeight(h);
    // The bottom of the track is a gain of exactly 0, not the small gain its dB value would give.
    float gain = db > bottomDb_ ? std::pow(10.0f, db * 0.05f) : 0.0f;
    // The detent spans about a quarter of a dB to each side. Fine drags skip it, so that gains
    // close to 1 can still be set.
    if (std::fabs(gain - 1.0f) < kZeroDetent && scale == 1.0f)
        gain = 1.0f;
    if (Ostra::IPluginParameter* parameter = getParameter()) {
        parameter->setNormalized(parameter->toNormalized(gain), kEditorOrigin);
        notifyParameterChanged(parameter);
        updateFromParameter(parameter);
    }
    performEdit();
    clearHint();
    lastPoint_ = where;
    return kMouseEventHandled;
}

CMouseEventResult CVUSliderCombi::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    endEdit();
    dragging_ = false;
    return kMouseEventHandled;
}

// ---- drawing ---------------------------------------------------------------------------------------

void CVUSliderCombi::draw(CDrawContext* context)
{
    if (!context)
        return;
    if (leftBar_)
        leftBar_->draw(context);
    if (rightBar_)
        rightBar_->draw(context);
    if (markCount_ > 0) {
        context->resetClipRect();
        context->setFont(&standardFont, kScaleFontSize, 0);
        context->setFontColor(scaleColour_);
        // The scale stands to the right of the outermost bar, each label in a box 10 high centred
        // on its mark.
        const CRect& meter = rightBar_ ? rightMeterRect_ : leftMeterRect_;
        for (int32_t i = 0; i < markCount_; ++i) {
            const double y = yOfDb(float(marks_[size_t(i)].db));
            context->drawString(marks_[size_t(i)].text, CRect(meter.right, y - 5, meter.right + kScaleWidth, y + 5), true,
                                kCenterText);
        }
    }
    if (handleBitmap_) {
        handleBitmap_->draw(context, handleRect_, CPoint(0, 0));
        // With no modulation both rectangles are equal and the translucent handle is left out.
        if (!rectsEqual(modHandleRect_, handleRect_))
            handleBitmap_->drawAlphaBlend(context, modHandleRect_, CPoint(0, 0), kModHandleAlpha);
    }
    setDirty(false);
    drawHighlight(context);
}

// ---- attaching -------------------------------------------------------------------------------------

bool CVUSliderCombi::attached(CView* parent)
{
    // Binding again registers the view with the editor it now reaches and takes the value.
    const bool result = CView::attached(parent);
    // Calls the base class's version by name, so the modulation side and drop target set by this
    // class's setParameter are not set again.
    if (result && getParameter())
        CControl::setParameter(getParameter());
    return result;
}

bool CVUSliderCombi::removed(CView* parent) { return CControl::removed(parent); }

// ---- the builder -------------------------------------------------------------------------------------

CVUSliderCombi* createVUSliderCombi(const CSkinFile::mixerslot_item_t& item, int32_t barCount,
                                    Ostra::IPluginParameter* parameter, const int32_t* marks, int32_t markCount,
                                    int32_t zeroSpan, float bottomDb, float topDb)
{
    // The right meter's rectangle counts towards the size even when only one bar is built.
    CRect size = item.vu_pos_left;
    size.unite(item.vu_pos_right);
    size.unite(item.slider_pos);
    size = CRect(size.left - 2, size.top - 2, size.right + 2, size.bottom + 2);
    auto* fader = new CVUSliderCombi(size, dynamic_cast<CQuorvelParam*>(parameter));
    // The track comes before the meters, which copy its zero span, and the slider rectangle before
    // setParameter, which passes it on for the drop target. The handle bitmap and zero offset must
    // be set before updateFromParameter places the handles.
    fader->setTrack(bottomDb, topDb, zeroSpan);
    fader->setSliderRect(item.slider_pos);
    CBitmap* meter = getCachedBitmap(item.vu_bitmap_path.c_str());
    fader->setMeters(item.vu_pos_left, barCount > 1 ? &item.vu_pos_right : nullptr, meter);
    fader->setMarks(marks, markCount);
    fader->setHandleBitmap(getCachedBitmap(item.slider_bitmap_path.c_str()));
    fader->setZeroOffset(item.slider_zero_offset);
    fader->setMouseableArea(size);
    // A null parameter is accepted, but both handles then stay at the origin, because
    // updateFromParameter returns before placing them.
    fader->setParameter(parameter);
    // Placed now: without an editor in reach the binding does not read the value yet.
    fader->updateFromParameter(parameter);
    return fader;
}

}  // namespace Merra
